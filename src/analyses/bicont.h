// The two-way table command: a cross-table in nine forms, one or two at a
// time, kept as the ready-made table on request.
#pragma once

class FitProgress;

// Title "ROW x COLUMN" centred on screen row 2 (also into STR1).
void bicont_head(int row, int col);

// Fill table and margins for form 6..14 from the counts of row x col
// (ready-made table when MTR). *whole is 1 for whole-number display, else
// 2; *profile is set for forms 9..14. 1 done, 0 leave, -1 no memory.
int preprint(int form, int row, int col, double* t, double* rm, double* cm, double* total, int* whole,
             int* profile);

// Cell means of a continuous variable (form 13), and of the difference of
// two (form 14). Margins and total are taken over the objects used.
int classmean(int row, int col, int cont, double* t, double* rm, double* cm, double* total);
int meandif(int row, int col, int cont1, int cont2, double* t, double* rm, double* cm, double* total);

// Outcomes of marfit other than the pass that converged.
enum MarfitStatus : int {
  kMarfitZeroSum = -1,       // a row or column sums to 0
  kMarfitStopped = -2,       // progress asked it to stop
  kMarfitNotConverged = -3,  // ITER3 passes without convergence
};

// Fit the table to the row and column targets by alternate scaling of
// rows and columns (iterative proportional fitting, Deming-Stephan), at
// most ITER3 passes, each reported to progress (none when null). Returns
// the pass (from 1) in which every row and column sum came within
// tolerance of its target, or a MarfitStatus.
int marfit(double* t, int nr, int nc, const double* rtarget, const double* ctarget, double tolerance,
           FitProgress* progress = nullptr);
