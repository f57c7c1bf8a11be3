// The Markov chain computations: pooled transitions and homogeneity, state
// classes, limiting and fundamental matrices, first passages and the LU
// solver. Expected values are worked by hand from the textbook formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "multivariate/marserv.h"

namespace {

using Mat = std::vector<double>;

void expect_near(const Mat& got, const Mat& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "element " << i;
}

TEST(MarkovSolver, InversesAndSingularMatrices) {
  struct Case {
    const char* what;
    int n;
    Mat a, inverse;
    int ier;
  };
  const Case cases[] = {
      {"diagonal", 2, {2, 0, 0, 4}, {0.5, 0, 0, 0.25}, 0},
      // The first pivot is 0 unless rows are exchanged.
      {"needs a row exchange", 2, {0, 1, 1, 0}, {0, 1, 1, 0}, 0},
      // det = 1*(1*1-0) - 2*(0-1) ... checked by multiplying back below.
      {"three by three", 3, {1, 2, 0, 0, 1, 1, 1, 0, 1}, {1.0 / 3, -2.0 / 3, 2.0 / 3, 1.0 / 3, 1.0 / 3, -1.0 / 3,
                                                         -1.0 / 3, 2.0 / 3, 1.0 / 3}, 0},
      {"row of zeros", 2, {1, 2, 0, 0}, {}, 129},
      {"dependent rows", 2, {1, 2, 2, 4}, {}, 129},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mat inv(c.a.size());
    int ier = -1;
    linv1f(c.a.data(), c.n, c.n, inv.data(), &ier);
    EXPECT_EQ(ier, c.ier);
    if (c.ier == 0) expect_near(inv, c.inverse, 1e-12);
  }
}

TEST(MarkovHomogeneity, PooledMatrixAndStatistic) {
  // Two pairs of a two-state chain. Pair 1: [[8,2],[3,7]], pair 2:
  // [[12,8],[7,3]]. Pooled [[20,10],[10,10]]: P = [[2/3,1/3],[.5,.5]].
  // Pair 1 row 1: n=10, q=(.8,.2): 10*(.8-2/3)^2/(2/3)=0.26667,
  // 10*(.2-1/3)^2/(1/3)=0.53333; row 2: n=10,(.3,.7): 10*.04/.5*2=1.6.
  // Pair 2 row 1: n=20,(.6,.4): 20*(1/15)^2/(2/3)=0.13333,
  // 20*(1/15)^2/(1/3)=0.26667; row 2: n=10,(.7,.3): 1.6. Sum 4.4.
  const Mat pairs = {8, 2, 3, 7, 12, 8, 7, 3};
  Mat P(4), contrib(4);
  double chi2 = 0;
  int df = 0;
  EXPECT_EQ(stathyp_counts(3, 2, pairs.data(), P.data(), contrib.data(), &chi2, &df), 1);
  expect_near(P, {2.0 / 3, 1.0 / 3, 0.5, 0.5}, 1e-12);
  EXPECT_NEAR(chi2, 4.4, 1e-9);
  EXPECT_EQ(df, 2);  // two tables against their pool: one free table of 2 x 1 cells
  expect_near(contrib, {0.4, 0.8, 1.6, 1.6}, 1e-9);
}

TEST(MarkovHomogeneity, SmallCountsAndStatesNeverLeft) {
  struct Case {
    const char* what;
    Mat pairs;
    int result;
    Mat P;
  };
  const Case cases[] = {
      {"a pooled count below 5", {20, 4, 10, 10}, -1, {20.0 / 24, 4.0 / 24, 0.5, 0.5}},
      // State 2 appears only at the last time: no transitions out of it.
      {"a state with no transitions out", {10, 10, 0, 0}, -2, {0.5, 0.5, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mat P(4), contrib(4);
    double chi2 = -1;
    int df = 0;
    EXPECT_EQ(stathyp_counts(2, 2, c.pairs.data(), P.data(), contrib.data(), &chi2, &df), c.result);
    expect_near(P, c.P, 1e-12);
    EXPECT_TRUE(std::isfinite(chi2));
  }
}

TEST(MarkovStates, AbsorbingGroupsAndDeletion) {
  // State 0 transient, 1 absorbing entered from 0, 2 absorbing entered by
  // nobody, 3 transient.
  Mat P = {0.5, 0.5, 0, 0,   //
           0, 1, 0, 0,       //
           0, 0, 1, 0,       //
           0.2, 0.3, 0, 0.5};
  char names[4 * 13] = {};
  for (int i = 0; i < 4; ++i) std::snprintf(names + 13 * i, 13, "S%d", i);
  int order[4], v = -1, z = -1;
  classify_states(4, P.data(), order, &v, &z);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(z, 1);
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{2, 1, 0, 3}));
  reorder_states(4, P.data(), names, order);
  EXPECT_STREQ(names, "S2");
  EXPECT_STREQ(names + 13 * 2, "S0");
  EXPECT_DOUBLE_EQ(P[2 * 4 + 1], 0.5);  // S0 -> S1
  int n = 4;
  delete_first_states(&n, v, P.data(), names);
  EXPECT_EQ(n, 3);
  expect_near(Mat(P.begin(), P.begin() + 9), {1, 0, 0, 0.5, 0.5, 0, 0.3, 0.2, 0.5}, 0);
  EXPECT_STREQ(names, "S1");
}

TEST(MarkovAbsorbing, FundamentalMatrixTimesAndProbabilities) {
  // Absorbing state A first, transient T1, T2: T1 -> A .5, T1 -> T2 .5;
  // T2 -> T1 .5, T2 -> A .5. Q = [[0,.5],[.5,0]], N = (I-Q)^-1 =
  // [[4/3,2/3],[2/3,4/3]]; t = (2, 2); B = (1, 1).
  const Mat P = {1, 0, 0, 0.5, 0, 0.5, 0.5, 0.5, 0};
  Mat N(4), S(4), t(2), sd(2), B(2);
  ASSERT_EQ(fundam_absorbing(3, 1, P.data(), N.data(), S.data()), 1);
  expect_near(N, {4.0 / 3, 2.0 / 3, 2.0 / 3, 4.0 / 3}, 1e-12);
  // S_00 = sqrt((8/3-1)*4/3 - 16/9) = sqrt(4/9); S_01 = sqrt(5/3*2/3-4/9).
  expect_near(S, {2.0 / 3, std::sqrt(6.0 / 9), std::sqrt(6.0 / 9), 2.0 / 3}, 1e-12);
  abstime(2, N.data(), t.data(), sd.data());
  expect_near(t, {2, 2}, 1e-12);
  // ((2N - I) t)_0 = (5/3*2 + 4/3*2) = 6; 6 - 4 = 2.
  expect_near(sd, {std::sqrt(2.0), std::sqrt(2.0)}, 1e-12);
  absprob(3, 0, 1, P.data(), N.data(), B.data());
  expect_near(B, {1, 1}, 1e-12);
  // A chain whose transient part never leaves has a singular I - Q.
  const Mat stuck = {1, 0, 0, 0, 0, 1, 0, 1, 0};
  EXPECT_EQ(fundam_absorbing(3, 1, stuck.data(), N.data(), S.data()), -1);
}

TEST(MarkovRegular, StationaryFirstPassageAndVisits) {
  const Mat P = {0.9, 0.1, 0.5, 0.5};
  Mat A(4), Z(4), M(4), S(4), C(4), R(4);
  int steps = 0;
  ASSERT_EQ(limit_matrix(2, P.data(), A.data(), 1e-10, 1000, nullptr, &steps), 1);
  const Mat pi = {A[0], A[1]};
  expect_near(pi, {5.0 / 6, 1.0 / 6}, 1e-9);
  ASSERT_EQ(fundam_regular(2, P.data(), A.data(), Z.data()), 1);
  firsthit(2, Z.data(), pi.data(), M.data(), S.data());
  // m_11 = 1/pi_1, m_22 = 6, m_21 = 1/0.5 = 2, m_12 = 1/0.1 = 10.
  expect_near(M, {1.2, 10, 2, 6}, 1e-7);
  // Waiting for a geometric event of probability p: variance (1-p)/p^2.
  EXPECT_NEAR(S[0 * 2 + 1], std::sqrt(0.9 / 0.01), 1e-6);
  EXPECT_NEAR(S[1 * 2 + 0], std::sqrt(0.5 / 0.25), 1e-6);
  // Return times: E T1^2 = .9 + .1 (1 + 4 + 6) = 2, E T2^2 = .5 + .5 (1 +
  // 20 + 190) = 106.
  EXPECT_NEAR(S[0], std::sqrt(2 - 1.2 * 1.2), 1e-6);
  EXPECT_NEAR(S[3], std::sqrt(106 - 36.0), 1e-6);
  visit_cov(2, Z.data(), pi.data(), C.data());
  // Two states: the visit counts are complementary, so c_12 = -c_11.
  EXPECT_NEAR(C[1], -C[0], 1e-9);
  EXPECT_GT(C[0], 0);
  visit_cor(2, C.data(), R.data());
  expect_near(R, {1, -1, -1, 1}, 1e-9);
}

TEST(MarkovRegular, PowersSojournAndPersistence) {
  const Mat P = {0.9, 0.1, 0.5, 0.5};
  Mat R(4);
  matpow(2, P.data(), 1, R.data());
  expect_near(R, P, 0);
  matpow(2, P.data(), 2, R.data());
  expect_near(R, {0.86, 0.14, 0.7, 0.3}, 1e-12);
  Mat mean(2), sd(2);
  const Mat Pa = {1, 0, 0.5, 0.5};
  sojourn(2, Pa.data(), mean.data(), sd.data());
  expect_near(mean, {0, 2}, 1e-12);
  expect_near(sd, {0, std::sqrt(2.0)}, 1e-12);
  const double pi[2] = {5.0 / 6, 1.0 / 6};
  double first = 0, second = 0;
  persistence(2, P.data(), pi, &first, &second);
  EXPECT_NEAR(first, 1 - (5.0 / 6 * 0.9 + 1.0 / 6 * 0.5), 1e-12);
  EXPECT_NEAR(second, 0.4, 1e-12);
  persistence(1, Pa.data(), pi, &first, &second);
  EXPECT_EQ(second, 0);
}

TEST(MarkovRegular, LimitNotReachedAndPeriodicChain) {
  // A periodic chain never settles: its powers alternate.
  const Mat P = {0, 1, 1, 0};
  Mat A(4);
  int steps = 0;
  EXPECT_EQ(limit_matrix(2, P.data(), A.data(), 1e-6, 50, nullptr, &steps), -3);
  EXPECT_EQ(limit_matrix(2, P.data(), A.data(), 1e-6, 50, [] { return 1; }, &steps), -2);
}

TEST(MarkovRegular, RegularPatterns) {
  struct Case {
    const char* what;
    int n;
    Mat P;
    int regular;
  };
  const std::vector<Case> cases = {
      {"all positive", 2, {0.9, 0.1, 0.5, 0.5}, 1},
      {"tiny but positive", 2, {1e-5, 1 - 1e-5, 1e-5, 1 - 1e-5}, 1},
      {"irreducible with a loop", 3, {0, 1, 0, 0, 0, 1, 0.5, 0, 0.5}, 1},
      {"cycles of lengths 2 and 3", 3, {0, 1, 0, 0.5, 0, 0.5, 1, 0, 0}, 1},
      {"periodic", 2, {0, 1, 1, 0}, 0},
      {"periodic of period 2 on 4 states", 4, {0, .5, 0, .5, .5, 0, .5, 0, 0, .5, 0, .5, .5, 0, .5, 0}, 0},
      {"a transient state", 3, {0.5, 0.25, 0.25, 0, 0.5, 0.5, 0, 0.5, 0.5}, 0},
      {"two closed classes", 4, {.5, .5, 0, 0, .5, .5, 0, 0, 0, 0, .5, .5, 0, 0, .5, .5}, 0},
      {"one state", 1, {1}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(regular_pattern(c.n, c.P.data()), c.regular) << c.what;
}

}  // namespace
