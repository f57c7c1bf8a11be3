// Probability distributions behind the tests of the system: chi-square and
// normal distribution functions, the complementary error function, gamma
// and log-gamma, the incomplete beta ratio, a uniform generator and two
// sorts that carry a permutation. Results go through pointers; routines
// with a domain check write a DistrStatus.
#pragma once
#include <cstdint>

// Status codes of mdch and mdbeta (the integer values are part of their
// contract and are kept).
enum DistrStatus : int {
  kDistrOk = 0,
  kDistrUnderflow = 34,  // the probability underflowed to 0 (a warning)
  kDistrDomain = 129,    // an argument out of domain
  kDistrShape = 130,     // mdbeta: a shape parameter p or q <= 0
};

// Lower-tail probability P(X <= x) of chi-square with df degrees of freedom.
// Method: up to 100 df the incomplete gamma ratio P(df/2, x/2), by its
// power series while x/2 < max(13, df/4) and by the asymptotic series of
// the upper tail beyond (each stopped at a relative term of 1e-6; 1 above
// x = 200); above 100 df the Wilson-Hilferty cube-root normal
// approximation.
// Domain error (df < 0.5, df > 200000, x < 0): *ier = kDistrDomain,
// *prob = -7.237e37; kDistrUnderflow when the upper approximation
// underflows (*prob = 0).
void mdch(double x, double df, double* prob, int* ier);

// Standard normal lower-tail probability, as erfc(-y / sqrt 2) / 2.
void mdnor(double y, double* prob);

// Complementary error function (the libc name is taken, hence the "_").
// Method: rational approximations on three ranges (|x| < 0.477, up to 4,
// and in 1/x^2 beyond with the 1/sqrt(pi) asymptote), in the manner of
// Cody's rational Chebyshev approximations, with single-precision
// coefficients.
double erfc_(double x);

// Gamma and log-gamma for x > 0; 7.237005577e75 stands for infinity (the
// largest number of the original arithmetic). dgamma: up to 12 the
// recurrence down to [2, 3) and a rational approximation of degree 8 there,
// above 12 Stirling's series (six terms); dlgama: the C library's lgamma
// with the same limits.
double dgamma(double x);
double dlgama(double x);

// Incomplete beta ratio I_x(p, q) by Bosten and Battiste's method: an
// infinite series for the fractional part of q plus a finite sum for its
// integer part, scaled against underflow (terms to 1e-6 relative). *ier = kDistrDomain for x outside
// [0, 1], kDistrShape for p <= 0 or q <= 0; the probability is then left
// unchanged.
void mdbeta(double x, double p, double q, double* prob, int* ier);

// n uniform numbers in (0, 1); the seed (an integer held in a double) is
// updated in place. Lehmer's multiplicative congruential generator
// seed = 16807 seed mod (2^31 - 1) (Lewis, Goodman and Miller).
void ggubs(double* seed, int n, double* out);

// Sort values ascending and apply the same exchanges to perm (callers fill
// it with 1..n). vsrtp sorts by magnitude: negative values are replaced by
// their absolute values first. Nothing happens when n < 1. Method:
// Singleton's quicksort (median of three, a varying split fraction, an
// explicit stack) with straight insertion for short segments.
void vsrtr(double* values, int n, int16_t* perm);
void vsrtp(double* values, int n, int16_t* perm);
