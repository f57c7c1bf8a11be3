// marserv: the computations of Markov chain analysis - transition counts
// and their homogeneity test, classification of states, the limiting
// matrix, fundamental matrices and the results built from them, and the
// LU solver behind the inverses. Matrices are n x n doubles, row-major.
#pragma once

// Transitions from variable a (rows) to variable b (columns) over objects
// with both categories present; counts n x n (n = categories of a), rows.
void comdcnt(int a, int b, double* counts, double* rowtotals);

// From T - 1 tables of transition counts (pairs, each n x n): P, the cell
// contributions to Anderson and Goodman's chi-square of time homogeneity
// (each table's rows against the pooled P), the statistic and its
// degrees of freedom (T - 1)(n^2 - n). 1; -1 when a pooled count is below
// 5; -2 when a state has no transitions out (its row of P is 0).
int stathyp_counts(int T, int n, const double* pairs, double* P, double* contrib, double* chi2, int* df);

// Orders the states: V absorbing states that no other state enters, Z
// absorbing states entered from elsewhere, then the others, each group in
// its previous order. order receives the old index of each new position.
void classify_states(int n, const double* P, int* order, int* V, int* Z);
// Rows and columns of P (and 13-byte names) put in the given order.
void reorder_states(int n, double* P, char* names, const int* order);
// Removes the first d states.
void delete_first_states(int* n, int d, double* P, char* names);

// C = A * B (C must not alias A or B), the plain triple loop.
void matmul(int n, const double* A, const double* B, double* C);
// P^k by k - 1 multiplications (k >= 1).
void matpow(int n, const double* P, int k, double* R);

// Outcomes of limit_matrix.
enum LimitStatus : int {
  kLimitConverged = 1,
  kLimitStopped = -2,       // poll asked it to stop
  kLimitNotConverged = -3,  // not within max_steps
};

// A = lim P^k by repeated multiplication with a power of P that grows
// every ten steps, until every row of A is within eps of its first row;
// poll (when not null) is asked after every step and stops it by
// returning non-zero. Returns a LimitStatus; *steps receives the exponent
// reached.
int limit_matrix(int n, const double* P, double* A, double eps, int max_steps, int (*poll)(), int* steps);

// 1 when P is regular: some power of it has no zero element (every state
// leads to every other and the chain is aperiodic), judged on the pattern
// of its non-zero elements alone; else 0.
int regular_pattern(int n, const double* P);

// Status codes of the LU routines (the integer values are kept).
enum LuStatus : int {
  kLuOk = 0,
  kLuSingular = 129,  // a row is zero or a pivot vanishes
};

// Crout LU factorisation with scaled partial pivoting (implicit row
// scaling by the largest element, as in Forsythe and Moler) of the n x n
// matrix a (row stride ia) in place; perm receives the row order. *ier is
// a LuStatus.
void ludatf(double* a, int n, int ia, int* perm, int* ier);
// Solves LU x = b for one right-hand side in place (forward and back
// substitution).
void luelmf(const double* lu, int n, int ia, const int* perm, double* b);
// Solves a x = b for m right-hand sides (columns of b, stride ib): ludatf,
// then luelmf per column.
void leqt1f(double* a, int m, int n, int ia, double* b, int ib, int* ier);
// Inverse of a into ainv (a is kept), by solving a X = I with leqt1f.
void linv1f(const double* a, int n, int ia, double* ainv, int* ier);

// The results below follow Kemeny and Snell's theory of finite Markov
// chains.
// Fundamental matrix of the absorbing chain over the last m = n - s states:
// N = (I - Q)^-1 (m x m) and the standard deviations of the visits S, from
// the variances N (2 N_dg - I) - N_sq.
// 1, or -1 when I - Q is singular.
int fundam_absorbing(int n, int s, const double* P, double* N, double* S);
// Fundamental matrix of the regular chain Z = (I - P + A)^-1: 1, or -1
// when singular.
int fundam_regular(int n, const double* P, const double* A, double* Z);
// Times to absorption t = N 1 and their standard deviations, from the
// variances (2 N - I) t - t_sq.
void abstime(int m, const double* N, double* t, double* sd);
// Absorption probabilities B = N R into the z absorbing states v .. v+z-1.
void absprob(int n, int v, int z, const double* P, const double* N, double* B);
// Mean first-passage times M = (I - Z + E Z_dg) D and their standard
// deviations S from the second moments M (2 Z_dg D - I) + 2 (Z M - E (Z M)_dg).
void firsthit(int n, const double* Z, const double* pi, double* M, double* S);
// Limiting covariances of the numbers of visits:
// c_jk = pi_j z_jk + pi_k z_kj - pi_j delta_jk - pi_j pi_k.
void visit_cov(int n, const double* Z, const double* pi, double* C);
// Correlations from covariances (9999 where not defined).
void visit_cor(int n, const double* C, double* R);
// Mean sojourn times and their standard deviations (0 for absorbing): the
// geometric law, 1 / (1 - p_jj) and sqrt(p_jj) / (1 - p_jj).
void sojourn(int n, const double* P, double* mean, double* sd);
// Persistence indices 1 - sum pi_j p_jj and (trace P - 1) / (n - 1); the
// second is 0 when n < 2.
void persistence(int n, const double* P, const double* pi, double* first, double* second);
