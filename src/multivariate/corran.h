// corran: correspondence analysis (command 15). The simple form analyses
// the table of two category variables or the ready-made table, the
// multiple form the Burt matrix of three or more variables; the principal
// inertias come from LAPACK's symmetric eigensolver (sym_eigen).
#pragma once
#include "base/_alloc.h"

// State of the last analysis, read by the maps while they run.
extern int ordin;      // 1 simple form, 0 multiple form
extern int transpose;  // the ready-made table was analysed transposed
extern double spur;    // total inertia
extern int ACCUR;      // digits of the printed eigenvalues

// Everything one run of the command holds; freed when the run ends.
struct CorrRun {
  int Q = 0;   // analysed variables (2 in the simple form of variables)
  int J = 0;   // categories of the analysed variables
  int G = 0;   // points: table rows + columns, or J
  int n = 0;   // order of the decomposed matrix
  int m = 0;   // axes found
  int nr = 0, nc = 0;            // analysis table of the simple form
  TrackedArray<int> vars;        // Q + 1 indices into V (the last: supplementary)
  TrackedArray<int> cum;         // Q + 1 category offsets
  TrackedArray<double> values;   // eigenvalues
  TrackedArray<double> coords;   // m rows of stride G: standard coordinates
  TrackedArray<double> p, r, c;  // simple form: proportions and margins
  TrackedArray<double> f;        // multiple form: frequencies of the J categories
};

// The axes of the packed symmetric matrix s of order n (sym_eigen): m
// (in: axes wanted, out: axes accepted) eigenvalues into values and unit
// eigenvectors into vec (row stride n), each shown as its row of the
// table. q divides the eigenvalues of the multiple form. An axis is
// accepted while its value is at least EPS3 and the stop key was not
// confirmed. 1 done, 0 left by the user (F10), -1 no memory.
int eigvrp(int* m, int n, double* s, const long* start, double* values, double* vec, int q);

// The empty eigenvalue table, and its row for axis i.
void prepdisp();
void dispres(int i, double value, double cumulated);
// The 44 characters of that row (buffer of 45), and the closing line.
void eigen_line(int i, double value, double cumulated, char* out);
void eigen_close_line(char* out);
