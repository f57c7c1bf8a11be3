// The trajectory chart as the program shows it: the key script runs
// through the real program and its PNG frames are checked by the counts of
// pixels of the segment, cursor and text colours.
#include <gtest/gtest.h>

#include <unistd.h>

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
constexpr uint32_t kLightRed = 0xFF5555, kLightGreen = 0x55FF55, kLightCyan = 0x55FFFF, kWhite = 0xFFFFFF;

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
// files come from the script's write-file lines.
class TrecFrames : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef TAVO_HAVE_PNG
    GTEST_SKIP() << "built without libpng";
#endif
    if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
    dir_ = fs::temp_directory_path() / ("tavo_trec_frames_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(TAVO_INSTALL_TREE, dir_ / "inst", fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<Frame> run(const char* script) {
    std::ifstream in(fs::path(TAVO_SOURCE_DIR) / "tests/keys" / script);
    std::string line;
    const std::string tag = "# write-file: ";
    while (std::getline(in, line)) {
      if (line.rfind(tag, 0) != 0) continue;
      const size_t colon = line.find(": ", tag.size());
      if (colon == std::string::npos) continue;
      const std::string name = line.substr(tag.size(), colon - tag.size());
      std::string text = line.substr(colon + 2), out;
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') out += '\n', ++i;
        else out += text[i];
      }
      std::ofstream(dir_ / "inst" / name, std::ios::binary) << out;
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

TEST_F(TrecFrames, FilterOffDrawsEveryObjectsPath) {
  std::vector<Frame> f = run("trec_chain.keys");
  ASSERT_EQ(f.size(), 2u);
  for (const Frame& fr : f) {
    EXPECT_EQ(fr.width, 640);
    EXPECT_EQ(fr.height, 480);
    EXPECT_GT(fr.of(kLightRed), 1000) << "segments";
    EXPECT_GT(fr.of(kLightCyan), 0) << "the cursor";
    EXPECT_GT(fr.of(kWhite), 1000) << "box, names and texts";
  }
  // Through the cursor's point pass objects 1, 3 and 4 (five segments);
  // without the filter all six objects' moves are drawn (nine segments).
  EXPECT_GT(f[1].of(kLightRed), f[0].of(kLightRed) * 3 / 2);
}

TEST_F(TrecFrames, PinsMarkAndFilterAndClearingBringsPathsBack) {
  std::vector<Frame> f = run("trec_pins.keys");
  ASSERT_EQ(f.size(), 3u);
  // Two pins: their circles, and only the paths of objects 3 and 6.
  EXPECT_GT(f[0].of(kLightGreen), 0);
  // F6: no circles, every object's path again.
  EXPECT_EQ(f[1].of(kLightGreen), 0);
  EXPECT_GT(f[1].of(kLightRed), f[0].of(kLightRed) * 2);
  // Back from help, with the counter box taken away by F5: the same
  // paths, less white.
  EXPECT_EQ(f[2].of(kLightRed), f[1].of(kLightRed));
  EXPECT_LT(f[2].of(kWhite), f[1].of(kWhite));
}

}  // namespace
