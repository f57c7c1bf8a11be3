// Coefficients of association on hand-checkable and published tables,
// against brute-force pair counts and the proportional-prediction form of
// the taus.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/mes_ass.h"
#include "tables/table.h"

namespace {

// Checks the association functions against values that do not come from them. A Table computes its
// margins and total once, when it is built, and the tests pass these on to the chi-square, lambda
// and tau functions, while the ordinal measures take the cells alone. Chi-square and lambda cases
// carry their expected numbers, the taus are compared with a prediction-error formula and the
// ordinal measures with counted pairs. Degenerate tables pin down the return codes and what the
// outputs hold then.
struct Table {
  int nr, nc;
  std::vector<double> cells;
  std::vector<double> rm, cm;
  double n = 0;
  Table(int r, int c, std::vector<double> v) : nr(r), nc(c), cells(std::move(v)), rm(r), cm(c) {
    comp_margs(cells.data(), nr, nc, rm.data(), cm.data(), &n);
  }
  double at(int i, int j) const { return cells[i * nc + j]; }
};

struct Pairs { double p = 0, q = 0, tr = 0, tc = 0; };

// Visits every ordered pair of cells, but the conditions k > i or l > j let each unordered pair
// count once. Pairs within one cell, tied on both variables, are left out. For 5, 0, 0, 5 this
// gives p = 25 and the rest 0. EXCLUDED_CELL has no special handling, so tables passed here must
// not contain it.
Pairs brute_pairs(const Table& t) {
  Pairs s;
  for (int i = 0; i < t.nr; ++i)
    for (int j = 0; j < t.nc; ++j)
      for (int k = 0; k < t.nr; ++k)
        for (int l = 0; l < t.nc; ++l) {
          const double w = t.at(i, j) * t.at(k, l);
          if (k > i && l > j) s.p += w;
          if (k > i && l < j) s.q += w;
          if (k == i && l > j) s.tr += w;
          if (l == j && k > i) s.tc += w;
        }
  return s;
}

// Proportional reduction of prediction error for the column variable.
double tau_col_by_prediction(const Table& t) {
  // Needs rows that are not empty and more than one occupied column, otherwise it divides by zero.
  // For 5, 0, 0, 5 uncond is 1 - 0.25 - 0.25 = 0.5 and cond is 0, so the result is 1.
  double uncond = 1, cond = 0;
  for (int j = 0; j < t.nc; ++j) uncond -= (t.cm[j] / t.n) * (t.cm[j] / t.n);
  for (int i = 0; i < t.nr; ++i) {
    double e = 1;
    for (int j = 0; j < t.nc; ++j) e -= (t.at(i, j) / t.rm[i]) * (t.at(i, j) / t.rm[i]);
    cond += t.rm[i] / t.n * e;
  }
  return (uncond - cond) / uncond;
}

// Swapping rows and columns lets the column formula serve for the row tau too; the new Table
// computes its own margins.
Table transpose(const Table& t) {
  std::vector<double> v(t.cells.size());
  for (int i = 0; i < t.nr; ++i)
    for (int j = 0; j < t.nc; ++j) v[j * t.nr + i] = t.at(i, j);
  return Table(t.nc, t.nr, v);
}

// Hair (columns: black, brown, red, blond) by eye colour (rows: brown,
// blue, hazel, green) of 592 students; published chi-square 138.29.
const Table kHairEye(4, 4, {68, 119, 26, 7, 20, 84, 17, 94, 15, 54, 14, 10, 5, 29, 14, 16});

}  // namespace

TEST(AssocMeasures, ChiSquareFamily) {
  struct Case {
    const char* what;
    Table t;
    double chi, cc, v, tsch;
    int df;
  };
  // Each table is square, so v and tsch expect the same value. In the excluded case n stays 10 and
  // each expected count is 2.5: the three remaining cells add 2.5 each, giving 7.5, while df stays
  // 1.
  const Case cases[] = {
      {"perfect 2x2", Table(2, 2, {5, 0, 0, 5}), 10, std::sqrt(0.5), 1, 1, 1},
      {"independent", Table(2, 2, {1, 2, 2, 4}), 0, 0, 0, 0, 1},
      {"zero row", Table(2, 2, {2, 3, 0, 0}), 0, 0, 0, 0, 1},
      {"hair and eye", kHairEye, 138.29, 0.43517, 0.27904, 0.27904, 9},
      {"excluded cell", Table(2, 2, {5, EXCLUDED_CELL, 0, 5}), 7.5, std::sqrt(7.5 / 17.5), std::sqrt(0.75), std::sqrt(0.75), 1},
  };
  for (const auto& c : cases) {
    double chi = -1, v = -1, ts = -1;
    int df = -1;
    chi_mes(c.t.cells.data(), c.t.nr, c.t.nc, c.t.rm.data(), c.t.cm.data(), c.t.n, &chi, &v, &ts, &df);
    EXPECT_NEAR(chi, c.chi, 5e-3) << c.what;
    EXPECT_NEAR(cont_coef(chi, c.t.n), c.cc, 5e-5) << c.what;
    EXPECT_NEAR(v, c.v, 5e-5) << c.what;
    EXPECT_NEAR(ts, c.tsch, 5e-5) << c.what;
    EXPECT_EQ(df, c.df) << c.what;
  }
}

