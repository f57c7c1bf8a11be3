// qsym: quasi-symmetry models of a chain of category variables observed at
// successive times. Each pair of consecutive variables gives a transition
// table of the real moves (objects that change category); the model fits
// e_t(i, j) = alpha_t(i) beta_t(j) s(i, j) with one symmetric association s
// shared by all transitions.
#pragma once

class FitProgress;

// Outcomes of evqsm (the last one the command's, after its message).
constexpr int QSM_FINISHED = 1;     // converged, or stopped by progress
constexpr int QSM_LIMIT = 2;        // ITER2 passes without convergence
constexpr int QSM_NO_MEMORY = -1;   // refused (the user stayed in the key wait)
constexpr int QSM_NO_MEMORY_LEAVE = -2;  // refused; the user left the command

// Count the moves of the chain of L + 1 variables with a categories each,
// over objects 0 .. no - 1. values[t] is the value array of chain variable
// t, or null to read it with get_ival(vars[t], obj). Objects that stay in
// their category, or miss a value, or hold an index outside 0 .. a - 1, are
// left out. counts: L x a x a (transition, origin, destination); U, V: a x L
// (category-major) origin and destination totals; W: a x a pooled moves.
// Returns the number of moves counted.
long evdmargs(int a, int L, const int* const* values, const int* vars, int no, int* counts, double* U,
              double* V, double* W);

// Fit the model by alternating scaling of the destination effects, the
// origin effects and the association (cyclic iterative proportional
// fitting of the three sets of sufficient margins). Stopping rule: every
// parameter moved by at most EPS1 in one pass; at most ITER2 passes.
// alpha, beta: L x a (transition-major); s: a x a, symmetric with a zero
// diagonal on return. Each pass is reported to progress (none when null);
// when it asks to stop, the fit is finished with the current values.
// Returns QSM_FINISHED, QSM_LIMIT or QSM_NO_MEMORY.
int evqsm(int a, int L, const double* U, const double* V, const double* W, double* alpha, double* beta,
          double* s, FitProgress* progress = nullptr);

// Degrees of freedom (2L - 1)(a - 1)(a - 2)/2 - L + 1.
double qsm_df(int a, int L);

// Pearson's X^2 of the fit over the cells whose fitted value is above EPS1.
// Returns 1 when some off-diagonal fitted value is below 4, else 0.
int qsm_chi2(int a, int L, const int* counts, const double* alpha, const double* beta, const double* s,
             double* x2);

// qsm_chi2 and the significance p = 1 - P(chi^2_df <= X^2) when
// 0.5 < df < 200000 (p is P_NOT_AVAILABLE otherwise, with entry 239 or
// 240 shown for 2 seconds). -1 when a fitted value is below 4, else 0.
int qstest(int a, int L, double df, const int* counts, const double* alpha, const double* beta,
           const double* s, double* x2, double* p);

// The result tables of the menu (rows 7, 8, 9, 11, 12, 13) into out:
// 7 destination effects and 8 origin effects (a x L, cell (i, t));
// 9 the association scaled by its largest value S (zeros when S <= EPS1);
// 11 fitted moves and 12 chi-square contributions of transition q (a x a);
// 13 contributions summed over all transitions (a x a).
void qsm_table(int item, int a, int L, int q, const int* counts, const double* alpha, const double* beta,
               const double* s, double S, double* out);
