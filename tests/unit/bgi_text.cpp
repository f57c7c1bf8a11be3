// Graphics text: the 8x8 font, stroked fonts from the installation tree,
// sizes, justification, directions, current position and exclusive-or text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bgi/graphics.h"

namespace {

// Checks graphics text by drawing it, scanning the screen for the pixels it left, and comparing
// them with what textwidth and textheight report. The stroked fonts are installed once for the
// whole suite, and their numbers are kept in static members that the tests pass to settextstyle.
// The graphics session, in contrast, is opened and closed around each test, so style,
// justification and position are set up inside the tests. Where exact pixels matter, whole-screen
// snapshots are compared instead of boxes.
struct Box { int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1; };

// On a blank screen the box keeps its starting values, with x1 at 1 << 30 and x2 at -1, so
// lower-right limits alone would pass; the tests check the upper-left side as well.
Box drawn_box() {
  Box b;
  for (int y = 0; y <= getmaxy(); ++y)
    for (int x = 0; x <= getmaxx(); ++x)
      if (bgi_screen_pixel(x, y)) {
        b.x1 = std::min(b.x1, x); b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x); b.y2 = std::max(b.y2, y);
      }
  return b;
}

std::vector<int> snapshot() {
  std::vector<int> v;
  for (int y = 0; y <= getmaxy(); ++y)
    for (int x = 0; x <= getmaxx(); ++x) v.push_back(bgi_screen_pixel(x, y));
  return v;
}

class BgiText : public ::testing::Test {
 protected:
  // Runs before any graphics session exists, so the font numbers have to stay valid across the
  // later initgraph and closegraph calls.
  static void SetUpTestSuite() {
    triplex = installuserfont(TAVO_FONT_DIR "/triplex.chr");
    small = installuserfont(TAVO_FONT_DIR "/small.chr");
  }
  void SetUp() override {
    unsetenv("TAVO_GRAPH");
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
    // installuserfont returns an error code instead of a number when it fails, and the built-in
    // font is not a valid answer either, so only positive values count as installed.
    ASSERT_GT(triplex, 0);
    ASSERT_GT(small, 0);
  }
  void TearDown() override { closegraph(); }
  static int triplex, small;
};
int BgiText::triplex = 0;
int BgiText::small = 0;

TEST_F(BgiText, BitmapFontMetricsAndSizes) {
  for (int size = 1; size <= 4; ++size) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
    // Five characters of 8 pixels, multiplied by the size: at size 3 the text is 120 wide and 24
    // high.
    EXPECT_EQ(textwidth("Hello"), 5 * 8 * size);
    EXPECT_EQ(textheight("Hello"), 8 * size);
  }
  EXPECT_EQ(textwidth(""), 0);
  EXPECT_EQ(textwidth(nullptr), 0);
}

TEST_F(BgiText, JustificationPlacesTheTextBoxAroundThePoint) {
  // "MMMM" in the 8x8 font at size 2 fills a 64 x 16 cell row; its glyph
  // pixels reach the left edge of each cell, so the box is known exactly
  // on the left/top sides and to within the glyph margins on the others.
  struct Case { int h, v, dir; int x1, y1; };
  const int X = 300, Y = 200;
  // The text is 4 * 16 = 64 wide and 16 high, so centring moves it by 32 or 8 and right
  // justification by 64. Bottom justification moves it by 15, not 16, because the last row lies on
  // the point itself.
  const Case cases[] = {
      {LEFT_TEXT, TOP_TEXT, HORIZ_DIR, X, Y},
      {CENTER_TEXT, TOP_TEXT, HORIZ_DIR, X - 32, Y},
      {RIGHT_TEXT, TOP_TEXT, HORIZ_DIR, X - 64, Y},
      {LEFT_TEXT, CENTER_TEXT, HORIZ_DIR, X, Y - 8},
      {LEFT_TEXT, BOTTOM_TEXT, HORIZ_DIR, X, Y - 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "/" << c.v);
    cleardevice();
    settextstyle(DEFAULT_FONT, c.dir, 2);
    settextjustify(c.h, c.v);
    outtextxy(X, Y, "MMMM");
    Box b = drawn_box();
    EXPECT_EQ(b.x1, c.x1);
    EXPECT_GE(b.y1, c.y1);
    // Up to two blank rows are allowed at the top of the glyphs.
    EXPECT_LE(b.y1, c.y1 + 2);
    EXPECT_LE(b.x2, c.x1 + 63);
    EXPECT_LE(b.y2, c.y1 + 15);
  }
  // Vertical text runs upwards from the point.
  cleardevice();
  settextstyle(DEFAULT_FONT, VERT_DIR, 1);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  outtextxy(X, Y, "MMMM");
  // Turned upright, the four cells span 32 rows, Y - 31 to Y, and 8 columns, X to X + 7.
  Box b = drawn_box();
  EXPECT_GE(b.x1, X);
  EXPECT_LE(b.x2, X + 7);
  EXPECT_LE(b.y2, Y);
  EXPECT_GE(b.y1, Y - 31);
  EXPECT_GT(b.y2 - b.y1, b.x2 - b.x1) << "taller than wide";
  settextjustify(3, 0);
  EXPECT_EQ(graphresult(), grError);
}

