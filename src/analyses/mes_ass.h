// Measures of association of two category variables (contingency
// coefficient, Cramer's V, Tschuprow's T, Goodman-Kruskal lambdas, taus and
// gamma, Somers-type ratios) and the matrix of pairwise contingency
// coefficients of several variables.
#pragma once

// Chi-square of the table (cells with a zero expected count or excluded
// cells add nothing), Cramer's V, Tschuprow's T and the degrees of freedom.
// V and T are 0 when the chi-square is not positive or N is 0.
void chi_mes(const double* t, int nr, int nc, const double* rm, const double* cm, double n, double* chi,
             double* cramer, double* tschuprow, int* df);

// Contingency coefficient sqrt(X2 / (X2 + n)); 0 when that is not defined.
double cont_coef(double chi, double n);

// Lambdas for predicting rows and columns and their standard errors.
// 0 both computed; -1 the column lambda is 0 by rule; -2 the row lambda;
// -3 both; -10 the table has a single row or column.
int progn_mes(const double* t, int nr, int nc, const double* rm, const double* cm, double n, double* lrow,
              double* lcol, double* se_row, double* se_col);

// Goodman-Kruskal taus: 1 computed, 0 not computable (an empty row or
// column, or a zero denominator).
int tau_mes(const double* t, int nr, int nc, const double* rm, const double* cm, double n, double* trow,
            double* tcol);

// Gamma and the two Somers-type ratios from the pair counts of the table
// (proportions or counts: only ratios are used), in O(nr * nc). 1 done; -1
// for a single row or column. A ratio whose denominator is 0 is NaN (shown
// as not computable).
int ord_mes(const double* t, int nr, int nc, double* gamma, double* d1, double* d2);
