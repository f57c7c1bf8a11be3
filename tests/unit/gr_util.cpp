// Graphics text operations on the named areas, erasable exclusive-or
// labels, capture file names and the picture file of the screen capture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "platform/env.h"
#include "graphics/graph.h"
#include "platform/bgi/graphics.h"
#include "shell/globals.h"
#include "support/chart_keys.h"

namespace fs = std::filesystem;

namespace {

using charttest::lit;
using charttest::snapshot;

// Runs the start-up probe before opening graphics, because the probe fills in font1 and the named
// areas the tests measure against and leaves the screen in text mode. Each test also gets an empty
// scratch directory for its picture files.
class GrUtil : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(TAVO_INSTALL_TREE);
    unsetenv("TAVO_GRAPH");
    std::string error;
    ASSERT_EQ(setup_graph_checked(error), 0) << error;
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
    // The process number keeps test programs running at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("tavo_gr_util_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    closegraph();
    // The capture tests make dir_ the current directory, so the old one is restored before dir_ is
    // removed.
    fs::current_path(old_);
    fs::remove_all(dir_);
    // DUMP is a global; left at 1 it would send the captures of later tests to files.
    DUMP = 0;
  }
  void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  fs::path old_, dir_;
};

TEST_F(GrUtil, ExclusiveOrLabelsVanishWhenDrawnTwice) {
  // A patterned background makes the labels cross both lit and dark pixels, so a label that
  // overwrote the screen instead of inverting it could not be undone by the second drawing.
  setfillstyle(WIDE_DOT_FILL, 6);
  bar(0, 0, getmaxx(), getmaxy());
  const auto before = snapshot();
  setFont(font1);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  setcolor(12);
  _setwritemode(1);
  EXPECT_TRUE(xor_text_mode());
  for (const char* label : {"A", "X", "\x86", "Mixed label 42", "AXAX\x86\x86"}) {
    SCOPED_TRACE(label);
    _outtextxy(100, 200, label);
    EXPECT_NE(snapshot(), before);
    int cx, cy;
    xor_text_cursor(cx, cy);
    // The cursor moves right by the width of the label and keeps its row, so a caller can continue
    // the text from there.
    EXPECT_EQ(cx, 100 + textwidth(label));
    EXPECT_EQ(cy, 200);
    _outtextxy(100, 200, label);
    EXPECT_EQ(snapshot(), before);
  }
  _setwritemode(0);
  EXPECT_FALSE(xor_text_mode());
  // Leaving the mode has to reset both the flag of the label routines and the write mode of the
  // graphics library.
  EXPECT_EQ(getwritemode(), COPY_PUT);
}

TEST_F(GrUtil, OutTextSitsOnTheAreaBottomWithItsJustification) {
  GraphArea a{100, 100, 200, font1.height};
  setFont(font1);
  struct Case { int justify; int left_min, right_max; };
  // The area spans x from 100 to 300 and the text is four cells wide. With 8-pixel cells the
  // bounds are 100 to 132, 184 to 216 and 268 to 300.
  const Case cases[] = {{LEFT_TEXT, 100, 100 + 4 * font1.width},
                        {CENTER_TEXT, 200 - 2 * font1.width, 200 + 2 * font1.width},
                        {RIGHT_TEXT, 300 - 4 * font1.width, 300}};
  for (const Case& c : cases) {
    cleardevice();
    outText(a, c.justify, "Hgjy");
    // These four counts cover everything above, below, left and right of the expected place; each
    // must be zero. The letters g, j and y put descenders near the bottom edge.
    EXPECT_EQ(lit(0, 0, getmaxx(), a.y - 1), 0) << c.justify;
    EXPECT_EQ(lit(0, a.y + a.height, getmaxx(), getmaxy()), 0) << c.justify;
    EXPECT_EQ(lit(0, 0, c.left_min - 1, getmaxy()), 0) << c.justify;
    EXPECT_EQ(lit(c.right_max + 1, 0, getmaxx(), getmaxy()), 0) << c.justify;
    EXPECT_GT(lit(0, 0, getmaxx(), getmaxy()), 0);
    // The width passed is that of the text, not of the area, so clearText has to apply the same
    // justification to hit the right cells.
    clearText(a, c.justify, 4 * font1.width);
    EXPECT_EQ(lit(0, 0, getmaxx(), getmaxy()), 0) << "clearText covers the text";
  }
  setfillstyle(SOLID_FILL, 3);
  bar(0, 0, getmaxx(), getmaxy());
  clearArea(a);
  EXPECT_EQ(lit(a.x, a.y, a.x + a.width - 1, a.y + a.height - 1), 0);
  // Exactly the area is cleared and nothing beside it: with a 12-pixel font, 307200 - 200 * 12 =
  // 304800 pixels stay lit.
  EXPECT_EQ(lit(0, 0, getmaxx(), getmaxy()), 640 * 480 - a.width * a.height);
  cleardevice();
  outMessage(CENTER_TEXT, "", 15);
  EXPECT_EQ(lit(0, 0, getmaxx(), getmaxy()), 0) << "an empty message draws nothing";
  outHead("Title");
  EXPECT_EQ(lit(0, headArea.height, getmaxx(), getmaxy()), 0);
  EXPECT_GT(lit(0, 0, getmaxx(), headArea.height - 1), 0);
  outHelp(LEFT_TEXT, "F1 help");
  EXPECT_GT(lit(0, helpArea.y, getmaxx(), getmaxy()), 0);
}

