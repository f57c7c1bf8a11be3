// Fitting log-linear models by iterative proportional fitting: models with
// a closed form (saturated, independence, conditional independence), the
// degrees of freedom with structural zeros, the pass limit, the status of
// models that cannot be fitted, the verdict, and refused memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "loglin_fixture.h"

namespace {

using lltest::ModelTest;

class LoglinFitting : public ModelTest {
 protected:
  int fit(int passes = 10, double eps = 0.001) { return do_fitting(t, nullptr, passes, eps); }
};

TEST_F(LoglinFitting, SaturatedModelReproducesTheTable) {
  const std::vector<int> counts = {3, 7, 2, 9};
  add_table({2, 2}, counts);
  ASSERT_EQ(make_model(), 4);
  add("AB");
  EXPECT_EQ(fit(), kFitZeroDf);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(t.fitted[c], counts[c], 1e-4) << c;
  EXPECT_FLOAT_EQ(t.x2, 0);
  EXPECT_FLOAT_EQ(t.df, 0);
  EXPECT_FLOAT_EQ(t.p, 0);
  EXPECT_EQ(lla_verdict(t.p, t.df), 569);
}

TEST_F(LoglinFitting, IndependenceOfTwoVariables) {
  // A (2) x B (3): rows [10 20 30] and [20 20 20] (cells listed with A
  // varying fastest). e_ij = r_i c_j / n = [15 20 25] in both rows, X2 =
  // 2 (25/15 + 25/25) = 5.3333, df 2, P = 1 - exp(-X2 / 2) = 0.93052.
  add_table({2, 3}, {10, 20, 20, 20, 30, 20});
  ASSERT_EQ(make_model(), 6);
  add("A");
  add("B");
  // After pass 0 the table is the product of the scaled margins.
  ASSERT_EQ(fit(0), kFitPassLimit);
  const double r[2] = {60, 60}, c[3] = {30, 40, 50};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(t.fitted[i + 2 * j], r[i] * c[j] / 6, 1e-3);
  free_lla_arrays(t);
  ASSERT_EQ(fit(), kFitConverged);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(t.fitted[i + 2 * j], r[i] * c[j] / 120, 1e-3);
  EXPECT_NEAR(t.x2, 5.33333, 1e-4);
  EXPECT_FLOAT_EQ(t.df, 2);
  EXPECT_NEAR(t.p, 0.930517, 1e-4);
  EXPECT_EQ(lla_verdict(t.p, t.df), 308);
}

TEST_F(LoglinFitting, PassLimitStillReportsTheChiSquare) {
  add_table({2, 3}, {10, 20, 20, 20, 30, 20});
  ASSERT_EQ(make_model(), 6);
  add("A");
  add("B");
  // Two passes reach r c / n, but the third is needed to see it.
  EXPECT_EQ(fit(1), kFitPassLimit);
  EXPECT_NEAR(t.x2, 5.33333, 1e-3);
  EXPECT_FLOAT_EQ(t.df, 2);
}

TEST_F(LoglinFitting, ConditionalIndependence) {
  // [AB][AC] on 2 x 2 x 2: e_abc = n_ab. n_a.c / n_a.. (closed form);
  // counts n[a][b][c] = {{{5,10},{15,20}},{{8,6},{4,12}}}; X2 = 3.61111
  // and P = 1 - exp(-X2 / 2) = 0.83562 with df 2.
  const int n[2][2][2] = {{{5, 10}, {15, 20}}, {{8, 6}, {4, 12}}};
  std::vector<int> counts(8);
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < 2; ++c) counts[a + 2 * b + 4 * c] = n[a][b][c];
  add_table({2, 2, 2}, counts);
  ASSERT_EQ(make_model(), 8);
  add("AB");
  add("AC");
  ASSERT_EQ(fit(), kFitConverged);
  for (int a = 0; a < 2; ++a) {
    const double na = n[a][0][0] + n[a][0][1] + n[a][1][0] + n[a][1][1];
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < 2; ++c) {
        const double e = (n[a][b][0] + n[a][b][1]) * (n[a][0][c] + n[a][1][c]) / na;
        EXPECT_NEAR(t.fitted[a + 2 * b + 4 * c], e, 1e-3);
      }
  }
  EXPECT_NEAR(t.x2, 3.61111, 1e-3);
  EXPECT_FLOAT_EQ(t.df, 2);
  EXPECT_NEAR(t.p, 0.835617, 1e-3);
  EXPECT_EQ(lla_verdict(t.p, t.df), 567);
}

