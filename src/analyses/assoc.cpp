// The coefficients of association of a two-way table.
#include <cmath>
#include <limits>
#include <vector>

#include "analyses/mes_ass.h"
#include "tables/table.h"

void chi_mes(const double* t, int nr, int nc, const double* rm, const double* cm, double n, double* chi,
             double* cramer, double* tschuprow, int* df) {
  double x2 = 0;
  if (n > 0) {
    for (int i = 0; i < nr; ++i)
      for (int j = 0; j < nc; ++j) {
        const double o = t[static_cast<long>(i) * nc + j];
        const double e = rm[i] * cm[j] / n;
        if (o == EXCLUDED_CELL || !(e > 0)) continue;
        x2 += (o - e) * (o - e) / e;
      }
  }
  *chi = x2;
  *df = (nr - 1) * (nc - 1);
  const int mn = nr < nc ? nr : nc;
  if (x2 <= 0 || n <= 0) {
    *cramer = 0;
    *tschuprow = 0;
    return;
  }
  *cramer = mn > 1 ? std::sqrt(x2 / (n * (mn - 1))) : 0;
  *tschuprow = *df > 0 ? std::sqrt(x2 / n / std::sqrt(static_cast<double>(*df))) : 0;
}

double cont_coef(double chi, double n) {
  if (chi < 0 || chi + n <= 0) return 0;
  return std::sqrt(chi / (chi + n));
}

namespace {

// Index of the first maximum of count values at stride step from p.
int first_max(const double* p, int count, long step, double* value) {
  int at = 0;
  double best = p[0];
  for (int k = 1; k < count; ++k)
    if (p[k * step] > best) {
      best = p[k * step];
      at = k;
    }
  *value = best;
  return at;
}

// Lambda of predicting the variable along the inner index, from the maxima
// of each outer line; status 1 when it is 0 by rule.
int lambda(const double* t, int outer, int inner, long outer_step, long inner_step, const double* inner_marg,
           double n, double* lam, double* se) {
  double mx = 0;
  const int modal0 = first_max(t, inner, inner_step, &mx);
  double mmarg = 0;
  const int modal = first_max(inner_marg, inner, 1, &mmarg);
  double sum = 0, sum_modal = 0;
  bool all_in_first = true;
  for (int i = 0; i < outer; ++i) {
    double m = 0;
    const int at = first_max(t + i * outer_step, inner, inner_step, &m);
    sum += m;
    if (at == modal) sum_modal += m;
    if (at != modal0) all_in_first = false;
  }
  const double denom = n - mmarg;
  if (all_in_first || !(denom > 0)) {
    *lam = 0;
    *se = 0;
    return 1;
  }
  *lam = (sum - mmarg) / denom;
  const double var = (n - sum) * (sum + mmarg - 2 * sum_modal) / (denom * denom * denom);
  *se = var > 0 ? std::sqrt(var) : 0;
  return 0;
}

}  // namespace

int progn_mes(const double* t, int nr, int nc, const double* rm, const double* cm, double n, double* lrow,
              double* lcol, double* se_row, double* se_col) {
  if (nr < 2 || nc < 2) return -10;
  int status = 0;
  if (lambda(t, nr, nc, nc, 1, cm, n, lcol, se_col)) status -= 1;
  if (lambda(t, nc, nr, 1, nc, rm, n, lrow, se_row)) status -= 2;
  return status;
}

int tau_mes(const double* t, int nr, int nc, const double* rm, const double* cm, double n, double* trow,
            double* tcol) {
  *trow = 0;
  *tcol = 0;
  double sr2 = 0, sc2 = 0;
  for (int i = 0; i < nr; ++i) {
    if (rm[i] == 0) return 0;
    sr2 += rm[i] * rm[i];
  }
  for (int j = 0; j < nc; ++j) {
    if (cm[j] == 0) return 0;
    sc2 += cm[j] * cm[j];
  }
  const double dcol = n * (n * n - sc2);
  const double drow = n * (n * n - sr2);
  if (dcol == 0 || drow == 0) return 0;
  double fr = 0, fc = 0;
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) {
      double v = t[static_cast<long>(i) * nc + j];
      if (v == EXCLUDED_CELL) v = 0;
      const double d = n * v - rm[i] * cm[j];
      fc += d * d / rm[i];
      fr += d * d / cm[j];
    }
  *tcol = fc / dcol;
  *trow = fr / drow;
  return 1;
}

int ord_mes(const double* t, int nr, int nc, double* gamma, double* d1, double* d2) {
  if (nr < 2 || nc < 2) return -1;
  // Walk the rows from the bottom up: colsum holds the column totals of the
  // rows below the current one and prefix their cumulative sums, so each
  // cell's concordant and discordant partners are read off in O(1).
  std::vector<double> colsum(nc + 1, 0.0);
  double p = 0, q = 0, tr = 0, tc = 0;
  auto cell = [&](int i, int j) {
    const double v = t[static_cast<long>(i) * nc + j];
    return v == EXCLUDED_CELL ? 0.0 : v;
  };
  std::vector<double> prefix(nc + 1, 0.0);
  for (int i = nr - 1; i >= 0; --i) {
    // prefix[j] = sum over rows below of columns < j.
    prefix[0] = 0;
    for (int j = 0; j < nc; ++j) prefix[j + 1] = prefix[j] + colsum[j];
    const double below_all = prefix[nc];
    double row_after = 0;  // same row, columns after j
    for (int j = nc - 1; j >= 0; --j) {
      const double v = cell(i, j);
      if (v != 0) {
        p += v * (below_all - prefix[j + 1]);
        q += v * prefix[j];
        tr += v * row_after;
        tc += v * colsum[j];
      }
      row_after += v;
    }
    for (int j = 0; j < nc; ++j) colsum[j] += cell(i, j);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  *gamma = p + q > 0 ? (p - q) / (p + q) : nan;
  *d1 = p + q + tr > 0 ? (p - q) / (p + q + tr) : nan;
  *d2 = p + q + tc > 0 ? (p - q) / (p + q + tc) : nan;
  return 1;
}
