// The rank tests against values computed independently (a short script
// ranking the iris measurements with average ranks and evaluating the
// same approximations with exact normal, chi-square and beta functions),
// their refusals, the tie and small-sample warnings, and the ranking.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/npar.h"

namespace {

struct Iris {
  std::vector<double> col[4];
  std::vector<std::string> species;
};

const Iris& iris() {
  static Iris data = [] {
    Iris d;
    std::ifstream in(std::string(TAVO_SOURCE_DIR) + "/data/csv/iris.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::stringstream ss(line);
      std::string f;
      for (int j = 0; j < 4; ++j) {
        std::getline(ss, f, ',');
        d.col[j].push_back(std::stod(f));
      }
      std::getline(ss, f);
      d.species.push_back(f);
    }
    return d;
  }();
  return data;
}

enum { SL, SW, PL, PW };

std::vector<double> slice(int c, int from, int to) {
  const auto& v = iris().col[c];
  return std::vector<double>(v.begin() + from, v.begin() + to);
}

struct KW {
  double h, p, hc, pc;
  int error;
};

KW kruskal(const std::vector<std::vector<double>>& groups) {
  std::vector<double> x;
  std::vector<int> sizes;
  for (const auto& g : groups) {
    x.insert(x.end(), g.begin(), g.end());
    sizes.push_back(static_cast<int>(g.size()));
  }
  const size_t n = x.size() ? x.size() : 1;
  std::vector<double> work(n), ranks(n), r(4, -9);
  std::vector<int16_t> perm(n);
  int error = -1;
  nak1(x.data(), sizes.data(), static_cast<int>(sizes.size()), 0, perm.data(), work.data(), ranks.data(),
       r.data(), &error);
  return {r[0], r[1], r[2], r[3], error};
}

TEST(NparKruskalWallis, AgreesWithIndependentValues) {
  auto by_mod = [](int c, int k) {
    std::vector<std::vector<double>> g(k);
    for (int i = 0; i < 150; ++i) g[i % k].push_back(iris().col[c][i]);
    return g;
  };
  struct Case {
    const char* what;
    std::vector<std::vector<double>> groups;
    double h, p, hc, pc;
    int error;
  };
  // Sepal length by species: H' = 96.937 is the published tie-corrected
  // value; k < 6 uses the beta approximation (warning 35), k = 6 the
  // chi-square law with 5 degrees of freedom (warning 36 for the ties).
  const Case cases[] = {
      {"sepal length by species", {slice(SL, 0, 50), slice(SL, 50, 100), slice(SL, 100, 150)},
       96.760959, 0, 96.937436, 0, 35},
      {"petal width by species", {slice(PW, 0, 50), slice(PW, 50, 100), slice(PW, 100, 150)},
       129.905187, 0, 131.185380, 0, 35},
      {"sepal width of setosa in three groups", {slice(SW, 0, 15), slice(SW, 15, 35), slice(SW, 35, 50)},
       2.994176, 0.227712, 3.029085, 0.223740, 35},
      {"sepal length in six interleaved groups", by_mod(SL, 6), 1.512244, 0.911653, 1.515002, 0.911332, 36},
      {"sepal width in six blocks", {slice(SW, 0, 25), slice(SW, 25, 50), slice(SW, 50, 75),
        slice(SW, 75, 100), slice(SW, 100, 125), slice(SW, 125, 150)},
       64.307158, 1.5602e-12, 64.857985, 1.1994e-12, 36},
      {"three small samples without ties", {{1.5, 2.5, 3.5}, {4.5, 5.5, 6.5, 0.5}, {7.5, 8.5}},
       4.9, 0.067170, 4.9, 0.067170, 35},
      {"three small samples with ties", {{1, 2, 2, 3}, {2, 3, 3, 5, 6}, {4, 4, 6}},
       5.573077, 0.047948, 5.775, 0.040979, 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const KW r = kruskal(c.groups);
    EXPECT_EQ(r.error, c.error);
    EXPECT_NEAR(r.h, c.h, 1e-5);
    EXPECT_NEAR(r.hc, c.hc, 1e-5);
    EXPECT_GE(r.hc, r.h);
    EXPECT_NEAR(r.p, c.p, 1e-4 * std::max(c.p, 0.01));
    EXPECT_NEAR(r.pc, c.pc, 1e-4 * std::max(c.pc, 0.01));
  }
}

TEST(NparKruskalWallis, RefusesWhatCannotBeTested) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> groups;
    int error;
  };
  const Case cases[] = {
      {"one sample", {{1, 2, 3}}, 130},
      {"an empty sample", {{1, 2}, {}, {3, 4}}, 129},
      {"every value tied", {{2, 2}, {2, 2, 2}}, 129},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kruskal(c.groups).error, c.error);
  }
}

TEST(NparKruskalWallis, OneValuePerSampleGivesNoBetaProbability) {
  // N = k leaves the beta law without its second parameter: the p-value
  // is marked as not computable instead of dividing by zero.
  const KW r = kruskal({{1}, {2}, {3}});
  EXPECT_EQ(r.error, 35);
  EXPECT_NEAR(r.h, 2.0, 1e-12);
  EXPECT_EQ(r.p, -1);
  EXPECT_EQ(r.pc, -1);
}

struct RS {
  std::vector<double> r;
  int error;
};

RS ranksum(std::vector<double> a, const std::vector<double>& b) {
  const int n1 = static_cast<int>(a.size()), n2 = static_cast<int>(b.size());
  a.insert(a.end(), b.begin(), b.end());
  std::vector<int16_t> perm(a.size() + 1);
  RS out{std::vector<double>(6, -9), -1};
  nrwrst(a.data(), n1, n2, 0, perm.data(), out.r.data(), &out.error);
  return out;
}

