// Trajectories: the object masks under the cursor filter and the pins, the
// segment table, the counter, the object list and the plot box.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "database/globals.h"
#include "multivariate/trec.h"

namespace {

constexpr int M = IMISVAL;

// Six objects at three times with categories 0..2; object 4 has a missing
// value at time 1.
//            o0 o1 o2 o3 o4 o5
const std::vector<int> kChain = {0, 0, 1, 2, 0, 1,   // time 0
                                 1, 0, 1, 1, M, 2,   // time 1
                                 2, 0, 2, 0, 1, 2};  // time 2

struct Fixture {
  std::vector<int> values = kChain;
  std::vector<uint16_t> masks = std::vector<uint16_t>(6);
  TrecState st{};
  Fixture() {
    st.n = 3;
    st.g = 3;
    st.no = 6;
    st.values = values.data();
    st.masks = masks.data();
    trec_start(st);
  }
  std::set<int> in() const {
    std::set<int> s;
    for (int o = 0; o < 6; ++o)
      if (masks[o] == kTrecIn) s.insert(o);
    return s;
  }
  int count() const { return count_obj(6, masks.data(), values.data() + 6 * st.time, st.cat); }
};

TEST(TrecFilter, StartsAtSecondTimeAndCategoryWithTheCursorFilter) {
  Fixture f;
  EXPECT_EQ(f.st.time, 1);
  EXPECT_EQ(f.st.cat, 1);
  EXPECT_EQ(f.in(), (std::set<int>{0, 2, 3}));
  EXPECT_EQ(f.count(), 3);
}

TEST(TrecFilter, MissingValueIsNeverInAlsoAfterClearingPins) {
  Fixture f;
  trec_toggle_filter(f.st);
  EXPECT_EQ(f.in(), (std::set<int>{0, 1, 2, 3, 5}));
  trec_clear_pins(f.st);
  EXPECT_EQ(f.in().count(4), 0u);
  trec_move(f.st, 1, 0);  // object 4 is in category 1 at time 2
  EXPECT_EQ(f.count(), 0);
}

TEST(TrecFilter, TwoPinsWithFilterOffLeaveOnlyObjectsThroughBoth) {
  Fixture f;
  trec_toggle_filter(f.st);
  trec_move(f.st, -1, -1);  // (0, 0)
  trec_toggle_pin(f.st);
  trec_move(f.st, 1, 0);
  trec_move(f.st, 1, 0);
  trec_move(f.st, 0, 1);
  trec_move(f.st, 0, 1);  // (2, 2)
  trec_toggle_pin(f.st);
  EXPECT_EQ(f.in(), (std::set<int>{0}));
  // Moving the cursor changes only the counter.
  trec_move(f.st, -1, 0);
  EXPECT_EQ(f.st.time, 1);
  EXPECT_EQ(f.in(), (std::set<int>{0}));
  EXPECT_EQ(f.count(), 0);  // (1, 2): object 0 is in category 1 there
  trec_move(f.st, 0, -1);
  EXPECT_EQ(f.count(), 1);
  // Clearing the pins lets every complete object in again.
  trec_clear_pins(f.st);
  EXPECT_EQ(f.in(), (std::set<int>{0, 1, 2, 3, 5}));
}

TEST(TrecFilter, PinSurvivesMovingAwayButCursorFilterDoesNot) {
  Fixture f;
  // Away from the unpinned time 1 to (2, 1), then up to (2, 2): the filter
  // of time 1 is gone (object 5 is in category 2 there).
  trec_move(f.st, 1, 0);
  EXPECT_EQ(f.in(), std::set<int>{});
  trec_move(f.st, 0, 1);
  EXPECT_EQ(f.in(), (std::set<int>{0, 2, 5}));

  Fixture p;
  trec_move(p.st, -1, 0);  // (0, 1)
  EXPECT_EQ(p.in(), (std::set<int>{2, 5}));
  trec_toggle_pin(p.st);
  trec_move(p.st, 1, 0);  // (1, 1): pin at 0 and cursor at 1
  EXPECT_EQ(p.in(), (std::set<int>{2}));
  trec_move(p.st, 0, 1);  // (1, 2)
  EXPECT_EQ(p.in(), (std::set<int>{5}));
  // Back onto the pinned time the cursor takes the pinned category and
  // cannot leave it while the pin stays.
  trec_move(p.st, -1, 1);
  EXPECT_EQ(p.st.cat, 1);
  EXPECT_FALSE(trec_move(p.st, 0, 1));
  // Unpinning at the cursor with the filter on keeps the cursor's filter.
  trec_toggle_pin(p.st);
  EXPECT_EQ(p.in(), (std::set<int>{2, 5}));
}

TEST(TrecFilter, CursorStaysInsideTheGrid) {
  Fixture f;
  struct Case { int dt, dc, time, cat; };
  const Case cases[] = {{-1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 0}, {0, -1, 0, 0},
                        {1, 0, 1, 0},  {1, 0, 2, 0},  {1, 0, 2, 0},  {0, 1, 2, 1},
                        {0, 1, 2, 2},  {0, 1, 2, 2}};
  for (const Case& c : cases) {
    trec_move(f.st, c.dt, c.dc);
    EXPECT_EQ(f.st.time, c.time);
    EXPECT_EQ(f.st.cat, c.cat);
  }
}

TEST(TrecFilter, OneCategoryChainStartsOnItsOnlyRow) {
  std::vector<int> values(3 * 2, 0);
  std::vector<uint16_t> masks(2);
  TrecState st{};
  st.n = 3;
  st.g = 1;
  st.no = 2;
  st.values = values.data();
  st.masks = masks.data();
  trec_start(st);
  EXPECT_EQ(st.cat, 0);
  EXPECT_EQ(count_obj(2, masks.data(), values.data() + 2, st.cat), 2);
}

TEST(TrecSegments, TableHoldsTheMovesOfTheObjectsThatAreIn) {
  Fixture f;
  std::vector<uint16_t> table(16 * 2, 0xEEEE);
  count_traject_vector(6, 3, f.values.data(), f.masks.data(), table.data());
  // Objects 0, 2, 3: 0->1->2, 1->1->2, 2->1->0.
  std::vector<uint16_t> want(16 * 2, 0);
  want[0] = want[1] = want[2] = 1u << 1;
  want[16 + 1] = (1u << 2) | (1u << 0);
  EXPECT_EQ(table, want);
}

TEST(TrecList, NumbersThirteenToALineAndAtMost234) {
  struct Case { int objects, lines; std::string first, last; };
  const Case cases[] = {
      {3, 1, "    1     2     3 ", ""},
      {13, 1, "    1", "   13 "},
      {300, 18, "    1", "  234 "},
  };
  for (const Case& c : cases) {
    std::vector<int> var(static_cast<size_t>(c.objects), 0);
    std::vector<uint16_t> masks(static_cast<size_t>(c.objects), kTrecIn);
    std::vector<char> buf(1600, '\x01');
    const int lines = obj_list(c.objects, masks.data(), var.data(), 0, buf.data());
    ASSERT_EQ(lines, c.lines) << c.objects;
    EXPECT_EQ(std::string(buf.data(), c.first.size()), c.first);
    const std::string last_line(buf.data() + 80 * (lines - 1), 80);
    if (!c.last.empty()) {
      EXPECT_EQ(last_line.substr(72, 6), c.last) << c.objects;
    }
    EXPECT_EQ(last_line.find('\x01'), std::string::npos) << "line padded with blanks";
    EXPECT_EQ(buf[80 * lines], '\x01') << "nothing written past the last line";
  }
}

TEST(TrecList, SkipsObjectsNotInOrElsewhere) {
  const int var[4] = {0, 1, 0, 0};
  const uint16_t masks[4] = {kTrecIn, kTrecIn, 0xFFFE, kTrecIn};
  char buf[1600];
  ASSERT_EQ(obj_list(4, masks, var, 0, buf), 1);
  EXPECT_EQ(std::string(buf, 12), "    1     4 ");
}

TEST(TrecBoxGeometry, BoxRowsAndSteps) {
  TrecBox b{};
  // By hand: x0 = (6 + 2) * 6, x1 = 639 - 12 + 1, y0 = 4 * 8,
  // y1 = 479 - 32 + 1, r = 416 / 4, s = 580 / 2.
  ASSERT_TRUE(count_graph_window(6, 6, 8, 639, 479, 4, 3, &b));
  EXPECT_EQ(b.x0, 48);
  EXPECT_EQ(b.x1, 628);
  EXPECT_EQ(b.y0, 32);
  EXPECT_EQ(b.y1, 448);
  EXPECT_EQ(b.r, 104);
  EXPECT_EQ(b.s, 290);
  EXPECT_EQ(trec_y(b, 0), 396);
  EXPECT_EQ(trec_y(b, 3), 84);
  EXPECT_EQ(trec_x(b, 2), 628);
}

TEST(TrecBoxGeometry, NoRoomIsRefused) {
  TrecBox b{};
  struct Case { int longest, xmax, ymax, g, n; };
  const Case cases[] = {{12, 639, 60, 4, 3}, {12, 90, 479, 4, 15}, {0, 639, 479, 0, 3}};
  for (const Case& c : cases)
    EXPECT_FALSE(count_graph_window(c.longest, 6, 8, c.xmax, c.ymax, c.g, c.n, &b)) << c.xmax << " " << c.ymax;
}

}  // namespace
