// colocol: the normal curve over a histogram and the chi-square comparison
// of category counts with it.
#include <cmath>

#include "histogram/hist.h"
#include "numerics/distr.h"

namespace {

double phi_lower(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

}  // namespace

void cat_moments(const double* c, int k, double* m, double* s) {
  double n = 0, sum = 0;
  for (int i = 0; i < k; ++i) {
    n += c[i];
    sum += c[i] * (i + 1);
  }
  *m = n > 0 ? sum / n : 0;
  double q = 0;
  for (int i = 0; i < k; ++i) q += c[i] * (i + 1 - *m) * (i + 1 - *m);
  *s = n > 0 ? std::sqrt(q / n) : 0;
}

double normal_count(double x, double n, double mean, double sd, double width) {
  if (!(sd > 0)) return 0;
  const double z = (x - mean) / sd;
  return n * width * std::exp(-z * z / 2) / (sd * std::sqrt(2 * M_PI));
}

int count_nt(const double* c, int k, double m, double s, double* stat, double* p) {
  *stat = *p = -1;
  double n = 0;
  bool few = false;
  for (int i = 0; i < k; ++i) {
    n += c[i];
    if (c[i] < 7) few = true;
  }
  if (k < 2 || n <= 0 || !(s > 0)) return 625;
  // Position j (score j) covers [j - 0.5, j + 0.5]; the outer positions
  // take the tails, so the expected counts add up to n.
  double x2 = 0;
  for (int j = 1; j <= k; ++j) {
    const double lo = j == 1 ? 0 : phi_lower((j - 0.5 - m) / s);
    const double hi = j == k ? 1 : phi_lower((j + 0.5 - m) / s);
    const double e = n * (hi - lo);
    if (!(e > 0)) return 625;
    x2 += (c[j - 1] - e) * (c[j - 1] - e) / e;
  }
  double prob = 0;
  int ier = 0;
  mdch(x2, k - 1, &prob, &ier);
  if (ier != kDistrOk) return 625;
  *stat = x2;
  *p = 1 - prob;
  if (k <= 7 || few) return 625;
  if (*p < 0.05) return 622;
  if (*p < 0.1) return 624;
  return 623;
}