TEST_F(GrUtil, SetFontReportsAStyleThatCannotBeSet) {
  EXPECT_EQ(setFont(font1), 0);
  EXPECT_EQ(setFont(GraphFont{19, 4, 0, 0}), grFontNotFound);
  // A failed call must not spoil the next one: a valid font is accepted straight afterwards.
  EXPECT_EQ(setFont(GraphFont{1, 4, 0, 0}), 0);
}

TEST_F(GrUtil, NextCaptureNameIsOneAboveTheLargestNumber) {
  struct Case { std::vector<std::string> files; const char* next; };
  // Only "aqual", digits and ".pcx" count, in either case. Leading zeros are harmless (007 gives
  // 8), gaps are not filled (1 and 7 give 8), and a number too large to hold is passed over, so 4
  // decides and the next is 5.
  const Case cases[] = {
      {{}, "aqual1.pcx"},
      {{"aqual1.pcx", "aqual7.pcx"}, "aqual8.pcx"},
      {{"aqualx.pcx"}, "aqual1.pcx"},
      {{"AQUAL3.PCX"}, "aqual4.pcx"},
      {{"aqual.pcx", "aqual12a.pcx", "aqual5.txt", "xaqual9.pcx"}, "aqual1.pcx"},
      {{"aqual007.pcx", "aqual2.pcx"}, "aqual8.pcx"},
      {{"aqual99999999999999999999.pcx", "aqual4.pcx"}, "aqual5.pcx"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const std::string& f : c.files) touch(f);
    EXPECT_EQ(next_capture_name(dir_.string()), c.next) << testing::PrintToString(c.files);
  }
  // A directory that does not exist counts as one without captures.
  EXPECT_EQ(next_capture_name((dir_ / "missing").string()), "aqual1.pcx");
}

