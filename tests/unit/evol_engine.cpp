// The first-order test of a chain: layer counts, expected values, the
// low-count flag, missing values, degrees of freedom; and the verdict
// thresholds of the summary.
#include <gtest/gtest.h>

#include <vector>

#include "database/globals.h"
#include "multivariate/evold.h"

namespace {

struct Obj {
  int x, y, z, times;
};

struct Chain3 {
  std::vector<int> x, y, z;
  explicit Chain3(const std::vector<Obj>& objs) {
    for (const auto& o : objs)
      for (int i = 0; i < o.times; ++i) {
        x.push_back(o.x);
        y.push_back(o.y);
        z.push_back(o.z);
      }
  }
  int n() const { return static_cast<int>(x.size()); }
};

TEST(EvolMarkov, StatisticFlagAndDegreesOfFreedom) {
  struct Case {
    const char* what;
    int k;
    std::vector<Obj> objs;
    double chi2;
    long long df;
    int result;
    std::vector<double> contrib;
  };
  // Expected values by hand: E = row margin * column margin / layer total,
  // contributions (E - O)^2 / E summed over the layers of the present.
  const Case cases[] = {
      // Layer 0 is the diagonal 10/10 (E = 5 everywhere, 5 per cell);
      // layer 1 is uniform (O = E) and adds nothing.
      {"diagonal layer and uniform layer", 2,
       {{0, 0, 0, 10}, {1, 0, 1, 10}, {0, 1, 0, 5}, {0, 1, 1, 5}, {1, 1, 0, 5}, {1, 1, 1, 5}},
       20, 2, 1, {5, 5, 5, 5}},
      // Layer 1 has no objects: skipped, no low-count flag from it.
      {"empty layer contributes nothing", 2,
       {{0, 0, 0, 10}, {0, 0, 1, 10}, {1, 0, 0, 10}, {1, 0, 1, 10}}, 0, 2, 1, {0, 0, 0, 0}},
      // Past 1 never occurs in layer 0: its expected values are 0, which
      // raise the flag but add nothing.
      {"expected zero raises the flag", 2, {{0, 0, 0, 30}, {0, 0, 1, 70}}, 0, 2, -1, {0, 0, 0, 0}},
      // Missing or out-of-range categories in any of the three variables
      // are not counted: the same result as the first case.
      {"missing values are left out", 2,
       {{0, 0, 0, 10}, {1, 0, 1, 10}, {0, 1, 0, 5}, {0, 1, 1, 5}, {1, 1, 0, 5}, {1, 1, 1, 5},
        {IMISVAL, 0, 1, 7}, {0, IMISVAL, 1, 7}, {1, 0, IMISVAL, 7}, {2, 0, 0, 3}, {0, 0, -1, 3}},
       20, 2, 1, {5, 5, 5, 5}},
      // 2 x 2 layer [[4, 1], [1, 4]]: E = 2.5 everywhere, each cell 0.9.
      {"small layer", 2, {{0, 0, 0, 4}, {0, 0, 1, 1}, {1, 0, 0, 1}, {1, 0, 1, 4}}, 3.6, 2, -1,
       {0.9, 0.9, 0.9, 0.9}},
      {"three categories", 3, {{0, 0, 0, 6}, {1, 1, 1, 6}, {2, 2, 2, 6}}, 0, 12, -1,
       std::vector<double>(9, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Chain3 ch(c.objs);
    std::vector<double> contrib(static_cast<size_t>(c.k) * c.k, -1);
    long long df = -1;
    double chi2 = -1;
    EXPECT_EQ(markov_counts(c.k, ch.n(), ch.x.data(), ch.y.data(), ch.z.data(), contrib.data(), &df, &chi2),
              c.result);
    EXPECT_NEAR(chi2, c.chi2, 1e-12);
    EXPECT_EQ(df, c.df);
    for (size_t i = 0; i < contrib.size(); ++i) EXPECT_NEAR(contrib[i], c.contrib[i], 1e-12) << i;
  }
}

TEST(EvolMarkov, LayerCountsPastByFuture) {
  const Chain3 ch({{0, 1, 2, 3}, {2, 1, 0, 1}, {1, 0, 1, 4}, {IMISVAL, 1, 1, 2}});
  std::vector<double> t(9, -1);
  markov_layer(3, ch.n(), ch.x.data(), ch.y.data(), ch.z.data(), 1, t.data());
  EXPECT_EQ(t, (std::vector<double>{0, 0, 3, 0, 0, 0, 1, 0, 0}));
}

TEST(EvolMarkov, DegreesOfFreedomOfManyCategoriesDoNotOverflow) {
  // k (k - 1)^2 for k = 2000 is about 8e9, beyond a 32-bit count; the
  // summary then shows that no significance can be computed.
  EXPECT_EQ(markov_df(2000), 2000LL * 1999 * 1999);
  EXPECT_EQ(markov_df(32767), 32767LL * 32766 * 32766);
}

TEST(EvolVerdict, Thresholds) {
  const struct {
    double p;
    Lx entry;
  } cases[] = {{0, Lx::hypothesis_rejected},       {0.0199, Lx::hypothesis_rejected},
               {0.02, Lx::doubtful_result},        {0.0999, Lx::doubtful_result},
               {0.1, Lx::hypothesis_not_rejected}, {1, Lx::hypothesis_not_rejected}};
  for (const auto& c : cases) EXPECT_EQ(evol_verdict(c.p), c.entry) << c.p;
}

}  // namespace
