// The histogram as the program shows it: key scripts of the iris
// histograms run through the real program and their PNG frames are checked
// by the counts of pixels of the bars' and the curve's colours, and by the
// heights of the bars against class counts computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/frames.h"

namespace fs = std::filesystem;

namespace {

using pngread::Frame;
using pngread::Image;

// Bars of the first variable, of the second, and the normal curve.
constexpr uint32_t kLightRed = 0xFF5555, kLightGreen = 0x55FF55, kYellow = 0xFFFF55;
// Axes and texts.
constexpr uint32_t kWhite = 0xFFFFFF;

class HistogramFrames : public frames::FrameRun {};

TEST_F(HistogramFrames, IrisHistograms) {
  const std::vector<Frame> f = run_frames("histogram_iris.keys");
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
}

// A column of iris.csv (0 sepal length, 2 petal length).
std::vector<double> iris_column(int col) {
  std::ifstream in(fs::path(TAVO_SOURCE_DIR) / "data/csv/iris.csv");
  std::string line;
  std::getline(in, line);
  std::vector<double> x;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string cell;
    for (int c = 0; c <= col; ++c) std::getline(ss, cell, ',');
    x.push_back(std::stod(cell));
  }
  return x;
}

// k equal classes from min to max, filled from the top: the top class is
// [max - d, max], each lower one the next interval below, and what lies
// below them all goes to the first.
std::vector<int> class_counts(const std::vector<double>& x, int k) {
  const double lo = *std::min_element(x.begin(), x.end()), hi = *std::max_element(x.begin(), x.end());
  const double d = (hi - lo) / k;
  std::vector<int> n(static_cast<size_t>(k), 0);
  for (double v : x) {
    int c = 0;
    for (int j = k; j >= 1; --j)
      if (v >= hi - (k - j + 1) * d) {
        c = j - 1;
        break;
      }
    ++n[static_cast<size_t>(c)];
  }
  return n;
}

// The plot of a frame: the vertical axis (its column and rows), the longest
// line of the axis colour, and the right end of the base line (the bars'
// outlines cover the rest of it).
struct Plot {
  int x0 = 0, width = 0, top = 0, bottom = 0;
};

Plot find_plot(const Image& im, uint32_t axis) {
  Plot p;
  int best = 0;
  for (int x = 0; x < im.width; ++x)
    for (int y = 0; y < im.height;) {
      int e = y;
      while (e < im.height && im.at(x, e) == axis) ++e;
      if (e - y > best) {
        best = e - y;
        p.x0 = x + 1;
        p.top = y;
        p.bottom = e - 1;
      }
      y = e + 1;
    }
  int e = im.width - 1;
  while (e > p.x0 && im.at(e, p.bottom) != axis) --e;
  p.width = e - p.x0 + 1;
  return p;
}

// The drawn height of the bar of each of k classes: how far its outline
// reaches above the base line (0 when nothing is drawn).
std::vector<int> bar_heights(const Image& im, const Plot& p, int k) {
  const double pitch = static_cast<double>(p.width) / k;
  const int gap = std::min(3, static_cast<int>(pitch / 11));
  const int bar = static_cast<int>(pitch - gap);
  std::vector<int> h;
  for (int c = 0; c < k; ++c) {
    const int x1 = p.x0 + static_cast<int>(c * pitch) + gap / 2;
    int best = 0;
    for (int x = x1; x < x1 + bar; ++x)
      for (int y = p.top; y <= p.bottom; ++y)
        if (im.at(x, y) == kLightRed) {
          best = std::max(best, p.bottom - y);
          break;
        }
    h.push_back(best);
  }
  return h;
}

TEST_F(HistogramFrames, BarsFollowTheClassCount) {
  // The counts of this test agree with an independent computation.
  EXPECT_EQ(class_counts(iris_column(0), 6), (std::vector<int>{16, 36, 37, 33, 21, 7}));
  EXPECT_EQ(class_counts(iris_column(0), 7), (std::vector<int>{16, 30, 34, 28, 25, 10, 7}));
  EXPECT_EQ(class_counts(iris_column(0), 8), (std::vector<int>{11, 30, 24, 24, 31, 17, 7, 6}));
  EXPECT_EQ(class_counts(iris_column(2), 6), (std::vector<int>{50, 0, 11, 43, 35, 11}));
  const std::vector<Image> f = run_frames<Image>("histogram_classes.keys");
  // Sepal length in 2 to 24 classes and 24 once more, then petal length.
  ASSERT_EQ(f.size(), 48u);
  for (int var = 0; var < 2; ++var) {
    const std::vector<double> x = iris_column(var == 0 ? 0 : 2);
    const int n = static_cast<int>(x.size());
    for (int i = 0; i < 24; ++i) {
      const int k = std::min(i + 2, 24);
      SCOPED_TRACE((var == 0 ? "sepal length, " : "petal length, ") + std::to_string(k) + " classes");
      const Image& im = f[static_cast<size_t>(24 * var + i)];
      const Plot p = find_plot(im, kWhite);
      ASSERT_GT(p.bottom - p.top, 100);
      ASSERT_GT(p.width, 200);
      const std::vector<int> counts = class_counts(x, k);
      // The axis top: 1.1 times the largest count, rounded up to a step.
      const int big = static_cast<int>(1.1 * *std::max_element(counts.begin(), counts.end()));
      const int top = n - big > 4 ? 4 * (big / 4) + 4 : n;
      const std::vector<int> h = bar_heights(im, p, k);
      for (int c = 0; c < k; ++c) {
        const double want = static_cast<double>(counts[static_cast<size_t>(c)]) / top * (p.bottom - p.top);
        EXPECT_NEAR(h[static_cast<size_t>(c)], want, 1.0) << "class " << c + 1 << " of " << counts[static_cast<size_t>(c)];
      }
    }
  }
}

}  // namespace
