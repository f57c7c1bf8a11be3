// Engines of the decision tree: node filtering, the lift criterion, one
// level of the picture and the predictor patterns.
#include <gtest/gtest.h>

#include "db_fixture.h"
#include "multivariate/determ_a.h"
#include "shell/globals.h"

namespace {

using dbtest::DbTest;

class DtreeTest : public DbTest {
 protected:
  int a = -1, b = -1, t = -1;
  // Eight objects (A, B, T):
  // (0,0,1) (0,0,1) (0,1,0) (1,1,1) (1,2,0) (1,2,0) (0,1,0) (1,0,0)
  void small() {
    a = add_cat("A", {1, 2}, {0, 0, 0, 1, 1, 1, 0, 1});
    b = add_cat("B", {1, 2, 3}, {0, 0, 1, 1, 2, 2, 1, 0});
    t = add_cat("T", {0, 1}, {1, 1, 0, 1, 0, 0, 0, 0});
  }
};

TEST_F(DtreeTest, FilterKeepsMatchingObjectsAndSkipsMissing) {
  const int v = add_cat("X", {1, 2}, {0, 1, IMISVAL, 0, 1});
  int node[] = {0, 1, 2, 3, 4};
  ASSERT_EQ(dtree_filter(node, 5, v, 0), 2);
  EXPECT_EQ(node[0], 0);
  EXPECT_EQ(node[1], 3);
  int counts[2];
  int all[] = {0, 1, 2, 3, 4};
  dtree_count(all, 5, v, counts);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 2);
}

// Lifts by hand for target category 1 (base 3/8): B=0 has 2 of 3, lift
// 2/3 - 3/8; within A=0 (base 2/4) B=0 has 2 of 2, lift 1/2; within B=2
// the target category does not occur, so nothing qualifies.
TEST_F(DtreeTest, LiftChoosesBestPredictorAndCategory) {
  small();
  struct Case {
    int k;
    int cond_var;  // 0: A, 1: B
    int cond_cat;
    int expect;    // -1 none, 0: A, 1: B
    int cat;
    double lift;
  } cases[] = {
      {0, 0, 0, 1, 0, 2.0 / 3 - 3.0 / 8},
      {1, 0, 0, 1, 0, 0.5},
      {1, 1, 2, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k * 10 + c.cond_var);
    const int16_t cand[] = {static_cast<int16_t>(a), static_cast<int16_t>(b)};
    const int16_t cv[] = {static_cast<int16_t>(c.cond_var ? b : a)};
    const int16_t cc[] = {static_cast<int16_t>(c.cond_cat)};
    int16_t cat = -1;
    double lift = -9;
    const int got = lamba(t, 1, cv, cc, c.k, 2, cand, &cat, &lift);
    if (c.expect < 0) {
      EXPECT_EQ(got, -1);
      continue;
    }
    EXPECT_EQ(got, c.expect ? b : a);
    EXPECT_EQ(cat, c.cat);
    EXPECT_NEAR(lift, c.lift, 1e-12);
  }
}

// P=0 holds 1 of 1 target objects and Q=0 2 of 2: equal lifts, the larger
// count wins in either candidate order; a copy of P ties on both and the
// first found stays.
TEST_F(DtreeTest, EqualLiftGoesToLargerCountThenFirstFound) {
  const int p = add_cat("P", {1, 2}, {0, 1, 1, 1});
  const int q = add_cat("Q", {1, 2}, {0, 0, 1, 1});
  const int pc = add_cat("PC", {1, 2}, {0, 1, 1, 1});
  const int tt = add_cat("T", {0, 1}, {1, 1, 0, 0});
  struct Case {
    std::vector<int16_t> cand;
    int expect;
  } cases[] = {
      {{int16_t(p), int16_t(q)}, q},
      {{int16_t(q), int16_t(p)}, q},
      {{int16_t(p), int16_t(pc)}, p},
      {{int16_t(pc), int16_t(p)}, pc},
  };
  for (const Case& c : cases) {
    int16_t cat = -1;
    double lift = 0;
    EXPECT_EQ(lamba(tt, 1, nullptr, nullptr, 0, 2, c.cand.data(), &cat, &lift), c.expect);
    EXPECT_EQ(cat, 0);
    EXPECT_DOUBLE_EQ(lift, 0.5);
  }
}

TEST_F(DtreeTest, LiftSurvivesRefusedMemory) {
  small();
  const long before = alloc_live_blocks();
  const int16_t cand[] = {static_cast<int16_t>(a), static_cast<int16_t>(b)};
  int16_t cat = 0;
  double lift = 0;
  for (int n = 1; n <= 3; ++n) {
    alloc_fail_at(n);
    EXPECT_EQ(lamba(t, 1, nullptr, nullptr, 0, 2, cand, &cat, &lift), -2) << n;
    EXPECT_EQ(alloc_live_blocks(), before);
  }
  alloc_fail_at(0);
}

