// The trajectory chart as the program shows it: the key script runs
// through the real program and its PNG frames are checked by the counts of
// pixels of the segment, cursor and text colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/frames.h"

namespace {

using pngread::Frame;

// The standard colours of the 16-colour screen.
constexpr uint32_t kLightRed = 0xFF5555, kLightGreen = 0x55FF55, kLightCyan = 0x55FFFF, kWhite = 0xFFFFFF;

// Runs a chart key script in a fresh copy of the installation tree; its
// files come from the script's write-file lines.
class TrecFrames : public frames::FrameRun {};

TEST_F(TrecFrames, FilterOffDrawsEveryObjectsPath) {
  std::vector<Frame> f = run_frames("trec_chain.keys");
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
  std::vector<Frame> f = run_frames("trec_pins.keys");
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
