// npar: the rank tests behind the nonparametric command.
#include "numerics/npar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "numerics/distr.h"

namespace {

// nrwmd and nrwrst raise the caller's tolerance to this floor, so even a tolerance of 0 merges
// values that differ by rounding. nnuc, and nak1 through it, use the tolerance exactly as passed.
constexpr double kMinTolerance = 1e-05;

// Lower-tail standard normal probability as the tests compute it.
double lower_normal(double z) { return 0.5 * erfc_(-0.7071068 * z); }

double uniform(double* seed) {
  double u;
  ggubs(seed, 1, &u);
  return u;
}

}  // namespace

int nrwmd(int option, double* x, const double* y, int n, double tolerance, double seed, int16_t* perm,
          double* results, int* error) {
  *error = kNparOk;
  if (n <= 2) return *error = kNparTooFew;
  // y is read only for option 0, so the other options never touch it.
  if (option == 0)
    for (int i = 0; i < n; ++i) x[i] -= y[i];
  // eps serves twice: as an absolute bound below which a difference counts as zero, and as a
  // relative bound between neighbouring magnitudes when ties are sought.
  const double eps = std::max(tolerance, kMinTolerance);
  int zeros = 0;
  for (int i = 0; i < n; ++i) {
    // The sort leaves only magnitudes in x, so the sign of each difference travels on its index in
    // perm. The indices start at 1 because 0 could not carry a sign.
    perm[i] = static_cast<int16_t>(i + 1);
    if (std::fabs(x[i]) < eps) {
      // Storing an exact 0 puts these entries in front after the sort, and the random sign loop
      // relies on finding them in the first zeros positions.
      x[i] = 0;
      ++zeros;
    } else if (x[i] < 0) {
      perm[i] = static_cast<int16_t>(-perm[i]);
    }
  }
  if (zeros == n) return *error = kNparNoTest;
  vsrtp(x, n, perm);
  // Zero differences sort first; each gets a random sign.
  for (int i = 0; i < zeros; ++i)
    if (uniform(&seed) <= 0.5) perm[i] = static_cast<int16_t>(-perm[i]);
  // Tied magnitudes share their ranks at random: the entries of a tie
  // group are shuffled before the ranks are handed out by position.
  for (int start = 0; start < n;) {
    // Each magnitude is compared with its neighbour, so a chain of close values forms one group
    // even if its ends differ by more than eps. With eps 1e-05, 2.00001 joins 2 because the limit
    // is 2.00002.
    int end = start + 1;
    while (end < n && x[end] <= x[end - 1] * (1 + eps)) ++end;
    const int t = end - start;
    // A shuffle from the back: entry j changes places with a random entry r in 1..j. For j = 3 and
    // a draw of 0.5, r is int(1.5) + 1 = 2.
    for (int j = t; j >= 2; --j) {
      int r = static_cast<int>(j * uniform(&seed)) + 1;
      // Keeps r inside the group should the product round up to j.
      if (r > j) r = j;
      std::swap(perm[start + j - 1], perm[start + r - 1]);
    }
    start = end;
  }
  double wplus = 0;
  for (int i = 0; i < n; ++i)
    if (perm[i] > 0) wplus += i + 1;
  const double nn = n;
  // The ranks sum to n(n + 1)/2, so W- needs no second pass: for n = 4 and W+ = 7 it is 10 - 7 =
  // 3.
  const double wminus = std::fabs(nn * (nn + 1) / 2 - wplus);
  // The smaller sum cannot exceed the mean, so z is at most 0 and p at most about one half. With n
  // = 4 and sums 7 and 3, z = (3 - 5)/sqrt(7.5), about -0.73.
  const double z = (std::min(wplus, wminus) - 0.25 * nn * (nn + 1)) / std::sqrt((2 * nn + 1) * nn * (nn + 1) / 24);
  results[0] = wplus;
  results[1] = wminus;
  results[2] = z;
  results[3] = lower_normal(z);
  results[4] = zeros;
  if (n < 50) *error = kNparSmall;
  return *error;
}