TEST(NparRankSum, AgreesWithIndependentValues) {
  struct Case {
    const char* what;
    std::vector<double> a, b;
    double r[6];
    int error;
  };
  // The first two are so far apart that the tail expansion goes below 0:
  // the probability is held at 0.
  const Case cases[] = {
      {"sepal width setosa / versicolor", slice(SW, 0, 50), slice(SW, 50, 100),
       {1415, 3635, 0, 1511, 3539, 0}, 34},
      {"sepal width 20 setosa / 15 versicolor", slice(SW, 0, 20), slice(SW, 50, 65),
       {144, 396, 0, 154, 386, 1.027992e-05}, 35},
      {"sepal length versicolor / virginica", slice(SL, 50, 100), slice(SL, 100, 150),
       {3202, 1848, 5.594243e-07, 3296, 1754, 0}, 34},
      {"petal length of versicolor, first / last 20", slice(PL, 50, 70), slice(PL, 80, 100),
       {364, 456, 0.110495, 391, 429, 0.310218}, 35},
      {"small samples without ties", {1.1, 2.2, 3.3, 4.4}, {2.5, 3.5, 5.5, 6.5, 7.5},
       {13, 27, 0.057129, 13, 27, 0.057129}, 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RS r = ranksum(c.a, c.b);
    EXPECT_EQ(r.error, c.error);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(r.r[i], c.r[i], i % 3 == 2 ? 1e-5 * std::max(c.r[i], 0.01) : 1e-9);
    }
  }
}

TEST(NparRankSum, RefusesEmptyOrTinySamples) {
  const std::vector<std::pair<std::vector<double>, std::vector<double>>> cases = {
      {{}, {1, 2, 3}}, {{1, 2, 3}, {}}, {{1}, {2}}};
  for (const auto& [a, b] : cases) {
    SCOPED_TRACE(a.size() * 10 + b.size());
    EXPECT_EQ(ranksum(a, b).error, 129);
  }
}

struct SR {
  std::vector<double> r;
  int error;
};

SR signedrank(std::vector<double> x, const std::vector<double>& y) {
  std::vector<int16_t> perm(x.size() + 1);
  SR out{std::vector<double>(5, -9), -1};
  const int code = nrwmd(0, x.data(), y.data(), static_cast<int>(x.size()), 0.0001, 1234567, perm.data(),
                         out.r.data(), &out.error);
  EXPECT_EQ(code, out.error);
  return out;
}

TEST(NparSignedRank, WithoutTiesMatchesHandRanks) {
  // Differences 1.5 -0.25 3 2.25 -4.5 0.75 6 -1 2.75 5.5: the negative
  // ones have ranks 1, 3 and 8, so W- = 12 and W+ = 55 - 12.
  const std::vector<double> d = {1.5, -0.25, 3.0, 2.25, -4.5, 0.75, 6.0, -1.0, 2.75, 5.5};
  const SR r = signedrank(d, std::vector<double>(d.size(), 0));
  EXPECT_EQ(r.error, 35);
  EXPECT_DOUBLE_EQ(r.r[0], 43);
  EXPECT_DOUBLE_EQ(r.r[1], 12);
  EXPECT_NEAR(r.r[2], -1.579906, 1e-6);
  EXPECT_NEAR(r.r[3], 0.057064, 1e-6);
  EXPECT_EQ(r.r[4], 0);
}

TEST(NparSignedRank, TiedIrisPairsStayWithinTheTieBoundsAndRepeat) {
  // Sepal length against twice the sepal width: 150 pairs, 5 of them
  // equal. Ranks shared at random put W+ between the sums with every
  // positive difference on the lowest and on the highest ranks of its
  // tie group (4738 and 4926).
  const std::vector<double> x = iris().col[SL];
  std::vector<double> y = iris().col[SW];
  for (double& v : y) v *= 2;
  const SR a = signedrank(x, y), b = signedrank(x, y);
  EXPECT_EQ(a.error, 0);
  EXPECT_EQ(a.r[4], 5);
  EXPECT_GE(a.r[0], 4738);
  EXPECT_LE(a.r[0], 4926);
  EXPECT_DOUBLE_EQ(a.r[0] + a.r[1], 150 * 151 / 2.0);
  EXPECT_EQ(a.r, b.r);
  const double n = 150;
  const double z = (std::min(a.r[0], a.r[1]) - 0.25 * n * (n + 1)) / std::sqrt((2 * n + 1) * n * (n + 1) / 24);
  EXPECT_NEAR(a.r[2], z, 1e-12);
  EXPECT_NEAR(a.r[3], 0.5 * std::erfc(-z / std::sqrt(2.0)), 1e-6);
}

TEST(NparSignedRank, RefusesTooFewOrOnlyZeroDifferences) {
  EXPECT_EQ(signedrank({1, 2}, {0, 0}).error, 130);
  EXPECT_EQ(signedrank({1, 2, 3, 4}, {1, 2, 3, 4.00001}).error, 129);
}

TEST(NparRanking, AverageRanksAndTieSums) {
  // 3 1 2 2 5 2: the three 2s share ranks 2..4.
  const std::vector<double> x = {3, 1, 2, 2, 5, 2};
  std::vector<double> work(6), ranks(6);
  std::vector<int16_t> perm(6);
  double t2, t3;
  nnuc(x.data(), 6, 0, perm.data(), work.data(), ranks.data(), &t2, &t3);
  EXPECT_EQ(ranks, (std::vector<double>{5, 1, 3, 3, 6, 3}));
  EXPECT_EQ(work, (std::vector<double>{1, 2, 2, 2, 3, 5}));
  EXPECT_EQ(t2, 6);
  EXPECT_EQ(t3, 24);
}

}  // namespace
