// Graphics library: modes, result codes, viewport, lines, styles, write
// modes, fills, bars, polygons, ellipses and images, checked pixel by pixel
// on the framebuffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/bgi/graphics.h"
#include "platform/video.h"

namespace {

// Drives the graphics library through its public calls and reads the result back with
// bgi_screen_pixel, which takes screen coordinates whatever the viewport is. A test starts in a
// fresh "vga" session from SetUp; tests that need another adapter call open again, which closes
// the session and starts a new one. The adapter is picked through the TAVO_GRAPH environment
// variable, so it has to be set before initgraph runs with DETECT, and TearDown removes it again.
// Errors are checked with graphresult, which clears the code as it returns it, so one failure can
// be read only once.
class Bgi : public ::testing::Test {
 protected:
  void SetUp() override { open("vga"); }
  void TearDown() override { closegraph(); unsetenv("TAVO_GRAPH"); }
  // The ASSERT returns from this helper alone. In SetUp a failure still skips the test body, but a
  // test that calls open itself carries on after one.
  void open(const char* adapter) {
    closegraph();
    setenv("TAVO_GRAPH", adapter, 1);
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
  }
  // Both corners are inclusive and have to be given in ascending order. A negative color counts
  // the non-zero pixels; 0 or more counts exact matches, so passing 0 counts the black ones.
  static int count(int x1, int y1, int x2, int y2, int color = -1) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) {
        int c = bgi_screen_pixel(x, y);
        n += color < 0 ? c != 0 : c == color;
      }
    return n;
  }
  // The limits are those of the current mode, so the same helper covers 640 x 480 on "vga" and 640
  // x 200 on "cga".
  static int count_all() { return count(0, 0, getmaxx(), getmaxy()); }
  // Row by row from the top left. Two snapshots can be compared only when they were taken in modes
  // of the same size.
  static std::vector<int> snapshot() {
    std::vector<int> v;
    for (int y = 0; y <= getmaxy(); ++y)
      for (int x = 0; x <= getmaxx(); ++x) v.push_back(bgi_screen_pixel(x, y));
    return v;
  }
  // The rows of a small region as '#' (non-zero) and '.'.
  static std::string picture(int x1, int y1, int x2, int y2) {
    std::string s;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) s += bgi_screen_pixel(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

TEST_F(Bgi, AdaptersGiveTheirModesAndSizes) {
  // The driver and mode fields are what initgraph writes back. The video and bios fields are kept
  // apart because the two queries can disagree: "cgalo" gives 0x05 for one and 4 for the other.
  struct Case { const char* env; int driver, mode, maxx, maxy, maxcolor, video, bios; };
  const Case cases[] = {
      {"vga", VGA, VGAHI, 639, 479, 15, 0x12, 0x12},
      {"ega", EGA, EGAHI, 639, 349, 15, 0x10, 0x10},
      {"cga", CGA, CGAHI, 639, 199, 1, 0x06, 6},
      {"cgalo", CGA, CGAC1, 319, 199, 3, 0x05, 4},
      {"herc", HERCMONO, HERCMONOHI, 719, 347, 1, 0x87, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    closegraph();
    setenv("TAVO_GRAPH", c.env, 1);
    // Both variables are input and output: DETECT is replaced by the driver found, and m by its
    // mode, so they are set anew for each adapter.
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(d, c.driver);
    EXPECT_EQ(m, c.mode);
    EXPECT_EQ(getgraphmode(), c.mode);
    EXPECT_EQ(getmaxx(), c.maxx);
    EXPECT_EQ(getmaxy(), c.maxy);
    EXPECT_EQ(getmaxcolor(), c.maxcolor);
    EXPECT_EQ(pc::video_mode(), c.video);
    EXPECT_EQ(bgi_bios_mode(), c.bios);
    const pc::GraphicsFrame* f = pc::graphics_frame();
    // A fatal check, because the next lines dereference the pointer.
    ASSERT_NE(f, nullptr);
    // getmaxx and getmaxy return the last valid coordinate, so the frame is one larger, for
    // instance 640 for 639.
    EXPECT_EQ(f->width, c.maxx + 1);
    EXPECT_EQ(f->height, c.maxy + 1);
  }
  closegraph();
  // After closing, the screen is back in a text mode, 3 for colour or 7 for monochrome; either is
  // accepted.
  EXPECT_TRUE(pc::video_mode() == 3 || pc::video_mode() == 7);
  EXPECT_EQ(pc::graphics_frame(), nullptr);
  EXPECT_EQ(bgi_bios_mode(), 0);
}

TEST_F(Bgi, StartFailuresAreReported) {
  closegraph();
  setenv("TAVO_GRAPH", "plotter", 1);
  int d = DETECT, m = 0;
  initgraph(&d, &m, "");
  EXPECT_EQ(graphresult(), grNotDetected);
  EXPECT_EQ(graphresult(), grOk) << "graphresult resets the code";
  // An explicit driver number takes detection out of play. The environment still names "plotter",
  // yet the codes below are about the driver and then the mode.
  d = 42;
  initgraph(&d, &m, "");
  EXPECT_EQ(graphresult(), grInvalidDriver);
  // The driver is valid now, so only mode 7 is left to be refused.
  d = VGA;
  m = 7;
  initgraph(&d, &m, "");
  EXPECT_EQ(graphresult(), grInvalidMode);
  // Drawing without graphics is refused, not a crash.
  line(0, 0, 10, 10);
  EXPECT_EQ(graphresult(), grNoInitGraph);
  open("vga");
  setgraphmode(9);
  EXPECT_EQ(graphresult(), grInvalidMode);
  // A valid mode switches within the open session: VGAMED has 350 rows, hence 349 as the last one.
  setgraphmode(VGAMED);
  EXPECT_EQ(graphresult(), grOk);
  EXPECT_EQ(getmaxy(), 349);
}

TEST_F(Bgi, ErrorTextsAreDistinct) {
  const int codes[] = {grOk, grNoInitGraph, grNotDetected, grFileNotFound, grInvalidDriver,
                       grNoLoadMem, grNoScanMem, grNoFloodMem, grFontNotFound, grNoFontMem,
                       grInvalidMode, grError, grIOerror, grInvalidFont, grInvalidFontNum,
                       grInvalidVersion};
  // insert reports false in second when the text is already present, which is how a duplicate
  // shows.
  std::set<std::string> seen;
  for (int c : codes) {
    std::string t = grapherrormsg(c);
    EXPECT_FALSE(t.empty()) << c;
    EXPECT_TRUE(seen.insert(t).second) << "duplicate text for " << c;
  }
  // A number outside the list still has to give some text.
  EXPECT_FALSE(std::string(grapherrormsg(-99)).empty());
}

TEST_F(Bgi, LinesAreTheSameInBothDirectionsAndInclusive) {
  // The expected count is the longer of the two distances plus one, because both ends are drawn:
  // from 5,40 to 25,47 the distances are 20 and 7, giving 21 pixels.
  struct Case { int x1, y1, x2, y2, pixels; };
  const Case cases[] = {
      {10, 10, 20, 10, 11}, {10, 10, 10, 30, 21}, {0, 0, 9, 9, 10},
      {5, 40, 25, 47, 21}, {100, 100, 100, 100, 1}, {50, 60, 53, 90, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    cleardevice();
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(count_all(), c.pixels);
    EXPECT_NE(bgi_screen_pixel(c.x1, c.y1), 0);
    EXPECT_NE(bgi_screen_pixel(c.x2, c.y2), 0);
    auto forward = snapshot();
    cleardevice();
    // Where the ideal line falls halfway between two pixels, rounding could depend on the drawing
    // direction. Comparing whole screens catches a single pixel that differs.
    line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(snapshot(), forward);
  }
}

TEST_F(Bgi, FarAwayEndPointsDrawOnlyTheVisiblePart) {
  line(-1000000000, 10, 1000000000, 10);
  EXPECT_EQ(count_all(), 640);
  cleardevice();
  // The distance between these ends is 4,000,000,000 on both axes, more than a 32-bit int holds,
  // so this also tests the arithmetic of the clipping.
  line(-2000000000, -2000000000, 2000000000, 2000000000);
  EXPECT_EQ(count_all(), 480);  // the diagonal through (0,0)
  EXPECT_NE(bgi_screen_pixel(479, 479), 0);
  cleardevice();
  // This line lies wholly beyond the lower right corner, and the rectangle surrounds the screen
  // without any side crossing it, so nothing is visible.
  line(5000, 5000, 9000, 7000);
  rectangle(-100000, -100000, 100000, 100000);
  EXPECT_EQ(count_all(), 0);
}

TEST_F(Bgi, LineStylesAndThickness) {
  struct Case { int style; unsigned pattern; int thickness; int pixels; };
  // A horizontal line of 32 pixels.
  const Case cases[] = {
      {SOLID_LINE, 0, 1, 32},        {DOTTED_LINE, 0, 1, 16},
      {CENTER_LINE, 0, 1, 2 * 9},    {DASHED_LINE, 0, 1, 2 * 10},
      {USERBIT_LINE, 0x0101, 1, 4},  {USERBIT_LINE, 0x8000, 1, 2},
      {SOLID_LINE, 0, 2, 64},        {SOLID_LINE, 0, THICK_WIDTH, 96},
      {DOTTED_LINE, 0, THICK_WIDTH, 48},
  };
  // The line is 32 pixels long, two full turns of a 16-bit pattern, so the count is twice the
  // number of set bits wherever the pattern starts. 0x0101 has two set bits and gives 4; a
  // thickness of 3 triples the count, as with 16 * 3 = 48 for the dotted line.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.pattern << " " << c.thickness);
    cleardevice();
    setlinestyle(c.style, c.pattern, c.thickness);
    line(100, 100, 131, 100);
    EXPECT_EQ(count_all(), c.pixels);
    linesettingstype ls;
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, c.style);
    EXPECT_EQ(ls.thickness, c.thickness);
  }
  // Thick lines widen across their direction.
  cleardevice();
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  line(200, 100, 200, 109);
  // A vertical line at x = 200 gains one column on either side: 3 columns by 10 rows make 30.
  EXPECT_EQ(count(199, 100, 201, 109), 30);
  setlinestyle(SOLID_LINE, 0, 5);
  EXPECT_EQ(graphresult(), grError);
  // No check follows; the test passes if the call returns.
  getlinesettings(nullptr);
}

TEST_F(Bgi, ViewportMakesCoordinatesRelativeAndClips) {
  setviewport(100, 50, 199, 149, 1);
  viewporttype vp;
  getviewsettings(&vp);
  EXPECT_EQ(vp.left, 100);
  EXPECT_EQ(vp.bottom, 149);
  EXPECT_EQ(getx(), 0);
  putpixel(0, 0, 4);
  EXPECT_EQ(bgi_screen_pixel(100, 50), 4);
  // getpixel takes viewport coordinates, so its 0,0 is the screen pixel 100,50 read just above.
  EXPECT_EQ(getpixel(0, 0), 4u);
  line(-50, 10, 500, 10);  // clipped to the viewport's 100 columns
  // Row 10 of the viewport is screen row 50 + 10 = 60.
  EXPECT_EQ(count(0, 60, 639, 60), 100);
  setviewport(100, 50, 199, 149, 0);  // no clipping: only the screen bounds it
  line(-50, 20, 500, 20);
  // The line starts at screen column 100 - 50 = 50 and its end at 600 is still on the screen, so
  // both ends count.
  EXPECT_EQ(count(0, 70, 639, 70), 600 - 50 + 1);
  // Bad viewports are refused and the old one stays.
  const int bad[][4] = {{-1, 0, 10, 10}, {0, 0, 640, 10}, {20, 0, 10, 10}, {0, 30, 10, 20}};
  // The four cases are a left edge off the screen, a right edge one past 639, left beyond right,
  // and top beyond bottom. None has 100 as its left edge, so finding 100 afterwards shows that the
  // earlier viewport was kept.
  for (const auto& b : bad) {
    setviewport(b[0], b[1], b[2], b[3], 1);
    EXPECT_EQ(graphresult(), grError);
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 100);
  }
  // A one-pixel viewport still works.
  cleardevice();
  setviewport(5, 5, 5, 5, 1);
  // In screen terms the bar spans -5 to 15 both ways, and clipping leaves the single pixel 5,5.
  bar(-10, -10, 10, 10);
  EXPECT_EQ(count_all(), 1);
  setcolor(3);
  // Moves the position away from 0,0 so that the check below can tell whether clearviewport resets
  // it.
  moveto(7, 7);
  clearviewport();
  EXPECT_EQ(count_all(), 0);
  EXPECT_EQ(getx(), 0);
}

