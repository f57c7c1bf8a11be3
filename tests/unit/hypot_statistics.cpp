// The fitted tables and chi-square statistics of the hypothesis tests:
// independence, quasi-independence, symmetry, quasi-symmetry, marginal
// homogeneity, the small-expected-count flag and the significance.
//
// Reference values were computed outside this system in plain double
// precision: expected counts from the formulas of each model (the
// quasi-symmetry and quasi-independence tables by iterative proportional
// fitting run to a change below 1e-12), Pearson's X^2 summed over the used
// cells, and p from the regularised upper incomplete gamma function
// Q(df/2, X^2/2) by its series and continued fraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/hypot.h"
#include "base/_alloc.h"
#include "database/globals.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "tables/table.h"

namespace {

const double X = EXCLUDED_CELL;

// The occupational status of 3,498 British fathers (rows) and sons
// (columns), categories 1 to 8 (Glass 1954), as in the mobility sample.
const std::vector<double> kMobility = {
    50, 19, 26, 8,   7,  11,  6,   2,   16, 40, 34, 18,  11, 20,  8,   3,   12, 35, 65, 66, 35, 88,
    23, 21, 11, 20,  58, 110, 40, 183, 64, 32, 2,  8,   12, 23, 25,  46,  28, 12, 12, 28, 102, 162,
    90, 554, 230, 177, 0, 6,  19, 40,  21, 158, 143, 71, 0,  3,  14,  32,  15, 126, 91, 106};

// p values carry the distribution's approximation: about 1e-4 absolute,
// and in the far tail a few units of 1e-6 (its series stop at 1e-6
// relative), so tiny ones are compared within 1% or 2e-6.
void expect_p(double got, double want, const char* what) {
  EXPECT_NEAR(got, want, want < 1e-3 ? std::max(want * 1e-2, 2e-6) : 2e-4) << what;
}

class HypotStatistics : public ::testing::Test {
 protected:
  void SetUp() override {
    SCR = pc::text_page();
    ITER1 = 40;
    ITER3 = 1000;
    EPS1 = 0.1;
    EPS2 = 0.01;
    live = alloc_live_blocks();
  }
  void TearDown() override { EXPECT_EQ(alloc_live_blocks(), live); }
  long live = 0;
};

struct Case {
  const char* what;
  int cmd;  // 30 independence, 31 symmetry, 32 quasi-symmetry
  int nr, nc;
  std::vector<double> table;
  double x2;
  int df;
  double p;
  int small;
};

TEST_F(HypotStatistics, StatisticsOfEachModel) {
  const Case cases[] = {
      // e = 15, 35 / 15, 35 ... by hand: 100 (400 - 600)^2 / (30 70 40 60).
      {"independence 2x2", 30, 2, 2, {10, 20, 30, 40}, 0.7936508, 1, 0.3729985, 0},
      // Every e = 20/3: three cells (10/3)^2/(20/3) and six (5/3)^2/(20/3).
      {"independence 3x3", 30, 3, 3, {10, 5, 5, 5, 10, 5, 5, 5, 10}, 7.5, 4, 0.1117093, 0},
      {"independence of small counts", 30, 2, 2, {3, 1, 1, 3}, 2.0, 1, 0.1572992, 1},
      {"independence mobility", 30, 8, 8, kMobility, 1416.0395, 49, 0.0, 1},
      // McNemar: (86 - 150)^2 / (86 + 150).
      {"symmetry 2x2", 31, 2, 2, {794, 86, 150, 570}, 17.355932, 1, 3.0992934e-5, 0},
      {"symmetric table", 31, 3, 3, {10, 5, 5, 5, 10, 5, 5, 5, 10}, 0.0, 3, 1.0, 0},
      {"symmetry 3x3 (Bowker)", 31, 3, 3, {20, 10, 5, 3, 30, 8, 7, 2, 15}, 7.7025641, 3, 0.0525759, 0},
      {"symmetry mobility", 31, 8, 8, kMobility, 84.893216, 28, 1.2196488e-7, 1},
      // The 3x3 fit satisfies e12 e23 e31 = e21 e32 e13 with the margins
      // and pair sums of the data: e = [[20, 7.5, 7.5], [5.5, 30, 5.5],
      // [4.5, 4.5, 15]].
      {"quasi-symmetry 3x3", 32, 3, 3, {20, 10, 5, 3, 30, 8, 7, 2, 15}, 6.7171717, 1, 0.0095489, 0},
      {"quasi-symmetry mobility", 32, 8, 8, kMobility, 20.337281, 21, 0.4999966, 1},
  };
  for (const auto& c : cases) {
    std::vector<double> o = c.table, e(o.size());
    int df = -1;
    if (c.cmd == 30) {
      ASSERT_EQ(indep_fit(o.data(), c.nr, c.nc, e.data(), &df), 1);
    } else if (c.cmd == 31) {
      symhyp(o.data(), c.nr, e.data(), &df);
    } else {
      ASSERT_GT(qsymfit(e.data(), c.nr, o.data(), EPS1, &df), 0) << c.what;
    }
    double x2 = -1, p = -1;
    const int flag = testfit(c.nr, c.nc, df, o.data(), e.data(), &x2, &p);
    // The quasi-symmetry fit stops at a change of EPS1 = 0.1 per cell.
    EXPECT_NEAR(x2, c.x2, c.cmd == 32 ? 1e-3 : 1e-4 * std::max(1.0, c.x2)) << c.what;
    EXPECT_EQ(df, c.df) << c.what;
    expect_p(p, c.p, c.what);
    EXPECT_EQ(flag, c.small ? -1 : 0) << c.what;
  }
}

TEST_F(HypotStatistics, FittedTablesKeepWhatTheirModelFixes) {
  // Quasi-symmetry: the diagonal as observed, pair sums and off-diagonal
  // row and column sums of the data.
  const int n = 8;
  std::vector<double> e(64);
  int df = 0;
  ASSERT_GT(qsymfit(e.data(), n, kMobility.data(), 1e-9, &df), 0);
  for (int j = 0; j < n; ++j) {
    EXPECT_EQ(e[j * n + j], kMobility[j * n + j]);
    double rs = 0, ro = 0;
    for (int k = 0; k < n; ++k) {
      if (k == j) continue;
      rs += e[j * n + k];
      ro += kMobility[j * n + k];
      EXPECT_NEAR(e[j * n + k] + e[k * n + j], kMobility[j * n + k] + kMobility[k * n + j], 1e-6);
    }
    EXPECT_NEAR(rs, ro, 1e-6);
  }
  // Symmetry: pair means off the diagonal.
  std::vector<double> s(64);
  symhyp(kMobility.data(), n, s.data(), &df);
  EXPECT_EQ(df, 28);
  EXPECT_EQ(s[0 * n + 7], 1.0);  // (2 + 0) / 2
  EXPECT_EQ(s[7 * n + 0], 1.0);
  EXPECT_EQ(s[5 * n + 5], 554.0);
}

TEST_F(HypotStatistics, QuasiIndependence) {
  // 3x3 with cell (0, 0) excluded: fitted [[-, 9, 6], [6.3077, 20.8154,
  // 13.8769], [3.6923, 12.1846, 8.1231]]; the 3.69 raises the flag.
  std::vector<double> o = {20, 10, 5, 3, 30, 8, 7, 2, 15}, e(9);
  const int16_t cells[1][2] = {{0, 0}};
  int df = -1, which = -1;
  ASSERT_EQ(quasi_fit(o.data(), 3, 3, cells, 1, e.data(), &df, &which), 1);
  EXPECT_EQ(o[0], X);
  EXPECT_EQ(df, 3);
  EXPECT_NEAR(e[3], 6.3077, 0.01);
  EXPECT_NEAR(e[8], 8.1231, 0.01);
  double x2, p;
  EXPECT_EQ(testfit(3, 3, df, o.data(), e.data(), &x2, &p), -1);
  EXPECT_EQ(e[0], X);
  EXPECT_NEAR(x2, 25.851811, 0.01);
  expect_p(p, 1.0243637e-5, "quasi-independence 3x3");

  // The mobility table without its diagonal, fitted to margins within
  // EPS2 (the fit to 1e-12 gives 555.11781).
  std::vector<double> m = kMobility, f(64);
  int16_t diag[8][2];
  for (int i = 0; i < 8; ++i) diag[i][0] = diag[i][1] = static_cast<int16_t>(i);
  ASSERT_EQ(quasi_fit(m.data(), 8, 8, diag, 8, f.data(), &df, &which), 1);
  EXPECT_EQ(df, 41);
  testfit(8, 8, df, m.data(), f.data(), &x2, &p);
  EXPECT_NEAR(x2, 555.1163, 0.05);
}

TEST_F(HypotStatistics, QuasiIndependenceRefusals) {
  struct Refusal {
    const char* what;
    int nr, nc;
    std::vector<std::pair<int, int>> cells;
    int result, which;
  };
  const Refusal cases[] = {
      {"every cell of row 1", 3, 3, {{1, 0}, {1, 1}, {1, 2}}, -2, 1},
      {"every cell of column 2", 3, 3, {{0, 2}, {1, 2}, {2, 2}}, -3, 2},
      {"more cells than degrees of freedom", 2, 2, {{0, 0}, {1, 1}}, -1, -1},
  };
  for (const auto& c : cases) {
    std::vector<double> o(c.nr * c.nc, 5.0), e(o.size());
    int16_t cells[kMaxExcluded][2];
    for (size_t k = 0; k < c.cells.size(); ++k) {
      cells[k][0] = static_cast<int16_t>(c.cells[k].first);
      cells[k][1] = static_cast<int16_t>(c.cells[k].second);
    }
    int df = 0, which = -7;
    EXPECT_EQ(quasi_fit(o.data(), c.nr, c.nc, cells, static_cast<int>(c.cells.size()), e.data(), &df, &which),
              c.result)
        << c.what;
    EXPECT_EQ(which, c.which) << c.what;
  }
}

TEST_F(HypotStatistics, ZeroDegreesOfFreedomHaveNoProbability) {
  // A 2x2 table with one cell excluded fits exactly, with df = 0: the
  // chi-square distribution does not exist there, so no p is made up.
  std::vector<double> o = {25, 12, 8, 30}, e(4);
  const int16_t cells[1][2] = {{0, 0}};
  int df = -1, which;
  ASSERT_EQ(quasi_fit(o.data(), 2, 2, cells, 1, e.data(), &df, &which), 1);
  EXPECT_EQ(df, 0);
  double x2, p;
  EXPECT_EQ(testfit(2, 2, df, o.data(), e.data(), &x2, &p), 0);
  EXPECT_NEAR(x2, 0, 1e-6);
  EXPECT_EQ(p, P_NOT_AVAILABLE);
}

TEST_F(HypotStatistics, Significance) {
  struct Sig {
    double x2;
    int df;
    int status;
    double p;
  };
  const Sig cases[] = {
      {3.841459, 1, 0, 0.05},
      {0, 5, 0, 1.0},
      {1, 0, 1, P_NOT_AVAILABLE},
      {1, -3, 1, P_NOT_AVAILABLE},
      {250000, 200000, 1, P_NOT_AVAILABLE},
      // Far in the lower tail of 150 df the distribution underflows.
      {2.5, 150, 2, P_NOT_AVAILABLE},
  };
  for (const auto& c : cases) {
    double p = -1;
    EXPECT_EQ(significance(c.x2, c.df, &p), c.status) << c.x2 << " " << c.df;
    if (c.p == P_NOT_AVAILABLE) EXPECT_EQ(p, P_NOT_AVAILABLE);
    else expect_p(p, c.p, "significance");
  }
}

TEST_F(HypotStatistics, FitSumSkipsExcludedAndEmptyCells) {
  // Excluded observed cells leave the sum and get EXCLUDED_CELL as fitted
  // value; a fitted 0 adds nothing but counts as small.
  std::vector<double> o = {X, 10, 0, 10}, e = {3, 5, 0, 15};
  double x2 = -1;
  EXPECT_EQ(fit_sum(2, 2, o.data(), e.data(), &x2), 1);
  EXPECT_NEAR(x2, 25.0 / 5 + 25.0 / 15, 1e-12);
  EXPECT_EQ(e[0], X);
}

TEST_F(HypotStatistics, QuasiSymmetryIterationLimit) {
  // One pass is not enough for the mobility table: the fit says so
  // instead of passing for converged.
  ITER1 = 1;
  std::vector<double> e(64);
  int df = 0;
  EXPECT_EQ(qsymfit(e.data(), 8, kMobility.data(), EPS1, &df), -3);
  EXPECT_EQ(df, 21);
  ITER1 = 40;
  // A 3x3 fit converges after its second pass, even when that is the last
  // one allowed.
  ITER1 = 2;
  const std::vector<double> t = {20, 10, 5, 3, 30, 8, 7, 2, 15};
  std::vector<double> f(9);
  EXPECT_EQ(qsymfit(f.data(), 3, t.data(), EPS1, &df), 2);
}

TEST_F(HypotStatistics, MemoryRefusalsLeaveNothingAllocated) {
  std::vector<double> o = {20, 10, 5, 3, 30, 8, 7, 2, 15}, e(9);
  int df;
  for (long n = 1; n <= 3; ++n) {
    alloc_fail_at(n);
    const int r = qsymfit(e.data(), 3, o.data(), EPS1, &df);
    alloc_fail_at(0);
    EXPECT_EQ(r, -1) << n;
  }
  alloc_fail_at(1);
  EXPECT_EQ(indep_fit(o.data(), 3, 3, e.data(), &df), -1);
  alloc_fail_at(0);
}

}  // namespace
