// The histogram as the program shows it: the key script of the iris
// histograms runs through the real program and its PNG frames are checked
// by the counts of pixels of the bars' and the curve's colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef TAVO_HAVE_PNG
#include <png.h>
#endif

namespace fs = std::filesystem;

namespace {

// Bars of the first variable, of the second, and the normal curve.
constexpr uint32_t kLightRed = 0xFF5555, kLightGreen = 0x55FF55, kYellow = 0xFFFF55;

struct Frame {
  std::map<uint32_t, long> colours;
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
  for (size_t i = 0; i + 2 < px.size(); i += 3) ++f.colours[uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]];
  return true;
}
#endif

TEST(HistogramFrames, IrisHistograms) {
#ifndef TAVO_HAVE_PNG
  GTEST_SKIP() << "built without libpng";
#else
  if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
  const fs::path dir = fs::temp_directory_path() / ("tavo_histogram_frames_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(TAVO_INSTALL_TREE, dir / "inst", fs::copy_options::recursive);
  const fs::path keys = fs::path(TAVO_SOURCE_DIR) / "tests/keys/histogram_iris.keys";
  const std::string cmd = "cd '" + (dir / "inst").string() + "' && '" + TAVO_EXE + "' --dir . --keys '" +
                          keys.string() + "' --out '" + dir.string() + "' > /dev/null 2>&1";
  const int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << rc;
  std::vector<Frame> f;
  for (int n = 1;; ++n) {
    const fs::path png = dir / ("screen" + std::to_string(n) + ".png");
    if (!fs::exists(png)) break;
    Frame fr;
    EXPECT_TRUE(read_png(png, fr)) << png;
    f.push_back(fr);
  }
  fs::remove_all(dir);
  ASSERT_EQ(f.size(), 6u);
  // Sepal length: bars and the curve, no second variable.
  EXPECT_GT(f[0].of(kLightRed), 2000);
  EXPECT_GT(f[0].of(kYellow), 300);
  EXPECT_EQ(f[0].of(kLightGreen), 0);
  // One class more redraws the bars; percent keeps their heights.
  EXPECT_NE(f[1].of(kLightRed), f[0].of(kLightRed));
  EXPECT_EQ(f[2].of(kLightRed), f[1].of(kLightRed));
  EXPECT_NE(f[2].colours, f[1].colours) << "the axis labels change";
  // Species with the normal curve, then in another order: the curve goes.
  EXPECT_GT(f[3].of(kYellow), 100);
  EXPECT_EQ(f[4].of(kYellow), 0);
  EXPECT_GT(f[4].of(kLightRed), 1000);
  // Two variables side by side, each in its colour, without a curve.
  EXPECT_GT(f[5].of(kLightRed), 1000);
  EXPECT_GT(f[5].of(kLightGreen), 1000);
  EXPECT_EQ(f[5].of(kYellow), 0);
#endif
}

}  // namespace
