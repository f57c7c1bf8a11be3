// Chart kit numerics and bars: fitting numbers into fields, right
// alignment, rounding, scale steps, and the title and help bars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "graphics/tavopoly.h"
#include "platform/bgi/graphics.h"

namespace {

// Checks the chart helpers in two groups. The numeric and text helpers are run over tables of
// inputs with their exact results, and ftoa1 and defscarr also over extreme values where only
// limits are tested. The bar and field drawing runs on a real graphics screen opened by the
// LevBars fixture; its test counts pixels of a given colour to see where something was drawn, then
// reads the drawing state back.
std::string fit(double x, int width) {
  char buf[100];
  ftoa1(x, width, buf);
  return buf;
}

TEST(LevUtil, Ftoa1FitsNumbersIntoTheirWidth) {
  struct Case { double x; int width; const char* text; };
  const Case cases[] = {
      {-0.00123, 6, "-.0012"}, {1200, 6, "1200"},      {5e20, 3, "EEE"},
      {0, 5, "0"},             {1e-250, 4, "0"},       {3.14159, 4, "3.14"},
      {-2.5, 6, "-2.5"},       {0.5, 8, ".5"},          {100, 3, "100"},
      {999999, 6, "999999"},   {12345.678, 8, "12345.68"}, {2, 1, "2"},
      {1e-7, 2, "0"},          {1e-7, 4, "  0"},    {1e-7, 5, "1e-07"},     {0.25, 80, ".25"},
      {7, 0, ""},              {7, 81, ""},
  };
  // The table holds the edge cases: a leading zero is dropped (.5), a number too large for its
  // field fills it with E, and widths outside 1 to 80 give an empty text.
  for (const Case& c : cases) EXPECT_EQ(fit(c.x, c.width), c.text) << c.x << " in " << c.width;
  // Whatever the value, the text never exceeds its width.
  for (double x : {1e300, -1e300, 1e-300, -1e-300, 123456789.0, -0.000000123, 9.999999, 1e15, 1e99})
    for (int w = 1; w <= 12; ++w) EXPECT_LE(fit(x, w).size(), size_t(w)) << x << " in " << w;
  // Exponent forms are shorter than the width and carry no "+".
  std::string big = fit(123456789.0, 6);
  EXPECT_EQ(big.find('+'), std::string::npos) << big;
  EXPECT_NE(big.find('e'), std::string::npos) << big;
  // The tolerance is about 7.4 million, so 1.2e8 passes but 1e8, off by 23 million, does not: a
  // second digit must be kept.
  EXPECT_NEAR(std::stod(big), 123456789.0, 123456789.0 * 0.06);
  std::string tiny = fit(1.23e-9, 8);  // below the fixed range of width 8
  EXPECT_NEAR(std::stod(tiny), 1.23e-9, 0.051e-9) << tiny;
}

TEST(LevUtil, JastrightCutsOrPads) {
  struct Case { const char* in; int len; const char* out; };
  const Case cases[] = {{"ab", 4, "  ab"}, {"abcdef", 4, "abcd"}, {"abcd", 4, "abcd"}, {"", 3, "   "}, {"x", 0, ""}};
  for (const Case& c : cases) {
    char buf[32];
    std::strcpy(buf, c.in);
    // Works in place, so the buffer needs room for len characters and the terminator. Cutting
    // keeps the left part.
    jastright(buf, c.len);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
}

TEST(LevUtil, NearroundfRoundsHalfAwayFromZero) {
  const double cases[][2] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {0, 0}, {7, 7}};
  for (const auto& c : cases) EXPECT_EQ(nearroundf(c[0]), c[1]) << c[0];
  EXPECT_EQ(signf(-3), -1);
  EXPECT_EQ(signf(0), 0);
}

TEST(LevUtil, ScaleStepsAndTicks) {
  struct Case { double min, max; std::vector<double> ticks; };
  const Case cases[] = {
      {0, 670, {100, 200, 300, 400, 500, 600}},
      {0, 0.7, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}},  // 0.7 itself is a tick
      {0, 2.4, {0.5, 1, 1.5, 2}},
      {0, 1, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
      {-0.7, 0.8, {-0.5, 0, 0.5}},
      {10, 40, {15, 20, 25, 30, 35, 40}},
  };
  for (const Case& c : cases) {
    double t[16];
    int n = -1;
    ASSERT_EQ(defscarr(c.min, c.max, t, &n), 0);
    ASSERT_EQ(n, int(c.ticks.size())) << c.min << ".." << c.max;
    for (int k = 0; k < n; ++k) EXPECT_NEAR(t[k], c.ticks[size_t(k)], 1e-12) << k;
    // The slot after the last tick is set to 0, so the array needs n + 1 places and 16 allow at
    // most 15 ticks. Zero can also be a real tick, as in -0.7 to 0.8, so only n tells where the
    // list ends.
    EXPECT_EQ(t[n], 0);
  }
  double t[16];
  int n = 5;
  EXPECT_EQ(defscarr(3, 3, t, &n), -1);
  // An empty range must also reset the count, which was 5 before the call.
  EXPECT_EQ(n, 0);
  for (double max : {1e-300, 0.013, 9.99, 1e6, 1.5e300}) {
    ASSERT_EQ(defscarr(0, max, t, &n), 0);
    EXPECT_LE(n, 15) << max;
    EXPECT_GE(n, 1) << max;
  }
}

class LevBars : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current directory belongs to the whole process, so it is saved before anything can fail;
    // TearDown runs even after a failed assertion here.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(TAVO_INSTALL_TREE);
    std::string error;
    ASSERT_EQ(setup_graph_checked(error), 0) << error;
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    devmax_x = getmaxx();
    devmax_y = getmaxy();
  }
  void TearDown() override {
    closegraph();
    std::filesystem::current_path(old_);
  }
  // Both corners are included in the count.
  static int count(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += bgi_screen_pixel(x, y) == colour;
    return n;
  }
  std::filesystem::path old_;
};

