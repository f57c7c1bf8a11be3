// The engine of correspondence analysis: the printed digits, the matrix of
// a two-way table, the power method with deflation and its stopping
// rules, the standard coordinates and the report values.
//
// Reference values of the hair x eye table (592 students, summed over
// sex) come from a short script during development: the eigenvalues of
// Z'Z with Z = (p_ij - r_i c_j) / sqrt(r_i c_j), found by Jacobi rotations,
// and from them the standard coordinates, cos2 and contributions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "corran_fixture.h"
#include "multivariate/corran.h"
#include "multivariate/corrserv.h"

namespace {

const std::vector<double> kHairEye = {68, 20, 15, 5, 119, 84, 54, 29, 26, 17, 14, 14, 7, 94, 10, 16};

TEST(CorrAccur, DigitsFollowTheTolerance) {
  struct Case {
    double eps;
    int digits;
  };
  // 1e-6 and smaller are the cases where powers of ten made by division
  // come out slightly above the tolerance.
  const Case cases[] = {{0.5, 2},  {0.1, 2},  {0.01, 3},  {0.001, 4}, {0.0001, 5},
                        {1e-5, 6}, {1e-6, 7}, {1e-7, 8},  {1e-8, 9},  {1e-12, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eps);
    EXPECT_EQ(corr_accur(c.eps), c.digits);
  }
}

// The simple form of a table decomposed by the power method.
class CorrEngine : public corrtest::CorrTest {
 protected:
  int nr = 0, nc = 0, m = 0;
  std::vector<double> p, r, c, s, values, vec;
  std::vector<long> start;
  double total = 0;

  // Builds and decomposes; the result of eigvrp.
  int decompose(int rows, int cols, const std::vector<double>& counts) {
    nr = rows;
    nc = cols;
    p = counts;
    r.assign(nr, 0);
    c.assign(nc, 0);
    start.assign(nc + 1, 0);
    tri_starts(nc, start.data());
    s.assign(start[nc], 0);
    if (!simple_matrix(p.data(), nr, nc, r.data(), c.data(), s.data(), start.data(), &total)) return -9;
    spur = total;
    ordin = 1;
    m = nc;
    values.assign(nc, 0);
    vec.assign(nc * nc, 0);
    for (int i = 0; i < m; ++i) simple_start(nc, vec.data() + i * nc);
    return eigvrp(&m, nc, s.data(), start.data(), values.data(), vec.data(), 2);
  }
};

TEST_F(CorrEngine, InertiasOfHairAndEye) {
  EPS4 = 1e-12;
  ITER3 = 100000;
  ASSERT_EQ(decompose(4, 4, kHairEye), 1);
  EXPECT_NEAR(total, 0.2335977054, 1e-9);
  // The fourth eigenvalue is 0: below EPS3, so three axes are found.
  ASSERT_EQ(m, 3);
  EXPECT_NEAR(values[0], 0.2087726517, 1e-8);
  EXPECT_NEAR(values[1], 0.0222266146, 1e-8);
  EXPECT_NEAR(values[2], 0.0025984392, 1e-8);
  // Each eigenvector is a unit vector.
  for (int k = 0; k < m; ++k) {
    double ss = 0;
    for (int j = 0; j < nc; ++j) ss += vec[k * nc + j] * vec[k * nc + j];
    EXPECT_NEAR(ss, 1, 1e-12);
  }
}

TEST_F(CorrEngine, DefaultToleranceIsCloseEnoughForTheTable) {
  ASSERT_EQ(decompose(4, 4, kHairEye), 1);
  ASSERT_EQ(m, 3);
  EXPECT_NEAR(values[0], 0.2087726517, 1e-4);
  EXPECT_NEAR(values[1], 0.0222266146, 1e-4);
  EXPECT_NEAR(values[2], 0.0025984392, 1e-4);
}

TEST_F(CorrEngine, CoordinatesAndReportsOfHairAndEye) {
  EPS4 = 1e-12;
  ITER3 = 100000;
  ASSERT_EQ(decompose(4, 4, kHairEye), 1);
  std::vector<double> coords((nr + nc) * m);
  simple_coords(p.data(), nr, nc, r.data(), c.data(), values.data(), m, vec.data(), coords.data());
  // Signs of eigenvectors are arbitrary: compare up to the sign of the axis.
  const double sign = coords[3] > 0 ? 1 : -1;  // Blond on axis 1
  const double rows1[] = {-1.1042772016, -0.3244634731, -0.2834725224, 1.8282286627};
  const double cols1[] = {-1.0771283491, 1.1980612089, -0.4652862087, 0.3540108485};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(sign * coords[i], rows1[i], 1e-6);
    EXPECT_NEAR(sign * coords[4 + i], cols1[i], 1e-6);
  }
  struct Case {
    int row;
    double coord, cos2, ctr;
  };
  const Case cases[] = {{0, -0.5045624301, 0.8379621838, 0.2224632414},
                        {2, -0.1295232615, 0.1332913935, 0.0096373710},
                        {3, 0.8353477691, 0.9927384728, 0.7170394350}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.row);
    const ReportLine l = simple_report(p.data(), nr, nc, r.data(), c.data(), true, k.row, values[0], coords[k.row]);
    EXPECT_NEAR(sign * l.coord, k.coord, 1e-6);
    ASSERT_TRUE(l.has_quality);
    EXPECT_NEAR(l.quality, k.cos2, 1e-6);
    EXPECT_NEAR(l.contribution, k.ctr, 1e-6);
  }
  // Contributions of either side add up to 1 on every axis.
  for (int k = 0; k < m; ++k)
    for (bool rows : {true, false}) {
      double sum = 0;
      for (int i = 0; i < 4; ++i)
        sum += simple_report(p.data(), nr, nc, r.data(), c.data(), rows, i, values[k],
                             coords[k * 8 + (rows ? i : 4 + i)])
                   .contribution;
      EXPECT_NEAR(sum, 1, 1e-9);
    }
}

