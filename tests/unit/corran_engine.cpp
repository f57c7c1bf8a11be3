// The engine of correspondence analysis: the printed digits, the matrix of
// a two-way table, the axes (exact whatever the tolerance and iteration
// settings) and their stopping rules, the standard coordinates and the
// report values.
//
// Reference values of the hair x eye table (592 students, summed over
// sex) come from a short script during development: the eigenvalues of
// Z'Z with Z = (p_ij - r_i c_j) / sqrt(r_i c_j), found by Jacobi rotations,
// and from them the standard coordinates, cos2 and contributions. The
// exact-axes tests run the same Jacobi rotations here, in the test.
#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// The simple form of a table decomposed as the command does (eigvrp).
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

// Cyclic Jacobi rotations on a full symmetric matrix (row-major, order n)
// until every off-diagonal element is below 1e-15 of the norm: an
// eigensolver that shares nothing with the program's. values in descending
// order, vectors (row k for value k) with the program's sign rule applied
// by hand: the entry of largest magnitude positive.
void jacobi(std::vector<double> a, int n, std::vector<double>& values, std::vector<double>& vectors) {
  std::vector<double> v(n * n, 0);
  for (int i = 0; i < n; ++i) v[i * n + i] = 1;
  double norm = 0;
  for (double x : a) norm += x * x;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) off += a[p * n + q] * a[p * n + q];
    if (off <= 1e-30 * norm) break;
    for (int p = 0; p < n; ++p)
      for (int q = p + 1; q < n; ++q) {
        const double apq = a[p * n + q];
        if (std::fabs(apq) < 1e-300) continue;
        const double theta = (a[q * n + q] - a[p * n + p]) / (2 * apq);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double akp = a[k * n + p], akq = a[k * n + q];
          a[k * n + p] = c * akp - s * akq;
          a[k * n + q] = s * akp + c * akq;
        }
        for (int k = 0; k < n; ++k) {
          const double apk = a[p * n + k], aqk = a[q * n + k];
          a[p * n + k] = c * apk - s * aqk;
          a[q * n + k] = s * apk + c * aqk;
        }
        for (int k = 0; k < n; ++k) {
          const double vkp = v[k * n + p], vkq = v[k * n + q];
          v[k * n + p] = c * vkp - s * vkq;
          v[k * n + q] = s * vkp + c * vkq;
        }
      }
  }
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int x, int y) { return a[x * n + x] > a[y * n + y]; });
  values.assign(n, 0);
  vectors.assign(n * n, 0);
  for (int k = 0; k < n; ++k) {
    values[k] = a[order[k] * n + order[k]];
    int big = 0;
    for (int j = 0; j < n; ++j)
      if (std::fabs(v[j * n + order[k]]) > std::fabs(v[big * n + order[k]]) * (1 + 1e-9)) big = j;
    const double sign = v[big * n + order[k]] < 0 ? -1 : 1;
    for (int j = 0; j < n; ++j) vectors[k * n + j] = sign * v[j * n + order[k]];
  }
}

// The standardised residuals Z = (p_ij - r_i c_j) / sqrt(r_i c_j) of a
// table, and Z'Z, whose eigenvalues are the principal inertias.
std::vector<double> residual_cross(int nr, int nc, const std::vector<double>& counts) {
  double n = 0;
  for (double x : counts) n += x;
  std::vector<double> r(nr, 0), c(nc, 0);
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) {
      r[i] += counts[i * nc + j] / n;
      c[j] += counts[i * nc + j] / n;
    }
  std::vector<double> z(nr * nc), zz(nc * nc, 0);
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) z[i * nc + j] = (counts[i * nc + j] / n - r[i] * c[j]) / std::sqrt(r[i] * c[j]);
  for (int k = 0; k < nc; ++k)
    for (int l = 0; l < nc; ++l)
      for (int i = 0; i < nr; ++i) zz[k * nc + l] += z[i * nc + k] * z[i * nc + l];
  return zz;
}

