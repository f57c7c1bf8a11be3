// The choice menus of correspondence analysis: the axis list (marking,
// limits, scrolling and wrapping over more axes than fit) and the
// multiple-choice line menu over text on the screen (hot letters,
// toggling, the limit, the two-way table's repeated marks, attributes).
#include <gtest/gtest.h>

#include <vector>

#include "corran_fixture.h"
#include "multivariate/add1.h"

namespace {

using namespace uitest;
// Extended keys carry their scan code in the high byte and zero in the low byte, since they stand
// for no character.
constexpr uint16_t kIns = 0x5200, kDel = 0x5300;

class CorrMenus : public corrtest::CorrTest {};

TEST_F(CorrMenus, AxisList) {
  // `chosen` holds axis indices from 0 in the order of marking, not in list order. Its size is
  // also the count mselct must return, so Esc is written as an empty list.
  struct Case {
    const char* what;
    int naxes, maxsel;
    std::vector<uint16_t> keys;
    std::vector<int> chosen;
  };
  // Ins marks the current axis and moves one line down, and the key runs rely on it: in the second
  // case two Downs reach 2, Ins marks it and goes on to 3, three Ups reach 0, and the result is
  // {2, 0}. With no mark left, Enter takes the current axis. With 25 axes on 20 lines the last
  // page starts at index 5, where PgDn lands.
  const Case cases[] = {
      {"Enter takes the current axis", 5, 5, {kEnter}, {0}},
      {"marked in order", 5, 5, {kDown, kDown, kIns, kUp, kUp, kUp, kIns, kEnter}, {2, 0}},
      {"no more than the limit", 5, 2, {kIns, kIns, kIns, kEnter}, {0, 1}},
      {"a second Ins unmarks", 5, 5, {kIns, kUp, kIns, kEnter}, {1}},
      {"Up from the first wraps to the last", 5, 5, {kUp, kEnter}, {4}},
      {"Down from the last wraps to the first", 5, 5, {kEnd, kDown, kEnter}, {0}},
      {"Del marks and ends", 5, 5, {kDown, kIns, kDel}, {1, 2}},
      {"the list scrolls past its 20 lines", 25, 25, {kEnd, kEnter}, {24}},
      {"PgDn near the end shows the last page", 25, 25, {kPgDn, kEnter}, {5}},
      {"PgUp goes back a page, Home to the top", 25, 25, {kPgDn, kPgUp, kEnd, kHome, kDown, kEnter}, {1}},
      {"Down at the bottom line scrolls by one", 22, 22, std::vector<uint16_t>(20, kDown), {20}},
      {"Up wraps to the last page, Down back to the first", 22, 22, {kUp, kDown, kDown, kEnter}, {1}},
      {"Esc cancels", 5, 5, {kIns, kEsc}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fe.keys.clear();
    fe.keys.insert(fe.keys.end(), c.keys.begin(), c.keys.end());
    // The run of twenty Downs has no Enter of its own, so one is added to end the menu on index
    // 20.
    if (c.keys.back() == kDown) script({kEnter});
    const auto before = snapshot();
    std::vector<int> out(c.naxes, -1);
    const int k = mselct(c.naxes, c.maxsel, "Axis", out.data());
    ASSERT_EQ(k, static_cast<int>(c.chosen.size()));
    for (int i = 0; i < k; ++i) EXPECT_EQ(out[i], c.chosen[i]) << i;
    // Whichever key ended it, the menu must put back the screen it covered.
    EXPECT_EQ(first_difference(snapshot(), before), "");
  }
}

TEST_F(CorrMenus, AxisListLines) {
  // Lines "Axis<n>"; the current line and the chosen lines have their own
  // colours while the list is open.
  script({kIns});
  std::vector<int> out(3);
  fe.screens.clear();
  mselct(3, 3, "Axis", out.data());
  ASSERT_GE(fe.screens.size(), 2u);
  const auto& s = fe.screens[1];
  // K = 3: top row (20 - 3) / 2 + 3 = 11, left column (78 - 4) / 2 = 37.
  EXPECT_EQ(text_of(s, 11, 37, 42), "Axis1 ");
  EXPECT_EQ(text_of(s, 13, 37, 42), "Axis3 ");
  // A cell is a character byte followed by an attribute byte, 160 bytes to a row, with rows and
  // columns counted from 1.
  auto attr_at = [&](int row) { return s[(row - 1) * 160 + (37 - 1) * 2 + 1]; };
  EXPECT_EQ(attr_at(11), 0x14);
  EXPECT_EQ(attr_at(12), 0x67);
  EXPECT_EQ(attr_at(13), 0x17);
}

class CorrLineMenu : public corrtest::CorrTest {
 protected:
  void SetUp() override {
    CorrTest::SetUp();
    const char* items[] = {"Objects", "Categories", "Supplementary", "Eigenvalues", "Reports", "Save scores",
                           "Leave"};
    for (int i = 0; i < 7; ++i) put(7 + i, 28, items[i]);
  }
  // `out` needs room for three rows, the limit passed here; the return value tells how many were
  // filled.
  int run(std::vector<int>& out) { return mulselct(0, 7, 27, 13, 50, 7, 3, out.data()); }
};

TEST_F(CorrLineMenu, Choices) {
  struct Case {
    const char* what;
    int met;
    std::vector<uint16_t> keys;
    std::vector<int> rows;
  };
  // Results are screen rows, 7 to 13, not indices. A letter marks its line and moves the cursor on
  // like Ins: the first 'e' marks row 10, the second unmarks it, and Enter takes row 11.
  const Case cases[] = {
      {"Enter takes the current line", 15, {kEnter}, {7}},
      {"hot letters in either case", 15, {ch('c'), ch('R'), kEnter}, {8, 11}},
      {"the first line with the letter", 15, {ch('s'), kEnter}, {9}},
      {"a letter toggles back", 15, {ch('e'), ch('e'), kEnter}, {11}},
      {"an unknown letter is ignored", 15, {ch('x'), kEnter}, {7}},
      {"the third choice ends at once", 15, {kIns, kIns, kIns}, {7, 8, 9}},
      {"Up from the first line wraps", 15, {kUp, kEnter}, {13}},
      {"End and Down wrap to the first", 15, {kEnd, kDown, kEnter}, {7}},
      {"unmarked, nothing left: the current line", 15, {kIns, kUp, kIns, kEnter}, {8}},
      {"unmarking keeps the order of the others", 15, {kIns, kIns, kHome, kIns, kEnter}, {8}},
      {"the two-way table marks again", 16, {kIns, kUp, kIns, kEnter}, {7, 7}},
      {"Esc cancels", 15, {kIns, kEsc}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MET = c.met;
    fe.keys.clear();
    fe.keys.insert(fe.keys.end(), c.keys.begin(), c.keys.end());
    std::vector<int> out(3, -1);
    const int k = run(out);
    ASSERT_EQ(k, static_cast<int>(c.rows.size()));
    for (int i = 0; i < k; ++i) EXPECT_EQ(out[i], c.rows[i]) << i;
    // Each run starts from plain lines.
    dset_attr_with_char(SCR, 7, 27, 13, 50, 0x17);
  }
}

TEST_F(CorrLineMenu, Attributes) {
  script({kIns, kDown, kEnter});
  std::vector<int> out(3);
  // Enter returns the marked row 7 only, although the cursor stands on row 9. The colours stay on
  // the screen after the return.
  EXPECT_EQ(run(out), 1);
  EXPECT_EQ(attr(7, 27), 0x14);  // marked
  EXPECT_EQ(attr(7, 50), 0x14);
  EXPECT_EQ(attr(9, 30), 0x67);  // current
  EXPECT_EQ(attr(8, 30), 0x17);
  EXPECT_EQ(text(7, 28, 34), "Objects");
}

}  // namespace
