// quasiblk: quasi-block ordering for the block-structure command. Each
// iteration makes the one row or column exchange that lowers the
// penalties most, until no exchange helps (a greedy steepest-descent
// search over transpositions). quasiblk_order is the computation alone;
// quasiblk shows its passes and asks the user about its outcome.
#include "analyses/quasiblk.h"

#include <algorithm>
#include <utility>

#include "base/_alloc.h"
#include "database/globals.h"
#include "shell/globals.h"
#include "numerics/fit_progress.h"
#include "ui/fit_screen.h"
#include "ui/keys.h"
#include "ui/messages.h"

// Orders a table by exchanging two rows or two columns at a time, so that its mass moves towards
// the band i <= j <= i + n - m. Each iteration prices every row and column where it stands, prices
// each pair as if exchanged, carries out the single best exchange and starts again. The search
// keeps one copy by rows and one by columns, which must agree cell for cell because the two kinds
// of penalty read different copies. The screen version runs the same search and turns its status
// into a return code.
double rowpen(const double* x, int k, int m, int n) {
  // w is how far the band extends to the right of the diagonal. With m = 3, n = 5 and k = 1 the
  // band is columns 1 to 3, so x[0] and x[4] each cost 1 times their value.
  const int w = n - m;
  double p = 0;
  for (int j = 0; j < k && j < n; ++j) p += static_cast<double>(k - j) * (k - j) * x[j];
  for (int j = k + w + 1; j < n; ++j) p += static_cast<double>(j - k - w) * (j - k - w) * x[j];
  return p;
}

double colpen(const double* y, int l, int m, int n) {
  // Rows s to l have column l in their band. With m = 3, n = 5 and l = 4, s is 2, so row 0 costs 4
  // times its value and row 1 costs 1 times.
  const int s = l + m - n;
  double p = 0;
  for (int i = 0; i < s && i < m; ++i) p += static_cast<double>(s - i) * (s - i) * y[i];
  for (int i = std::max(l + 1, 0); i < m; ++i) p += static_cast<double>(i - l) * (i - l) * y[i];
  return p;
}

QuasiBlockResult quasiblk_order(const double* table, int m, int n, SwapPair* rows, SwapPair* cols, int* nrows,
                                int* ncols, int capacity, FitProgress* progress) {
  FitProgress& report = progress_or_silent(progress);
  *nrows = *ncols = 0;
  const long cells = static_cast<long>(m) * n;
  // Rows and columns as copies; both are kept in step by every exchange.
  TrackedArray<double> r(cells, "quasiblk", __LINE__), c(cells, "quasiblk", __LINE__), P(m, "quasiblk", __LINE__),
      Q(n, "quasiblk", __LINE__);
  if (!r || !c || !P || !Q) return {QuasiBlockStatus::NoMemory, 0};
  std::copy(table, table + cells, r.get());
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) c[static_cast<size_t>(j) * m + i] = table[static_cast<size_t>(i) * n + j];
  auto row = [&](int i) { return r.get() + static_cast<long>(i) * n; };
  auto col = [&](int j) { return c.get() + static_cast<long>(j) * m; };

  report.start();
  // Stopping rule: no exchange of two rows or two columns lowers the
  // penalties; at most ITER1 exchanges.
  for (int it = 1; it <= ITER1; ++it) {
    report.pass(it);
    for (int k = 0; k < m; ++k) P[k] = rowpen(row(k), k, m, n);
    for (int l = 0; l < n; ++l) Q[l] = colpen(col(l), l, m, n);
    double grow = 0, gcol = 0;
    int rk = 0, rl = 0, ck = 0, cl = 0;
    for (int k = 0; k + 1 < m; ++k)
      for (int l = k + 1; l < m; ++l) {
        // An exchange changes the penalties of these two rows only, so their drop is the drop of
        // the whole sum.
        const double gain = P[k] + P[l] - rowpen(row(l), k, m, n) - rowpen(row(k), l, m, n);
        if (gain > grow) {
          grow = gain;
          rk = k;
          rl = l;
        }
      }
    for (int k = 0; k + 1 < n; ++k)
      for (int l = k + 1; l < n; ++l) {
        const double gain = Q[k] + Q[l] - colpen(col(l), k, m, n) - colpen(col(k), l, m, n);
        if (gain > gcol) {
          gcol = gain;
          ck = k;
          cl = l;
        }
      }
    if (grow + gcol == 0) return {QuasiBlockStatus::Converged, it};
    // Row and column penalties sum the same squared distances over the same cells, so the two
    // gains can be compared directly. On equal gains the columns are exchanged.
    if (grow > gcol) {
      if (*nrows >= capacity) break;
      std::swap_ranges(row(rk), row(rk) + n, row(rl));
      // The same exchange in the column copy; without it the next column penalties would describe
      // the old row order.
      for (int j = 0; j < n; ++j) std::swap(col(j)[rk], col(j)[rl]);
      rows[(*nrows)++] = {static_cast<int16_t>(rk), static_cast<int16_t>(rl)};
    } else {
      if (*ncols >= capacity) break;
      std::swap_ranges(col(ck), col(ck) + m, col(cl));
      for (int i = 0; i < m; ++i) std::swap(row(i)[ck], row(i)[cl]);
      cols[(*ncols)++] = {static_cast<int16_t>(ck), static_cast<int16_t>(cl)};
    }
    // Asked only after the exchange is recorded, so on a stop the lists hold all that was done.
    if (report.stop_requested()) return {QuasiBlockStatus::Stopped, it};
  }
  return {QuasiBlockStatus::Limit, ITER1};
}

int quasiblk(const double* table, int m, int n, SwapPair* rows, SwapPair* cols, int* nrows, int* ncols,
             int capacity) {
  ScreenFitProgress screen(40, 52);
  const QuasiBlockResult r = quasiblk_order(table, m, n, rows, cols, nrows, ncols, capacity, &screen);
  switch (r.status) {
    case QuasiBlockStatus::NoMemory:
      warn(lex(Lx::no_memory));
      return ifsmth(-1, "space") == 0 && !IND4 ? -2 : -1;
    case QuasiBlockStatus::Converged:
      wt();
      screen.clear();
      return 1;
    case QuasiBlockStatus::Stopped:
      screen.clear();
      return r.passes;
    case QuasiBlockStatus::Limit:
      break;
  }
  wt();
  screen.clear();
  warn(lex(Lx::no_convergence));
  // Unlike the memory case, IND4 is not looked at here: a zero from the key wait counts as leaving
  // whatever the key.
  return ifsmth(-1, " ") == 0 ? 0 : 1;
}