TEST_F(Bgi, CurrentPositionFollowsLinetoAndMoves) {
  moveto(10, 20);
  lineto(30, 20);
  EXPECT_EQ(getx(), 30);
  EXPECT_EQ(gety(), 20);
  linerel(0, 10);
  EXPECT_EQ(gety(), 30);
  moverel(-5, -5);
  EXPECT_EQ(getx(), 25);
  EXPECT_EQ(gety(), 25);
  // The first line covers 21 pixels. The second covers 11 but shares the corner 30,20, so it adds
  // 10; moverel draws nothing.
  EXPECT_EQ(count_all(), 21 + 10);
  line(0, 0, 5, 5);  // line leaves the position alone
  EXPECT_EQ(getx(), 25);
}

TEST_F(Bgi, ExclusiveOrFiguresToggleEachPixelOnceAndVanishWhenRepeated) {
  setcolor(15);
  auto shapes = [](int round) {
    (void)round;
    rectangle(10, 10, 60, 40);
    // The first point is repeated to close the triangle, so that pixel belongs to two sides and is
    // a candidate for being toggled twice.
    int poly[] = {100, 100, 200, 120, 150, 200, 100, 100};
    drawpoly(4, poly);
    circle(300, 200, 40);
    int bowtie[] = {400, 10, 450, 60, 450, 10, 400, 60, 400, 10};  // crosses itself
    drawpoly(5, bowtie);
  };
  // Copy mode gives the pixel set; exclusive-or over black must give the same.
  shapes(0);
  // Drawn in colour 15 over black, one toggle gives 0 ^ 15 = 15, the same as copying. A pixel
  // toggled twice would return to 0 and differ from this snapshot.
  auto copy = snapshot();
  cleardevice();
  setwritemode(XOR_PUT);
  shapes(1);
  EXPECT_EQ(snapshot(), copy) << "corners, vertices or crossings toggled twice";
  shapes(2);
  EXPECT_EQ(count_all(), 0);
  // Thick sides overlap over wider areas at the corners and crossings. The background is now a
  // filled screen, recorded after the bar, which two rounds have to restore exactly.
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  bar(0, 0, 639, 479);
  auto filled = snapshot();
  shapes(3);
  shapes(4);
  EXPECT_EQ(snapshot(), filled);
  // Of the put operations, OR_PUT is one that putimage accepts but setwritemode refuses.
  setwritemode(OR_PUT);
  EXPECT_EQ(graphresult(), grError);
}

