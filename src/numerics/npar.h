// npar: the rank tests on samples of continuous values - the Wilcoxon
// signed-rank test of matched pairs, the Wilcoxon rank-sum test of two
// independent samples, the Kruskal-Wallis test of k samples - and the
// ranking with average ranks for ties behind the last one.
//
// Error codes are NparStatus values (in *error and, for nrwmd, the
// result). The warnings leave the results valid; an error (129, 130)
// leaves them unset.
#pragma once
#include <cstdint>

enum NparStatus : int {
  kNparOk = 0,
  kNparTies = 34,       // ties found
  kNparSmall = 35,      // samples small for the normal or chi-square approximation
  kNparRankTies = 36,   // ties in the Kruskal-Wallis ranking
  kNparNoTest = 129,    // no test possible: an empty sample, every difference zero or every value tied
  kNparTooFew = 130,    // no test possible: too few pairs or samples
};

// Signed-rank test of n pairs. option 0 replaces x by x - y first (else x
// already holds the differences). x is overwritten (sorted magnitudes),
// perm takes n entries. Ties and zero differences are broken at random
// from seed, so a run is reproducible. results[5]: W+, W-, z, p (lower
// tail of z), number of zero differences. Returns *error. Method: z is
// the smaller of W+ and W- against the normal approximation, mean
// n(n + 1)/4 and variance n(n + 1)(2n + 1)/24, without continuity
// correction.
int nrwmd(int option, double* x, const double* y, int n, double tolerance, double seed, int16_t* perm,
          double* results, int* error);

// Rank-sum test: x holds the first sample (n1 values) followed by the
// second (n2); x is sorted in place, perm takes n1 + n2 entries.
// results[6]: W with ties resolved low, n_s(N+1) - [0], one-sided p of
// [0], W with ties resolved high, n_s(N+1) - [3], p of [3]; n_s is the
// size of the smaller sample (the second when equal). Method: the normal
// approximation with continuity correction and an Edgeworth term
// phi(z)(z^3 - 3z) kappa. *error: kNparNoTest,
// else kNparSmall when both samples are small, else kNparTies when there
// are ties, else kNparOk.
void nrwrst(double* x, int n1, int n2, double tolerance, int16_t* perm, double* results, int* error);

// Kruskal-Wallis test of k samples held one after another in x, sizes[i]
// values each. work and ranks take N = sum of sizes doubles, perm N
// entries.
// results[4]: H, its p, H corrected for ties (divided by
// 1 - sum(t^3 - t)/(N^3 - N)), its p: chi-square with k - 1 df from k = 6
// samples on, below that a beta approximation of H/(N - 1) with parameters
// from the sample sizes. A p that cannot be
// computed is -1. *error: kNparTooFew (k < 2), kNparNoTest (an empty
// sample, or every value tied), else kNparSmall when k < 6 (beta
// approximation), else kNparRankTies when there are ties, else kNparOk.
void nak1(const double* x, const int* sizes, int k, double tolerance, int16_t* perm, double* work,
          double* ranks, double* results, int* error);

// Ranks of x[0..n-1] into ranks (average ranks for values within
// tolerance of their neighbour in sorted order); work receives the sorted
// values, perm the sorted positions (1-based). *t2 = sum t(t-1) and
// *t3 = sum (t^3 - t) over tie groups of size t.
void nnuc(const double* x, int n, double tolerance, int16_t* perm, double* work, double* ranks, double* t2,
          double* t3);
