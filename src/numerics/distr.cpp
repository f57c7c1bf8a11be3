// Probability distributions: chi-square, normal, erfc, gamma, log-gamma,
// incomplete beta, the uniform generator and the permutation-carrying sorts.
// The approximations are the classic single-precision ones: what they give
// is what the reports show.
#include "numerics/distr.h"

#include <cmath>

namespace {

// Evaluates distribution functions by switching between series, rational fits and asymptotic forms
// according to the size of the arguments, and also supplies random numbers and sorting. Chi-square
// goes through the gamma function for small degrees of freedom and through the normal function for
// large ones, which in turn rests on erfc_. The beta ratio works with logarithms from dlgama, so
// large gamma values do not overflow. Nothing is kept between calls: the generator's seed belongs
// to the caller.
constexpr double kInfinity = 7.237005577e75;

}  // namespace

void mdch(double x, double f, double* prob, int* ier) {
  if (f < 0.5 || f > 200000.0 || x < 0.0) {
    *ier = kDistrDomain;
    *prob = -7.237e37;
    return;
  }
  *ier = kDistrOk;
  if (x <= 1e-12) {
    *prob = 0.0;
    return;
  }
  if (f > 100.0) {
    if (x < 2.0) {
      *prob = 0.0;
      return;
    }
    // Wilson-Hilferty: the cube root of x/f is nearly normal.
    const double c = 0.2222222 / f;
    // For x = f = 200, c is about 0.00111 and z about 0.00111 / 0.0333 = 0.033, a little above the
    // median.
    const double z = (std::pow(x / f, 0.3333333333333333) - (1.0 - c)) / std::sqrt(c);
    if (z > 5.0) {
      *prob = 1.0;
    } else if (z < -18.8055) {
      *prob = 0.0;
      *ier = kDistrUnderflow;
    } else {
      mdnor(z, prob);
    }
    return;
  }
  // Here f is at most 100, so 200 lies about seven standard deviations above the mean or further.
  if (x > 200.0) {
    *prob = 1.0;
    return;
  }
  const double a = 0.5 * f;
  const double y = 0.5 * x;
  const double g = dgamma(a);
  // Picks the cheaper expansion: f = 60 gives a = 30 and a limit of 15, so x from 30 upwards uses
  // the upper tail.
  const double limit = 0.5 * a > 13.0 ? 0.5 * a : 13.0;
  if (y < limit) {
    if (f > 25.0 && x < 2.0) {
      *prob = 0.0;
      return;
    }
    // Lower series; stops when a term adds less than 1e-6 relative.
    double term = 1.0 / (g * a);
    double sum = term;
    for (int i = 1; i <= 50; ++i) {
      term = term * y / (a + i);
      if (1e-6 * sum >= term) break;
      sum += term;
    }
    *prob = std::exp(a * std::log(y) - y) * sum;
  } else {
    // Asymptotic series of the upper tail; stops on a small or negative term.
    const double r = 1.0 / y;
    double b = a - 1.0;
    // For f = 2 this term is already 0, the loop stops at once and the result is 1 - e^-y.
    double term = b * r;
    double sum = 1.0 + term;
    for (int i = 1; i <= 49; ++i) {
      b -= 1.0;
      term = term * b * r;
      if (1e-6 * sum >= term) break;
      sum += term;
    }
    *prob = 1.0 - std::exp(a * std::log(y) - y) * r * sum / g;
  }
}

void mdnor(double y, double* prob) { *prob = 0.5 * erfc_(-y * 0.7071068); }

double erfc_(double x) {
  const double z = std::fabs(x);
  if (z < 0.477) {
    double erf;
    if (z >= 1e-5) {
      const double w = z * z;
      erf = z * ((0.3166529 * w + 1.722276) * w + 21.38533) / ((w + 7.843746) * w + 18.95226);
    } else {
      // The square of z is negligible here, so only the constant terms of the fit remain.
      erf = z * 21.38533 / 18.95226;
    }
    if (x < 0.0) erf = -erf;
    return 1.0 - erf;
  }
  if (z <= 4.0) {
    const double num = (((4.318779e-05 * z + 0.5631696) * z + 3.031799) * z + 6.865018) * z + 7.373888;
    const double den = (((z + 5.354217) * z + 12.79553) * z + 15.18491) * z + 7.373961;
    const double v = num / den * std::exp(-z * z);
    // Negative arguments use erfc(-z) = 2 - erfc(z), so the fit is needed for positive z only.
    return x < 0.0 ? 2.0 - v : v;
  }
  // Beyond these limits the exponential is too small to matter: the value is taken as 0 on the
  // right and 2 on the left.
  if (x > 0.0 && z > 13.3) return 0.0;
  if (x < 0.0 && z >= 4.1875) return 2.0;
  const double u = 1.0 / (z * z);
  const double r =
      (u * ((-0.05168823 * u - 0.196069) * u - 0.04257996) / ((u + 0.9214524) * u + 0.1509421) + 0.5641896) / z;
  const double v = r * std::exp(-z * z);
  return x < 0.0 ? 2.0 - v : v;
}

