// corrserv: the numerical engine of correspondence analysis (see the
// header for the formulas).
#include "multivariate/corrserv.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "base/_alloc.h"
#include "numerics/tridiag.h"

void tri_starts(int n, long* start) {
  start[0] = 0;
  for (int k = 1; k <= n; ++k) start[k] = start[k - 1] + k;
}

void fix_sign(int n, double* v) {
  double big = 0;
  for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(v[j]));
  if (!(big > 0)) return;
  // Entries equal in magnitude up to rounding count as a tie, so the first
  // of them decides whatever the last bits of the solver.
  for (int j = 0; j < n; ++j)
    if (std::fabs(v[j]) >= big * (1 - 1e-9)) {
      if (v[j] < 0)
        for (int k = 0; k < n; ++k) v[k] = -v[k];
      return;
    }
}

int sym_eigen(int n, const double* s, const long* start, int m, double* values, double* vec, double floor) {
  if (n <= 0 || m <= 0) return 0;
  m = std::min(m, n);
  const size_t nn = static_cast<size_t>(n) * n;
  TrackedArray<double> a(nn, "corrserv", __LINE__);
  TrackedArray<double> d(static_cast<size_t>(n), "corrserv", __LINE__);
  TrackedArray<double> e(static_cast<size_t>(n), "corrserv", __LINE__);
  TrackedArray<double> tau(static_cast<size_t>(n), "corrserv", __LINE__);
  TrackedArray<double> z(nn, "corrserv", __LINE__);
  if (!a || !d || !e || !tau || !z) return -1;
  // Column-major upper triangle: element (l, k), l <= k, at a[k * n + l],
  // so that each packed row is one contiguous column.
  for (int k = 0; k < n; ++k) std::copy(s + start[k], s + start[k] + k + 1, a.get() + static_cast<size_t>(k) * n);
  // Three steps, so that only the axes kept are made: the reduction to
  // tridiagonal form, the wanted eigenpairs of the tridiagonal matrix, and
  // the reflections of the reduction applied to those vectors alone.
  const lapack_int nl = n;
  double lwork_q[2] = {0, 0};
  if (LAPACKE_dsytrd_work(LAPACK_COL_MAJOR, 'U', nl, a.get(), nl, d.get(), e.get(), tau.get(), &lwork_q[0], -1) != 0 ||
      LAPACKE_dormtr_work(LAPACK_COL_MAJOR, 'L', 'U', 'N', nl, nl, a.get(), nl, tau.get(), z.get(), nl, &lwork_q[1],
                          -1) != 0)
    return -2;
  const lapack_int lwork = static_cast<lapack_int>(std::max(lwork_q[0], lwork_q[1])) + 1;
  TrackedArray<double> work(static_cast<size_t>(lwork), "corrserv", __LINE__);
  if (!work) return -1;
  if (LAPACKE_dsytrd_work(LAPACK_COL_MAJOR, 'U', nl, a.get(), nl, d.get(), e.get(), tau.get(), work.get(), lwork) != 0)
    return -2;
  const int got = tridiag_top(n, d.get(), e.get(), m, floor, values, z.get());
  if (got <= 0) return got;
  if (n > 1 && LAPACKE_dormtr_work(LAPACK_COL_MAJOR, 'L', 'U', 'N', nl, got, a.get(), nl, tau.get(), z.get(), nl,
                                   work.get(), lwork) != 0)
    return -2;
  for (int k = 0; k < got; ++k) {
    double* v = vec + static_cast<size_t>(k) * n;
    std::copy(z.get() + static_cast<size_t>(k) * n, z.get() + static_cast<size_t>(k + 1) * n, v);
    fix_sign(n, v);
  }
  return got;
}

int corr_accur(double eps4) {
  // Powers of ten made by repeated division drift above the exact value
  // (1e-6 comes out as 1.0000000000000002e-6), so the comparison allows
  // for that rounding.
  double x = 1;
  int accur = 1;
  while (accur < 8) {
    x /= 10;
    if (x <= eps4 * (1 + 1e-9)) break;
    ++accur;
  }
  return accur + 1;
}

