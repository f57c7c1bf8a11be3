// The report number formatter and its helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tables/prttab.h"

namespace {
// Checks how ftoa fits a number into a given width, and the helpers chars and killzer. The buffer
// is filled with '#' first, so a missing terminator or an unwritten position shows up in the
// returned text instead of passing as an empty string. The tables of cases fix exact texts, and a
// sweep over many magnitudes checks the length limit.
std::string fmt(double x, int w) {
  char buf[100];
  std::memset(buf, '#', sizeof buf);
  ftoa(x, w, buf);
  return buf;
}
}  // namespace

TEST(TablesFtoa, FixedPointExponentAndLimits) {
  struct Case { double x; int w; const char* text; };
  // The leading zero is dropped to gain a digit: 1/3 in 6 is a point and five digits. A whole
  // number that fills its width may add a point (1000 in 4), one that does not fit gives E's
  // (12345 in 3), and widths 0 and 81 give an empty text.
  const Case cases[] = {
      {0, 6, "0.000"},          {0, 2, "0"},          {0, 1, ""},
      {12, 6, "12"},            {12.5, 6, "12.5"},    {1.0 / 3, 6, ".33333"},
      {0.0042, 6, ".0042"},     {123456, 6, "123456."}, {1000, 4, "1000."},
      {100, 4, "100"},          {-2.5, 6, "-2.5"},    {-0.25, 4, "-.25"},
      {0.5, 6, ".5"},           {1234567, 6, "1.2e06"}, {-1234567, 7, "-1.2e06"},
      {1e-9, 2, "0"},           {1e-9, 6, "1e-09"},   {1e-12, 4, "  0"},
      {12345, 3, "EEE"},        {2.0 / 3, 4, ".667"}, {7, 1, "7."},
      {12, 0, ""},              {12, 81, ""},         {1e150, 8, "1e150"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.x, c.w), c.text) << c.x << " in " << c.w;
}

// Below 0.1 the last digit shown is rounded, as above 0.1, in the same width.
TEST(TablesFtoa, SmallValuesRoundTheirLastDigit) {
  struct Case { double x; int w; const char* text; };
  // A zero produced by rounding stays: 0.0999 in 3 has room for two digits and becomes .10.
  const Case cases[] = {
      {0.0025984, 5, ".0026"}, {0.0709, 4, ".071"},    {-0.0709, 5, "-.071"},
      {0.0025, 5, ".0025"},    {0.0025984, 8, ".0025984"}, {0.00096, 4, ".001"},
      {0.0999, 3, ".10"},      {0.0570641639, 8, ".0570642"}, {0.0000461643964, 8, ".0000462"},
      {0.0654, 4, ".065"},     {0.02759, 5, ".0276"},  {0.0658789746, 8, ".0658790"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.x, c.w), c.text) << c.x << " in " << c.w;
}

TEST(TablesFtoa, NotComputableValuesNeverShowAsNumbers) {
  EXPECT_EQ(fmt(std::numeric_limits<double>::infinity(), 6), "EEEEEE");
  EXPECT_EQ(fmt(-std::numeric_limits<double>::infinity(), 3), "EEE");
  // NaN leaves a blank field of full width, while infinity fills it with E's.
  EXPECT_EQ(fmt(std::nan(""), 5), "     ");
}

TEST(TablesFtoa, FieldStaysWithinWidthPlusPoint) {
  // Every value of a sweep fits its field (a whole number of exactly width
  // digits may add its point).
  for (int w = 1; w <= 20; ++w)
    for (double x = 1e-20; x < 1e25; x *= 3.7) {
      for (double v : {x, -x}) {
        const std::string s = fmt(v, w);
        EXPECT_LE(static_cast<int>(s.size()), w + 1) << v << " in " << w << ": " << s;
      }
    }
}

TEST(TablesFtoa, CharsAndKillzer) {
  struct Case { double x; int n; };
  // chars counts the characters before the point, the minus sign included: -0.5 needs 1, 0.4 needs
  // none. 0.99999999999999 counts as 1.
  const Case cases[] = {{0, 0}, {0.4, 0}, {5, 1}, {-5, 2}, {-0.5, 1}, {999, 3}, {1000, 4}, {0.99999999999999, 1}, {123456.7, 6}};
  for (const auto& c : cases) EXPECT_EQ(chars(c.x), c.n) << c.x;
  char a[] = "12.50";
  // Everything from the point on turns into blanks, the 5 too, and the length stays the same; a
  // text without a point is untouched.
  killzer(a);
  EXPECT_STREQ(a, "12   ");
  char b[] = "125";
  killzer(b);
  EXPECT_STREQ(b, "125");
}
