// Reading the screen for the printer: supported modes, the mode-4 picture
// page, and the scaled, patterned dot lines of the bit-line generator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "platform/bgi/graphics.h"
#include "platform/video.h"
#include "printing/screen.h"

namespace {

class PrinterScreen : public ::testing::Test {
 protected:
  void SetUp() override { open("vga"); }
  void TearDown() override {
    clearBitMap();
    closegraph();
    unsetenv("TAVO_GRAPH");
  }
  void open(const char* adapter) {
    closegraph();
    setenv("TAVO_GRAPH", adapter, 1);
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
    DisplayInfo info;
    ASSERT_EQ(getDisplayInfo(&info), 0);
    resetColorFills(info.colors);
  }
  // The dot lines as rows of '#' and '.', `dots` dots each; "-" for a
  // line the generator has none for.
  static std::vector<std::string> lines(int count, int dots) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      const uint8_t* l = getLine();
      if (!l) {
        out.emplace_back("-");
        continue;
      }
      std::string s;
      for (int x = 0; x < dots; ++x) s += (l[x >> 3] & (0x80 >> (x & 7))) ? '#' : '.';
      out.push_back(s);
    }
    return out;
  }
};

TEST_F(PrinterScreen, DisplayTableGivesSizeColoursAndAspect) {
  struct Case {
    const char* adapter;
    int mode, maxx, maxy, colors, aspect;
  };
  const Case cases[] = {
      {"vga", 0x12, 639, 479, 16, 10000},
      {"ega", 0x10, 639, 349, 16, 7750},
      {"cga", 6, 639, 199, 2, 4167},
      {"cgalo", 4, 319, 199, 4, 8333},
      {"herc", 7, 719, 347, 2, 7500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    open(c.adapter);
    DisplayInfo info{};
    EXPECT_EQ(getDisplayInfo(&info), 0);
    EXPECT_EQ(info.mode, c.mode);
    EXPECT_EQ(info.maxx, c.maxx);
    EXPECT_EQ(info.maxy, c.maxy);
    EXPECT_EQ(info.colors, c.colors);
    EXPECT_EQ(info.aspect, c.aspect);
    EXPECT_EQ(info.width, 9000);
    EXPECT_EQ(info.height, 7000);
  }
}

TEST_F(PrinterScreen, TextScreenIsNotAPicture) {
  closegraph();
  const int text_modes[] = {3, 7};
  for (int m : text_modes) {
    pc::set_video_mode(m);
    DisplayInfo info{};
    EXPECT_EQ(getDisplayInfo(&info), 255) << m;
  }
  pc::set_video_mode(3);
}

TEST_F(PrinterScreen, PicturePageOfModeFourIsRead) {
  closegraph();
  pc::set_video_mode(4);
  uint8_t* mem = pc::cga_memory();
  std::memset(mem, 0, pc::kCgaBytes);
  // Line 0 is in the first bank, line 1 in the second; 4 pixels a byte.
  mem[0] = 0xC0;          // (0,0) colour 3
  mem[8192 + 1] = 0x08;   // (6,1) colour 2
  DisplayInfo info{};
  ASSERT_EQ(getDisplayInfo(&info), 0);
  EXPECT_EQ(info.colors, 4);
  EXPECT_EQ(readScreenPixel(0, 0), 3);
  EXPECT_EQ(readScreenPixel(6, 1), 2);
  EXPECT_EQ(readScreenPixel(1, 0), 0);
  EXPECT_EQ(readScreenPixel(400, 0), 0);
  pc::set_video_mode(3);
}

TEST_F(PrinterScreen, PixelsBecomeMagnifiedRunsOfTheirPattern) {
  // Screen pixels (0,0) white and (2,0) white, (1,1) white; at 2 dots
  // across and 2 lines down from dot 1 and line 1 of the page.
  putpixel(0, 0, WHITE);
  putpixel(2, 0, WHITE);
  putpixel(1, 1, WHITE);
  const BitMapLayout lay{0, 0, 2, 1, 1, 2, 2, 1, 1, 6, 4, 1};
  ASSERT_EQ(setBitMap(lay), 1);
  EXPECT_EQ(lines(7, 8), (std::vector<std::string>{
                             "-", ".##..##.", ".##..##.", "...##...", "...##...", "-", "-"}));
}

TEST_F(PrinterScreen, PatternRowFollowsThePageDotLine) {
  // Colour 2 prints 24 12 09 84 42 21 90 48: the generator's first line
  // is page line 3, so its row is 3.
  setfillstyle(SOLID_FILL, GREEN);
  bar(0, 0, 7, 1);
  const BitMapLayout lay{0, 0, 7, 1, 1, 1, 1, 0, 3, 7, 4, 1};
  ASSERT_EQ(setBitMap(lay), 1);
  const std::vector<std::string> got = lines(5, 8);
  EXPECT_EQ(got, (std::vector<std::string>{"-", "-", "-", "#....#..", ".#....#."}));
}

TEST_F(PrinterScreen, PictureIsCutAtTheRightEdge) {
  for (int x = 0; x < 4; ++x) putpixel(x, 0, WHITE);
  // Four pixels at 3 dots each would reach dot 11; the right edge is 9.
  const BitMapLayout lay{0, 0, 3, 0, 1, 3, 1, 0, 0, 9, 0, 2};
  ASSERT_EQ(setBitMap(lay), 1);
  EXPECT_EQ(lines(1, 16), std::vector<std::string>{"##########......"});
}

TEST_F(PrinterScreen, TurnedPictureReadsColumnsFromTheBottomUp) {
  // Not upright: printer line k is screen column k, its dots run from the
  // rectangle's bottom row to its top row.
  putpixel(0, 2, WHITE);  // column 0, bottom row
  putpixel(1, 0, WHITE);  // column 1, top row
  const BitMapLayout lay{0, 0, 1, 2, 0, 1, 1, 0, 0, 2, 1, 1};
  ASSERT_EQ(setBitMap(lay), 1);
  EXPECT_EQ(lines(3, 3), (std::vector<std::string>{"#..", "..#", "-"}));
}

TEST_F(PrinterScreen, FillsCanBeSetPerColourOrAllAtOnce) {
  const uint8_t own[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SetColorFill(4, 12, own);
  EXPECT_EQ(std::memcmp(colorFill(4), own, 8), 0);
  SetColorFill(4, 3, nullptr);  // LTSLASH
  const uint8_t slash[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
  EXPECT_EQ(std::memcmp(colorFill(4), slash, 8), 0);
  uint8_t table[16][8];
  for (int c = 0; c < 16; ++c) std::memset(table[c], c, 8);
  SetAllFill(table);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(colorFill(c)[5], c);
  // Colours 4-15 do not exist in a four-colour mode.
  resetColorFills(4);
  SetColorFill(7, 1, nullptr);
  const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(std::memcmp(colorFill(3), solid, 8), 0);
  EXPECT_NE(std::memcmp(colorFill(7), solid, 8), 0);
}

TEST_F(PrinterScreen, RefusedBuffersLeaveNothingAllocated) {
  for (int n = 1; n <= 2; ++n) {
    alloc_fail_at(n);
    const BitMapLayout lay{0, 0, 639, 479, 1, 1, 2, 160, 0, 799, 959, 100};
    EXPECT_EQ(setBitMap(lay), 0);
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_blocks_of("screen"), 0);
    EXPECT_EQ(getLine(), nullptr);
  }
}

}  // namespace