int simple_matrix(double* p, int nr, int nc, double* r, double* c, double* s, const long* start, double* spur) {
  double n = 0;
  const long cells = static_cast<long>(nr) * nc;
  for (long k = 0; k < cells; ++k) n += p[k];
  if (!(n > 0)) return 0;
  for (long k = 0; k < cells; ++k) p[k] /= n;
  double t = 0;
  for (int i = 0; i < nr; ++i) r[i] = 0;
  for (int j = 0; j < nc; ++j) c[j] = 0;
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) {
      const double x = p[static_cast<long>(i) * nc + j];
      r[i] += x;
      c[j] += x;
      t += x;
    }
  for (int i = 0; i < nr; ++i)
    if (r[i] <= 0) return 0;
  for (int j = 0; j < nc; ++j)
    if (c[j] <= 0) return 0;
  // The matrix as the cross products of the standardised residuals
  // x_ij = (p_ij - r_i c_j / t) / sqrt(r_i c_j), one symmetric rank-k
  // update (BLAS dsyrk) into a square scratch matrix whose lower triangle
  // is packed. The same as sum_i p_ik p_il / (r_i sqrt(c_k c_l)) -
  // sqrt(c_k c_l) / t, without the cancellation of that difference.
  // Scratch without zero filling (every element is written before use).
  std::unique_ptr<double[]> inv_root(new (std::nothrow) double[static_cast<size_t>(nc)]);
  std::unique_ptr<double[]> y(new (std::nothrow) double[static_cast<size_t>(cells)]);
  std::unique_ptr<double[]> x(new (std::nothrow) double[static_cast<size_t>(nc) * nc]);
  double trace = 0;
  if (inv_root && y && x) {
    for (int j = 0; j < nc; ++j) inv_root[j] = 1 / std::sqrt(c[j]);
    for (int i = 0; i < nr; ++i) {
      const double ri = r[i], inv_ri = 1 / std::sqrt(ri);
      const double* pi = p + static_cast<long>(i) * nc;
      double* yi = y.get() + static_cast<size_t>(i) * nc;
      for (int j = 0; j < nc; ++j) yi[j] = (pi[j] - ri * c[j] / t) * (inv_ri * inv_root[j]);
    }
    cblas_dsyrk(CblasRowMajor, CblasLower, CblasTrans, nc, nr, 1.0, y.get(), nc, 0.0, x.get(), nc);
    for (int k = 0; k < nc; ++k) {
      std::copy(x.get() + static_cast<size_t>(k) * nc, x.get() + static_cast<size_t>(k) * nc + k + 1, s + start[k]);
      trace += s[start[k] + k];
    }
  } else {
    // No room for the scratch matrices: the same matrix, one sum at a time.
    for (int k = 0; k < nc; ++k) {
      const double sk = std::sqrt(c[k]);
      for (int l = 0; l <= k; ++l) {
        const double sl = std::sqrt(c[l]);
        double sum = 0;
        for (int i = 0; i < nr; ++i)
          sum += p[static_cast<long>(i) * nc + k] / r[i] * p[static_cast<long>(i) * nc + l];
        s[start[k] + l] = sum / (sk * sl) - sk * sl / t;
      }
      trace += s[start[k] + k];
    }
  }
  *spur = trace;
  return 1;
}

void burt_standardize(double* s, const long* start, int J, const double* f, const double* n) {
  for (int i = 0; i < J; ++i)
    for (int j = 0; j <= i; ++j) {
      double& e = s[start[i] + j];
      if (f[i] <= 0 || f[j] <= 0 || n[i] <= 0 || n[j] <= 0) {
        e = 0;
        continue;
      }
      e = e / (std::sqrt(n[i]) * std::sqrt(n[j])) - std::sqrt(f[i]) * std::sqrt(f[j]);
    }
}

void simple_coords(const double* p, int nr, int nc, const double* r, const double* c, const double* values, int m,
                   const double* vec, double* coords) {
  const int g = nr + nc;
  if (m <= 0) return;
  for (int k = 0; k < m; ++k) {
    const double* v = vec + static_cast<long>(k) * nc;
    double* row = coords + static_cast<long>(k) * g;
    for (int j = 0; j < nc; ++j) row[nr + j] = v[j] / std::sqrt(c[j]);
  }
  // The sums over the columns for every axis and row at once (one matrix
  // product: the column points of m axes times the transposed table).
  cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasTrans, m, nr, nc, 1.0, coords + nr, g, p, nc, 0.0, coords, g);
  for (int k = 0; k < m; ++k) {
    double* row = coords + static_cast<long>(k) * g;
    const double sl = std::sqrt(values[k]);
    for (int i = 0; i < nr; ++i) row[i] = sl > 0 ? row[i] / (r[i] * sl) : 0;
  }
}

void multiple_coords(int J, int q, const double* f, int m, double* coords) {
  const double sq = std::sqrt(static_cast<double>(q));
  for (int k = 0; k < m; ++k) {
    double* row = coords + static_cast<long>(k) * J;
    for (int j = 0; j < J; ++j) row[j] = f[j] > 0 ? row[j] * sq / std::sqrt(f[j]) : 0;
  }
}

double axis_divisor(int ordin, double lambda) {
  if (lambda < 0) lambda = 0;
  return ordin ? std::sqrt((std::sqrt(lambda) + 1) / 2) : std::sqrt(lambda);
}

double object_score(int q, const int* cum, const int* cats, const double* coord, double d, int* present) {
  double sum = 0;
  int n = 0;
  for (int v = 0; v < q; ++v) {
    const int c = cats[v];
    if (c < 0 || c >= cum[v + 1] - cum[v]) continue;
    sum += coord[cum[v] + c];
    ++n;
  }
  if (present) *present = n;
  return d > 0 ? sum / (d * q) : 0;
}

ReportLine simple_report(const double* p, int nr, int nc, const double* r, const double* c, bool rows, int i,
                         double lambda, double a) {
  ReportLine line;
  line.coord = std::sqrt(lambda > 0 ? lambda : 0) * a;
  // Squared chi-square distance of the profile from the centre.
  double d2 = 0;
  if (rows) {
    for (int j = 0; j < nc; ++j) {
      const double e = p[static_cast<long>(i) * nc + j] / r[i] - c[j];
      d2 += e * e / c[j];
    }
    line.contribution = r[i] * a * a;
  } else {
    for (int k = 0; k < nr; ++k) {
      const double e = p[static_cast<long>(k) * nc + i] / c[i] - r[k];
      d2 += e * e / r[k];
    }
    line.contribution = c[i] * a * a;
  }
  // A profile at the centre has no direction: its quality is left blank.
  if (d2 > 1e-15) {
    line.quality = line.coord * line.coord / d2;
    line.has_quality = true;
  }
  return line;
}

bool multiple_report(double f, int q, double lambda, double a, ReportLine* line) {
  if (!(f > 0) || f >= 1 || q <= 0) return false;
  line->coord = std::sqrt(lambda > 0 ? lambda : 0) * a;
  // The squared distance of a category from the centre is 1/f - 1.
  line->quality = line->coord * line->coord / (1 / f - 1);
  line->has_quality = true;
  line->contribution = f / q * a * a;
  return true;
}