// A table of 9 x 7 with several small inertias close together: the axes
// that the power method with EPS4 got wrong in the third decimal.
std::vector<double> status_table() {
  std::vector<double> t(9 * 7);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 7; ++j)
      t[i * 7 + j] = 5 + ((i + 1) * (j + 3) * 37 % 23) + (i == j ? 40 : 0) + (i == j + 1 ? 15 : 0);
  return t;
}

// A table of 70 x 48 with a few strong axes over many small ones: large
// enough for the eigensolver to make vectors only for the axes kept.
std::vector<double> wide_table() {
  std::vector<double> t(70 * 48);
  uint32_t x = 2024;
  for (int i = 0; i < 70; ++i)
    for (int j = 0; j < 48; ++j) {
      x = x * 1103515245u + 12345u;
      t[i * 48 + j] = 20 + (x >> 16) % 9 + (i % 48 == j ? 60 : 0) + ((i / 10) == (j / 8) ? 25 : 0);
    }
  return t;
}

TEST_F(CorrEngine, AxesAreExactWhateverTheToleranceAndTheLimit) {
  // The tolerance and the iteration limit of the settings no longer
  // decide how close the axes are; the axes below EPS3 are left out.
  struct Case {
    const char* what;
    int nr, nc;
    std::vector<double> counts;
    double eps4;
    int iter3;
    double eps3;
  };
  const Case cases[] = {{"hair x eye, default tolerance", 4, 4, kHairEye, 0.0001, 1000, 1e-9},
                        {"hair x eye, loose tolerance and one product", 4, 4, kHairEye, 0.1, 1, 1e-9},
                        {"9 x 7, default tolerance", 9, 7, status_table(), 0.0001, 1000, 1e-9},
                        {"70 x 48, every axis", 70, 48, wide_table(), 0.0001, 1000, 1e-9},
                        {"70 x 48, the axes above .004", 70, 48, wide_table(), 0.0001, 1000, 0.004}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EPS4 = k.eps4;
    ITER3 = k.iter3;
    EPS3 = k.eps3;
    ASSERT_EQ(decompose(k.nr, k.nc, k.counts), 1);
    std::vector<double> want, wvec;
    jacobi(residual_cross(k.nr, k.nc, k.counts), k.nc, want, wvec);
    int above = 0;
    while (above < k.nc && want[above] >= k.eps3) ++above;
    ASSERT_EQ(m, above) << "the trivial axis is not among them";
    if (k.eps3 < 1e-6) {
      EXPECT_EQ(m, k.nc - 1);
    } else {
      EXPECT_LT(4 * m, 3 * k.nc) << "few enough for vectors of the axes kept only";
    }
    double sum = 0;
    for (int a = 0; a < m; ++a) {
      EXPECT_NEAR(values[a], want[a], 1e-12) << a;
      sum += values[a];
      for (int j = 0; j < nc; ++j) EXPECT_NEAR(vec[a * nc + j], wvec[a * nc + j], 1e-10) << a << " " << j;
    }
    if (m == k.nc - 1) {
      EXPECT_NEAR(sum, total, 1e-12) << "the axes account for the whole inertia";
    }
    // The coordinates built on them satisfy the transition formula both
    // ways: columns from rows as rows from columns.
    std::vector<double> coords((nr + nc) * m);
    simple_coords(p.data(), nr, nc, r.data(), c.data(), values.data(), m, vec.data(), coords.data());
    for (int a = 0; a < m; ++a)
      for (int j = 0; j < nc; ++j) {
        double back = 0;
        for (int i = 0; i < nr; ++i) back += p[i * nc + j] * coords[a * (nr + nc) + i];
        back /= c[j] * std::sqrt(values[a]);
        EXPECT_NEAR(back, coords[a * (nr + nc) + nr + j], 1e-10) << a << " " << j;
      }
  }
}

