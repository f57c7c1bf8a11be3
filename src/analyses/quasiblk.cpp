// quasiblk: quasi-block ordering for the block-structure command. Each
// iteration makes the one row or column exchange that lowers the
// penalties most, until no exchange helps.
#include "analyses/quasiblk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "database/_alloc.h"
#include "database/globals.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

double rowpen(const double* x, int k, int m, int n) {
  const int w = n - m;
  double p = 0;
  for (int j = 0; j < k && j < n; ++j) p += static_cast<double>(k - j) * (k - j) * x[j];
  for (int j = k + w + 1; j < n; ++j) p += static_cast<double>(j - k - w) * (j - k - w) * x[j];
  return p;
}

double colpen(const double* y, int l, int m, int n) {
  const int s = l + m - n;
  double p = 0;
  for (int i = 0; i < s && i < m; ++i) p += static_cast<double>(s - i) * (s - i) * y[i];
  for (int i = std::max(l + 1, 0); i < m; ++i) p += static_cast<double>(i - l) * (i - l) * y[i];
  return p;
}

int quasiblk(const double* table, int m, int n, SwapPair* rows, SwapPair* cols, int* nrows, int* ncols,
             int capacity) {
  *nrows = *ncols = 0;
  const long cells = static_cast<long>(m) * n;
  // Rows and columns as copies; both are kept in step by every exchange.
  TrackedArray<double> r(cells, "quasiblk", __LINE__), c(cells, "quasiblk", __LINE__), P(m, "quasiblk", __LINE__),
      Q(n, "quasiblk", __LINE__);
  if (!r || !c || !P || !Q) {
    warn(lex(16));
    return ifsmth(-1, "space") == 0 && !IND4 ? -2 : -1;
  }
  std::copy(table, table + cells, r.get());
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) c[static_cast<size_t>(j) * m + i] = table[static_cast<size_t>(i) * n + j];
  auto row = [&](int i) { return r.get() + static_cast<long>(i) * n; };
  auto col = [&](int j) { return c.get() + static_cast<long>(j) * m; };

  online_help(lex(31));
  d_write(SCR, lex(43), 23, 40);
  // Stopping rule: no exchange of two rows or two columns lowers the
  // penalties; at most ITER1 exchanges.
  for (int it = 1; it <= ITER1; ++it) {
    char num[16];
    std::snprintf(num, sizeof num, "%-6d", it);
    d_write(SCR, num, 23, 52);
    for (int k = 0; k < m; ++k) P[k] = rowpen(row(k), k, m, n);
    for (int l = 0; l < n; ++l) Q[l] = colpen(col(l), l, m, n);
    double grow = 0, gcol = 0;
    int rk = 0, rl = 0, ck = 0, cl = 0;
    for (int k = 0; k + 1 < m; ++k)
      for (int l = k + 1; l < m; ++l) {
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
    if (grow + gcol == 0) {
      wt();
      clear_text_window(SCR, 23, 40, 23, 80);
      return 1;
    }
    if (grow > gcol) {
      if (*nrows >= capacity) break;
      std::swap_ranges(row(rk), row(rk) + n, row(rl));
      for (int j = 0; j < n; ++j) std::swap(col(j)[rk], col(j)[rl]);
      rows[(*nrows)++] = {static_cast<int16_t>(rk), static_cast<int16_t>(rl)};
    } else {
      if (*ncols >= capacity) break;
      std::swap_ranges(col(ck), col(ck) + m, col(cl));
      for (int i = 0; i < m; ++i) std::swap(row(i)[ck], row(i)[cl]);
      cols[(*ncols)++] = {static_cast<int16_t>(ck), static_cast<int16_t>(cl)};
    }
    if (stopit()) {
      clear_text_window(SCR, 23, 40, 23, 80);
      return it;
    }
  }
  wt();
  clear_text_window(SCR, 23, 40, 23, 80);
  warn(lex(205));
  return ifsmth(-1, " ") == 0 ? 0 : 1;
}