TEST_F(BgiText, OuttextAdvancesOnlyLeftJustifiedHorizontalText) {
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  moveto(10, 10);
  outtext("abc");
  // Three characters of 8 pixels move the position from 10 to 34. The later calls have to leave it
  // there, since they are centred or vertical.
  EXPECT_EQ(getx(), 34);
  settextjustify(CENTER_TEXT, TOP_TEXT);
  outtext("abc");
  EXPECT_EQ(getx(), 34);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  settextstyle(DEFAULT_FONT, VERT_DIR, 1);
  outtext("abc");
  EXPECT_EQ(getx(), 34);
  EXPECT_EQ(gety(), 10);
}

TEST_F(BgiText, TextStyleNeedsARegisteredFont) {
  textsettingstype ts;
  settextstyle(triplex, HORIZ_DIR, 4);
  EXPECT_EQ(graphresult(), grOk);
  gettextsettings(&ts);
  EXPECT_EQ(ts.font, triplex);
  EXPECT_EQ(ts.charsize, 4);
  settextstyle(19, HORIZ_DIR, 4);  // nothing registered there
  EXPECT_EQ(graphresult(), grFontNotFound);
  gettextsettings(&ts);
  // A failed request does not keep the previous font: the style falls back to the built-in one.
  EXPECT_EQ(ts.font, DEFAULT_FONT);
  // A number outside the permitted range gets a different code from a free number such as 19.
  settextstyle(40, HORIZ_DIR, 4);
  EXPECT_EQ(graphresult(), grInvalidFontNum);
  settextstyle(triplex, 2, 4);
  EXPECT_EQ(graphresult(), grError);
  EXPECT_EQ(installuserfont(TAVO_FONT_DIR "/small.chr"), small) << "same file, same number";
  EXPECT_EQ(installuserfont(TAVO_FONT_DIR "/no-such.chr"), grFontNotFound);
}

TEST_F(BgiText, StrokedSizesFollowTheScaleTable) {
  settextstyle(small, HORIZ_DIR, 4);
  // Size 4 is the reference with factor 1. Ten letters are measured because an error from rounding
  // each letter separately would add up.
  int w4 = textwidth("HHHHHHHHHH"), h4 = textheight("H");
  ASSERT_GT(w4, 0);
  struct Case { int size, mul, div; };
  const Case cases[] = {{1, 3, 5}, {2, 2, 3}, {3, 3, 4}, {4, 1, 1}, {5, 4, 3},
                        {6, 5, 3}, {7, 2, 1}, {8, 5, 2}, {9, 3, 1}, {10, 4, 1}};
  for (const Case& c : cases) {
    settextstyle(small, HORIZ_DIR, c.size);
    EXPECT_EQ(textwidth("HHHHHHHHHH"), w4 * c.mul / c.div) << c.size;
    // The height counts both end rows, so the distance h4 - 1 is scaled and one added back: a
    // height of 13 at size 5 becomes 12 * 4 / 3 + 1 = 17. One pixel of rounding is allowed.
    EXPECT_NEAR(textheight("H"), (h4 - 1) * c.mul / c.div + 1, 1) << c.size;
  }
  // The arguments are two fractions, 3/1 for the width and 1/2 for the height, and the call itself
  // switches the style to the user size.
  setusercharsize(3, 1, 1, 2);
  textsettingstype ts;
  gettextsettings(&ts);
  EXPECT_EQ(ts.charsize, USER_CHAR_SIZE);
  EXPECT_EQ(textwidth("HHHHHHHHHH"), w4 * 3);
  EXPECT_NEAR(textheight("H"), (h4 - 1) / 2 + 1, 1);
  setusercharsize(0, 1, 1, 1);
  EXPECT_EQ(graphresult(), grError);
}