TEST(AssocMeasures, LambdasAndTheirRules) {
  struct Case {
    const char* what;
    Table t;
    int status;
    double lrow, lcol;
  };
  // For hair and eye, the row maxima add up to 296 and the largest column total is 286, so lcol is
  // (296 - 286) / (592 - 286) = 10 / 306. When the rows share a modal column, knowing the row does
  // not improve the guess and lcol is 0.
  const Case cases[] = {
      {"perfect 2x2", Table(2, 2, {5, 0, 0, 5}), 0, 1, 1},
      {"independent", Table(2, 2, {1, 2, 2, 4}), -3, 0, 0},
      {"hair and eye", kHairEye, 0, 87.0 / 372, 10.0 / 306},
      {"rows share a modal column", Table(2, 3, {1, 5, 2, 3, 4, 0}), -1, 2.0 / 7, 0},
      {"all in one column", Table(3, 2, {0, 4, 0, 0, 0, 2}), -3, 0, 0},
      {"single row", Table(1, 3, {1, 2, 3}), -10, 0, 0},
      {"single column", Table(3, 1, {1, 2, 3}), -10, 0, 0},
  };
  for (const auto& c : cases) {
    double lr = -9, lc = -9, sr = -9, sc = -9;
    const int st = progn_mes(c.t.cells.data(), c.t.nr, c.t.nc, c.t.rm.data(), c.t.cm.data(), c.t.n, &lr, &lc, &sr, &sc);
    EXPECT_EQ(st, c.status) << c.what;
    // With a single row or column only the status is checked, not the outputs.
    if (st == -10) continue;
    EXPECT_NEAR(lr, c.lrow, 1e-12) << c.what;
    EXPECT_NEAR(lc, c.lcol, 1e-12) << c.what;
    EXPECT_TRUE(std::isfinite(sr) && std::isfinite(sc)) << c.what;
  }
}

TEST(AssocMeasures, TausMatchProportionalPrediction) {
  const Table tables[] = {kHairEye, Table(2, 2, {5, 0, 0, 5}), Table(3, 2, {1, 2, 3, 4, 5, 7}),
                          Table(2, 4, {9, 1, 1, 1, 1, 1, 1, 9})};
  for (const auto& t : tables) {
    double tr = -1, tc = -1;
    ASSERT_EQ(tau_mes(t.cells.data(), t.nr, t.nc, t.rm.data(), t.cm.data(), t.n, &tr, &tc), 1);
    EXPECT_NEAR(tc, tau_col_by_prediction(t), 1e-12);
    EXPECT_NEAR(tr, tau_col_by_prediction(transpose(t)), 1e-12);
  }
  struct Bad { const char* what; Table t; };
  const Bad bad[] = {{"zero row", Table(2, 2, {2, 3, 0, 0})}, {"zero column", Table(2, 2, {2, 0, 3, 0})}, {"empty", Table(2, 2, {0, 0, 0, 0})}};
  for (const auto& b : bad) {
    // Starting from -1 shows that a refused table still has both taus set to 0.
    double tr = -1, tc = -1;
    EXPECT_EQ(tau_mes(b.t.cells.data(), b.t.nr, b.t.nc, b.t.rm.data(), b.t.cm.data(), b.t.n, &tr, &tc), 0) << b.what;
    EXPECT_EQ(tr, 0) << b.what;
    EXPECT_EQ(tc, 0) << b.what;
  }
}

TEST(AssocMeasures, OrdinalMeasuresMatchBrutePairCounts) {
  const Table tables[] = {kHairEye, Table(2, 2, {5, 0, 0, 5}), Table(3, 3, {10, 5, 2, 4, 12, 6, 1, 3, 9}),
                          Table(2, 5, {1, 0, 3, 2, 7, 4, 4, 0, 1, 2}), Table(5, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})};
  for (const auto& t : tables) {
    const Pairs s = brute_pairs(t);
    double g, d1, d2;
    ASSERT_EQ(ord_mes(t.cells.data(), t.nr, t.nc, &g, &d1, &d2), 1);
    // The three measures share a numerator; d1 adds the pairs tied on the row to the denominator,
    // d2 those tied on the column.
    EXPECT_NEAR(g, (s.p - s.q) / (s.p + s.q), 1e-12);
    EXPECT_NEAR(d1, (s.p - s.q) / (s.p + s.q + s.tr), 1e-12);
    EXPECT_NEAR(d2, (s.p - s.q) / (s.p + s.q + s.tc), 1e-12);
  }
  double g, d1, d2;
  const Table perfect(2, 2, {5, 0, 0, 5});
  ord_mes(perfect.cells.data(), 2, 2, &g, &d1, &d2);
  EXPECT_EQ(g, 1);
  // No concordant or discordant pairs: gamma is not computable, not 0/0.
  const Table diagonal_free(2, 2, {3, 4, 0, 0});
  // The only pairs are the 3 * 4 = 12 tied on the row, so d1 is 0 / 12 = 0, while d2 has no pairs
  // tied on the column and is NaN like gamma.
  ASSERT_EQ(ord_mes(diagonal_free.cells.data(), 2, 2, &g, &d1, &d2), 1);
  EXPECT_TRUE(std::isnan(g));
  EXPECT_EQ(d1, 0);
  EXPECT_TRUE(std::isnan(d2));
  const Table row(1, 3, {1, 2, 3});
  EXPECT_EQ(ord_mes(row.cells.data(), 1, 3, &g, &d1, &d2), -1);
}