void nrwrst(double* x, int n1, int n2, double tolerance, int16_t* perm, double* results, int* error) {
  *error = kNparOk;
  const int total = n1 + n2;
  if (std::min(n1, n2) <= 0 || total < 3) {
    *error = kNparNoTest;
    return;
  }
  // The ranked sample s: the smaller one, the second when equal.
  const bool first_ranked = n1 < n2;
  const int ns = first_ranked ? n1 : n2;
  const int no = total - ns;
  // perm holds 1-based positions in the joined array, so a value up to n1 identifies the first
  // sample even after sorting.
  auto in_s = [&](int16_t p) { return first_ranked ? p <= n1 : p > n1; };
  for (int i = 0; i < total; ++i) perm[i] = static_cast<int16_t>(i + 1);
  vsrtr(x, total, perm);
  const double eps = std::max(tolerance, kMinTolerance);
  // Expects a <= b, as sorted order gives. The absolute tolerance decides, except when b falls
  // exactly on a + eps; then the relative one does.
  auto tied = [&](double a, double b) {
    if (a + eps != b) return a + eps > b;
    return a + eps * std::fabs(a) >= b;
  };
  bool ties = false;
  double wlow = 0, whigh = 0;
  for (int start = 0; start < total;) {
    int end = start + 1;
    while (end < total && tied(x[end - 1], x[end])) ++end;
    const int t = end - start;
    int q = 0;
    for (int i = start; i < end; ++i)
      if (in_s(perm[i])) ++q;
    if (t > 1) ties = true;
    // Ranks start..end-1 (0-based): the q lowest and the q highest.
    for (int i = 0; i < q; ++i) {
      // A tie group at ranks 3 to 5 (start 2, end 5) with q = 2 adds 3 + 4 = 7 to wlow and 5 + 4 =
      // 9 to whigh. Without ties both sums grow alike.
      wlow += start + 1 + i;
      whigh += end - i;
    }
    start = end;
  }
  const double n = total, a = n1, b = n2, s = ns, o = no;
  const double sum = s * (n + 1);
  const double e = sum / 2;
  const double sigma = std::sqrt(a * b * (n + 1) / 12);
  const double kappa = (s * s + o * o + s * o + n) * 0.05 / (a * b * (n + 1));
  auto pvalue = [&](double w) {
    // Folding w onto the smaller tail gives k <= e, so the correction moves k half a unit towards
    // the mean. With sizes 3 and 4 and w = 16: sum = 24, e = 12, k = 8, y = -3.5.
    const double k = std::min(w, sum - w);
    double y = k - e - 0.5;
    if (k - e < 0) y += 1;
    const double z = y / sigma;
    const double phi = std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
    const double p = lower_normal(z) + phi * (z * z * z - 3 * z) * kappa;
    // The expansion can leave [0, 1] far in the tails.
    return std::clamp(p, 0.0, 1.0);
  };
  results[0] = wlow;
  results[1] = sum - wlow;
  results[2] = pvalue(wlow);
  results[3] = whigh;
  results[4] = sum - whigh;
  results[5] = pvalue(whigh);
  if (n1 < 25 && n2 < 25) *error = kNparSmall;
  else if (ties) *error = kNparTies;
}

void nnuc(const double* x, int n, double tolerance, int16_t* perm, double* work, double* ranks, double* t2,
          double* t3) {
  *t2 = *t3 = 0;
  // Sorting a copy leaves x in sample order, which nak1 needs when it adds up ranks sample by
  // sample.
  for (int i = 0; i < n; ++i) {
    work[i] = x[i];
    perm[i] = static_cast<int16_t>(i + 1);
  }
  vsrtr(work, n, perm);
  for (int start = 0; start < n;) {
    int end = start + 1;
    while (end < n && work[end] - work[end - 1] <= tolerance) ++end;
    const double t = end - start;
    // The mean of the ranks start + 1 to end: start 2 and t 3 cover ranks 3, 4 and 5 and give 4.
    const double rank = start + 1 + (t - 1) / 2;
    for (int i = start; i < end; ++i) ranks[perm[i] - 1] = rank;
    *t2 += t * (t - 1);
    *t3 += t * t * t - t;
    start = end;
  }
}

void nak1(const double* x, const int* sizes, int k, double tolerance, int16_t* perm, double* work,
          double* ranks, double* results, int* error) {
  *error = kNparOk;
  if (k <= 1) {
    *error = kNparTooFew;
    return;
  }
  int total = 0;
  for (int i = 0; i < k; ++i) {
    // Checked before anything is ranked, because the sums below divide by each size.
    if (sizes[i] <= 0) {
      *error = kNparNoTest;
      return;
    }
    total += sizes[i];
  }
  double t2, t3;
  nnuc(x, total, tolerance, perm, work, ranks, &t2, &t3);
  const double n = total;
  // Every value tied: the ranks carry no order and the correction has
  // no denominator.
  const double correction = 1 - t3 / (n * (n * n - 1));
  if (t2 > 0 && correction < 1e-12) {
    *error = kNparNoTest;
    return;
  }
  double sum = 0, inverse = 0;
  for (int i = 0, at = 0; i < k; ++i) {
    double r = 0;
    // at runs on across the samples, since ranks lie in the same consecutive order as x.
    for (int j = 0; j < sizes[i]; ++j) r += ranks[at++];
    sum += r * r / sizes[i];
    inverse += 1.0 / sizes[i];
  }
  // For samples {1, 2} and {3, 4} the rank sums are 3 and 7, sum is 4.5 + 24.5 = 29, and h = 0.6 *
  // 29 - 15 = 2.4.
  const double h = 12 / (n * (n + 1)) * sum - 3 * (n + 1);
  const double hc = t2 > 0 ? h / correction : h;
  const double kk = k;
  auto pvalue = [&](double stat) {
    // p stays -1 unless the distribution routine reports success, which is how a failed
    // computation reaches the caller.
    double p = -1;
    int ier = 0;
    if (k >= 6) {
      double prob = 0;
      mdch(stat, kk - 1, &prob, &ier);
      if (ier == kDistrOk) p = 1 - prob;
    } else {
      if (total <= k) return -1.0;  // no degrees of freedom inside the samples
      const double t = (n * (n + 1) / 2 / ((kk - 1) * (n - kk))) * (inverse - kk * kk / n);
      const double w = 0.5 - 0.6 * ((n + 1) / (n - 1)) / (n / (1 - t) + 1.2);
      const double a = (kk - 1) * w, b = (n - kk) * w;
      double prob = 0;
      // Dividing by n - 1 brings the statistic onto the beta distribution's range 0 to 1; the
      // clamp absorbs rounding past either end.
      mdbeta(std::clamp(stat / (n - 1), 0.0, 1.0), a, b, &prob, &ier);
      if (ier == kDistrOk) p = 1 - prob;
    }
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : -1.0;
  };
  results[0] = h;
  results[1] = pvalue(h);
  results[2] = hc;
  results[3] = t2 > 0 ? pvalue(hc) : results[1];
  if (k < 6) *error = kNparSmall;
  else if (t2 > 0) *error = kNparRankTies;
}