TEST_F(Bgi, FillPatternsAreTheEightByEightTiles) {
  struct Case { int pattern; unsigned char rows[8]; };
  const Case cases[] = {
      {EMPTY_FILL, {0, 0, 0, 0, 0, 0, 0, 0}},
      {SOLID_FILL, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {LINE_FILL, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}},
      {LTSLASH_FILL, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
      {SLASH_FILL, {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},
      {BKSLASH_FILL, {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}},
      {LTBKSLASH_FILL, {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B}},
      {HATCH_FILL, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
      {XHATCH_FILL, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
      {INTERLEAVE_FILL, {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},
      {WIDE_DOT_FILL, {0x80, 0, 0x08, 0, 0x80, 0, 0x08, 0}},
      {CLOSE_DOT_FILL, {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Colour 9 is laid down first so that a clear tile bit, painted as 0, can be told from a pixel
    // the bar never touched.
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, 63, 63);  // the tile also paints its clear bits with colour 0
    setfillstyle(c.pattern, 5);
    bar(16, 8, 31, 23);  // aligned to the screen's 8x8 grid
    for (int y = 8; y <= 23; ++y)
      for (int x = 16; x <= 31; ++x) {
        // The highest bit is the leftmost pixel. For WIDE_DOT_FILL at x = 20, y = 10, row 2 holds
        // 0x08 and 0x80 >> 4 is 0x08, so that pixel is set.
        bool set = c.rows[y & 7] & (0x80 >> (x & 7));
        ASSERT_EQ(bgi_screen_pixel(x, y), set ? 5 : 0) << x << "," << y;
      }
    // One neighbour left of the bar and one diagonally past its lower right corner have to keep
    // the background.
    EXPECT_EQ(bgi_screen_pixel(15, 8), 9) << "bar reaches outside its corners";
    EXPECT_EQ(bgi_screen_pixel(32, 24), 9);
  }
  // The cast is needed because 0xF0 does not fit a signed char and braces forbid the narrowing.
  const char user[8] = {char(0xF0), 0, 0, 0, 0, 0, 0, 0};
  setfillpattern(user, 2);
  fillsettingstype fs;
  getfillsettings(&fs);
  // setfillpattern selects the user pattern by itself; no setfillstyle call is needed in between.
  EXPECT_EQ(fs.pattern, USER_FILL);
  cleardevice();
  bar(0, 0, 15, 7);
  // The 8-pixel tile 11110000 repeats twice over 16 columns, and its second row is blank.
  EXPECT_EQ(picture(0, 0, 15, 1), "####....####....\n................\n");
  setfillstyle(13, 1);
  EXPECT_EQ(graphresult(), grError);
}

TEST_F(Bgi, BarHasNoOutlineAndBar3dHasOutlineDepthAndTop) {
  setcolor(14);
  setfillstyle(SOLID_FILL, 2);
  bar(20, 20, 10, 10);  // corners in any order
  // Columns and rows 10 to 20 inclusive give 11 * 11 = 121 pixels. The drawing colour 14 must not
  // show up, since bar draws no outline.
  EXPECT_EQ(count(0, 0, 100, 100, 2), 121);
  EXPECT_EQ(count(0, 0, 100, 100, 14), 0);
  cleardevice();
  // An empty fill paints colour 0, so the non-zero pixels left are the outline alone.
  setfillstyle(EMPTY_FILL, 0);
  bar3d(10, 20, 20, 30, 0, 0);
  // The picture starts one pixel outside the box at 10,20, so its blank first row and column also
  // show that nothing spills over.
  EXPECT_EQ(picture(9, 19, 21, 21), ".............\n.###########.\n.#.........#.\n");
  cleardevice();
  // With depth 5 the outline is repeated 5 to the right and 5 up: corner 10,20 goes to 15,15 and
  // corner 20,30 goes to 25,25. The first belongs to the top and depends on the flag; the second
  // is drawn either way.
  bar3d(10, 20, 20, 30, 5, 1);
  EXPECT_NE(bgi_screen_pixel(15, 15), 0) << "top edge of the depth";
  EXPECT_NE(bgi_screen_pixel(25, 25), 0) << "right edge of the depth";
  int with_top = count_all();
  cleardevice();
  bar3d(10, 20, 20, 30, 5, 0);
  EXPECT_EQ(bgi_screen_pixel(15, 15), 0) << "no top when the flag is clear";
  EXPECT_NE(bgi_screen_pixel(25, 25), 0);
  EXPECT_LT(count_all(), with_top);
}

TEST_F(Bgi, FillpolyFillsEvenOddAndOutlines) {
  setcolor(15);
  setfillstyle(SOLID_FILL, 4);
  int square[] = {10, 10, 29, 10, 29, 29, 10, 29};
  fillpoly(4, square);
  // The square is 20 pixels wide and its last side is closed by fillpoly. Its outline takes 4 * 19
  // = 76 pixels, the inside 18 * 18 = 324, together 400.
  EXPECT_EQ(count(10, 10, 29, 29, 15), 4 * 19);
  EXPECT_EQ(count(10, 10, 29, 29, 4), 18 * 18);
  EXPECT_EQ(count_all(), 400);
  // A pentagram: its centre is inside twice, so the even-odd rule leaves it.
  cleardevice();
  int star[] = {200, 100, 259, 281, 105, 169, 295, 169, 141, 281};
  fillpoly(5, star);
  EXPECT_EQ(bgi_screen_pixel(200, 200), 0);
  // This point lies in the upper tip, enclosed once, so it is filled.
  EXPECT_EQ(bgi_screen_pixel(200, 130), 4);
  // Degenerate polygons draw their outline and nothing else.
  struct Case { int n; std::vector<int> pts; int pixels; };
  const Case degenerate[] = {
      {1, {50, 50}, 1}, {2, {50, 50, 60, 50}, 11}, {3, {50, 50, 60, 50, 70, 50}, 21},
      {3, {50, 50, 50, 50, 50, 50}, 1}, {0, {}, 0},
  };
  for (const Case& c : degenerate) {
    cleardevice();
    fillpoly(c.n, c.pts.empty() ? nullptr : c.pts.data());
    // The pixel counts are upper limits: drawing less than the outline also passes.
    EXPECT_LE(count_all(), c.pixels) << c.n;
  }
  fillpoly(3, nullptr);
  int far[] = {-2000000000, -2000000000, 2000000000, -2000000000, 0, 2000000000};
  cleardevice();
  fillpoly(3, far);
  // The triangle is far larger than the screen, so each visible pixel has to be in either the fill
  // or the outline colour.
  EXPECT_EQ(count(0, 0, 639, 479, 4) + count(0, 0, 639, 479, 15), 640 * 480);
}

TEST_F(Bgi, CirclesFollowTheAspectRatio) {
  // On "vga" the radius is the same both ways, so the circle reaches 20 pixels in all four
  // directions and leaves rows 79 and 121 untouched.
  circle(100, 100, 20);
  EXPECT_NE(bgi_screen_pixel(120, 100), 0);
  EXPECT_NE(bgi_screen_pixel(80, 100), 0);
  EXPECT_NE(bgi_screen_pixel(100, 80), 0);
  EXPECT_NE(bgi_screen_pixel(100, 120), 0);
  EXPECT_EQ(count(0, 0, 639, 79), 0);
  EXPECT_EQ(count(0, 121, 639, 479), 0);
  open("cga");  // pixels there are 2.4 times as high as wide
  circle(100, 100, 24);
  EXPECT_NE(bgi_screen_pixel(124, 100), 0);
  // The radius counts in columns: 24 / 2.4 = 10 rows, so the top of the circle is at row 90.
  EXPECT_NE(bgi_screen_pixel(100, 90), 0);
  EXPECT_EQ(count(0, 0, 639, 89), 0);
  cleardevice();
  // Angles run anticlockwise from the right, while screen rows grow downwards, so 0 to 90 stays at
  // or right of column 100 and at or above row 100.
  arc(100, 100, 0, 90, 24);  // upper right quarter only
  EXPECT_EQ(count(0, 0, 99, 199), 0);
  EXPECT_EQ(count(0, 101, 639, 199), 0);
  EXPECT_GT(count_all(), 0);
}

TEST_F(Bgi, FloodfillStopsAtTheBorder) {
  setcolor(3);
  rectangle(10, 10, 30, 30);
  setfillstyle(SOLID_FILL, 6);
  // The last argument is the border colour, not the colour to replace. The inside runs from 11 to
  // 29, hence 19 * 19.
  floodfill(20, 20, 3);
  EXPECT_EQ(count(0, 0, 639, 479, 6), 19 * 19);
  // The inside now has colour 6, which is not the border colour, so a test against the border
  // alone would not tell finished pixels from new ones.
  floodfill(20, 20, 3);  // filling again changes nothing and ends
  EXPECT_EQ(count(0, 0, 639, 479, 6), 19 * 19);
}

TEST_F(Bgi, ImageSizeFollowsThePlanesOfTheMode) {
  struct Case { const char* adapter; int l, t, r, b; unsigned size; };
  const Case cases[] = {
      {"vga", 0, 0, 0, 0, 6 + 1 * 4 * 1},
      {"vga", 0, 0, 7, 0, 6 + 1 * 4 * 1},
      {"vga", 0, 0, 8, 9, 6 + 2 * 4 * 10},
      {"vga", 0, 0, 639, 479, 6 + 80 * 4 * 480},  // more than 64 KB: the real size
      {"vga", 10, 10, 0, 0, 6 + 2 * 4 * 11},
      {"cgalo", 0, 0, 15, 3, 6 + 2 * 2 * 4},
      {"cga", 0, 0, 15, 3, 6 + 2 * 1 * 4},
  };
  // The size is a 6-byte header plus bytes per row, planes and rows multiplied. Nine columns round
  // up to 2 bytes, so 0,0 to 8,9 on "vga" needs 6 + 2 * 4 * 10 = 86. Corners in reverse order
  // count the same way: 10 down to 0 is 11 columns and 11 rows.
  for (const Case& c : cases) {
    open(c.adapter);
    EXPECT_EQ(imagesize(c.l, c.t, c.r, c.b), c.size) << c.adapter << " " << c.r;
  }
}

TEST_F(Bgi, GetimagePutimageRoundTripWithEveryOperation) {
  // One pixel of each colour from 0 to 15, so that the operations below meet all source values.
  for (int x = 0; x < 16; ++x) putpixel(20 + x, 20, x);
  // The caller owns the buffer and has to size it with imagesize first: here 6 + 2 * 4 * 1 = 14
  // bytes.
  std::vector<unsigned char> buf(imagesize(20, 20, 35, 20));
  getimage(20, 20, 35, 20, buf.data());
  struct Case { int op, under; int (*expect)(int src, int under); };
  const Case cases[] = {
      {COPY_PUT, 9, [](int s, int) { return s; }},
      {XOR_PUT, 9, [](int s, int u) { return s ^ u; }},
      {OR_PUT, 9, [](int s, int u) { return s | u; }},
      {AND_PUT, 9, [](int s, int u) { return s & u; }},
      {NOT_PUT, 9, [](int s, int) { return ~s & 15; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    setfillstyle(SOLID_FILL, c.under);
    bar(100, 100, 140, 100);
    // Column 102 is not a multiple of 8 and sits differently within its byte than the source
    // column 20, so the bits have to be shifted. With source 12 over 9, exclusive-or gives 5, or
    // gives 13, and gives 8, and not gives 3.
    putimage(102, 100, buf.data(), c.op);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(bgi_screen_pixel(102 + x, 100), c.expect(x, c.under)) << x;
    EXPECT_EQ(bgi_screen_pixel(101, 100), c.under);
    // The image covers 102 to 117, so columns 101 and 118 are the neighbours that must keep the
    // bar's colour.
    EXPECT_EQ(bgi_screen_pixel(118, 100), c.under);
  }
  // Clipped at the screen edge: the visible part lands, nothing else moves.
  cleardevice();
  putimage(630, 479, buf.data(), COPY_PUT);
  // Column 639 receives image pixel 639 - 630 = 9, whose colour is 9.
  EXPECT_EQ(bgi_screen_pixel(639, 479), 9);
  EXPECT_EQ(count_all(), 9);  // colours 1..9 of the first ten pixels
  putimage(-2000000000, 10, buf.data(), COPY_PUT);
  putimage(0, 0, buf.data(), 7);
  EXPECT_EQ(graphresult(), grError);
  // Reading outside the screen gives colour 0.
  std::vector<unsigned char> edge(imagesize(-4, 0, 3, 0));
  getimage(-4, 0, 3, 0, edge.data());
  putimage(300, 300, edge.data(), COPY_PUT);
  EXPECT_EQ(count(296, 300, 310, 300), 0);
}

TEST_F(Bgi, PaletteAndBackground) {
  palettetype p;
  getpalette(&p);
  EXPECT_EQ(p.size, 16);
  // The default palette does not map each colour to its own number: entry 6 holds 20.
  EXPECT_EQ(p.colors[6], 20);
  setbkcolor(BLUE);
  EXPECT_EQ(getbkcolor(), BLUE);
  // The background colour is entry 0 of the palette, so setting it recolours the screen without
  // changing a pixel. Values are red, green, blue from the high byte down.
  EXPECT_EQ(pc::graphics_frame()->palette[0], 0x0000AAu);
  setpalette(15, 4);
  EXPECT_EQ(pc::graphics_frame()->palette[15], 0xAA0000u);
  // 16 is one past the last entry of a 16-colour mode.
  setpalette(16, 4);
  EXPECT_EQ(graphresult(), grError);
  open("cga");
  getpalette(&p);
  EXPECT_EQ(p.size, 2);
  EXPECT_EQ(pc::graphics_frame()->palette[1], 0xFFFFFFu);
}

TEST_F(Bgi, ColoursAreMaskedToTheMode) {
  open("cga");
  setcolor(15);
  // "cga" allows colours 0 and 1 here, and setcolor refuses a larger value rather than reducing
  // it.
  EXPECT_EQ(graphresult(), grError);
  setcolor(1);
  line(0, 0, 10, 0);
  EXPECT_EQ(count(0, 0, 10, 0, 1), 11);
  putpixel(20, 0, 7);
  // putpixel may be given 7, but what lands on the screen has to stay within the mode's range.
  EXPECT_LE(bgi_screen_pixel(20, 0), 1);
}

TEST_F(Bgi, ExtremeArgumentsAreHarmless) {
  const int v[] = {INT_MIN, -1000000000, -1, 0, 320, 1000000000, INT_MAX};
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  // The loops check no result; the 49 pairs pass if the calls return. Distances such as INT_MAX -
  // INT_MIN do not fit an int, and radii below zero are replaced by 0 where they come from the
  // table.
  for (int a : v)
    for (int b : v) {
      line(a, b, b, a);
      rectangle(a, b, b, a);
      bar(a, b, b, a);
      bar3d(a, b, b, a, b, 1);
      circle(a, b, 5);
      circle(320, 240, b < 0 ? 0 : b);
      arc(a, b, a, b, 7);
      ellipse(320, 240, 0, 360, a < 0 ? 0 : a, b < 0 ? 0 : b);
      pieslice(320, 240, 10, 300, b < 0 ? 0 : b);
      fillellipse(a, b, 9, 9);
      int tri[] = {a, b, b, a, a, a};
      fillpoly(3, tri);
      drawpoly(3, tri);
      moveto(a, b);
      linerel(a, b);
      moverel(b, a);
      outtextxy(a, b, "Text");
      putpixel(a, b, 3);
      (void)getpixel(a, b);
      (void)imagesize(a, b, b, a);
      floodfill(a, b, 15);
    }
  std::vector<unsigned char> img(imagesize(0, 0, 15, 15));
  getimage(0, 0, 15, 15, img.data());
  for (int a : v) putimage(a, a, img.data(), XOR_PUT);
  // A large circle around the screen leaves it untouched; one through it
  // draws its visible arc.
  cleardevice();
  // The loops ran with thick lines; the circles below are drawn with normal ones.
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  circle(320, 240, 1000000);
  EXPECT_EQ(count_all(), 0);
  // The right edge of this circle is at -1000 + 1320 = 320. It bends back only to about column 298
  // at row 0, so the arc crosses the full screen height.
  circle(-1000, 240, 1320);
  EXPECT_GT(count_all(), 400);
}

}  // namespace
