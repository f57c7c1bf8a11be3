// The charts as the program shows them: the chart key scripts run through
// the real program, and the PNG frames they write are checked by the
// counts of pixels of the chart's colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifdef TAVO_HAVE_PNG
#include <png.h>
#endif

namespace fs = std::filesystem;

namespace {

// The standard colours of the 16-colour screen.
constexpr uint32_t kCyan = 0x00AAAA, kMagenta = 0xAA00AA, kRed = 0xAA0000, kYellow = 0xFFFF55,
                   kWhite = 0xFFFFFF;

struct Frame {
  int width = 0, height = 0;
  std::map<uint32_t, long> colours;  // pixel count of each colour
  long of(uint32_t rgb) const {
    auto it = colours.find(rgb);
    return it == colours.end() ? 0 : it->second;
  }
};

#ifdef TAVO_HAVE_PNG
bool read_png(const fs::path& path, Frame& f) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> px(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return false;
  f.width = int(image.width);
  f.height = int(image.height);
  for (size_t i = 0; i + 2 < px.size(); i += 3) ++f.colours[uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]];
  return true;
}
#endif

// Runs a chart key script in a fresh copy of the installation tree; its
// pth.tvo comes from the script's write-file line.
class ChartFrames : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef TAVO_HAVE_PNG
    GTEST_SKIP() << "built without libpng";
#endif
    if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
    dir_ = fs::temp_directory_path() / ("tavo_chart_frames_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(TAVO_INSTALL_TREE, dir_ / "inst", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<Frame> run(const char* script) {
    std::ifstream in(fs::path(TAVO_SOURCE_DIR) / "tests/keys" / script);
    std::string line;
    const std::string tag = "# write-file: pth.tvo: ";
    while (std::getline(in, line)) {
      if (line.rfind(tag, 0) != 0) continue;
      std::string text = line.substr(tag.size()), out;
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') out += '\n', ++i;
        else out += text[i];
      }
      std::ofstream(dir_ / "inst" / "pth.tvo", std::ios::binary) << out;
    }
    const fs::path keys = fs::path(TAVO_SOURCE_DIR) / "tests/keys" / script;
    std::string cmd = "cd '" + (dir_ / "inst").string() + "' && '" + TAVO_EXE + "' --dir . --keys '" +
                      keys.string() + "' --out '" + dir_.string() + "' > '" + (dir_ / "out.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << "keys ran out while waiting: " << rc;
    std::vector<Frame> frames;
#ifdef TAVO_HAVE_PNG
    for (int n = 1;; ++n) {
      fs::path png = dir_ / ("screen" + std::to_string(n) + ".png");
      if (!fs::exists(png)) break;
      Frame f;
      EXPECT_TRUE(read_png(png, f)) << png;
      frames.push_back(f);
    }
#endif
    return frames;
  }
  fs::path dir_;
};

TEST_F(ChartFrames, BarChartOfTheTable) {
  std::vector<Frame> f = run("chart_hist3d.keys");
  ASSERT_EQ(f.size(), 2u);
  for (const Frame& fr : f) {
    EXPECT_EQ(fr.width, 640);
    EXPECT_EQ(fr.height, 480);
    EXPECT_GT(fr.of(kCyan), 640 * 480 / 10) << "floor and walls";
    EXPECT_GT(fr.of(kMagenta), 0) << "front faces";
    EXPECT_GT(fr.of(kRed), 0) << "top faces";
    EXPECT_GT(fr.of(kYellow), 0) << "the cursor's top";
  }
  // Two steps of thickness widen every pillar's front and top.
  EXPECT_GT(f[1].of(kMagenta), f[0].of(kMagenta) * 5 / 4);
  EXPECT_GT(f[1].of(kRed), f[0].of(kRed));
  // The cursor moved from the short Black x Brown pillar (68) to the
  // taller Brown x Blue (84): its outline is longer.
  EXPECT_GT(f[1].of(kYellow), f[0].of(kYellow));
}

TEST_F(ChartFrames, PolygonChartOfTheProfiles) {
  std::vector<Frame> f = run("chart_profiles.keys");
  ASSERT_EQ(f.size(), 2u);
  for (const Frame& fr : f) {
    EXPECT_EQ(fr.width, 640);
    EXPECT_EQ(fr.height, 480);
    EXPECT_GT(fr.of(kCyan), 500) << "the other rows' polygons";
    EXPECT_GT(fr.of(kWhite), 300) << "the current row and the value texts";
    EXPECT_EQ(fr.of(kMagenta), 0) << "no bar chart left behind";
  }
  // The current row changed: the frames differ, with the same polygons.
  EXPECT_NE(f[0].colours, f[1].colours);
}

}  // namespace