TEST_F(LoglinFitting, StructuralZerosLowerTheDegreesOfFreedom) {
  // [AB][C] with the AB cell (1, 1) empty: its two full cells are fitted
  // 0, and df = 3 - 1 = 2 instead of (4 - 1)(2 - 1) = 3.
  add_table({2, 2, 2}, {4, 6, 5, 0, 3, 7, 9, 0});
  ASSERT_EQ(make_model(), 8);
  add("AB");
  add("C");
  ASSERT_EQ(fit(), kFitConverged);
  EXPECT_FLOAT_EQ(t.fitted[3], 0);
  EXPECT_FLOAT_EQ(t.fitted[7], 0);
  EXPECT_FLOAT_EQ(t.df, 2);
  EXPECT_TRUE(std::isfinite(t.x2));
}

// An empty cell counts once however many margins of the model contain it.
// Each case's df is worked out by hand on the cells the model leaves free.
struct EmptyCellsCase {
  const char* what;
  std::vector<int> g, counts;
  std::vector<const char*> model;
  float df;
};

void PrintTo(const EmptyCellsCase& c, std::ostream* os) { *os << c.what; }

class LoglinEmptyCells : public LoglinFitting, public ::testing::WithParamInterface<EmptyCellsCase> {};

TEST_P(LoglinEmptyCells, CountOnceInTheDegreesOfFreedom) {
  const EmptyCellsCase& c = GetParam();
  add_table(c.g, c.counts);
  ASSERT_GT(make_model(), 0);
  for (const char* conf : c.model) add(conf);
  const int status = fit(50, 1e-6);
  EXPECT_TRUE(status == kFitConverged || status == kFitZeroDf) << status;
  EXPECT_FLOAT_EQ(t.df, c.df);
}

