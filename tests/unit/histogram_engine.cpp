// The histogram engine: classes of continuous variables, counts of
// category variables, the axis top, the orders of categories, the moments
// and normality test of the category curve, and the new variables made
// from the shown grouping. Reference counts come from an independent
// count of the iris measurements in exact decimal arithmetic; the test
// statistics from a short script with exact normal and chi-square laws.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/common5.h"
#include "histogram/hist.h"
#include "tables_fixture.h"
#include "ui_fixture.h"

namespace {

std::vector<double> iris_column(int c) {
  std::ifstream in(std::string(TAVO_SOURCE_DIR) + "/data/csv/iris.csv");
  std::string line;
  std::getline(in, line);
  std::vector<double> v;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string f;
    for (int j = 0; j <= c; ++j) std::getline(ss, f, ',');
    v.push_back(std::stod(f));
  }
  return v;
}

std::vector<double> counts_of(const HistVar& h, int k) { return std::vector<double>(h.counts.get(), h.counts.get() + k); }

class HistEngine : public ::testing::Test {
 protected:
  uitest::FakeLexicon lexicon{{{Lx::none, "none"},
                               {Lx::classes_of_continuous_variable, "CLASSES OF"},
                               {Lx::normal_scores_of_categories, "SCORES OF"},
                               {Lx::categories_in_new_order, "REORDERED"}}};
  long live = 0;
  void SetUp() override {
    hist_scale_mode = hist_range_mode = 1;
    hist_order_mode = hist_normal = 0;
    live = alloc_live_blocks();
  }
};

TEST_F(HistEngine, NumberOfClassesOfContinuousVariables) {
  const std::pair<int, int> cases[] = {{4, 3}, {12, 3}, {13, 2}, {20, 2}, {21, 3}, {150, 5}, {32767, 10}};
  for (auto [n, k] : cases) EXPECT_EQ(c_freq(n), k) << n;
}

TEST_F(HistEngine, IrisClassesAndAxisTop) {
  struct Case {
    int column, k;
    std::vector<double> counts;
  };
  // Sepal length in 5 and 4 classes, petal width in 5.
  const Case cases[] = {{0, 5, {32, 41, 42, 24, 11}}, {0, 4, {41, 48, 48, 13}}, {3, 5, {49, 8, 41, 29, 23}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column * 10 + c.k);
    ActiveVars av;
    const int var = av.add_con("X", iris_column(c.column));
    {
      HistChart chart;
      ASSERT_EQ(prepare_hgr(chart, 1, &var), 0);
      EXPECT_EQ(chart.k, 5);
      if (c.k != chart.k) count_freq(chart.v[0], c.k, chart.v[0].min, chart.v[0].max);
      EXPECT_EQ(counts_of(chart.v[0], c.k), c.counts);
    }
    EXPECT_EQ(alloc_live_blocks(), live);
  }
  // The top of sepal length in 5 classes: 1.1 x 42 = 46, so 4 x 11 + 4.
  ActiveVars av;
  const int var = av.add_con("X", iris_column(0));
  HistChart chart;
  ASSERT_EQ(prepare_hgr(chart, 1, &var), 0);
  EXPECT_DOUBLE_EQ(chart.ratio, 48.0 / 150);
  hist_range_mode = 2;
  EXPECT_DOUBLE_EQ(get_scale(chart), 1);
  // Counts per 24th of the range: 42 x 5 / 24 = 8.75, 1.1 x that = 9, top 12.
  hist_range_mode = 3;
  EXPECT_DOUBLE_EQ(get_scale(chart), 12.0 / 150);
}