TEST(CorrServ, SignOfAnAxisIsFixedByItsLargestEntry) {
  struct Case {
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {{0.1, -0.9, 0.3}, {-0.1, 0.9, -0.3}},
      {{0.1, 0.9, 0.3}, {0.1, 0.9, 0.3}},
      {{-0.5, 0.5}, {0.5, -0.5}},  // a tie: the first entry decides
      {{0.5, -0.5 * (1 + 1e-12)}, {0.5, -0.5 * (1 + 1e-12)}},  // a tie up to rounding too
      {{0, 0}, {0, 0}},
  };
  for (const Case& k : cases) {
    std::vector<double> v = k.in;
    fix_sign(int(v.size()), v.data());
    EXPECT_EQ(v, k.out);
  }
}

TEST(CorrServ, MultipleFormAxesSolveTheBurtMatrix) {
  // Hair, eye and sex of the 592 students: the standardised Burt matrix
  // decomposed by the program and by the Jacobi rotations of the test.
  const int q = 3, J = 10;
  const int cum[] = {0, 4, 8, 10};
  std::vector<long> start(J + 1);
  tri_starts(J, start.data());
  std::vector<double> s(start[J], 0);
  int objects = 0;
  for (int x = 0; x < 2; ++x)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < corrtest::kHairEyeSex[x][i][j]; ++k) {
          const int cats[] = {cum[0] + i, cum[1] + j, cum[2] + x};
          for (int v = 0; v < q; ++v)
            for (int u = 0; u <= v; ++u) s[start[cats[v]] + cats[u]] += 1;
          ++objects;
        }
  std::vector<double> f(J), n(J);
  for (int j = 0; j < J; ++j) {
    n[j] = s[start[j] + j];
    f[j] = n[j] / objects;
  }
  burt_standardize(s.data(), start.data(), J, f.data(), n.data());
  std::vector<double> full(J * J);
  for (int k = 0; k < J; ++k)
    for (int l = 0; l < J; ++l) full[k * J + l] = tri_get(s.data(), start.data(), k, l);
  std::vector<double> want, wvec;
  jacobi(full, J, want, wvec);
  std::vector<double> values(J), vec(J * J);
  ASSERT_EQ(sym_eigen(J, s.data(), start.data(), J, values.data(), vec.data()), J);
  for (int a = 0; a < J; ++a) EXPECT_NEAR(values[a], want[a], 1e-12) << a;
  // J - Q = 7 axes of inertia: their eigenvalues / Q add up to J/Q - 1.
  double sum = 0;
  for (int a = 0; a < J - q; ++a) {
    sum += values[a] / q;
    for (int j = 0; j < J; ++j) EXPECT_NEAR(vec[a * J + j], wvec[a * J + j], 1e-10) << a << " " << j;
  }
  EXPECT_NEAR(sum, double(J) / q - 1, 1e-12);
  EXPECT_NEAR(values[J - q] / q, 0, 1e-12);
  // Fewer wanted: the largest ones, the same vectors.
  std::vector<double> v2(2), e2(2 * J);
  ASSERT_EQ(sym_eigen(J, s.data(), start.data(), 2, v2.data(), e2.data()), 2);
  for (int a = 0; a < 2; ++a) {
    EXPECT_NEAR(v2[a], want[a], 1e-12);
    for (int j = 0; j < J; ++j) EXPECT_NEAR(e2[a * J + j], wvec[a * J + j], 1e-10);
  }
}

