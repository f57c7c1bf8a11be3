// The wanted eigenpairs of symmetric tridiagonal matrices: the subset path
// (vectors for an index range only) and the whole decomposition must give
// the same eigenvalues as LAPACK's divide and conquer on every pair, and
// vectors that solve the eigen-equations and are orthonormal, on matrices
// that split into blocks, have clustered or equal eigenvalues, or are zero;
// and nothing is written past the n columns of z.
#include "numerics/tridiag.h"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/_alloc.h"

namespace {

struct Tri {
  std::string what;
  std::vector<double> d, e;
};

Tri random_tri(const std::string& what, int n, uint32_t seed) {
  Tri t{what, std::vector<double>(n), std::vector<double>(n - 1)};
  for (int j = 0; j < n; ++j) {
    seed = seed * 1103515245u + 12345u;
    t.d[j] = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
  }
  for (int j = 0; j + 1 < n; ++j) {
    seed = seed * 1103515245u + 12345u;
    t.e[j] = static_cast<double>(seed >> 8) / (1u << 24) * 0.3;
  }
  return t;
}

// Wilkinson's W+ of order 2k+1: its largest eigenvalues come in pairs that
// agree to many digits.
Tri wilkinson(int k) {
  Tri t{"Wilkinson W+ " + std::to_string(2 * k + 1), {}, std::vector<double>(2 * k, 1.0)};
  for (int j = 0; j <= 2 * k; ++j) t.d.push_back(std::fabs(static_cast<double>(k - j)));
  return t;
}

std::vector<double> all_values(const Tri& t) {
  std::vector<double> d = t.d, e = t.e;
  e.push_back(0);
  EXPECT_EQ(LAPACKE_dsterf(static_cast<lapack_int>(d.size()), d.data(), e.data()), 0);
  std::sort(d.rbegin(), d.rend());
  return d;
}

double norm_of(const Tri& t) {
  double big = 0;
  for (double x : t.d) big = std::max(big, std::fabs(x));
  for (double x : t.e) big = std::max(big, std::fabs(x));
  return std::max(big, 1e-300);
}

// Checks k pairs against the reference values, the equations and
// orthonormality.
void check_pairs(const Tri& t, int k, const std::vector<double>& values, const std::vector<double>& z) {
  const int n = static_cast<int>(t.d.size());
  const std::vector<double> want = all_values(t);
  const double nrm = norm_of(t);
  for (int a = 0; a < k; ++a) {
    EXPECT_NEAR(values[a], want[a], 1e-13 * nrm) << a;
    if (a > 0) {
      EXPECT_GE(values[a - 1], values[a]) << a;
    }
    const double* v = &z[static_cast<size_t>(a) * n];
    double worst = 0;
    for (int i = 0; i < n; ++i) {
      double tv = t.d[i] * v[i];
      if (i > 0) tv += t.e[i - 1] * v[i - 1];
      if (i + 1 < n) tv += t.e[i] * v[i + 1];
      worst = std::max(worst, std::fabs(tv - values[a] * v[i]));
    }
    EXPECT_LE(worst, 1e-12 * nrm) << "equation of pair " << a;
    for (int b = 0; b <= a; ++b) {
      double dot = 0;
      for (int i = 0; i < n; ++i) dot += v[i] * z[static_cast<size_t>(b) * n + i];
      EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-12) << a << " " << b;
    }
  }
}

TEST(Tridiag, WantedPairsAgreeWithTheWholeDecomposition) {
  Tri split = random_tri("two blocks", 120, 99);
  split.e[59] = 0;
  Tri blocks = random_tri("five blocks", 150, 5);
  for (int j : {20, 45, 80, 81, 130}) blocks.e[j] = 0;
  Tri equal{"an eigenvalue of multiplicity 40", std::vector<double>(80, 0.25), std::vector<double>(79, 0.0)};
  for (int j = 0; j < 40; ++j) equal.d[j] = 0.01 * j;
  Tri zero{"zero", std::vector<double>(64, 0.0), std::vector<double>(63, 0.0)};
  const struct {
    Tri t;
    int m;
    double floor;
  } cases[] = {
      {random_tri("random, a third wanted", 300, 7), 300, 0.25},
      {random_tri("random, all wanted", 200, 8), 200, -HUGE_VAL},
      {random_tri("random, fewer asked than above the floor", 200, 9), 10, -0.2},
      {random_tri("small", 6, 10), 6, 0.0},
      {split, 120, 0.1},
      {blocks, 150, 0.2},
      {wilkinson(50), 101, 30.5},
      {wilkinson(50), 101, -HUGE_VAL},
      {equal, 80, 0.2},
      {zero, 64, -1.0},
      {random_tri("nothing above the floor", 100, 11), 100, 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t.what);
    const int n = static_cast<int>(c.t.d.size());
    // z with a guard after its n columns: nothing may be written there.
    const size_t guard = 3 * static_cast<size_t>(n);
    std::vector<double> values(n), z(static_cast<size_t>(n) * n + guard, 7.5);
    const int k = tridiag_top(n, c.t.d.data(), c.t.e.data(), c.m, c.floor, values.data(), z.data());
    for (size_t i = z.size() - guard; i < z.size(); ++i) ASSERT_EQ(z[i], 7.5) << "written past z at " << i;
    const std::vector<double> want = all_values(c.t);
    int expected = 0;
    while (expected < n && expected < c.m && want[expected] >= c.floor) ++expected;
    ASSERT_EQ(k, expected);
    check_pairs(c.t, k, values, z);
  }
}

TEST(Tridiag, RefusedMemoryIsReportedAndFreed) {
  const Tri t = random_tri("random", 100, 3);
  const int n = 100;
  std::vector<double> values(n), z(static_cast<size_t>(n) * n);
  const long live = alloc_live_blocks();
  // Every request of both paths refused in turn, until one run needs no
  // more than were refused.
  int k = 1;
  for (; k < 100; ++k) {
    alloc_fail_at(k);
    const int r = tridiag_top(n, t.d.data(), t.e.data(), n, 0.1, values.data(), z.data());
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_blocks(), live) << k;
    if (r >= 0) break;
    EXPECT_EQ(r, -1) << k;
  }
  EXPECT_GT(k, 10);
  const int got = tridiag_top(n, t.d.data(), t.e.data(), n, 0.1, values.data(), z.data());
  ASSERT_GT(got, 0);
  check_pairs(t, got, values, z);
}

}  // namespace
