// corrserv: the numerical engine of correspondence analysis (see the
// header for the formulas).
#include "multivariate/corrserv.h"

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

int sym_eigen(int n, const double* s, const long* start, int m, double* values, double* vec) {
  if (n <= 0 || m <= 0) return 0;
  m = std::min(m, n);
  const size_t nn = static_cast<size_t>(n) * n;
  TrackedArray<double> a(nn, "corrserv", __LINE__);
  TrackedArray<double> w(static_cast<size_t>(n), "corrserv", __LINE__);
  TrackedArray<double> z(static_cast<size_t>(n) * m, "corrserv", __LINE__);
  TrackedArray<lapack_int> support(2 * static_cast<size_t>(m), "corrserv", __LINE__);
  if (!a || !w || !z || !support) return -1;
  // Column-major lower triangle: element (k, l), l <= k, at a[l * n + k].
  for (int k = 0; k < n; ++k)
    for (int l = 0; l <= k; ++l) a[static_cast<size_t>(l) * n + k] = s[start[k] + l];
  lapack_int found = 0;
  const lapack_int nl = n, il = n - m + 1, iu = n;
  double lwork_q = 0;
  lapack_int liwork_q = 0;
  if (LAPACKE_dsyevr_work(LAPACK_COL_MAJOR, 'V', 'I', 'L', nl, a.get(), nl, 0, 0, il, iu, 0, &found, w.get(),
                          z.get(), nl, support.get(), &lwork_q, -1, &liwork_q, -1) != 0)
    return -2;
  const lapack_int lwork = static_cast<lapack_int>(lwork_q) + 1, liwork = liwork_q + 1;
  TrackedArray<double> work(static_cast<size_t>(lwork), "corrserv", __LINE__);
  TrackedArray<lapack_int> iwork(static_cast<size_t>(liwork), "corrserv", __LINE__);
  if (!work || !iwork) return -1;
  if (LAPACKE_dsyevr_work(LAPACK_COL_MAJOR, 'V', 'I', 'L', nl, a.get(), nl, 0, 0, il, iu, 0, &found, w.get(),
                          z.get(), nl, support.get(), work.get(), lwork, iwork.get(), liwork) != 0)
    return -2;
  // dsyevr gives them in ascending order; vector k is column k of z.
  const int got = static_cast<int>(found);
  for (int k = 0; k < got; ++k) {
    const int from = got - 1 - k;
    values[k] = w[static_cast<size_t>(from)];
    double* v = vec + static_cast<size_t>(k) * n;
    std::copy(z.get() + static_cast<size_t>(from) * n, z.get() + static_cast<size_t>(from + 1) * n, v);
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

namespace {

typedef double Real4 __attribute__((vector_size(32)));

constexpr int kTileRows = 4;  // columns k of the table per tile
constexpr int kTileCols = 8;  // columns l of the table per tile (two vectors)

// The cross products x_kl = sum over i, in row order, of q_ik * p_il with
// q_ik = p_ik / r_i, for k >= l: each product and each partial sum is
// rounded as in the plain loop, so tiles, edges and the plain loop agree
// to the bit. Tiles of 4 x 8 keep their sums in registers while the rows
// go by. q is nr x nc, row-major like p; x receives the lower triangle in
// the packed layout of s.
__attribute__((always_inline)) inline void cross_products(const double* p, const double* q, int nr, int nc,
                                                          double* x, const long* start) {
  const Real4 zero = {0, 0, 0, 0};
  for (int k0 = 0; k0 < nc; k0 += kTileRows) {
    const int kn = std::min(kTileRows, nc - k0);
    const int lend = k0 + kn;  // l < lend covers l <= k for every k of the tile
    int l0 = 0;
    for (; l0 + kTileCols <= lend; l0 += kTileCols) {
      Real4 acc[kTileRows][2];
      for (int a = 0; a < kTileRows; ++a) acc[a][0] = acc[a][1] = zero;
      for (int i = 0; i < nr; ++i) {
        const double* pi = p + static_cast<long>(i) * nc + l0;
        const double* qi = q + static_cast<long>(i) * nc + k0;
        Real4 p0, p1;
        std::memcpy(&p0, pi, sizeof p0);
        std::memcpy(&p1, pi + 4, sizeof p1);
        for (int a = 0; a < kTileRows; ++a) {
          const Real4 qa = zero + (a < kn ? qi[a] : 0.0);
          acc[a][0] = acc[a][0] + qa * p0;
          acc[a][1] = acc[a][1] + qa * p1;
        }
      }
      for (int a = 0; a < kn; ++a) {
        const int k = k0 + a;
        double row[kTileCols];
        std::memcpy(row, acc[a], sizeof row);
        for (int b = 0; b < kTileCols && l0 + b <= k; ++b) x[start[k] + l0 + b] = row[b];
      }
    }
    // The columns l left over at the tile's end, one sum at a time.
    for (int a = 0; a < kn; ++a) {
      const int k = k0 + a;
      for (int l = l0; l <= k; ++l) {
        double sum = 0;
        for (int i = 0; i < nr; ++i) sum += q[static_cast<long>(i) * nc + k] * p[static_cast<long>(i) * nc + l];
        x[start[k] + l] = sum;
      }
    }
  }
}

__attribute__((target("avx2"))) void cross_products_avx2(const double* p, const double* q, int nr, int nc,
                                                         double* x, const long* start) {
  cross_products(p, q, nr, nc, x, start);
}

void cross_products_baseline(const double* p, const double* q, int nr, int nc, double* x, const long* start) {
  cross_products(p, q, nr, nc, x, start);
}

bool g_avx2 = __builtin_cpu_supports("avx2");

}  // namespace

void corr_kernel_avx2(bool on) { g_avx2 = on && __builtin_cpu_supports("avx2"); }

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
  // The proportions divided by their row sums, for the cross products.
  std::vector<double> q;
  try {
    q.resize(static_cast<size_t>(cells));
  } catch (const std::bad_alloc&) {
  }
  if (!q.empty()) {
    for (int i = 0; i < nr; ++i)
      for (int j = 0; j < nc; ++j) q[static_cast<size_t>(i) * nc + j] = p[static_cast<long>(i) * nc + j] / r[i];
    (g_avx2 ? cross_products_avx2 : cross_products_baseline)(p, q.data(), nr, nc, s, start);
  } else {
    // No room for the quotients: the same sums, each quotient made when used.
    for (int k = 0; k < nc; ++k)
      for (int l = 0; l <= k; ++l) {
        double sum = 0;
        for (int i = 0; i < nr; ++i)
          sum += p[static_cast<long>(i) * nc + k] / r[i] * p[static_cast<long>(i) * nc + l];
        s[start[k] + l] = sum;
      }
  }
  double trace = 0;
  for (int k = 0; k < nc; ++k) {
    const double sk = std::sqrt(c[k]);
    for (int l = 0; l <= k; ++l) {
      const double sl = std::sqrt(c[l]);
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
  for (int k = 0; k < m; ++k) {
    const double* v = vec + static_cast<long>(k) * nc;
    double* row = coords + static_cast<long>(k) * g;
    for (int j = 0; j < nc; ++j) row[nr + j] = v[j] / std::sqrt(c[j]);
    const double sl = std::sqrt(values[k]);
    for (int i = 0; i < nr; ++i) {
      double sum = 0;
      for (int j = 0; j < nc; ++j) sum += p[static_cast<long>(i) * nc + j] * row[nr + j];
      row[i] = sl > 0 ? sum / (r[i] * sl) : 0;
    }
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
