// Field editors and selection dialogues driven by scripted keys.
#include "database/catal.h"
#include "database/common6.h"
#include "db_fixture.h"
#include "ui/quest.h"
#include "ui/stred.h"

using namespace dbtest;
using namespace uitest;

namespace {

class Editors : public DbTest {
 protected:
  void type(const std::string& s) {
    for (char c : s) script({ch(c)});
  }
};

TEST_F(Editors, ReadLongKeepsToItsBounds) {
  const struct { const char* keys; int32_t upper, lower, want; int cancelled; } cases[] = {
      {"50\r", 50, 1, 50, 0},
      {"51\r\x1b", 50, 1, 7, 1},           // refused, then abandoned: old value
      {"0\r\x1b", 50, 1, 7, 1},
      {"-12345\r", 0, 0, -12345, 0},      // equal bounds: any number
      {"99999999999\r\x1b", 0, 0, 7, 1},  // beyond 32 bits: refused, never wrapped
  };
  for (const auto& c : cases) {
    fe.keys.clear();
    type(c.keys);
    int32_t value = 7;
    int cancelled = -1;
    EXPECT_EQ(read_long("N", &value, &cancelled, 11, c.upper, c.lower, 0, 5, 5, 0x17), c.want) << c.keys;
    EXPECT_EQ(cancelled, c.cancelled) << c.keys;
  }
}

TEST_F(Editors, ReadDoubleFiltersAndKeepsUntouchedValues) {
  const struct { const char* keys; double start, want; } cases[] = {
      {"0.001\r", 5, 0.001},
      {"1e3\r", 5, 13},         // the exponent letter cannot be typed
      {"7\r", 12.5, 7},         // the first key replaces the shown value
      {"\r", 123456.5, 123456.5},  // accepted unedited: the exact value
      {"\r", 1e-7, 1e-7},
  };
  for (const auto& c : cases) {
    fe.keys.clear();
    type(c.keys);
    double value = c.start;
    int cancelled = -1;
    EXPECT_DOUBLE_EQ(read_double("X", &value, &cancelled, 6, 0, 0, 0, 5, 5, 0x17), c.want) << c.keys;
  }
}

TEST_F(Editors, ReadwdFirstKeyReplacesTheField) {
  char buf[9] = "OLD";
  type("x\r");
  EXPECT_EQ(readwd(buf, 5, 5, 8), 1);
  EXPECT_STREQ(buf, "x");
  script({kEsc});
  EXPECT_EQ(readwd(buf, 5, 5, 8), kReadCancel);
  EXPECT_STREQ(buf, "x");
}

TEST_F(Editors, ReaddubNeedsOneWholeNumber) {
  char buf[12] = "";
  type("1-2\r");
  script({0x0E08, 0x0E08, 0x0E08});  // backspaces
  type("2.5e1\r");
  EXPECT_DOUBLE_EQ(readdub(buf, 5, 5, 10), 25.0);
}

TEST_F(Editors, StreditGrowsInStepsUpTo320Bytes) {
  char* text = static_cast<char*>(_calloc(1, 1, "test", 0));
  type(std::string(400, 'a') + "\r");
  stredit(&text, 5, 10, 19);
  EXPECT_EQ(std::strlen(text), static_cast<size_t>(kStrMax - 1));
  _free(text, "test", 0);
}

TEST_F(Editors, CatalDecidesAloneOnlyWhenItMay) {
  add_cat("A", {1}, {0});
  add_cat("B", {1}, {0});
  add_con("C", {1});
  char names[4][9];
  EXPECT_EQ(catal(0, names, 2, 'q'), 2);
  EXPECT_STREQ(names[1], "B");
  EXPECT_EQ(catal(0, names, 1, 'c'), 1);
  EXPECT_STREQ(names[0], "C");
  // Negative: the list opens; Ins, Ins, Enter.
  script({0x5200, 0x5200, kEnter});
  EXPECT_EQ(catal(0, names, -2, 'q'), 2);
  // Up to two: one marked and Enter.
  script({kDown, 0x5200, kEnter});
  EXPECT_EQ(catal(0, names, 1002, 'g'), 1);
  EXPECT_STREQ(names[0], "B");
  // Any number: "+" marks every one.
  script({ch('+'), kEnter});
  EXPECT_EQ(catal(0, names, 10000, 'g'), 3);
  // Exactly one wanted: Ins ends at once.
  script({kDown, 0x5200});
  EXPECT_EQ(catal(0, names, -1, 'q'), 1);
  EXPECT_STREQ(names[0], "B");
  // Exact form: "+" marks only as many as wanted.
  add_cat("D", {1}, {0});
  script({ch('+'), kEnter});
  EXPECT_EQ(catal(0, names, 2, 'q'), 2);
  // Two wanted, nothing marked: Enter does not take one name.
  script({kEnter, kF10});
  EXPECT_EQ(catal(0, names, 2, 'q'), 0);
  // Fewer candidates than the minimum, even in the negative form.
  EXPECT_EQ(catal(0, names, -2, 'c'), -1);
}

TEST_F(Editors, CatalOpensTheListBesideTheTable) {
  add_cat("A", {1}, {0});
  IND2 = IND5 = 1;
  char names[3][9];
  script({kDown, kEnter});
  EXPECT_EQ(catal(0, names, 1, 'q'), 1);
  EXPECT_STREQ(names[0], "A");
  script({kEnter});
  EXPECT_EQ(catal(0, names, 1, 'q'), -2);
  IND2 = IND5 = 0;
}

}  // namespace
