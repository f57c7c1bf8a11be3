// corrserv: the numerical engine of correspondence analysis (see the
// header for the formulas).
#include "multivariate/corrserv.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/_alloc.h"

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
  // Column-major lower triangle: element (k, l), l <= k, at a[l * n + k].
  for (int k = 0; k < n; ++k)
    for (int l = 0; l <= k; ++l) a[static_cast<size_t>(l) * n + k] = s[start[k] + l];
  // Three steps, so that only the axes kept are carried back to the
  // matrix: the reduction to tridiagonal form, the eigenpairs of the
  // tridiagonal matrix (divide and conquer), and the reflections of the
  // reduction applied to the wanted vectors alone.
  const lapack_int nl = n;
  double lwork_q[3] = {0, 0, 0};
  lapack_int liwork_q = 0;
  if (LAPACKE_dsytrd_work(LAPACK_COL_MAJOR, 'L', nl, a.get(), nl, d.get(), e.get(), tau.get(), &lwork_q[0], -1) != 0 ||
      LAPACKE_dstedc_work(LAPACK_COL_MAJOR, 'I', nl, d.get(), e.get(), z.get(), nl, &lwork_q[1], -1, &liwork_q, -1) != 0 ||
      LAPACKE_dormtr_work(LAPACK_COL_MAJOR, 'L', 'L', 'N', nl, nl, a.get(), nl, tau.get(), z.get(), nl, &lwork_q[2],
                          -1) != 0)
    return -2;
  const lapack_int lwork = static_cast<lapack_int>(*std::max_element(lwork_q, lwork_q + 3)) + 1;
  const lapack_int liwork = liwork_q + 1;
  TrackedArray<double> work(static_cast<size_t>(lwork), "corrserv", __LINE__);
  TrackedArray<lapack_int> iwork(static_cast<size_t>(liwork), "corrserv", __LINE__);
  if (!work || !iwork) return -1;
  if (LAPACKE_dsytrd_work(LAPACK_COL_MAJOR, 'L', nl, a.get(), nl, d.get(), e.get(), tau.get(), work.get(), lwork) != 0)
    return -2;
  if (n > 1 &&
      LAPACKE_dstedc_work(LAPACK_COL_MAJOR, 'I', nl, d.get(), e.get(), z.get(), nl, work.get(), lwork, iwork.get(),
                          liwork) != 0)
    return -2;
  if (n == 1) z[0] = 1;
  // The eigenvalues come in ascending order, vector k in column k of z:
  // the wanted ones are the last columns, down to the floor.
  int got = 0;
  while (got < m && d[static_cast<size_t>(n - 1 - got)] >= floor) ++got;
  if (got == 0) return 0;
  double* kept = z.get() + static_cast<size_t>(n - got) * n;
  if (n > 1 && LAPACKE_dormtr_work(LAPACK_COL_MAJOR, 'L', 'L', 'N', nl, got, a.get(), nl, tau.get(), kept, nl,
                                   work.get(), lwork) != 0)
    return -2;
  for (int k = 0; k < got; ++k) {
    const int from = got - 1 - k;
    values[k] = d[static_cast<size_t>(n - got + from)];
    double* v = vec + static_cast<size_t>(k) * n;
    std::copy(kept + static_cast<size_t>(from) * n, kept + static_cast<size_t>(from + 1) * n, v);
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
  // The cross products sum_i p_ik p_il / r_i as one symmetric rank-k
  // update (BLAS dsyrk) of the proportions divided by the roots of their
  // row sums, into a square scratch matrix whose lower triangle is packed.
  std::vector<double> y, x, roots;
  try {
    roots.resize(static_cast<size_t>(nc));
    y.resize(static_cast<size_t>(cells));
    x.resize(static_cast<size_t>(nc) * nc);
  } catch (const std::bad_alloc&) {
    y.clear();
  }
  if (!y.empty()) {
    for (int i = 0; i < nr; ++i) {
      const double root = std::sqrt(r[i]);
      for (int j = 0; j < nc; ++j) y[static_cast<size_t>(i) * nc + j] = p[static_cast<long>(i) * nc + j] / root;
    }
    cblas_dsyrk(CblasRowMajor, CblasLower, CblasTrans, nc, nr, 1.0, y.data(), nc, 0.0, x.data(), nc);
    for (int k = 0; k < nc; ++k)
      std::copy(x.data() + static_cast<size_t>(k) * nc, x.data() + static_cast<size_t>(k) * nc + k + 1, s + start[k]);
  } else {
    // No room for the scratch matrices: the same sums, one at a time.
    for (int k = 0; k < nc; ++k)
      for (int l = 0; l <= k; ++l) {
        double sum = 0;
        for (int i = 0; i < nr; ++i)
          sum += p[static_cast<long>(i) * nc + k] / r[i] * p[static_cast<long>(i) * nc + l];
        s[start[k] + l] = sum;
      }
  }
  // The roots of the column sums, made once when there was room for them.
  const bool rooted = roots.size() == static_cast<size_t>(nc);
  for (int j = 0; rooted && j < nc; ++j) roots[static_cast<size_t>(j)] = std::sqrt(c[j]);
  double trace = 0;
  for (int k = 0; k < nc; ++k) {
    const double sk = rooted ? roots[static_cast<size_t>(k)] : std::sqrt(c[k]);
    for (int l = 0; l <= k; ++l) {
      const double sl = rooted ? roots[static_cast<size_t>(l)] : std::sqrt(c[l]);
      double& e = s[start[k] + l];
      e = e / (sk * sl) - sk * sl / t;
    }
    trace += s[start[k] + k];
  }
  *spur = trace;
  return 1;
}

void simple_start(int n, double* x) {
  if (n <= 0) return;
  const double dn = n;
  const double t = (2 * dn * dn + 3 * dn + 1) / (6 * std::sqrt(dn));
  for (int l = 0; l < n; ++l) x[l] = l * t;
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

void multiple_start(int q, const int* cum, const int* z, double* x) {
  double ss = 0;
  for (int v = 0; v < q; ++v) {
    const int grd = cum[v + 1] - cum[v];
    for (int j = cum[v]; j < cum[v + 1]; ++j) {
      x[j] = static_cast<double>(z[j]) / grd;
      ss += x[j] * x[j];
    }
  }
  if (ss > 0)
    for (int j = 0; j < cum[q]; ++j) x[j] /= ss;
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