TEST(CorrServ, AxesOfManyTablesSolveTheirEquations) {
  // Tables of 32 to 120 columns of five kinds (noise, low rank with equal
  // inertias, a strong diagonal, independence, blocks), most of them on
  // the path that makes vectors for the kept axes only: the axes above the
  // floor are all there, with LAPACK's eigenvalues of the whole matrix,
  // and their vectors solve the eigen-equations and are orthonormal.
  uint32_t seed = 1;
  auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>(seed >> 8) / (1u << 24);
  };
  for (int it = 0; it < 250; ++it) {
    const int nr = 32 + static_cast<int>(rnd() * 90), nc = 32 + static_cast<int>(rnd() * 90), kind = it % 5;
    const int rank = 1 + static_cast<int>(rnd() * 10);
    SCOPED_TRACE("table " + std::to_string(it) + " of kind " + std::to_string(kind));
    std::vector<double> p(static_cast<size_t>(nr) * nc);
    for (int i = 0; i < nr; ++i)
      for (int j = 0; j < nc; ++j) {
        double v = 0;
        switch (kind) {
          case 0: v = 1 + static_cast<int>(rnd() * 20); break;
          case 1: v = 1 + (i % rank == j % rank ? 50 : 0); break;
          case 2: v = 5 + (i == j ? 100 : 0) + static_cast<int>(rnd() * 3); break;
          case 3: v = (i % 3 + 1) * (j % 4 + 1); break;
          default: v = 1 + static_cast<int>(rnd() * 3) + (i / 10 == j / 10 ? 20 : 0); break;
        }
        p[static_cast<size_t>(i) * nc + j] = v;
      }
    std::vector<double> r(nr), c(nc);
    std::vector<long> start(nc + 1);
    tri_starts(nc, start.data());
    std::vector<double> s(start[nc]);
    double inertia = 0;
    ASSERT_EQ(simple_matrix(p.data(), nr, nc, r.data(), c.data(), s.data(), start.data(), &inertia), 1);
    const double floor = rnd() < 0.5 ? 0.001 : 0.01;
    std::vector<double> values(nc), vec(static_cast<size_t>(nc) * nc);
    const int k = sym_eigen(nc, s.data(), start.data(), nc, values.data(), vec.data(), floor);
    std::vector<double> full(static_cast<size_t>(nc) * nc), want(nc);
    for (int i = 0; i < nc; ++i)
      for (int j = 0; j < nc; ++j) full[static_cast<size_t>(i) * nc + j] = tri_get(s.data(), start.data(), i, j);
    ASSERT_EQ(LAPACKE_dsyevd(LAPACK_ROW_MAJOR, 'N', 'U', nc, full.data(), nc, want.data()), 0);
    std::sort(want.rbegin(), want.rend());
    int above = 0;
    while (above < nc && want[above] >= floor) ++above;
    // An eigenvalue within rounding of the floor may fall either way.
    const bool tie = (above > 0 && want[above - 1] < floor * (1 + 1e-12)) ||
                     (above < nc && want[above] > floor * (1 - 1e-12));
    if (!tie) {
      ASSERT_EQ(k, above);
    }
    const double nrm = std::max(want[0], 1e-300);
    for (int a = 0; a < k; ++a) {
      EXPECT_NEAR(values[a], want[a], 1e-12 * nrm) << a;
      const double* v = &vec[static_cast<size_t>(a) * nc];
      double worst = 0;
      for (int i = 0; i < nc; ++i) {
        double sv = 0;
        for (int j = 0; j < nc; ++j) sv += tri_get(s.data(), start.data(), i, j) * v[j];
        worst = std::max(worst, std::fabs(sv - values[a] * v[i]));
      }
      EXPECT_LE(worst, 1e-11 * nrm) << "equation of axis " << a;
      for (int b = 0; b <= a; ++b) {
        double dot = 0;
        for (int i = 0; i < nc; ++i) dot += v[i] * vec[static_cast<size_t>(b) * nc + i];
        EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-11) << a << " " << b;
      }
    }
  }
}

TEST(CorrServ, EigensolverRefusedMemory) {
  const int n = 3;
  std::vector<long> start(n + 1);
  tri_starts(n, start.data());
  std::vector<double> s = {2, 1, 2, 0, 1, 2}, values(n), vec(n * n);
  const long live = alloc_live_blocks();
  for (int k = 1; k <= 6; ++k) {
    alloc_fail_at(k);
    EXPECT_EQ(sym_eigen(n, s.data(), start.data(), n, values.data(), vec.data()), -1) << k;
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
  EXPECT_EQ(sym_eigen(n, s.data(), start.data(), n, values.data(), vec.data()), n);
  EXPECT_NEAR(values[0], 2 + std::sqrt(2.0), 1e-14);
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