INSTANTIATE_TEST_SUITE_P(
    Models, LoglinEmptyCells,
    ::testing::Values(
        // [ABC][D], AB cell (1, 1) empty: 4 cells fixed at 0; on the other
        // 12 the model is the independence of the 6 ABC cells from D:
        // (6 - 1)(2 - 1).
        EmptyCellsCase{"ABC_D", {2, 2, 2, 2}, {3, 4, 5, 0, 6, 7, 8, 0, 2, 3, 4, 0, 5, 6, 7, 0}, {"ABC", "D"}, 5},
        // [A][B] on 4 x 4 with rows 2, 3 and columns 2, 3 empty: a 2 x 2
        // independence table is left, df 1 (12 cells fixed at 0).
        EmptyCellsCase{"A_B", {4, 4}, {5, 7, 0, 0, 6, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {"A", "B"}, 1},
        // [AB][C] on 3 x 3 x 2 with only the diagonal of AB observed: the
        // 6 free cells are 3 AB cells by C, their independence has df
        // (3 - 1)(2 - 1).
        EmptyCellsCase{"AB_C_diagonal", {3, 3, 2}, {5, 0, 0, 0, 6, 0, 0, 0, 7, 3, 0, 0, 0, 4, 0, 0, 0, 8}, {"AB", "C"}, 2},
        // [AB][AC][BC] on 2 x 2 x 2 with the AB cell (1, 1) empty: 6 free
        // cells; the mean, A, B, C, AC and BC are one parameter each there
        // and AB none (its one interaction cell is empty): no cell is left.
        EmptyCellsCase{"AB_AC_BC", {2, 2, 2}, {4, 6, 5, 0, 3, 7, 9, 0}, {"AB", "AC", "BC"}, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LoglinFitting, RankOfSmallMatrices) {
  struct Case {
    long rows, cols;
    std::vector<double> a;
    long rank;
  };
  const std::vector<Case> cases = {
      {2, 2, {0, 0, 0, 0}, 0},
      {2, 3, {1, 2, 3, 2, 4, 6}, 1},
      {3, 3, {1, -1, 0, 0, 1, -1, -1, 0, 1}, 2},
      {3, 2, {0, 1, 1, 0, 1, 1}, 2},
      {1, 4, {0, 0, 0, 1}, 1},
  };
  for (auto c : cases) EXPECT_EQ(lla_matrix_rank(c.a.data(), c.rows, c.cols), c.rank);
}

TEST_F(LoglinFitting, MissingValuesOutsideAConfigurationKeepTheTotals) {
  // Objects missing on C alone must not enter the margins of A and B, or
  // the fitted table would not sum to the observed one. The table has
  // more cells (64) than objects (23), so the margins are read from the
  // objects rather than summed from the full table.
  std::vector<int> counts(64, 0);
  for (int c = 0; c < 20; ++c) counts[c * 3 % 64] = 1;
  add_table({4, 4, 4}, counts, {{0, 0, IMISVAL}, {1, 2, IMISVAL}, {3, 3, IMISVAL}});
  ASSERT_EQ(make_model(), 64);
  add("A");
  add("B");
  add("C");
  const int status = fit();
  EXPECT_TRUE(status == kFitConverged || status == kFitSmallCells) << status;
  double sum = 0;
  for (int c = 0; c < 64; ++c) sum += t.fitted[c];
  EXPECT_NEAR(sum, 20, 1e-3);
}

// Every two-way term of ten binary variables (45 configurations) in 1,024
// cells: the starting values of the first pass multiply 45 factors of a
// margin over its share of the cells, about 0.1 on 120 objects and about 30
// on 30,000, far outside the range of the table's numbers. The fit must
// still reach the observed margins and a real chi-square.
class LoglinScale : public ModelTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoglinScale, ManyConfigurationsKeepTheirScale) {
  const int objects = GetParam();
  const int m = 10, cells = 1 << m;
  std::vector<int> counts(cells, 0);
  uint32_t x = 31;
  for (int o = 0; o < objects; ++o) {
    x = x * 1103515245u + 12345u;
    // Neighbouring variables agree more often than not.
    int cell = 0, prev = (x >> 20) & 1;
    for (int k = 0; k < m; ++k) {
      x = x * 1103515245u + 12345u;
      const int bit = (x >> 16) % 4 == 0 ? 1 - prev : prev;
      cell |= bit << k;
      prev = bit;
    }
    ++counts[cell];
  }
  add_table(std::vector<int>(m, 2), counts);
  ASSERT_EQ(make_model(), cells);
  for (char a = 'A'; a < 'A' + m; ++a)
    for (char b = static_cast<char>(a + 1); b < 'A' + m; ++b) add(std::string{a, b});
  ASSERT_EQ(t.nconf, 45);
  const int status = do_fitting(t, nullptr, 100, 0.001);
  EXPECT_TRUE(status == kFitConverged || status == kFitPassLimit) << status;
  double total = 0;
  for (int c = 0; c < cells; ++c) {
    ASSERT_TRUE(std::isfinite(t.fitted[c])) << c;
    total += t.fitted[c];
  }
  EXPECT_NEAR(total, objects, 0.01 * objects);
  // Two of the margins: A x B and I x J.
  for (const auto& pair : {std::pair<int, int>{0, 1}, std::pair<int, int>{8, 9}})
    for (int u = 0; u < 2; ++u)
      for (int v = 0; v < 2; ++v) {
        double obs = 0, fit_sum = 0;
        for (int c = 0; c < cells; ++c)
          if (((c >> pair.first) & 1) == u && ((c >> pair.second) & 1) == v) {
            obs += counts[c];
            fit_sum += t.fitted[c];
          }
        EXPECT_NEAR(fit_sum, obs, 0.01 * objects) << pair.first << pair.second << " " << u << v;
      }
  EXPECT_GT(t.x2, 0);
  EXPECT_TRUE(std::isfinite(t.x2));
}

INSTANTIATE_TEST_SUITE_P(SparseAndDense, LoglinScale, ::testing::Values(120, 30000));

TEST_F(LoglinFitting, ModelsThatCannotBeFitted) {
  add_table({2, 2}, {1, 2, 3, 4});
  ASSERT_EQ(make_model(), 4);
  EXPECT_EQ(fit(), kFitNoConf);
  add("A");
  uint16_t* keep = t.full.obs;
  t.full.obs = nullptr;
  EXPECT_EQ(fit(), kFitNoTable);
  t.full.obs = keep;
}

TEST_F(LoglinFitting, TooFewDegreesOfFreedomForTheEmptyCells) {
  // [A][B] on a sparse 4 x 4 table (rows 1000, 0110, 0110, 0001): ten empty
  // cells are fitted below 0.5 (r_i c_j / 6 <= 2 * 2 / 6), more than df 9.
  add_table({4, 4}, {1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1});
  ASSERT_EQ(make_model(), 16);
  add("A");
  add("B");
  EXPECT_EQ(fit(), kFitSmallCells);
}

TEST_F(LoglinFitting, RefusedMemoryLeavesNothingBehind) {
  add_table({2, 3}, {10, 20, 20, 20, 30, 20});
  ASSERT_EQ(make_model(), 6);
  add("A");
  add("B");
  const long before = alloc_live_blocks();
  for (int n = 1; n <= 5; ++n) {
    alloc_fail_at(n);
    const int status = fit();
    alloc_fail_at(0);
    if (status == kFitNoMemory) {
      EXPECT_EQ(alloc_live_blocks(), before) << "refusal " << n;
    } else {
      EXPECT_EQ(status, kFitConverged) << "refusal " << n;
      EXPECT_NEAR(t.x2, 5.33333, 1e-3) << "refusal " << n;
    }
    free_lla_arrays(t);
    EXPECT_EQ(alloc_live_blocks(), before) << "refusal " << n;
  }
}

TEST_F(LoglinFitting, RefusedMemoryForTheDegreesOfFreedomWithEmptyCells) {
  // The rank behind df with fixed zeros takes the last two blocks of a
  // fit: refusing either ends the fit with nothing left behind.
  add_table({2, 2, 2}, {4, 6, 5, 0, 3, 7, 9, 0});
  ASSERT_EQ(make_model(), 8);
  add("AB");
  add("C");
  const long before = alloc_live_blocks();
  const long start = alloc_requests();
  ASSERT_EQ(fit(), kFitConverged);
  const long requests = alloc_requests() - start;
  EXPECT_FLOAT_EQ(t.df, 2);
  free_lla_arrays(t);
  for (long n : {requests - 1, requests}) {
    alloc_fail_at(n);
    EXPECT_EQ(fit(), kFitNoMemory) << "refusal " << n;
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_blocks(), before) << "refusal " << n;
    free_lla_arrays(t);
  }
}

TEST(LoglinVerdict, Thresholds) {
  const struct {
    double p, df;
    int entry;
  } cases[] = {{0.99, 3, 568}, {0.951, 1, 568}, {0.95, 1, 308}, {0.91, 2, 308},
               {0.9, 2, 567},  {0.2, 4, 567},   {0.0, 0, 569}};
  for (const auto& c : cases) EXPECT_EQ(lla_verdict(c.p, c.df), c.entry) << c.p;
}

}  // namespace