double dgamma(double x) {
  const double ax = std::fabs(x);
  if (ax <= 1.3818e-76) return x <= 0.0 ? -kInfinity : kInfinity;
  if (ax >= 57.5744) return kInfinity;
  if (x <= 12.0) {
    // Reduce to 2 <= t < 3, keeping the factor g, then a rational fit.
    static const double p[9] = {-0.897227571810101, 3.349618189847578, -59.66047488753637,
                                58.64023793062003,  -1364.106217165365, -811.756927142558,
                                -15694.14683149179, -15259.79925758372, -72640.5961596433};
    static const double q[9] = {1.0,
                                -32.55006939455704,
                                410.3991474182904,
                                -2262.590291514875,
                                2494.325576714903,
                                23621.06244383048,
                                -57418.73227396418,
                                -72572.3971540824,
                                -9.49139952168695};
    const int n = static_cast<int>(x);
    double g = 1.0;
    double t = x;
    if (n == 0) {
      g = 1.0 / (x * (x + 1.0));
      t = x + 2.0;
    } else if (n == 1) {
      g = 1.0 / x;
      t = x + 1.0;
    } else if (n > 2) {
      // Each step uses gamma(t + 1) = t * gamma(t). For x = 5.5, t goes 4.5, 3.5, 2.5 and g
      // becomes 39.375, the factor for gamma(2.5).
      for (int i = 0; i < n - 2; ++i) {
        t -= 1.0;
        g *= t;
      }
    }
    double num = 0.0, den = 0.0;
    for (int i = 0; i < 9; ++i) {
      // Both polynomials are evaluated together by Horner's rule, highest power first.
      num = num * t + p[i];
      den = den * t + q[i];
    }
    return g * num / den;
  }
  // The series in 1/x corrects Stirling's formula; the constant added in the exponent is half the
  // logarithm of 2 pi.
  const double v = 1.0 / x;
  const double v2 = v * v;
  const double s =
      v * (0.08333333333333333 +
           v2 * (-0.002777777777769526 +
                 v2 * (0.00079365078409227 + v2 * (-0.00059523334141881 + v2 * (0.000840596949829 + v2 * -0.0017816839846)))));
  return std::exp((x - 0.5) * std::log(x) - x + 0.9189385332046727 + s);
}

double dlgama(double x) {
  const double ax = std::fabs(x);
  if (ax >= 4.2913e73) return kInfinity;
  // Near zero gamma(x) behaves as 1/x, so its logarithm is simply -log x.
  if (ax < 2.22044605e-16) return -std::log(ax);
  return std::lgamma(x);
}

void mdbeta(double x, double p, double q, double* prob, int* ier) {
  constexpr double eps = 1e-6;
  constexpr double alneps = -179.6016;  // ln of the smallest scale
  constexpr double tiny = 1e-78;
  if (x < 0.0 || x > 1.0) {
    *ier = kDistrDomain;
    return;
  }
  if (p <= 0.0 || q <= 0.0) {
    *ier = kDistrShape;
    return;
  }
  *ier = kDistrOk;
  bool swapped = false;
  // Uses I_x(p, q) = 1 - I_(1-x)(q, p) to keep x at 0.5 or below, where the series converges
  // quickly; the last line undoes the exchange.
  if (x > 0.5) {
    const double t = p;
    p = q;
    q = t;
    x = 1.0 - x;
    swapped = true;
  }
  double result = 0.0;
  if (x > 0.0) {
    // Infinite series in x for the fractional part of q.
    double u = q - std::floor(q);
    // A whole q leaves u = 1, which makes the second series term 0 and s = x^p. For x = 0.5, p =
    // 2, q = 3, s is 0.25, the finite sum adds 0.1875 and 0.25, and the result is 0.6875.
    if (u == 0.0) u = 1.0;
    double s = 0.0;
    const double b = dlgama(u + p) + p * std::log(x) - dlgama(u) - std::log(p) - dlgama(p);
    // The quotient truncates to 0 only while e^b is above about 1e-78; a smaller start leaves s at
    // 0.
    if (static_cast<long long>(b / alneps) == 0) {
      const double t0 = std::exp(b);
      s = t0;
      double d = t0 * p;
      // Stops when a term falls below eps relative to the sum.
      for (int k = 1; k < 100000; ++k) {
        d = (k - u) * d * x / k;
        const double t = d / (k + p);
        s += t;
        if (t / eps <= s) break;
      }
    }
    // Finite sum for the integer part of q, scaled against underflow.
    double fsum = 0.0;
    if (q > 1.0) {
      const double h = q * std::log(1.0 - x) + p * std::log(x) + dlgama(p + q) - dlgama(p) - std::log(q) - dlgama(q);
      // m counts the factors of 1e-78 taken out of the starting term, so that d itself stays
      // representable.
      long long m = static_cast<long long>(std::floor(h / alneps));
      if (m < 0) m = 0;
      double d = std::exp(h - m * alneps);
      double eprev = q;
      for (double e = q - 1.0; e > 0.0; e -= 1.0) {
        const double ratio = eprev / ((1.0 - x) * (e + p));
        if (ratio <= 1.0 && (d / eps <= fsum || d <= tiny / ratio)) break;
        d *= ratio;
        // Once the scaled term passes 1, one factor is paid back. Terms enter the sum only at m =
        // 0, since earlier ones are too small to count.
        if (d > 1.0) {
          --m;
          d *= tiny;
        }
        eprev = e;
        if (m == 0) fsum += d;
      }
    }
    result = fsum + s;
  }
  *prob = swapped ? 1.0 - result : result;
}

