// The distribution routines against reference values computed here in
// long double (series and continued fractions, with the C library's
// lgammal/erfcl/tgammal as building blocks), tails included.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "numerics/distr.h"

namespace {

// Regularized lower incomplete gamma P(a, x).
long double ref_gammp(long double a, long double x) {
  // Also keeps logl below away from zero and negative arguments.
  if (x <= 0) return 0;
  const long double gln = lgammal(a);
  // The power series converges quickly below a + 1 and the continued fraction above it, so each is
  // used only on its own side.
  if (x < a + 1) {
    // The terms are 1/a, x/(a(a+1)), x^2/(a(a+1)(a+2)) and so on, each made from the one before by
    // the factor x / ap.
    long double ap = a, sum = 1 / a, del = sum;
    for (int n = 0; n < 100000; ++n) {
      ap += 1;
      del *= x / ap;
      sum += del;
      // The stop is relative to the sum, so small probabilities get as many correct digits as
      // large ones.
      if (fabsl(del) < fabsl(sum) * 1e-19L) break;
    }
    return sum * expl(-x + a * logl(x) - gln);
  }
  // Stands in for a zero denominator in the fraction. It is itself nonzero only where long double
  // has a wider exponent range than double, which this reference relies on.
  const long double tiny = 1e-4000L;
  // Lentz's method: c and d carry the ratios of successive numerators and denominators, and h is
  // the running value, multiplied by c * d at each step.
  long double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 100000; ++i) {
    const long double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (fabsl(d) < tiny) d = tiny;
    c = b + an / c;
    if (fabsl(c) < tiny) c = tiny;
    d = 1 / d;
    const long double del = d * c;
    h *= del;
    if (fabsl(del - 1) < 1e-19L) break;
  }
  // The fraction yields the upper tail, so the lower one is its complement.
  return 1 - expl(-x + a * logl(x) - gln) * h;
}

