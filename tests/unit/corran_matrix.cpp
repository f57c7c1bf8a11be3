// The cross-products matrix of the simple correspondence analysis (one
// symmetric rank-k update) against the element-by-element loops it
// replaced, equal to rounding, on tables of many shapes (around the block
// sizes of the product), with empty cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "multivariate/corrserv.h"

namespace {

struct Result {
  int ok = 0;
  std::vector<double> s;
  double spur = 0;
};

// kind 0: the previous loop, sum of p_ik p_il / r_i; kind 1: the sums of
// (p_ik / r_i) p_il in row order, one element at a time.
Result reference(std::vector<double> p, int nr, int nc, int kind) {
  Result res;
  double n = 0;
  for (double x : p) n += x;
  if (!(n > 0)) return res;
  for (double& x : p) x /= n;
  std::vector<double> r(nr, 0), c(nc, 0);
  double t = 0;
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) {
      const double x = p[static_cast<size_t>(i) * nc + j];
      r[i] += x;
      c[j] += x;
      t += x;
    }
  for (double x : r)
    if (x <= 0) return res;
  for (double x : c)
    if (x <= 0) return res;
  std::vector<long> start(nc + 1);
  tri_starts(nc, start.data());
  res.s.assign(start[nc], 0);
  for (int k = 0; k < nc; ++k) {
    const double sk = std::sqrt(c[k]);
    for (int l = 0; l <= k; ++l) {
      const double sl = std::sqrt(c[l]);
      double sum = 0;
      for (int i = 0; i < nr; ++i) {
        const double a = p[static_cast<size_t>(i) * nc + k], b = p[static_cast<size_t>(i) * nc + l];
        sum += kind == 0 ? a * b / r[i] : a / r[i] * b;
      }
      res.s[start[k] + l] = sum / (sk * sl) - sk * sl / t;
    }
    res.spur += res.s[start[k] + k];
  }
  res.ok = 1;
  return res;
}

Result made(std::vector<double> p, int nr, int nc) {
  Result res;
  std::vector<double> r(nr), c(nc);
  std::vector<long> start(nc + 1);
  tri_starts(nc, start.data());
  res.s.assign(start[nc], 0);
  res.ok = simple_matrix(p.data(), nr, nc, r.data(), c.data(), res.s.data(), start.data(), &res.spur);
  return res;
}

TEST(CorrespondenceMatrix, ProductAgreesWithTheElementLoops) {
  uint32_t seed = 77;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int nr : {1, 2, 3, 7, 8, 9, 33, 130})
    for (int nc : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 17, 31, 70}) {
      SCOPED_TRACE("table " + std::to_string(nr) + " x " + std::to_string(nc));
      std::vector<double> counts(static_cast<size_t>(nr) * nc);
      // Every third cell empty, but no empty row or column.
      for (size_t i = 0; i < counts.size(); ++i) counts[i] = next() % 3 == 0 ? 0 : 1 + next() % 50;
      for (int i = 0; i < nr; ++i) counts[static_cast<size_t>(i) * nc + i % nc] += 1;
      for (int j = 0; j < nc; ++j) counts[static_cast<size_t>(j % nr) * nc + j] += 1;
      const Result got = made(counts, nr, nc);
      ASSERT_EQ(got.ok, 1);
      for (int kind : {0, 1}) {
        const Result old = reference(counts, nr, nc, kind);
        for (size_t e = 0; e < got.s.size(); ++e) EXPECT_NEAR(got.s[e], old.s[e], 1e-14) << kind << " " << e;
        EXPECT_NEAR(got.spur, old.spur, 1e-13 * (1 + std::fabs(old.spur))) << kind;
      }
    }
}

TEST(CorrespondenceMatrix, EmptyMarginsAreRefused) {
  const struct {
    const char* what;
    int nr, nc;
    std::vector<double> counts;
  } cases[] = {
      {"all zero", 2, 2, {0, 0, 0, 0}},
      {"an empty row", 3, 2, {1, 2, 0, 0, 3, 4}},
      {"an empty column", 2, 3, {1, 0, 2, 3, 0, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(made(c.counts, c.nr, c.nc).ok, 0);
  }
}

}  // namespace