// The product stays below 2^53, so the double arithmetic is exact. Seed 1 becomes 16807 and yields
// 16807 / 2^31; a seed of 0 would stay 0.
void ggubs(double* seed, int n, double* out) {
  for (int i = 0; i < n; ++i) {
    *seed = std::fmod(*seed * 16807.0, 2147483647.0);
    out[i] = *seed / 2147483648.0;
  }
}

void vsrtr(double* a, int n, int16_t* perm) {
  if (n < 1) return;
  // Singleton's quicksort: median-of-three partitions of segments longer
  // than 10, the longer part stacked; short segments by straight insertion
  // (the leftmost segment is always partitioned, so every later insertion
  // has a smaller element to its left as a sentinel).
  int lo_stack[64], hi_stack[64];
  int m = 0;
  int i = 0, j = n - 1;
  double r = 0.375;
  auto swap_at = [&](int u, int v) {
    const double t = a[u];
    a[u] = a[v];
    a[v] = t;
    const int16_t pt = perm[u];
    perm[u] = perm[v];
    perm[v] = pt;
  };
  for (;;) {
    if (j - i > 10 || (i == 0 && j > i)) {
      // The split fraction shifts from one partition to the next, so that a regular input pattern
      // is less likely to keep giving poor pivots.
      r = r > 0.5898437 ? r - 0.21875 : r + 0.0390625;
      int k = i;
      const int ij = i + static_cast<int>((j - i) * r);
      // These exchanges leave a[i] <= a[ij] <= a[j], so the ends stop the two scans below without
      // index tests.
      if (a[i] > a[ij]) swap_at(i, ij);
      int l = j;
      if (a[j] < a[ij]) {
        swap_at(j, ij);
        if (a[i] > a[ij]) swap_at(i, ij);
      }
      const double t = a[ij];
      for (;;) {
        do --l; while (a[l] > t);
        do ++k; while (a[k] < t);
        if (k > l) break;
        swap_at(k, l);
      }
      // Going on with the shorter part at least halves the segment for each stacked entry, so 64
      // entries are ample for an int count.
      if (l - i > j - k) {
        lo_stack[m] = i;
        hi_stack[m] = l;
        i = k;
      } else {
        lo_stack[m] = k;
        hi_stack[m] = j;
        j = l;
      }
      ++m;
      continue;
    }
    // Straight insertion of a[i..j].
    for (int s = i; s < j; ++s) {
      const double t = a[s + 1];
      const int16_t pt = perm[s + 1];
      // An element not below its left neighbour stays put, so equal values are not moved here.
      if (a[s] <= t) continue;
      int k = s;
      while (k >= 0 && t < a[k]) {
        a[k + 1] = a[k];
        perm[k + 1] = perm[k];
        --k;
      }
      a[k + 1] = t;
      perm[k + 1] = pt;
    }
    if (m == 0) return;
    --m;
    i = lo_stack[m];
    j = hi_stack[m];
  }
}

// The signs are lost in the caller's array. Values -3, 1, -2 with perm 1, 2, 3 come back as 1, 2,
// 3 with perm 2, 3, 1.
void vsrtp(double* a, int n, int16_t* perm) {
  for (int i = 0; i < n; ++i)
    if (a[i] < 0.0) a[i] = -a[i];
  vsrtr(a, n, perm);
}