// Continued fraction for the incomplete beta function, without the leading power factor. It
// converges fast only for x below about (a + 1) / (a + b + 2); ref_ibeta sees to that.
long double ref_betacf(long double a, long double b, long double x) {
  const long double tiny = 1e-4000L;
  const long double qab = a + b, qap = a + 1, qam = a - 1;
  long double c = 1, d = 1 - qab * x / qap;
  if (fabsl(d) < tiny) d = tiny;
  d = 1 / d;
  long double h = d;
  for (int m = 1; m < 100000; ++m) {
    const int m2 = 2 * m;
    // Each round applies two coefficients, the even one here and the odd one below. Convergence is
    // judged only after the second, when both have gone into h.
    long double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    if (fabsl(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (fabsl(c) < tiny) c = tiny;
    d = 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    if (fabsl(d) < tiny) d = tiny;
    c = 1 + aa / c;
    if (fabsl(c) < tiny) c = tiny;
    d = 1 / d;
    const long double del = d * c;
    h *= del;
    if (fabsl(del - 1) < 1e-19L) break;
  }
  return h;
}

// Regularized incomplete beta I_x(a, b).
long double ref_ibeta(long double a, long double b, long double x) {
  // The two ends are answered directly because the logarithms of x and 1 - x below do not exist
  // there.
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // Built from logarithms so that the gamma functions and powers cannot overflow or vanish before
  // they are combined.
  const long double bt = expl(lgammal(a + b) - lgammal(a) - lgammal(b) + a * logl(x) + b * logl(1 - x));
  // Beyond the turning point the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) is used. For a = 2, b = 3
  // that point is 3/7, so x = 0.5 is computed from the other side.
  if (x < (a + 1) / (a + b + 2)) return bt * ref_betacf(a, b, x) / a;
  return 1 - bt * ref_betacf(b, a, 1 - x) / b;
}

}  // namespace

// Wilson-Hilferty: the normal probability of the cube root of x / f.
long double ref_wilson_hilferty(long double f, long double x) {
  // The cube root of x / f is roughly normal with variance v = 2/(9f) and mean 1 - v; z
  // standardizes it.
  const long double v = 0.2222222L / f;
  const long double z = (powl(x / f, 1.0L / 3) - (1 - v)) / sqrtl(v);
  // Half of erfc(-z / sqrt 2) is the normal probability below z, and unlike 1 minus the upper tail
  // it keeps its digits for very negative z.
  return 0.5L * erfcl(-z / sqrtl(2));
}

TEST(DistrChiSquare, MatchesReferenceAcrossDegreesOfFreedomAndTails) {
  // Up to 100 df the series stop at a relative term of 1e-6, which bounds
  // the error by about 2.5e-6. Above 100 df the routine is the
  // Wilson-Hilferty approximation, whose own error is about 0.011 / f
  // (1.1e-4 at 101 df): it is checked against that formula at the same
  // 3e-6, and against the distribution within the approximation's bound.
  const double dfs[] = {0.5, 1, 1.5, 2, 3, 5, 10, 20, 25, 26, 30, 50, 99, 100, 101, 150, 200, 500, 1000};
  for (double f : dfs) {
    // x is taken as a multiple of f, from 0.0005 to almost 30 times the mean, so both tails are
    // reached at every number of degrees of freedom.
    for (double q = 0.0005; q < 30; q *= 1.07) {
      const double x = f * q;
      // Values the routine cannot properly return; if it left either output unset, the checks
      // below would fail.
      double p = -1;
      int ier = -1;
      mdch(x, f, &p, &ier);
      // Code 34 comes with a usable probability, so it is accepted here; the refusals use 129.
      ASSERT_TRUE(ier == 0 || ier == 34) << f << " " << x;
      ASSERT_GE(p, 0.0);
      ASSERT_LE(p, 1.0);
      // Chi-square with f degrees of freedom at x is the incomplete gamma function P(f/2, x/2).
      const double exact = static_cast<double>(ref_gammp(f / 2, x / 2));
      if (f <= 100) {
        EXPECT_NEAR(p, exact, 3e-6) << "df " << f << " x " << x;
        continue;
      }
      if (x < 2) continue;  // the routine's cut-off: exactly 0
      EXPECT_NEAR(p, static_cast<double>(ref_wilson_hilferty(f, x)), 3e-6) << "df " << f << " x " << x;
      EXPECT_NEAR(p, exact, 0.012 / f) << "df " << f << " x " << x;
    }
  }
}

TEST(DistrChiSquare, LowerTailIsRelativelyAccurateWhereTheSeriesRuns) {
  struct Case { double x, f; };
  const Case cases[] = {{0.001, 1}, {0.01, 3}, {0.5, 10}, {3, 20}, {10, 40}, {30, 80}};
  for (const auto& c : cases) {
    double p;
    int ier;
    mdch(c.x, c.f, &p, &ier);
    const double ref = static_cast<double>(ref_gammp(c.f / 2, c.x / 2));
    // The ratio is tested because an absolute bound says nothing in the far tail: at x = 10 with
    // 40 df the probability is about 3.5e-7, and a tolerance of 3e-6 would accept even 0.
    EXPECT_NEAR(p / ref, 1.0, 2e-6) << c.x << " " << c.f;
  }
}

TEST(DistrChiSquare, PublishedCriticalValues) {
  // Upper 5% and 1% points of the chi-square tables, given to 7 digits.
  struct Case { double x, f, upper; };
  const Case cases[] = {{3.841459, 1, 0.05}, {6.634897, 1, 0.01}, {18.30704, 10, 0.05},
                        {43.77297, 30, 0.05}, {124.3421, 100, 0.05}, {1074.679, 1000, 0.05}};
  for (const auto& c : cases) {
    double p;
    int ier;
    mdch(c.x, c.f, &p, &ier);
    // The routine returns the probability below x, while the tables give the one above it.
    EXPECT_NEAR(1 - p, c.upper, 1e-5) << c.f;
  }
}

TEST(DistrChiSquare, DomainAndCutOffRules) {
  struct Case { double x, f, p; int ier; };
  // Degrees of freedom from 0.5 to 200000 are accepted; 0.4, 200001 and a negative x give 129 and
  // the large negative value. The zeros for 1.5 and 1.9 and the ones for 401 and 1e5 are cut-offs,
  // exact rather than rounded.
  const Case cases[] = {
      {1.0, 0.4, -7.237e37, 129}, {-1.0, 3, -7.237e37, 129}, {1.0, 200001, -7.237e37, 129},
      {0.0, 3, 0.0, 0},           {1.5, 150, 0.0, 0},        {1.9, 30, 0.0, 0},
      {401, 10, 1.0, 0},          {1e5, 150, 1.0, 0},        {2.0, 200000, 0.0, 34},
  };
  for (const auto& c : cases) {
    // Preset to a value no case expects, since a refusal has to write p as well.
    double p = 123;
    int ier = -1;
    mdch(c.x, c.f, &p, &ier);
    EXPECT_EQ(ier, c.ier) << c.x << " " << c.f;
    EXPECT_EQ(p, c.p) << c.x << " " << c.f;
  }
}

TEST(DistrNormal, MatchesReferenceAndEdgeValues) {
  for (double y = -12; y <= 12; y += 0.01) {
    double p;
    mdnor(y, &p);
    EXPECT_NEAR(p, static_cast<double>(0.5L * erfcl(-y / sqrtl(2))), 1e-7) << y;
  }
  // Lower tail relative accuracy of the single-precision rational forms.
  for (double y = -9; y < -1; y += 0.05) {
    double p;
    mdnor(y, &p);
    const double ref = static_cast<double>(0.5L * erfcl(-y / sqrtl(2)));
    // At y = -9 the probability is about 1e-19, which the absolute bound above cannot tell from 0.
    EXPECT_NEAR(p / ref, 1.0, 5e-6) << y;
  }
  double p;
  mdnor(0, &p);
  EXPECT_EQ(p, 0.5);
  EXPECT_EQ(erfc_(0), 1.0);
  EXPECT_EQ(erfc_(-5), 2.0);
  // The true value is about 3e-87, still representable, but the routine cuts to exactly 0 this far
  // out, as it cuts to exactly 2 at -5.
  EXPECT_EQ(erfc_(14), 0.0);
  EXPECT_NEAR(erfc_(1e-6), static_cast<double>(erfcl(1e-6L)), 1e-9);  // the linear branch
}

TEST(DistrGamma, MatchesReferenceOnTheWholeRange) {
  for (double x = 1e-3; x < 57.5; x *= 1.003) {
    const long double ref = tgammal(x);
    // Compared as a ratio because the values range from about 1 to beyond 1e75.
    EXPECT_NEAR(dgamma(x) / static_cast<double>(ref), 1.0, 1e-13) << x;
  }
  // The rational form on [2, 3) itself.
  for (double x = 2; x < 3; x += 0.01) EXPECT_NEAR(dgamma(x), static_cast<double>(tgammal(x)), 2e-15) << x;
  // Gamma of 1e-80 and of 60 are both near 1e80, above the ceiling 7.237005577e75, which is
  // returned in their place.
  EXPECT_EQ(dgamma(1e-80), 7.237005577e75);
  EXPECT_EQ(dgamma(60), 7.237005577e75);
  EXPECT_DOUBLE_EQ(dgamma(5), 24.0);
}

TEST(DistrGamma, LogGammaMatchesReference) {
  // The bound is relative for large results but never below 1e-12, because log gamma passes
  // through zero at 1 and 2.
  for (double x = 1e-10; x < 1e6; x *= 1.7) EXPECT_NEAR(dlgama(x), static_cast<double>(lgammal(x)), 1e-12 * std::max(1.0, std::fabs(dlgama(x)))) << x;
  // The true value, about 1.7e76, exceeds the same ceiling.
  EXPECT_EQ(dlgama(1e74), 7.237005577e75);
  // Near zero gamma(x) behaves as 1/x, so its logarithm is -log(x).
  EXPECT_DOUBLE_EQ(dlgama(1e-17), -std::log(1e-17));
}

TEST(DistrBeta, MatchesReference) {
  // Shapes below, at and above 1 change how the density behaves at the ends. The x grid stops near
  // 0.987; the ends 0 and 1 themselves are in the next test.
  const double ps[] = {0.1, 0.5, 1.0, 1.5, 2.0, 3.0, 7.5, 10.0, 30.0};
  const double qs[] = {0.1, 0.5, 1.0, 2.0, 2.5, 4.0, 11.0, 30.0};
  for (double p : ps)
    for (double q : qs)
      for (double x = 0.001; x < 1; x += 0.0137) {
        double r = -1;
        int ier = -1;
        mdbeta(x, p, q, &r, &ier);
        ASSERT_EQ(ier, 0);
        EXPECT_NEAR(r, static_cast<double>(ref_ibeta(p, q, x)), 6e-7) << x << " " << p << " " << q;
      }
}

TEST(DistrBeta, EndsAndDomain) {
  struct Case { double x, p, q, prob; int ier; };
  // A shape of zero or less gives 130 and an x outside [0, 1] gives 129. The expected 42 is the
  // preset value: unlike mdch, a refusal leaves the result untouched.
  const Case cases[] = {{1.0, 2, 3, 1.0, 0}, {0.0, 2, 3, 0.0, 0}, {0.5, 2, 0, 42, 130},
                        {0.5, -1, 2, 42, 130}, {1.5, 2, 3, 42, 129}, {-0.1, 2, 3, 42, 129}};
  for (const auto& c : cases) {
    double r = 42;
    int ier = -1;
    mdbeta(c.x, c.p, c.q, &r, &ier);
    EXPECT_EQ(ier, c.ier) << c.x;
    EXPECT_EQ(r, c.prob) << c.x;
  }
}

TEST(DistrUniform, LehmerSequence) {
  double seed = 1;
  double out[3];
  ggubs(&seed, 1, out);
  // One step multiplies the seed by 16807 modulo 2^31 - 1. Dividing by 2^31, which is larger than
  // any seed, keeps the value below 1.
  EXPECT_EQ(out[0], 16807.0 / 2147483648.0);
  EXPECT_EQ(seed, 16807.0);
  // The 10000th value from seed 1 of the minimal standard generator.
  seed = 1;
  std::vector<double> many(10000);
  ggubs(&seed, 10000, many.data());
  // The last seed is written back, so a following call continues the sequence.
  EXPECT_EQ(seed, 1043618065.0);
  for (double u : many) {
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(DistrSort, SortsAndCarriesThePermutation) {
  double seed = 12345;
  const int sizes[] = {0, 1, 2, 3, 10, 11, 12, 50, 1000};
  for (int n : sizes) {
    std::vector<double> a(n + 1), orig;
    ggubs(&seed, n, a.data());
    // Gives whole numbers from -20 to 19. With only 40 possible values, 50 or 1000 elements must
    // contain ties.
    for (int i = 0; i < n; ++i) a[i] = std::floor((a[i] - 0.5) * 40);  // ties and negatives
    orig.assign(a.begin(), a.begin() + n);
    for (bool magnitude : {false, true}) {
      std::vector<double> v = orig;
      v.push_back(0);
      std::vector<int16_t> perm(n + 1);
      // Positions count from 1, so after sorting perm[i] - 1 is the original index of the element
      // now at i.
      std::iota(perm.begin(), perm.end(), int16_t{1});
      if (magnitude)
        vsrtp(v.data(), n, perm.data());
      else
        vsrtr(v.data(), n, perm.data());
      std::vector<double> expect = orig;
      // vsrtp orders by magnitude and leaves the absolute values in the array, so those are what
      // the original is compared through.
      if (magnitude)
        for (double& e : expect) e = std::fabs(e);
      std::vector<double> sorted = expect;
      std::sort(sorted.begin(), sorted.end());
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(v[i], sorted[i]) << n << " " << i;
        ASSERT_EQ(expect[perm[i] - 1], v[i]) << n << " " << i;
      }
      // With ties the value check alone would pass if one position appeared twice; this shows that
      // each occurs exactly once.
      std::vector<int16_t> seen(perm.begin(), perm.begin() + n);
      std::sort(seen.begin(), seen.end());
      for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i + 1);
    }
  }
}
