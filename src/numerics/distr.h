// Probability distributions behind the tests of the system: chi-square and
// normal distribution functions, the complementary error function, gamma
// and log-gamma, the incomplete beta ratio, a uniform generator and two
// sorts that carry a permutation. Results go through pointers; routines
// with a domain check write an error code (0, 34 underflow to 0, 129/130
// argument out of domain).
#pragma once
#include <cstdint>

// Lower-tail probability P(X <= x) of chi-square with df degrees of freedom.
// Domain error (df < 0.5, df > 200000, x < 0): *ier = 129, *prob = -7.237e37.
void mdch(double x, double df, double* prob, int* ier);

// Standard normal lower-tail probability.
void mdnor(double y, double* prob);

// Complementary error function (the libc name is taken, hence the "_").
double erfc_(double x);

// Gamma and log-gamma for x > 0; 7.237005577e75 stands for infinity.
double dgamma(double x);
double dlgama(double x);

// Incomplete beta ratio I_x(p, q). *ier = 129 for x outside [0, 1], 130
// for p <= 0 or q <= 0; the probability is then left unchanged.
void mdbeta(double x, double p, double q, double* prob, int* ier);

// n uniform numbers in (0, 1); the seed (an integer held in a double) is
// updated in place.
void ggubs(double* seed, int n, double* out);

// Sort values ascending and apply the same exchanges to perm (callers fill
// it with 1..n). vsrtp sorts by magnitude: negative values are replaced by
// their absolute values first. Nothing happens when n < 1.
void vsrtr(double* values, int n, int16_t* perm);
void vsrtp(double* values, int n, int16_t* perm);