TEST_F(BgiText, SmallFontIsMonospacedAndTheTextLandsInItsBox) {
  settextstyle(small, HORIZ_DIR, 4);
  int w = textwidth("H");
  EXPECT_EQ(textwidth("i"), w);
  EXPECT_EQ(textwidth("W"), w);
  EXPECT_EQ(textwidth("Hi W"), 4 * w);
  int h = textheight("H");
  struct Case { int v; int top, bottom; };
  const int Y = 100;
  // The box is h rows high with the point on its first or last row; centred text gets h / 2 on
  // both sides.
  const Case cases[] = {{TOP_TEXT, Y, Y + h - 1}, {BOTTOM_TEXT, Y - h + 1, Y}, {CENTER_TEXT, Y - h / 2, Y + h / 2}};
  for (const Case& c : cases) {
    cleardevice();
    settextjustify(LEFT_TEXT, c.v);
    // The letters g and y reach below the baseline, so the lower limit is tested too.
    outtextxy(50, Y, "Hgy");
    Box b = drawn_box();
    EXPECT_GE(b.y1, c.top) << c.v;
    EXPECT_LE(b.y2, c.bottom) << c.v;
    EXPECT_GE(b.x1, 50);
    EXPECT_LE(b.x2, 50 + 3 * w);
  }
}

TEST_F(BgiText, ExclusiveOrTextTogglesEachPixelOnce) {
  // The third label has bytes above 127, which are negative where char is signed.
  const char* labels[] = {"AX", "Hello, world", "\x86\x96\xa6", "#%&*"};
  for (int font : {small, triplex, int(DEFAULT_FONT)}) {
    for (const char* t : labels) {
      SCOPED_TRACE(testing::Message() << font << " " << t);
      cleardevice();
      // The previous pass left exclusive-or on, so copying has to be selected again before the
      // reference is drawn.
      setwritemode(COPY_PUT);
      settextstyle(font, HORIZ_DIR, font == DEFAULT_FONT ? 1 : 4);
      settextjustify(LEFT_TEXT, BOTTOM_TEXT);
      outtextxy(100, 100, t);
      auto copy = snapshot();
      cleardevice();
      setwritemode(XOR_PUT);
      outtextxy(100, 100, t);
      EXPECT_EQ(snapshot(), copy) << "crossing strokes toggled more than once";
      // A patterned background mixes colours 0 and 7 under the text, so the restore is tested over
      // both.
      setfillstyle(INTERLEAVE_FILL, 7);
      bar(0, 0, 639, 479);
      auto under = snapshot();
      outtextxy(100, 100, t);
      outtextxy(100, 100, t);
      EXPECT_EQ(snapshot(), under);
    }
  }
  setwritemode(COPY_PUT);
}

TEST_F(BgiText, VerticalStrokedTextIsRotated) {
  settextstyle(triplex, VERT_DIR, 4);
  // textwidth measures along the writing direction, so for vertical text it limits the height of
  // the box.
  int w = textwidth("Title");
  settextjustify(RIGHT_TEXT, CENTER_TEXT);
  outtextxy(100, 240, "Title");
  Box b = drawn_box();
  EXPECT_LE(b.x2, 100 + 1);
  EXPECT_GT(b.y2 - b.y1, b.x2 - b.x1);
  // Centring is checked by the middle of the drawn pixels, with some slack because glyphs need not
  // fill their cells evenly.
  EXPECT_NEAR((b.y1 + b.y2) / 2, 240, 4);
  EXPECT_LE(b.y2 - b.y1, w + 2);
}

}  // namespace
