// corrserv: the numerical engine of correspondence analysis: the packed
// symmetric matrices of the simple form (a two-way table) and of the
// multiple form (the Burt matrix), their axes, the standard coordinates of
// the categories, the points of objects, categories and a supplementary
// variable, and the values of the per-axis reports.
#pragma once
#include <cmath>
#include <cstddef>

// Row starts of a packed lower triangle of order n: element (k, l), l <= k,
// sits at start[k] + l; start has n + 1 entries (start[n] = n(n+1)/2).
void tri_starts(int n, long* start);
inline double tri_get(const double* s, const long* start, int k, int l) {
  return k >= l ? s[start[k] + l] : s[start[l] + k];
}

// The m largest eigenpairs of the symmetric matrix s of order n (packed
// lower triangle), converged to working precision by LAPACK (tridiagonal
// reduction, the wanted pairs of the tridiagonal matrix (tridiag_top), and
// the back-transformation of their vectors only). values receives them in descending order, vec the
// unit eigenvectors (row k, stride n, for value k). Eigenvalues below
// floor are not wanted: the pairs stop before the first of them. Each
// vector's sign is fixed so that its entry of largest magnitude (the
// first of them on a tie) is positive. Returns the number of pairs found
// (at most m, capped at n), -1 when the working memory is refused, -2
// when the solver fails.
int sym_eigen(int n, const double* s, const long* start, int m, double* values, double* vec,
              double floor = -HUGE_VAL);
// The sign rule above on one vector of length n.
void fix_sign(int n, double* v);

// Digits with which eigenvalues are printed for the tolerance eps4: one
// more than the decimals of the largest power of ten not above eps4,
// from 2 to 9 (0.0001 gives 5, 0.001 gives 4).
int corr_accur(double eps4);

// Simple form. counts (nr x nc, row-major) become proportions, r and c
// receive the row and column sums, s (packed, order nc) the matrix whose
// eigenvalues are the principal inertias, *spur its trace (the chi-square
// divided by N). 1 done; 0 when the total is not positive or a row or
// column sum is zero (nothing but the proportions is then valid).
int simple_matrix(double* p, int nr, int nc, double* r, double* c, double* s, const long* start, double* spur);

// Multiple form. s holds the Burt counts of J categories (packed), n the
// counts on its diagonal and f the relative frequencies of the categories
// within their variables. Element (i, j) becomes
// B_ij / sqrt(n_i n_j) - sqrt(f_i f_j), which is
// B_ij / (sqrt(f_i f_j) N) - sqrt(f_i f_j) when no value is missing; with
// missing values the counts keep the base of every pair consistent. A
// category without objects has no weight: its row and column are 0.
void burt_standardize(double* s, const long* start, int J, const double* f, const double* n);

// Standard coordinates of the simple form. vec holds m unit eigenvectors
// of length nc (row stride nc); coords (m rows of stride nr + nc)
// receives the row points first, then the column points:
// a_jk = v_jk / sqrt(c_j), phi_ik = sum_j p_ij a_jk / (r_i sqrt(lambda_k)).
// vec and coords may not overlap.
void simple_coords(const double* p, int nr, int nc, const double* r, const double* c, const double* values, int m,
                   const double* vec, double* coords);
// Standard coordinates of the multiple form, in place (row stride J):
// a_jk = v_jk sqrt(q) / sqrt(f_j), so that sum_j (f_j / q) a_jk^2 = 1;
// 0 for a category with f = 0.
void multiple_coords(int J, int q, const double* f, int m, double* coords);

// Divisor of an axis for the object points: sqrt((sqrt(lambda) + 1) / 2)
// for the simple form (the inertia of the two-variable multiple form),
// sqrt(lambda) for the multiple form.
double axis_divisor(int ordin, double lambda);

// Score of one object: the coordinates of its categories (cats[v] the
// category index of analysed variable v, negative when missing) summed and
// divided by d * q. *present receives the number of categories used.
double object_score(int q, const int* cum, const int* cats, const double* coord, double d, int* present);

// One line of a per-axis report: the principal coordinate, its quality
// (cos2; valid only when has_quality) and its contribution to the axis.
struct ReportLine {
  double coord = 0;
  double quality = 0;
  bool has_quality = false;
  double contribution = 0;
};
// Row i (rows true) or column i of the simple form on the axis with
// eigenvalue lambda and standard coordinate a of that point.
ReportLine simple_report(const double* p, int nr, int nc, const double* r, const double* c, bool rows, int i,
                         double lambda, double a);
// Category with frequency f in a multiple analysis of q variables; has no
// meaning (false) when f is 0 or 1.
bool multiple_report(double f, int q, double lambda, double a, ReportLine* line);
