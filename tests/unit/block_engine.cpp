// Block structure engines: the connected blocks of high cells, the swap
// lists that renumber rows and columns block by block, the reordered
// table with its low cells blanked, and the quasi-block ordering.
#include <gtest/gtest.h>

#include <vector>

#include "analyses/blockrev.h"
#include "analyses/quasiblk.h"
#include "base/_alloc.h"
#include "database/globals.h"
#include "tables/table.h"
#include "tables_fixture.h"
#include "ui_fixture.h"

namespace {

constexpr double X = EXCLUDED_CELL;
constexpr int M = IMISVAL;

using Pairs = std::vector<std::pair<int, int>>;

Pairs pairs(const std::vector<SwapPair>& s, int n) {
  Pairs p;
  for (int k = 0; k < n; ++k) p.emplace_back(s[k].a, s[k].b);
  return p;
}

// The table with the swaps applied: cell (i, j) moves to its new place.
std::vector<double> reordered(const std::vector<double>& t, int nr, int nc, const std::vector<SwapPair>& rs, int nrs,
                              const std::vector<SwapPair>& cs, int ncs) {
  std::vector<double> out(t.size());
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j)
      out[apply_swaps(i, rs.data(), nrs) * nc + apply_swaps(j, cs.data(), ncs)] = t[i * nc + j];
  return out;
}

class BlockEngine : public uitest::UiTest {
 protected:
  int iter1 = 0;
  void SetUp() override {
    UiTest::SetUp();
    iter1 = ITER1;
    ITER1 = 200;
  }
  void TearDown() override {
    ITER1 = iter1;
    UiTest::TearDown();
  }
};

