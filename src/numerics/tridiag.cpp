// tridiag: the wanted eigenpairs of a symmetric tridiagonal matrix (see
// the header).
#include "numerics/tridiag.h"

#include <lapacke.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "base/_alloc.h"

// The two stages of LAPACK's dstemr, called separately so that vectors are
// made for an index range only (the DOL:DOU arguments of dlarrv exist for
// that). Fortran calling convention: every argument by address, the length
// of a character argument appended.
extern "C" {
void dlarre_(const char* range, const int* n, double* vl, double* vu, const int* il, const int* iu, double* d,
             double* e, double* e2, const double* rtol1, const double* rtol2, const double* spltol, int* nsplit,
             int* isplit, int* m, double* w, double* werr, double* wgap, int* iblock, int* indexw, double* gers,
             double* pivmin, double* work, int* iwork, int* info, size_t range_len);
void dlarrv_(const int* n, const double* vl, const double* vu, double* d, double* l, const double* pivmin,
             const int* isplit, const int* m, const int* dol, const int* dou, const double* minrgp,
             const double* rtol1, const double* rtol2, double* w, double* werr, double* wgap, const int* iblock,
             const int* indexw, const double* gers, double* z, const int* ldz, int* isuppz, double* work,
             int* iwork, int* info);
}

namespace {

// Below this order divide and conquer costs next to nothing.
constexpr int kMrrrOrder = 32;

// The number of eigenvalues at or above x: the negative pivots of the
// factorisation of T - xI (Sturm count), a pivot too close to zero
// replaced by a tiny negative one as bisection does.
int count_above(int n, const double* d, const double* e, double x) {
  if (!std::isfinite(x)) return x < 0 ? n : 0;
  double emax = 1;
  for (int j = 0; j + 1 < n; ++j) emax = std::max(emax, e[j] * e[j]);
  const double pivmin = DBL_MIN * emax;
  int below = 0;
  double q = 0;
  for (int j = 0; j < n; ++j) {
    q = d[j] - x - (j > 0 ? e[j - 1] * e[j - 1] / q : 0);
    if (std::fabs(q) < pivmin) q = -pivmin;
    if (q < 0) ++below;
  }
  return n - below;
}

// The relatively robust representations on the wanted range. 1 done (k
// pairs), 0 when the path does not apply or fails, -1 refused memory.
int mrrr_top(int n, const double* d0, const double* e0, int m, double floor, double* values, double* z, int* k) {
  // The norm range in which the stages work without scaling (as dstemr).
  const double safmin = DBL_MIN, eps = DBL_EPSILON;
  const double smlnum = safmin / eps, bignum = 1 / smlnum;
  const double rmin = std::sqrt(smlnum), rmax = std::min(std::sqrt(bignum), 1 / std::sqrt(std::sqrt(safmin)));
  double tnrm = 0;
  for (int j = 0; j < n; ++j) tnrm = std::max(tnrm, std::fabs(d0[j]));
  for (int j = 0; j + 1 < n; ++j) tnrm = std::max(tnrm, std::fabs(e0[j]));
  if (!(tnrm >= rmin && tnrm <= rmax)) return 0;

  const size_t un = static_cast<size_t>(n);
  TrackedArray<double> d(un, "tridiag", __LINE__), e(un, "tridiag", __LINE__), e2(un, "tridiag", __LINE__);
  TrackedArray<double> w(un, "tridiag", __LINE__), werr(un, "tridiag", __LINE__), wgap(un, "tridiag", __LINE__);
  TrackedArray<double> gers(2 * un, "tridiag", __LINE__), work(12 * un, "tridiag", __LINE__);
  TrackedArray<int> isplit(un, "tridiag", __LINE__), iblock(un, "tridiag", __LINE__);
  TrackedArray<int> indexw(un, "tridiag", __LINE__), iwork(7 * un, "tridiag", __LINE__);
  TrackedArray<int> isuppz(2 * un, "tridiag", __LINE__), order(un, "tridiag", __LINE__);
  if (!d || !e || !e2 || !w || !werr || !wgap || !gers || !work || !isplit || !iblock || !indexw || !iwork ||
      !isuppz || !order)
    return -1;
  std::copy(d0, d0 + n, d.get());
  std::copy(e0, e0 + n - 1, e.get());
  for (int j = 0; j + 1 < n; ++j) e2[j] = e[j] * e[j];

  // Tolerances and splitting as dstemr sets them when vectors are wanted
  // and relative accuracy is not asked for.
  const double rtol1 = std::sqrt(eps), rtol2 = std::max(std::sqrt(eps) * 5e-3, 4 * eps), spltol = -eps;
  const double minrgp = 1e-3;
  double vl = 0, vu = 0, pivmin = 0;
  const int il = 0, iu = 0;
  int nsplit = 0, found = 0, info = 0;
  dlarre_("A", &n, &vl, &vu, &il, &iu, d.get(), e.get(), e2.get(), &rtol1, &rtol2, &spltol, &nsplit, isplit.get(),
          &found, w.get(), werr.get(), wgap.get(), iblock.get(), indexw.get(), gers.get(), &pivmin, work.get(),
          iwork.get(), &info, 1);
  if (info != 0 || found != n) return 0;

  // The eigenvalues come per block, shifted by the block's base point
  // (kept in e at the block's last index): the wanted ones, largest first.
  auto unshifted = [&](int j) { return w[j] + e[isplit[iblock[j] - 1] - 1]; };
  int wanted = 0;
  for (int j = 0; j < n; ++j)
    if (unshifted(j) >= floor) order[wanted++] = j;
  std::sort(order.get(), order.get() + wanted, [&](int a, int b) { return unshifted(a) > unshifted(b); });
  wanted = std::min(wanted, m);
  if (wanted == 0) {
    *k = 0;
    return 1;
  }
  // Vectors for the index range that holds them all (one block: the top
  // of its ascending list).
  int dol = n, dou = 1;
  for (int a = 0; a < wanted; ++a) {
    dol = std::min(dol, order[a] + 1);
    dou = std::max(dou, order[a] + 1);
  }
  dlarrv_(&n, &vl, &vu, d.get(), e.get(), &pivmin, isplit.get(), &found, &dol, &dou, &minrgp, &rtol1, &rtol2,
          w.get(), werr.get(), wgap.get(), iblock.get(), indexw.get(), gers.get(), z, &n, isuppz.get(), work.get(),
          iwork.get(), &info);
  if (info != 0) return 0;
  // w now holds the refined, unshifted eigenvalues of the range.
  int kept = 0;
  for (int j = dol - 1; j < dou; ++j) {
    if (!std::isfinite(w[j])) return 0;
    if (w[j] >= floor) order[kept++] = j;
  }
  std::sort(order.get(), order.get() + kept, [&](int a, int b) { return w[a] > w[b]; });
  kept = std::min(kept, m);
  // The columns to the front, largest first, through a scratch copy.
  TrackedArray<double> cols(un * static_cast<size_t>(kept), "tridiag", __LINE__);
  if (!cols) return -1;
  for (int a = 0; a < kept; ++a) {
    values[a] = w[order[a]];
    std::copy(z + static_cast<size_t>(order[a]) * un, z + static_cast<size_t>(order[a] + 1) * un,
              cols.get() + static_cast<size_t>(a) * un);
  }
  std::copy(cols.get(), cols.get() + un * static_cast<size_t>(kept), z);
  *k = kept;
  return 1;
}

// Divide and conquer on every pair; the wanted ones are kept.
int dc_top(int n, const double* d0, const double* e0, int m, double floor, double* values, double* z) {
  const size_t un = static_cast<size_t>(n);
  TrackedArray<double> d(un, "tridiag", __LINE__), e(un, "tridiag", __LINE__);
  if (!d || !e) return -1;
  std::copy(d0, d0 + n, d.get());
  std::copy(e0, e0 + std::max(n - 1, 0), e.get());
  double lwork_q = 0;
  lapack_int liwork_q = 0;
  if (LAPACKE_dstedc_work(LAPACK_COL_MAJOR, 'I', n, d.get(), e.get(), z, n, &lwork_q, -1, &liwork_q, -1) != 0)
    return -2;
  TrackedArray<double> work(static_cast<size_t>(lwork_q) + 1, "tridiag", __LINE__);
  TrackedArray<lapack_int> iwork(static_cast<size_t>(liwork_q) + 1, "tridiag", __LINE__);
  if (!work || !iwork) return -1;
  if (LAPACKE_dstedc_work(LAPACK_COL_MAJOR, 'I', n, d.get(), e.get(), z, n, work.get(),
                          static_cast<lapack_int>(work.size()), iwork.get(),
                          static_cast<lapack_int>(iwork.size())) != 0)
    return -2;
  // Ascending order: the wanted ones are the last columns, reversed.
  int got = 0;
  while (got < m && got < n && d[un - 1 - got] >= floor) ++got;
  for (int a = 0; a < got; ++a) values[a] = d[un - 1 - a];
  for (int a = 0; a < got / 2; ++a)
    std::swap_ranges(z + static_cast<size_t>(n - 1 - a) * un, z + static_cast<size_t>(n - a) * un,
                     z + static_cast<size_t>(n - got + a) * un);
  if (got > 0) std::copy(z + (un - got) * un, z + un * un, z);
  return got;
}

}  // namespace

int tridiag_top(int n, const double* d, const double* e, int m, double floor, double* values, double* z) {
  if (n <= 0 || m <= 0) return 0;
  if (n >= kMrrrOrder && 4 * count_above(n, d, e, floor) <= 3 * n) {
    int k = 0;
    const int r = mrrr_top(n, d, e, m, floor, values, z, &k);
    if (r == 1) return k;
    if (r < 0) return -1;
  }
  return dc_top(n, d, e, m, floor, values, z);
}
