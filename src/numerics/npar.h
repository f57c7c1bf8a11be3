// npar: the rank tests on samples of continuous values - the Wilcoxon
// signed-rank test of matched pairs, the Wilcoxon rank-sum test of two
// independent samples, the Kruskal-Wallis test of k samples - and the
// ranking with average ranks for ties behind the last one.
//
// Error codes (in *error and, for nrwmd, the result): 0 none; 129 and 130
// no test possible; 34 ties found; 35 samples small for the normal or
// chi-square approximation; 36 ties in the Kruskal-Wallis ranking. The
// warnings leave the results valid; an error leaves them unset.
#pragma once
#include <cstdint>

// Signed-rank test of n pairs. option 0 replaces x by x - y first (else x
// already holds the differences). x is overwritten (sorted magnitudes),
// perm takes n entries. Ties and zero differences are broken at random
// from seed, so a run is reproducible. results[5]: W+, W-, z, p (lower
// tail of z), number of zero differences. Returns *error.
int nrwmd(int option, double* x, const double* y, int n, double tolerance, double seed, int16_t* perm,
          double* results, int* error);

// Rank-sum test: x holds the first sample (n1 values) followed by the
// second (n2); x is sorted in place, perm takes n1 + n2 entries.
// results[6]: W with ties resolved low, n_s(N+1) - [0], one-sided p of
// [0], W with ties resolved high, n_s(N+1) - [3], p of [3]; n_s is the
// size of the smaller sample (the second when equal). *error: 129, else
// 35 when both samples are small, else 34 when there are ties, else 0.
void nrwrst(double* x, int n1, int n2, double tolerance, int16_t* perm, double* results, int* error);

// Kruskal-Wallis test of k samples held one after another in x, sizes[i]
// values each. work and ranks take N = sum of sizes doubles, perm N
// entries.
// results[4]: H, its p, H corrected for ties, its p. A p that cannot be
// computed is -1. *error: 130 (k < 2), 129 (an empty sample, or every
// value tied), else 35 when k < 6 (beta approximation), else 36 when
// there are ties, else 0.
void nak1(const double* x, const int* sizes, int k, double tolerance, int16_t* perm, double* work,
          double* ranks, double* results, int* error);

// Ranks of x[0..n-1] into ranks (average ranks for values within
// tolerance of their neighbour in sorted order); work receives the sorted
// values, perm the sorted positions (1-based). *t2 = sum t(t-1) and
// *t3 = sum (t^3 - t) over tie groups of size t.
void nnuc(const double* x, int n, double tolerance, int16_t* perm, double* work, double* ranks, double* t2,
          double* t3);