// Decodes a 4-plane PCX file back into colour indices.
bool read_pcx(const fs::path& p, int& w, int& h, std::vector<int>& pixels) {
  std::ifstream in(p, std::ios::binary);
  std::vector<uint8_t> d{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Accepts only what the decoder below can handle: the 128-byte header, run-length coding, one
  // bit per pixel and four planes.
  if (d.size() < 128 || d[0] != 0x0A || d[2] != 1 || d[3] != 1 || d[65] != 4) return false;
  // The header stores the last column and row, so 199 means a width of 200. The minimum corner is
  // not read and is taken to be 0, 0.
  w = (d[8] | d[9] << 8) + 1;
  h = (d[10] | d[11] << 8) + 1;
  int bpl = d[66] | d[67] << 8;
  std::vector<uint8_t> raw;
  // The step depends on the code read, two bytes for a run and one for a literal, so the loop
  // header has none.
  for (size_t i = 128; i < d.size();) {
    // Two set top bits mark a run whose length is in the low six bits: 0xC5 0xFF stands for five
    // bytes of 0xFF. A run cut off at the end of the file fails the decoding.
    if ((d[i] & 0xC0) == 0xC0) {
      if (i + 1 >= d.size()) return false;
      raw.insert(raw.end(), d[i] & 0x3F, d[i + 1]);
      i += 2;
    } else {
      raw.push_back(d[i++]);
    }
  }
  // Every row holds four plane lines of bpl bytes. This check also keeps the indexing below inside
  // raw.
  if (raw.size() != size_t(bpl) * 4 * size_t(h)) return false;
  pixels.assign(size_t(w) * size_t(h), 0);
  // Each plane gives one bit of the colour, leftmost pixel in the top bit: x = 10 is byte 1 with
  // mask 0x20. Colour 5 is set in planes 0 and 2.
  for (int y = 0; y < h; ++y)
    for (int pl = 0; pl < 4; ++pl)
      for (int x = 0; x < w; ++x)
        if (raw[(size_t(y) * 4 + size_t(pl)) * size_t(bpl) + size_t(x >> 3)] & (0x80 >> (x & 7)))
          pixels[size_t(y) * size_t(w) + size_t(x)] |= 1 << pl;
  return true;
}

TEST_F(GrUtil, PictureFileHoldsTheRectangle) {
  // Stripes seven pixels wide do not line up with the eight pixels of a byte, and each row is
  // shifted by one colour, so a mistake in bit order, plane order or row order shows up.
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 3; ++y) putpixel(10 + x, 20 + y, (x / 7 + y) % 16);
  setfillstyle(SOLID_FILL, 15);
  bar(10, 23, 209, 40);  // long runs of 0xFF bytes
  fs::path file = dir_ / "shot.pcx";
  ASSERT_TRUE(write_pcx(file.string(), 10, 20, 209, 40));
  int w = 0, h = 0;
  std::vector<int> px;
  ASSERT_TRUE(read_pcx(file, w, h, px));
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 21);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(px[size_t(y) * size_t(w) + size_t(x)], bgi_screen_pixel(10 + x, 20 + y)) << x << "," << y;
  EXPECT_FALSE(write_pcx((dir_ / "no" / "such.pcx").string(), 0, 0, 9, 9));
  // A failed write must not create the directory it was asked to write into.
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(GrUtil, CaptureWithPrintingToAFile) {
  // The capture picks its name and writes in the current directory.
  fs::current_path(dir_);
  touch("aqual2.pcx");
  setfillstyle(SOLID_FILL, 4);
  bar(0, 0, 99, 49);
  const auto before = snapshot();
  // Taken before the first capture; an equal count afterwards shows that each block allocated on
  // the way was freed.
  long live = alloc_live_blocks();
  DUMP = 1;
  print3dh(0, 0, 99, 49);  // the three-dimensional chart writes a picture
  EXPECT_TRUE(fs::exists(dir_ / "aqual3.pcx"));
  int w = 0, h = 0;
  std::vector<int> px;
  ASSERT_TRUE(read_pcx(dir_ / "aqual3.pcx", w, h, px));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(px[0], 4);
  EXPECT_EQ(snapshot(), before) << "the progress note is taken away again";
  EXPECT_EQ(alloc_live_blocks(), live);
  print(0, 0, 99, 49);  // other charts refuse printing into a file
  // Still absent here, so its appearance further down can only come from the capture made with the
  // failing allocation.
  EXPECT_FALSE(fs::exists(dir_ / "aqual4.pcx"));
  EXPECT_EQ(snapshot(), before);
  // Without memory for the note the picture is still written.
  alloc_fail_at(1);
  print3dh(0, 0, 99, 49);
  // Lifted right after the capture so that the failure does not reach later allocations.
  alloc_fail_at(0);
  EXPECT_TRUE(fs::exists(dir_ / "aqual4.pcx"));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(GrUtil, CaptureToThePrinterLeavesTheScreenAndMemoryAsTheyWere) {
  fs::current_path(dir_);
  setenv("TAVO_LPT1", (dir_ / "printer.out").c_str(), 1);
  // The variable is set first and then reloaded, so that the platform layer sees the new printer
  // target.
  pc::reload_env();
  setfillstyle(SOLID_FILL, 2);
  bar(10, 10, 200, 100);
  const auto before = snapshot();
  long live = alloc_live_blocks();
  for (int type : {0, 1, 2}) {
    PRINTER_TYPE = type;
    DUMP = 0;
    print(10, 10, 200, 100);
    print3dh(10, 10, 200, 100);
    EXPECT_EQ(snapshot(), before) << type;
    EXPECT_EQ(alloc_live_blocks(), live) << type;
  }
  EXPECT_FALSE(fs::exists(dir_ / "aqual1.pcx")) << "the printer gets it, not a picture file";
  // On a two-colour screen the chart's capture asks only for colours the
  // screen has.
  closegraph();
  setenv("TAVO_GRAPH", "cga", 1);
  int d = DETECT, m = 0;
  initgraph(&d, &m, "");
  ASSERT_EQ(getmaxcolor(), 1);
  // The start-up probe is not run again for this screen, so the colour limit it would have found
  // is set by hand.
  maxColor = 1;
  print3dh(0, 0, 100, 100);
  EXPECT_EQ(alloc_live_blocks(), live);
  unsetenv("TAVO_GRAPH");
  PRINTER_TYPE = 0;
  unsetenv("TAVO_LPT1");
  // Reloaded after the variable is removed, or later tests would go on printing to a file in the
  // deleted directory.
  pc::reload_env();
}

}  // namespace
