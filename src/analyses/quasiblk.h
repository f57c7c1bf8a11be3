// quasiblk: quasi-block ordering of a table of m rows and n >= m columns.
// Greedy pairwise exchanges of rows or columns move the mass of the table
// into the diagonal band i <= j <= i + (n - m).
#pragma once
#include "analyses/blockrev.h"

class FitProgress;

// Penalty of a row x (n values) placed at position k, and of a column y
// (m values) placed at position l: squared distances of its cells to the
// band, weighted by the cell values.
double rowpen(const double* x, int k, int m, int n);
double colpen(const double* y, int l, int m, int n);

enum class QuasiBlockStatus {
  Converged,  // no exchange lowers the penalties
  Stopped,    // progress asked it to stop
  Limit,      // ITER1 exchanges, or a swap list full
  NoMemory,
};
struct QuasiBlockResult {
  QuasiBlockStatus status;
  int passes;  // iterations begun
};

// Order the m x n table (not changed) by exchanges, at most ITER1 of
// them and at most capacity per list; the exchanges are appended to the
// row and column swap lists. Each iteration is reported to progress (none
// when null), which may stop it.
QuasiBlockResult quasiblk_order(const double* table, int m, int n, SwapPair* rows, SwapPair* cols, int* nrows,
                                int* ncols, int capacity, FitProgress* progress = nullptr);

// quasiblk_order on the screen: the iteration number is shown on row 23
// and Esc with a confirmation stops it; a refused memory or the iteration
// limit is reported and the user asked.
// Returns 1 done (converged, or the iteration limit accepted by the user),
// 0 the user left after the iteration limit, -1 no memory (the user stayed
// or pressed Esc in the key wait), -2 no memory and the user left, or the
// number of iterations done when the user stopped it.
int quasiblk(const double* table, int m, int n, SwapPair* rows, SwapPair* cols, int* nrows, int* ncols,
             int capacity);
