// hypot: chi-square tests of hypotheses about a two-way table of two
// category variables or the ready-made table: independence, possibly with
// cells excluded (quasi-independence), symmetry, quasi-symmetry and
// marginal homogeneity (symmetry against quasi-symmetry).
#pragma once
#include <cstdint>

class FitProgress;

// Significance that cannot be computed.
constexpr double P_NOT_AVAILABLE = 1e31;
// At most this many cells can be excluded from the independence model.
constexpr int kMaxExcluded = 12;

// Fitted table under independence: e_ij = r_i c_j / N over the cells that
// are not excluded; df = (nr - 1)(nc - 1). 1 done, -1 no memory.
int indep_fit(const double* observed, int nr, int nc, double* fitted, int* df);

// Outcomes of quasi_fit.
enum QuasiFitStatus : int {
  kQuasiFitted = 1,
  kQuasiNotConverged = 2,  // fitted, but not within ITER3 passes
  kQuasiNegativeDf = -1,
  kQuasiZeroRow = -2,     // a zero row margin (*which = the row)
  kQuasiZeroColumn = -3,  // a zero column margin (*which = the column)
  kQuasiStopped = -4,     // progress asked it to stop
  kQuasiNoMemory = -5,
};

// Fitted table under quasi-independence with the n cells (row, column
// pairs) excluded: each gets EXCLUDED_CELL in observed and 0 in fitted,
// the rest is fitted to the observed margins by alternate scaling (marfit:
// EPS2, at most ITER3 passes, reported to progress when not null).
// df = nr nc - n - nr - nc + 1. Returns a QuasiFitStatus.
int quasi_fit(double* observed, int nr, int nc, const int16_t (*cells)[2], int n, double* fitted, int* df,
              int* which, FitProgress* progress = nullptr);

// The independence model with its dialogue: on variables (names: row and
// column variable names, 9 bytes each) the user may exclude cells first;
// with names null (the ready-made table) plain independence. 1 done, 0
// leave the command, -1 back out.
int indep(double* observed, int nr, int nc, const char* names, double* fitted, int* df);

// Symmetry of an n x n table (Bowker's test): e_ij = e_ji = (n_ij + n_ji) / 2
// off the diagonal, e_ii = n_ii; df = n(n - 1)/2.
void symhyp(const double* observed, int n, double* fitted, int* df);

// Outcomes of qsymfit other than the pass that converged.
enum QsymFitStatus : int {
  kQsymNoMemory = -1,
  kQsymStopped = -2,       // progress asked it to stop
  kQsymNotConverged = -3,  // ITER1 passes without convergence
};

// Caussinus' quasi-symmetry of an n x n table (n > 2) by iterative
// proportional fitting of the off-diagonal cells to the off-diagonal row
// and column sums and to the pair sums n_jk + n_kj; at most ITER1 passes,
// stopping when no cell moved by more than tolerance.
// df = (n - 1)(n - 2)/2. The passes are reported to progress when it is
// not null. Returns the pass (from 1) that converged, or a QsymFitStatus.
int qsymfit(double* fitted, int n, const double* observed, double tolerance, int* df,
            FitProgress* progress = nullptr);

// Pearson's X^2 over the cells whose observed value is not EXCLUDED_CELL
// and whose fitted value is positive; excluded cells get EXCLUDED_CELL as
// fitted value. Returns 1 when some such cell has a fitted value below 4,
// else 0.
int fit_sum(int nr, int nc, const double* observed, double* fitted, double* x2);

// Significance 1 - P(chi^2_df <= x2) into *p, from mdch. Returns 0 computed; 1 df out
// of range (below 1 or above 199999); 2 the distribution underflowed. *p is
// P_NOT_AVAILABLE unless 0 is returned.
int significance(double x2, int df, double* p);

// fit_sum, then significance with its warnings (entry 239 or 240 for
// `seconds`). -1 when a used fitted value is below 4, else 0.
int testfit(int nr, int nc, int df, const double* observed, double* fitted, double* x2, double* p,
            int seconds = 3);