TEST_F(BlockEngine, BlocksAndTheirSwapLists) {
  struct Case {
    const char* what;
    int nr, nc;
    std::vector<double> t;
    double threshold;
    int blocks;
    Pairs rows, cols;
    std::vector<double> result;  // the table after the swaps
  };
  const Case cases[] = {
      {"blocks already in order", 2, 3, {5, 0, 0, 0, 4, 6}, 1, 2, {}, {}, {5, 0, 0, 0, 4, 6}},
      {"crossed blocks", 2, 2, {0, 5, 5, 0}, 1, 2, {}, {{0, 1}}, {5, 0, 0, 5}},
      {"a block reached through a column", 3, 3, {0, 0, 7, 3, 0, 0, 0, 0, 2}, 2, 2, {{1, 2}}, {{0, 2}, {1, 2}},
       {7, 0, 0, 2, 0, 0, 0, 3, 0}},
      {"no high cell", 2, 2, {1, 2, 3, 4}, 10, 0, {}, {}, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BlockCell> list(c.nr * c.nc);
    int blocks = -1;
    const int count = find_blocks(c.t.data(), c.nr, c.nc, c.threshold, list.data(), &blocks);
    EXPECT_EQ(blocks, c.blocks);
    // The records of a block are contiguous and blocks come in order.
    for (int k = 1; k < count; ++k) EXPECT_LE(list[k - 1].block, list[k].block);
    std::vector<SwapPair> rs(8), cs(8);
    int nrs = -1, ncs = -1;
    ASSERT_EQ(block_swaps(list.data(), count, blocks, rs.data(), &nrs, cs.data(), &ncs, 8), 1);
    EXPECT_EQ(pairs(rs, nrs), c.rows);
    EXPECT_EQ(pairs(cs, ncs), c.cols);
    EXPECT_EQ(reordered(c.t, c.nr, c.nc, rs, nrs, cs, ncs), c.result);
  }
}

TEST_F(BlockEngine, RowsAreNumberedInOrderOfFirstAppearance) {
  // Rows 2 and 5 in the first block, row 1 in the second.
  std::vector<BlockCell> list = {{1, 2, 0}, {1, 5, 0}, {2, 1, 1}};
  std::vector<SwapPair> s(4);
  const int n = revchanges(list.data(), 3, 1, s.data(), 0, 4);
  EXPECT_EQ(pairs(s, n), (Pairs{{0, 2}, {1, 5}, {2, 5}}));
  EXPECT_EQ(apply_swaps(2, s.data(), n), 0);
  EXPECT_EQ(apply_swaps(5, s.data(), n), 1);
  EXPECT_EQ(apply_swaps(1, s.data(), n), 2);
  // A list too short for the pairs is refused, not overrun.
  std::vector<BlockCell> again = {{1, 2, 0}, {1, 5, 0}, {2, 1, 1}};
  EXPECT_EQ(revchanges(again.data(), 3, 1, s.data(), 0, 2), -1);
}

TEST_F(BlockEngine, ShellSortByRowOrColumn) {
  std::vector<BlockCell> r = {{1, 4, 0}, {1, 1, 3}, {1, 3, 1}, {1, 0, 2}, {1, 2, 4}};
  sortarr(r.data(), 5, 1);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(r[k].row, k);
  sortarr(r.data(), 5, 2);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(r[k].col, k);
  EXPECT_EQ(r[0].row, 4);  // fields move together
}

TEST_F(BlockEngine, ReorderedCountsOfVariablesBlankLowCells) {
  ActiveVars vars;
  const int row = vars.add_cat("R", 2, {0, 0, 1, 1, M, 0});
  const int col = vars.add_cat("C", 2, {0, 0, 1, 0, 1, 1});
  std::vector<double> t(4, -1);
  const SwapPair rs[] = {{0, 1}};
  conttb1(t.data(), row, col, 0, 2, 2, 6, 2, rs, 1, nullptr, 0);
  // Counts (0,0) 2, (0,1) 1, (1,0) 1, (1,1) 1; rows exchanged.
  EXPECT_EQ(t, (std::vector<double>{X, X, 2, X}));
  std::vector<double> rm(2), cm(2);
  double total = 0;
  comp_margs(t.data(), 2, 2, rm.data(), cm.data(), &total);
  // Three objects in low cells and one with a missing value are lost.
  EXPECT_EQ(6 - static_cast<int>(total), 4);
  // Empty cells stay 0.
  conttb1(t.data(), row, col, 0, 2, 2, 6, 3, nullptr, 0, nullptr, 0);
  EXPECT_EQ(t, (std::vector<double>{X, X, X, X}));
  const int lone = vars.add_cat("D", 2, {0, 0, 0, 0, 0, 0});
  conttb1(t.data(), lone, col, 0, 2, 2, 6, 2, nullptr, 0, nullptr, 0);
  EXPECT_EQ(t, (std::vector<double>{3, 3, 0, 0}));
}

TEST_F(BlockEngine, ReadyMadeTableIsReadTransposed) {
  std::vector<double> m = {1, 2, 3, 4, 5, 6};  // 3 x 2
  double* saved = MATR;
  const int rows = ROWS, cols = COLUMNS;
  MATR = m.data();
  ROWS = 3;
  COLUMNS = 2;
  std::vector<double> t(6, -1);
  const SwapPair cs[] = {{0, 2}};
  conttb1(t.data(), 0, 0, 1, 2, 3, 21, 3, nullptr, 0, cs, 1);
  EXPECT_EQ(t, (std::vector<double>{5, 3, X, 6, 4, X}));
  MATR = saved;
  ROWS = rows;
  COLUMNS = cols;
}

TEST_F(BlockEngine, PenaltiesAreSquaredDistancesToTheBand) {
  // Two rows, three columns: row 0 may use columns 0-1, row 1 columns 1-2.
  const double x[] = {1, 10, 100};
  EXPECT_EQ(rowpen(x, 0, 2, 3), 100);
  EXPECT_EQ(rowpen(x, 1, 2, 3), 1);
  const double sq[] = {1, 10, 100, 1000};  // a square table of 4
  EXPECT_EQ(rowpen(sq, 1, 4, 4), 1 * 1 + 1 * 100 + 4 * 1000);
  const double y[] = {1, 10};
  EXPECT_EQ(colpen(y, 0, 2, 3), 10);
  EXPECT_EQ(colpen(y, 1, 2, 3), 0);
  EXPECT_EQ(colpen(y, 2, 2, 3), 1);
}

TEST_F(BlockEngine, QuasiBlockOrdering) {
  struct Case {
    const char* what;
    int m, n;
    std::vector<double> t;
    Pairs rows, cols;
  };
  const Case cases[] = {
      {"already in the band", 2, 3, {5, 1, 0, 0, 2, 7}, {}, {}},
      {"equal gains exchange columns", 2, 2, {0, 5, 5, 0}, {}, {{0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SwapPair> rs(ITER1), cs(ITER1);
    int nrs = -1, ncs = -1;
    EXPECT_EQ(quasiblk(c.t.data(), c.m, c.n, rs.data(), cs.data(), &nrs, &ncs, ITER1), 1);
    EXPECT_EQ(pairs(rs, nrs), c.rows);
    EXPECT_EQ(pairs(cs, ncs), c.cols);
  }
  // An anti-diagonal table ends with its mass on the diagonal.
  const std::vector<double> anti = {0, 0, 9, 0, 4, 0, 6, 0, 0};
  std::vector<SwapPair> rs(ITER1), cs(ITER1);
  int nrs = 0, ncs = 0;
  EXPECT_EQ(quasiblk(anti.data(), 3, 3, rs.data(), cs.data(), &nrs, &ncs, ITER1), 1);
  const std::vector<double> out = reordered(anti, 3, 3, rs, nrs, cs, ncs);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j) {
        EXPECT_EQ(out[i * 3 + j], 0) << i << j;
      }
}

TEST_F(BlockEngine, QuasiBlockLimitAsksTheUser) {
  ITER1 = 1;
  const std::vector<double> t = {0, 0, 9, 0, 4, 0, 6, 0, 0, 1, 2, 3, 3, 0, 7, 1};
  std::vector<SwapPair> rs(4), cs(4);
  int nrs = 0, ncs = 0;
  // Esc in the key wait after the limit message: the user leaves it.
  script({uitest::kEsc});
  EXPECT_EQ(quasiblk(t.data(), 4, 4, rs.data(), cs.data(), &nrs, &ncs, 4), 0);
  EXPECT_EQ(nrs + ncs, 1);
  script({uitest::kEnter});
  EXPECT_EQ(quasiblk(t.data(), 4, 4, rs.data(), cs.data(), &nrs, &ncs, 4), 1);
}

}  // namespace
