// The charts as the program shows them: the chart key scripts run through
// the real program, and the PNG frames they write are checked by the
// counts of pixels of the chart's colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/frames.h"

namespace {

using pngread::Frame;

// The standard colours of the 16-colour screen.
constexpr uint32_t kCyan = 0x00AAAA, kMagenta = 0xAA00AA, kRed = 0xAA0000, kYellow = 0xFFFF55,
                   kWhite = 0xFFFFFF;

// Runs a chart key script in a fresh copy of the installation tree.
class ChartFrames : public frames::FrameRun {};

TEST_F(ChartFrames, BarChartOfTheTable) {
  std::vector<Frame> f = run_frames("chart_hist3d.keys");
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
  std::vector<Frame> f = run_frames("chart_profiles.keys");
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