std::string chars(const uint16_t* line, int width) {
  std::string s;
  for (int c = 0; c < width; ++c) s += static_cast<char>(line[c] & 0xFF);
  return s;
}

TEST_F(DtreeTest, LevelPictureBracketsNamesAndValues) {
  const int v = add_cat("X", {1, 2, 3}, {0, 1, 2, 2});
  std::snprintf(V[v]->U.Q.cnm, 13, "first");
  std::snprintf(V[v]->U.Q.cnm + 13, 13, "ab");
  std::snprintf(V[v]->U.Q.cnm + 26, 13, "third");
  const int width = 24;
  std::vector<uint16_t> pic(3 * width);
  const int counts[] = {1, 1, 2};
  // Counts, cell width 5, linked to the parent cell at column 7.
  form_derevo(pic.data(), width, v, counts, 3, 7, 2, 4, 0);
  std::string br = chars(pic.data(), width);
  EXPECT_EQ(br[1], static_cast<char>(CORNLUP));
  EXPECT_EQ(br[8], static_cast<char>(JOINDN));
  EXPECT_EQ(br[13], static_cast<char>(CORNRUP));
  EXPECT_EQ(br[9], static_cast<char>(JOINUP));
  EXPECT_EQ(chars(pic.data() + width, width).substr(0, 15), "firs ab   thir ");
  EXPECT_EQ(chars(pic.data() + 2 * width, width).substr(0, 15), "   1    1    2 ");
  EXPECT_EQ(pic[width] >> 8, 0x17);
  EXPECT_EQ(pic[width + 4] >> 8, 0x71);

  // Shares of the node: count / node size; an empty node shows none.
  form_derevo(pic.data(), width, v, counts, 3, 0, 1, 4, 1);
  EXPECT_EQ(chars(pic.data() + 2 * width, width), "0.25000 0.25000 0.50000 ");
  const int none[] = {0, 0, 0};
  form_derevo(pic.data(), width, v, none, 3, 0, 1, 0, 1);
  EXPECT_EQ(chars(pic.data() + 2 * width, width), std::string(width, ' '));

  // A parent cell near the right edge: the bracket runs past the line and
  // is cut there.
  form_derevo(pic.data(), width, v, counts, 3, 22, 2, 4, 0);
  EXPECT_EQ(chars(pic.data(), width)[13], static_cast<char>(CORNLUP));
  EXPECT_EQ(chars(pic.data(), width)[23], static_cast<char>(HBAR));
}

TEST_F(DtreeTest, PatternsCountedPerTargetCategory) {
  small();
  const int16_t preds[] = {static_cast<int16_t>(a), static_cast<int16_t>(b)};
  Patterns p;
  ASSERT_EQ(dtree_patterns(t, 2, preds, &p, nullptr), 1);
  // Patterns by hand: (0,0) o0 o1; (0,1) o2 o6; (1,1) o3; (1,2) o4 o5; (1,0) o7.
  ASSERT_EQ(p.count, 5);
  const int first[] = {0, 2, 3, 4, 7}, size[] = {2, 2, 1, 2, 1};
  for (int q = 0; q < 5; ++q) {
    EXPECT_EQ(p.first[q], first[q]);
    EXPECT_EQ(p.size[q], size[q]);
  }
  EXPECT_EQ(p.best[1], 2);
  EXPECT_EQ(p.bestp[1], 0);
  EXPECT_EQ(p.occurs[1], 2);
  EXPECT_EQ(p.best[0], 2);
  EXPECT_EQ(p.bestp[0], 1);
  EXPECT_EQ(p.occurs[0], 3);
}

TEST_F(DtreeTest, PatternsAllDistinctAndMissingTarget) {
  // 40 objects, each its own pattern: the list grows past its first room.
  std::vector<int> xs, ts;
  for (int i = 0; i < 40; ++i) {
    xs.push_back(i);
    ts.push_back(i == 5 ? IMISVAL : i % 2);
  }
  std::vector<int> codes(40);
  for (int i = 0; i < 40; ++i) codes[i] = i + 1;
  const int x = add_cat("X", codes, xs);
  const int tt = add_cat("T", {0, 1}, ts);
  const int16_t preds[] = {static_cast<int16_t>(x)};
  Patterns p;
  ASSERT_EQ(dtree_patterns(tt, 1, preds, &p, nullptr), 1);
  EXPECT_EQ(p.count, 40);
  EXPECT_EQ(p.size[5], 1);
  EXPECT_EQ(p.occurs[0], 20);
  EXPECT_EQ(p.occurs[1], 19);
  const long before = alloc_live_blocks();
  for (int n = 1; n <= 8; ++n) {
    Patterns r;
    alloc_fail_at(n);
    EXPECT_EQ(dtree_patterns(tt, 1, preds, &r, nullptr), -1) << n;
  }
  alloc_fail_at(0);
  EXPECT_EQ(alloc_live_blocks(), before);
}

}  // namespace
