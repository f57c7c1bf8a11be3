// The quasi-symmetry engine of chains: counting the moves, fitting the
// origin, destination and association parameters, the degrees of freedom
// and the X^2 of the fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/hypot.h"
#include "analyses/qsym.h"
#include "database/globals.h"
#include "ui_fixture.h"

namespace {

constexpr int M = IMISVAL;

class QsymEngine : public uitest::UiTest {
 protected:
  int iter2 = 0;
  double eps1 = 0;
  void SetUp() override {
    UiTest::SetUp();
    iter2 = ITER2;
    eps1 = EPS1;
    ITER2 = 20000;
    EPS1 = 1e-9;
  }
  void TearDown() override {
    ITER2 = iter2;
    EPS1 = eps1;
    UiTest::TearDown();
  }

  struct Fit {
    std::vector<double> alpha, beta, s;
    int outcome = 0;
  };
  // Fit the move counts n (L x a x a) after deriving the totals from them.
  static Fit fit(int a, int L, const std::vector<int>& n) {
    std::vector<double> U(a * L), Vd(a * L), W(a * a);
    for (int t = 0; t < L; ++t)
      for (int i = 0; i < a; ++i)
        for (int j = 0; j < a; ++j) {
          const int c = n[t * a * a + i * a + j];
          U[i * L + t] += c;
          Vd[j * L + t] += c;
          W[i * a + j] += c;
        }
    Fit f;
    f.alpha.resize(L * a);
    f.beta.resize(L * a);
    f.s.resize(a * a);
    f.outcome = evqsm(a, L, U.data(), Vd.data(), W.data(), f.alpha.data(), f.beta.data(), f.s.data());
    return f;
  }
  static double fitted(const Fit& f, int a, int t, int i, int j) {
    return f.alpha[t * a + i] * f.beta[t * a + j] * f.s[i * a + j];
  }
};

TEST_F(QsymEngine, MovesLeaveOutStayersMissingAndStrayValues) {
  // Objects 0..6 over three times; object 4 misses a value at time 1,
  // object 5 at time 3, object 6 holds a stray index 7.
  const std::vector<int> x1 = {0, 0, 1, 2, M, 1, 7}, x2 = {0, 1, 2, 0, 1, 1, 0}, x3 = {1, 1, 2, 2, 0, M, 1};
  const int* values[3] = {x1.data(), x2.data(), x3.data()};
  const int vars[3] = {0, 1, 2};
  const int a = 3, L = 2;
  std::vector<int> counts(L * a * a, -1);
  std::vector<double> U(a * L, -1), Vd(a * L, -1), W(a * a, -1);
  // Moves by hand: time 1->2: 0->1, 1->2, 2->0; time 2->3: 0->1, 0->2, 1->0, 0->1 (object 6).
  EXPECT_EQ(evdmargs(a, L, values, vars, 7, counts.data(), U.data(), Vd.data(), W.data()), 7);
  const std::vector<int> want_counts = {0, 1, 0, 0, 0, 1, 1, 0, 0,
                                        0, 2, 1, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(counts, want_counts);
  EXPECT_EQ(U, (std::vector<double>{1, 3, 1, 1, 1, 0}));   // (i, t) category-major
  EXPECT_EQ(Vd, (std::vector<double>{1, 1, 1, 2, 1, 1}));
  EXPECT_EQ(W, (std::vector<double>{0, 3, 1, 1, 0, 1, 1, 0, 0}));
}

TEST_F(QsymEngine, DegreesOfFreedom) {
  struct Case {
    int a, L;
    double df;
  };
  const Case cases[] = {{3, 2, 2}, {3, 1, 1}, {8, 1, 21}, {4, 3, 13}, {2, 1, 0}, {2, 3, -2}, {5, 4, 39}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(qsm_df(c.a, c.L), c.df) << c.a << " " << c.L;
}

TEST_F(QsymEngine, OneTransitionOfThreeStates) {
  // The same table tested for quasi-symmetry as a two-way table gives
  // X^2 6.71717 on 1 df (the hypothesis-test command's own fit).
  const std::vector<int> n = {0, 10, 5, 3, 0, 8, 7, 2, 0};
  const Fit f = fit(3, 1, n);
  ASSERT_EQ(f.outcome, QSM_FINISHED);
  double x2 = -1;
  qsm_chi2(3, 1, n.data(), f.alpha.data(), f.beta.data(), f.s.data(), &x2);
  EXPECT_NEAR(x2, 6.717172, 1e-5);
  // The fitted moves keep each state's outgoing and incoming totals.
  for (int i = 0; i < 3; ++i) {
    double out = 0, in = 0, n_out = 0, n_in = 0;
    for (int j = 0; j < 3; ++j) {
      out += fitted(f, 3, 0, i, j);
      in += fitted(f, 3, 0, j, i);
      n_out += n[i * 3 + j];
      n_in += n[j * 3 + i];
    }
    EXPECT_NEAR(out, n_out, 1e-6);
    EXPECT_NEAR(in, n_in, 1e-6);
  }
}

TEST_F(QsymEngine, SingleTransitionMatchesQuasiSymmetryOfTheTable) {
  // The occupational mobility table without its diagonal; X^2 of the
  // quasi-symmetry model by plain iterative proportional fitting of the
  // cells (a separate script): 20.33728 on 21 df.
  std::vector<int> n = {50, 19, 26, 8,   7,   11,  6,   2,   16, 40, 34,  18,  11, 20,  8,   3,
                        12, 35, 65, 66,  35,  88,  23,  21,  11, 20, 58,  110, 40, 183, 64,  32,
                        2,  8,  12, 23,  25,  46,  28,  12,  12, 28, 102, 162, 90, 554, 230, 177,
                        0,  6,  19, 40,  21,  158, 143, 71,  0,  3,  14,  32,  15, 126, 91,  106};
  for (int i = 0; i < 8; ++i) n[i * 8 + i] = 0;
  const Fit f = fit(8, 1, n);
  ASSERT_EQ(f.outcome, QSM_FINISHED);
  double x2 = 0;
  qsm_chi2(8, 1, n.data(), f.alpha.data(), f.beta.data(), f.s.data(), &x2);
  EXPECT_NEAR(x2, 20.33728, 1e-4);
}

TEST_F(QsymEngine, TwoTransitionsMeetTheirTotalsAndPairSums) {
  // Reference fitted values and X^2 by iterative proportional fitting of
  // the cells to the same totals (a separate script).
  const int a = 4, L = 2;
  const std::vector<int> n = {0, 12, 5, 3, 8, 0, 9, 4, 6, 11, 0, 7, 2, 5, 10, 0,
                              0, 15, 4, 6, 5, 0, 12, 3, 9, 7, 0, 8, 4, 6, 13, 0};
  const Fit f = fit(a, L, n);
  ASSERT_EQ(f.outcome, QSM_FINISHED);
  EXPECT_NEAR(fitted(f, a, 0, 0, 1), 11.402563, 1e-4);
  EXPECT_NEAR(fitted(f, a, 0, 3, 2), 8.922639, 1e-4);
  EXPECT_NEAR(fitted(f, a, 1, 2, 3), 8.867749, 1e-4);
  EXPECT_NEAR(fitted(f, a, 1, 3, 0), 4.565603, 1e-4);
  double x2 = 0;
  const int small = qsm_chi2(a, L, n.data(), f.alpha.data(), f.beta.data(), f.s.data(), &x2);
  EXPECT_NEAR(x2, 9.391796, 1e-4);
  EXPECT_EQ(small, 1);  // some fitted values are below 4
  // The normalised parameters: effects sum to 1, the association is
  // symmetric with an empty diagonal.
  double sa = 0, sb = 0;
  for (int k = 0; k < a * L; ++k) {
    sa += f.alpha[k];
    sb += f.beta[k];
  }
  EXPECT_NEAR(sa, 1, 1e-12);
  EXPECT_NEAR(sb, 1, 1e-12);
  for (int i = 0; i < a; ++i) {
    EXPECT_EQ(f.s[i * a + i], 0);
    for (int j = 0; j < a; ++j) EXPECT_EQ(f.s[i * a + j], f.s[j * a + i]);
  }
}

TEST_F(QsymEngine, IterationLimitIsReported) {
  ITER2 = 1;
  const std::vector<int> n = {0, 12, 5, 3, 8, 0, 9, 4, 6, 11, 0, 7, 2, 5, 10, 0};
  EXPECT_EQ(fit(4, 1, n).outcome, QSM_LIMIT);
}

TEST_F(QsymEngine, SignificanceOnlyWithinTheDegreesOfFreedom) {
  const std::vector<int> n = {0, 10, 5, 3, 0, 8, 7, 2, 0};
  const Fit f = fit(3, 1, n);
  struct Case {
    double df;
    bool computed;
  };
  for (const Case& c : {Case{0, false}, Case{-2, false}, Case{200000, false}, Case{2, true}}) {
    double x2 = -1, p = -1;
    qstest(3, 1, c.df, n.data(), f.alpha.data(), f.beta.data(), f.s.data(), &x2, &p);
    EXPECT_EQ(p != P_NOT_AVAILABLE, c.computed) << c.df;
    if (c.computed) {
      EXPECT_GE(p, 0);
      EXPECT_LE(p, 1);
    }
  }
}

TEST_F(QsymEngine, ResultTablesOfTheParameters) {
  const int a = 3, L = 2;
  const std::vector<int> n(L * a * a, 0);
  const std::vector<double> alpha = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, beta = {1, 2, 3, 4, 5, 6};
  const std::vector<double> s = {0, 2, 4, 2, 0, 1, 4, 1, 0};
  std::vector<double> out(a * a, -1);
  // Destination effects: cell (i, t) = beta_t(i).
  qsm_table(7, a, L, 0, n.data(), alpha.data(), beta.data(), s.data(), 4, out.data());
  EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 6), (std::vector<double>{1, 4, 2, 5, 3, 6}));
  // Association over its largest value; all zero when that is not positive.
  qsm_table(9, a, L, 0, n.data(), alpha.data(), beta.data(), s.data(), 4, out.data());
  EXPECT_EQ(out, (std::vector<double>{0, 0.5, 1, 0.5, 0, 0.25, 1, 0.25, 0}));
  qsm_table(9, a, L, 0, n.data(), alpha.data(), beta.data(), s.data(), 0, out.data());
  EXPECT_EQ(out, std::vector<double>(a * a, 0));
  // Fitted moves of the second transition: 0.4 * 5 * 2 = 4 for 0 -> 1.
  qsm_table(11, a, L, 1, n.data(), alpha.data(), beta.data(), s.data(), 4, out.data());
  EXPECT_NEAR(out[1], 4.0, 1e-12);
  EXPECT_NEAR(out[2 * a + 1], 0.6 * 5 * 1, 1e-12);
}

}  // namespace