TEST_F(HistEngine, MissingValuesAndRefusals) {
  ActiveVars av;
  const int x = av.add_con("X", {1, DMISVAL, 2, 3, DMISVAL, 4, 4});
  const int few = av.add_con("F", {1, DMISVAL, 2, 3, DMISVAL, DMISVAL, DMISVAL});
  const int g3 = av.add_cat("G3", 3, {0, 1, 2, 0, 1, 2, IMISVAL});
  const int g2 = av.add_cat("G2", 2, {0, 1, 0, 1, 0, 1, 0});
  {
    HistChart c;
    ASSERT_EQ(prepare_hgr(c, 1, &x), 0);
    EXPECT_EQ(c.v[0].n, 5);
    EXPECT_EQ(c.v[0].cls[1], -1);
    EXPECT_EQ(c.v[0].cls[4], -1);
    // [1, 2), [2, 3), [3, 4]: the top class is closed.
    EXPECT_EQ(counts_of(c.v[0], 3), (std::vector<double>{1, 1, 3}));
  }
  const struct {
    const char* what;
    std::vector<int> vars;
    int error;
  } cases[] = {{"three values", {few}, 10},
               {"different numbers of categories", {g3, g2}, 11},
               {"continuous beside categories", {x, g2}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HistChart chart;
    EXPECT_EQ(prepare_hgr(chart, static_cast<int>(c.vars.size()), c.vars.data()), c.error);
    if (c.error == 0) {
      EXPECT_EQ(chart.k, 2);
    }
    freehgr(chart);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST_F(HistEngine, CategoryCountsAreWholeNumbers) {
  // 29 of 100: the relative frequency 0.29 times 100 is 28.999999999999996.
  std::vector<int> values(100, 1);
  for (int i = 0; i < 29; ++i) values[i] = 0;
  ActiveVars av;
  const int g = av.add_cat("G", 2, values);
  HistChart c;
  ASSERT_EQ(prepare_hgr(c, 1, &g), 0);
  EXPECT_EQ(counts_of(c.v[0], 2), (std::vector<double>{29, 71}));
}

TEST_F(HistEngine, AxisTopOfFewValues) {
  // Counts 4 and 1 of 5 values: n - 4 is not above 4, so the top is n.
  ActiveVars av;
  const int g = av.add_cat("G", 2, {0, 0, 0, 0, 1});
  HistChart c;
  ASSERT_EQ(prepare_hgr(c, 1, &g), 0);
  EXPECT_DOUBLE_EQ(c.ratio, 1);
}

TEST_F(HistEngine, OrdersOfCategories) {
  const double counts[] = {5, 2, 9, 2, 7};
  const struct {
    int mode;
    std::vector<int> order;
  } cases[] = {{0, {0, 1, 2, 3, 4}}, {1, {1, 3, 0, 4, 2}}, {2, {2, 4, 0, 3, 1}}, {3, {1, 0, 2, 4, 3}}};
  for (const auto& c : cases) {
    std::vector<int> order(5, -1);
    make_order(counts, 5, c.mode, order.data());
    EXPECT_EQ(order, c.order) << c.mode;
  }
}

TEST_F(HistEngine, NormalityOfCategoryCounts) {
  struct Case {
    const char* what;
    std::vector<double> counts;
    double stat, p;
    int verdict;
  };
  // Each position covers its score +- 0.5 and the end positions take the
  // tails. The first counts are those of a normal law (m 5, s 1.6, n 600).
  const Case cases[] = {
      {"normal counts", {9, 27, 69, 122, 147, 122, 69, 27, 9}, 0.0459387, 0.99999999, 623},
      {"rising counts", {12, 20, 30, 40, 50, 60, 70, 80}, 22.304944, 0.00225035, 622},
      {"two peaks at the ends", {40, 10, 10, 10, 10, 10, 10, 40}, 51.664767, 6.7976e-09, 622},
      {"a flat bell", {20, 25, 30, 33, 30, 25, 20, 15}, 4.682932, 0.698592, 623},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int k = static_cast<int>(c.counts.size());
    double m, s, stat, p;
    cat_moments(c.counts.data(), k, &m, &s);
    EXPECT_EQ(count_nt(c.counts.data(), k, m, s, &stat, &p), c.verdict);
    EXPECT_NEAR(stat, c.stat, 1e-5);
    // The chi-square law of the tests is an approximation good to 1e-3.
    EXPECT_NEAR(p, c.p, 1e-3 * c.p + 1e-9);
  }
  double m, s, stat, p;
  const double few[] = {10, 20, 30, 20, 10};  // five classes: too few
  cat_moments(few, 5, &m, &s);
  EXPECT_EQ(count_nt(few, 5, m, s, &stat, &p), 625);
  EXPECT_GE(stat, 0);
  const double one[] = {0, 30, 0};  // no spread: no test at all
  cat_moments(one, 3, &m, &s);
  EXPECT_DOUBLE_EQ(s, 0);
  EXPECT_EQ(count_nt(one, 3, m, s, &stat, &p), 625);
  EXPECT_EQ(stat, -1);
  EXPECT_EQ(p, -1);
}

class HistNewVariable : public HistEngine {
 protected:
  void TearDown() override {
    while (NEW > 0) unregist(NEW_NUMBS[0]);
  }
  // Frees the variables the test made (V[first..NV-1]).
  void drop_made(int first) {
    for (int i = first; i < NV; ++i) {
      VARREF* v = V[i];
      if (is_continuous(v)) {
        _free(v->U.C.ptr, "test", 0);
      } else {
        _free(v->U.Q.ptr, "test", 0);
        _free(v->U.Q.freq, "test", 0);
        _free(v->U.Q.z, "test", 0);
        _free(v->U.Q.cnm, "test", 0);
      }
      _free(v->inf, "test", 0);
      _free(v, "test", 0);
      V[i] = nullptr;
    }
  }
};

TEST_F(HistNewVariable, ClassesOfAContinuousVariable) {
  ActiveVars av;
  const int x = av.add_con("X", {1, DMISVAL, 2, 3, 4, 4});
  HistChart c;
  ASSERT_EQ(prepare_hgr(c, 1, &x), 0);
  const struct {
    const char* name;
    int reason;
  } refused[] = {{"X", 1}, {"x", 1}, {"", 1}, {"TOOLONGNAME", 1}, {"A B", 1}, {"A/B", 1}};
  for (const auto& r : refused) EXPECT_EQ(maincred(c, r.name), r.reason) << r.name;
  EXPECT_EQ(NV, 1);
  ASSERT_EQ(maincred(c, "K3"), 0);
  ASSERT_EQ(NV, 2);
  const VARREF* v = V[1];
  EXPECT_STREQ(v->scale, "ord");
  EXPECT_EQ(v->U.Q.grd, 3);
  EXPECT_STREQ(v->U.Q.cnm + 13 * 2, "M3");
  EXPECT_EQ(std::vector<int>(v->U.Q.ptr, v->U.Q.ptr + 6), (std::vector<int>{0, IMISVAL, 1, 2, 2, 2}));
  EXPECT_DOUBLE_EQ(v->U.Q.freq[2], 0.6);
  EXPECT_EQ(v->nmis, 1);
  EXPECT_EQ(std::string(v->inf).rfind("CLASSES OF", 0), 0u);
  drop_made(1);
  NV = 1;
}

TEST_F(HistNewVariable, NormalScoresAndReorderedCategories) {
  ActiveVars av;
  // Counts 1, 3, 2 of categories C0, C1, C2; object 6 missing.
  const int g = av.add_cat("G", 3, {1, 2, 1, 0, 2, 1, IMISVAL});
  HistChart c;
  ASSERT_EQ(prepare_hgr(c, 1, &g), 0);
  for (int m = 0; m < 4; ++m) make_order(c.v[0].counts.get(), 3, m, c.order.get() + m * 3);
  c.orders_done = true;
  c.order_mode = 2;  // descending: C1, C2, C0
  ASSERT_EQ(maincred(c, "ORD"), 0);
  const VARREF* o = V[NV - 1];
  EXPECT_STREQ(o->U.Q.cnm, "C1");
  EXPECT_STREQ(o->U.Q.cnm + 26, "C0");
  EXPECT_EQ(std::vector<int>(o->U.Q.ptr, o->U.Q.ptr + 7), (std::vector<int>{0, 1, 0, 2, 1, 0, IMISVAL}));
  // Normal scores over positions 1, 2, 3 with counts 3, 2, 1: m = 5/3,
  // s = sqrt(5/9); the stdev of the scores with n for a computed order.
  c.normal = true;
  ASSERT_EQ(maincred(c, "SCO"), 0);
  const VARREF* s = V[NV - 1];
  EXPECT_STREQ(s->scale, "con");
  const double m = 5.0 / 3, sd = std::sqrt(5.0 / 9);
  EXPECT_NEAR(s->U.C.ptr[0], (1 - m) / sd, 1e-12);
  EXPECT_NEAR(s->U.C.ptr[3], (3 - m) / sd, 1e-12);
  EXPECT_EQ(s->U.C.ptr[6], DMISVAL);
  EXPECT_NEAR(s->U.C.min, (1 - m) / sd, 1e-12);
  EXPECT_NEAR(s->U.C.max, (3 - m) / sd, 1e-12);
  EXPECT_NEAR(s->U.C.mean, 0, 1e-12);
  EXPECT_NEAR(s->U.C.stdev, 1, 1e-12);
  drop_made(1);
  NV = 1;
}

TEST_F(HistNewVariable, RefusedMemoryLeavesNothing) {
  ActiveVars av;
  const int x = av.add_con("X", {1, 2, 3, 4, 5});
  HistChart c;
  ASSERT_EQ(prepare_hgr(c, 1, &x), 0);
  const long before = alloc_live_blocks();
  for (long n = 1; n < 8; ++n) {
    alloc_fail_at(n);
    const int r = maincred(c, "NEWV");
    alloc_fail_at(0);
    if (r == 0) {
      drop_made(1);
      NV = 1;
      break;
    }
    EXPECT_EQ(r, 3);
    EXPECT_EQ(NV, 1);
    EXPECT_EQ(alloc_live_blocks(), before);
  }
}

}  // namespace

namespace {

TEST_F(HistEngine, RefusedMemoryIsReportedAndFreed) {
  ActiveVars av;
  const int vars[2] = {av.add_con("X", {1, 2, 3, 4, 5}), av.add_cat("G", 2, {0, 1, 0, 1, 1})};
  for (long n = 1; n < 10; ++n) {
    SCOPED_TRACE(n);
    const long before = alloc_requests();
    int r;
    {
      HistChart c;
      alloc_fail_at(n);
      r = prepare_hgr(c, 2, vars);
      alloc_fail_at(0);
    }
    EXPECT_EQ(alloc_live_blocks(), live);
    if (alloc_requests() - before < n) {
      EXPECT_EQ(r, 0);
      break;
    }
    EXPECT_TRUE(r == 1 || r == 2) << r;
  }
}

}  // namespace