TEST_F(CorrEngine, RefusesEmptyRowsAndColumns) {
  struct Case {
    const char* what;
    int nr, nc;
    std::vector<double> counts;
  };
  const Case cases[] = {{"empty row", 3, 2, {5, 3, 0, 0, 2, 7}},
                        {"empty column", 2, 3, {5, 0, 3, 2, 0, 7}},
                        {"empty table", 2, 2, {0, 0, 0, 0}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(decompose(k.nr, k.nc, k.counts), -9);
  }
}

TEST_F(CorrEngine, PerfectAssociationIsShownBelowOne) {
  // Two variables that determine each other: two eigenvalues of 1, and
  // the second equal to the first up to rounding is still accepted.
  ASSERT_EQ(decompose(3, 3, {10, 0, 0, 0, 20, 0, 0, 0, 30}), 1);
  ASSERT_EQ(m, 2);
  EXPECT_DOUBLE_EQ(values[0], 1 - EPS3);
  EXPECT_DOUBLE_EQ(values[1], 1 - EPS3);
}

TEST_F(CorrEngine, IndependentTableGivesNoAxis) {
  ASSERT_EQ(decompose(2, 2, {10, 20, 30, 60}), 1);
  EXPECT_EQ(m, 0);
}

TEST_F(CorrEngine, IterationLimit) {
  struct Case {
    const char* what;
    uint16_t key;
    int result;
  };
  // One product is never enough to converge: the limit is reported; a key
  // or Esc keeps the axes found so far (none), F10 leaves.
  const Case cases[] = {{"key", uitest::kEnter, 1}, {"Esc", uitest::kEsc, 1}, {"F10", uitest::kF10, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ITER3 = 1;
    fe.keys.clear();
    fe.screens.clear();
    script({k.key});
    EXPECT_EQ(decompose(4, 4, kHairEye), k.result);
    EXPECT_TRUE(seen("NO CONV"));
    if (k.result == 1) {
      EXPECT_EQ(m, 0);
    }
  }
}

TEST_F(CorrEngine, EigenvalueTableRows) {
  ACCUR = 5;
  spur = 0.5;
  char line[45];
  eigen_line(0, 0.25, 0.25, line);
  EXPECT_EQ(std::string(line), std::string("\xB3 1 \xB3 .25        \xB3 50         \xB3 50         \xB3"));
  // Axis numbers of two and three digits keep the bars in place.
  for (int i : {9, 99, 120}) {
    eigen_line(i, 0.1, 0.2, line);
    EXPECT_EQ(std::strlen(line), 44u);
    for (int pos : {0, 4, 17, 30, 43}) EXPECT_EQ(static_cast<unsigned char>(line[pos]), 0xB3) << i;
  }
  // No division by a zero total inertia.
  spur = 0;
  eigen_line(0, 0.25, 0.25, line);
  EXPECT_EQ(std::string(line).find_first_of("E"), std::string::npos);
}

TEST(CorrServ, MultipleFormWithoutWeightlessCategories) {
  // Two variables of two categories each, the second also with an unused
  // third category: its row and column of the standardised Burt matrix
  // are 0 and its coordinate is 0, never a division by zero.
  const int J = 5;
  std::vector<long> start(J + 1);
  tri_starts(J, start.data());
  std::vector<double> s(start[J], 0);
  // Objects: (0,0) x3, (1,1) x1.
  const int pairs[2][2] = {{0, 2}, {1, 3}};
  const int times[2] = {3, 1};
  for (int k = 0; k < 2; ++k)
    for (int t = 0; t < times[k]; ++t)
      for (int a : pairs[k])
        for (int b : pairs[k])
          if (b <= a) s[start[a] + b] += 1;
  const double f[J] = {0.75, 0.25, 0.75, 0.25, 0};
  const double n[J] = {3, 1, 3, 1, 0};
  burt_standardize(s.data(), start.data(), J, f, n);
  for (double x : s) EXPECT_TRUE(std::isfinite(x));
  for (int j = 0; j < J; ++j) EXPECT_EQ(tri_get(s.data(), start.data(), 4, j), 0);
  // The diagonal of a used category is 1 - f.
  EXPECT_NEAR(tri_get(s.data(), start.data(), 0, 0), 0.25, 1e-12);
  std::vector<double> coords = {0.5, -0.5, 0.5, -0.5, 0.3};
  multiple_coords(J, 2, f, 1, coords.data());
  EXPECT_EQ(coords[4], 0);
  for (double x : coords) EXPECT_TRUE(std::isfinite(x));
}

TEST(CorrServ, ReportOfMultipleFormSkipsCategoriesWithoutDirection) {
  ReportLine l;
  EXPECT_FALSE(multiple_report(1.0, 3, 0.5, 1.2, &l));
  EXPECT_FALSE(multiple_report(0.0, 3, 0.5, 1.2, &l));
  // f = 0.2 of 2 variables: cos2 = lambda a^2 / (1/f - 1), ctr = f/q a^2.
  ASSERT_TRUE(multiple_report(0.2, 2, 0.5, 2.0, &l));
  EXPECT_NEAR(l.coord, std::sqrt(0.5) * 2, 1e-12);
  EXPECT_NEAR(l.quality, 0.5, 1e-12);
  EXPECT_NEAR(l.contribution, 0.4, 1e-12);
}

TEST(CorrServ, ObjectScoresSkipMissingCategories) {
  const int cum[] = {0, 2, 5};
  const double coord[] = {1, -1, 2, 0, -2};
  struct Case {
    int a, b;
    double score;
    int present;
  };
  const Case cases[] = {{0, 0, 1.5, 2}, {1, 2, -1.5, 2}, {IMISVAL, 0, 1, 1}, {IMISVAL, IMISVAL, 0, 0},
                        {0, 7, 0.5, 1}};
  for (const auto& k : cases) {
    const int cats[] = {k.a, k.b};
    int present = -1;
    EXPECT_DOUBLE_EQ(object_score(2, cum, cats, coord, 1.0, &present), k.score);
    EXPECT_EQ(present, k.present);
  }
}

}  // namespace