TEST_F(LevBars, BarsAndFieldsStayInPlaceAndKeepTheState) {
  // These settings are deliberately unusual, so that a drawing call that fails to restore them
  // shows up in the checks at the end.
  setcolor(9);
  setfillstyle(HATCH_FILL, 2);
  settextjustify(RIGHT_TEXT, TOP_TEXT);
  ASSERT_EQ(out_titl(std::string(300, 'W').c_str(), 15, 1), 0);
  EXPECT_EQ(count(0, font2.height + 1, getmaxx(), getmaxy(), 1), 0) << "title bar only at the top";
  EXPECT_GT(count(0, 0, getmaxx(), font2.height, 15), 0);
  ASSERT_EQ(out_helpline("help", 14, 4), 0);
  EXPECT_EQ(count(0, 0, getmaxx(), getmaxy() - font1.height - 1, 4), 0);
  GraphArea a{40, 100, 200, font1.height + 2};
  out_const(a, "A label much longer than the field can hold", 8, 3, 0, 7);
  out_var(a, "123456789012345", 8, 14, 0);
  EXPECT_EQ(count(0, 100 - 2, 38, 130, 7), 0);
  // The area starts at x 40 and is 200 wide, so its frame lies between 39 and 241; more than 150
  // of these 203 pixels must have the frame colour.
  EXPECT_GT(count(39, 99, 241, 99, 7), 150) << "frame one pixel outside";
  EXPECT_EQ(getcolor(), 9);
  fillsettingstype fs;
  getfillsettings(&fs);
  EXPECT_EQ(fs.pattern, HATCH_FILL);
  textsettingstype ts;
  gettextsettings(&ts);
  EXPECT_EQ(ts.horiz, RIGHT_TEXT);
  EXPECT_EQ(out_vert("Scale", 7, 0), 0);
  gettextsettings(&ts);
  EXPECT_EQ(ts.direction, HORIZ_DIR);
}

}  // namespace
