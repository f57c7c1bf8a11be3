// hypot: chi-square tests of hypotheses about a two-way table (commands 30
// to 33): independence or quasi-independence, symmetry, quasi-symmetry and
// marginal homogeneity. Each fits the table expected under its hypothesis,
// then shows Pearson's X^2, its degrees of freedom and significance, and on
// request the observed and fitted tables and the cell contributions.
#include "analyses/hypot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "analyses/bicont.h"
#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/globals.h"
#include "database/param.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "tables/chart.h"
#include "numerics/distr.h"
#include "numerics/fit_progress.h"
#include "tables/prttab.h"
#include "tables/statpage.h"
#include "tables/table.h"
#include "ui/fit_screen.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Independence puts row total times column total over the grand total in each cell: with a row of
// 30, a column of 40 and a total of 100, the cell gets 12. A table without counts gets 0
// everywhere instead of a division by zero. The result is 1, or -1 on a memory shortage, when df
// is already set but fitted is untouched.
int indep_fit(const double* observed, int nr, int nc, double* fitted, int* df) {
  *df = (nr - 1) * (nc - 1);
  TrackedArray<double> rm(nr, "hypot", __LINE__), cm(nc, "hypot", __LINE__);
  if (!rm || !cm) return -1;
  double total = 0;
  comp_margs(observed, nr, nc, rm.get(), cm.get(), &total);
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) fitted[i * nc + j] = total > 0 ? rm[i] * cm[j] / total : 0;
  return 1;
}

// Quasi-independence is independence on the cells left after n exclusions. The cells must be
// distinct, because each entry takes one degree of freedom: a 3 x 3 table with 3 exclusions has 9
// - 3 - 3 - 3 + 1 = 1. The caller's observed table is changed, with EXCLUDED_CELL written over the
// excluded counts, so a caller that still needs them keeps a copy. On a zero margin, which
// receives the index of the row or column.
int quasi_fit(double* observed, int nr, int nc, const int16_t (*cells)[2], int n, double* fitted, int* df,
              int* which, FitProgress* progress) {
  *which = -1;
  *df = nr * nc - n - nr - nc + 1;
  // This check comes before any write, so a refusal here leaves both tables as they were.
  if (*df < 0) return kQuasiNegativeDf;
  const long total_cells = static_cast<long>(nr) * nc;
  // The starting table holds 1 in the cells the hypothesis covers and 0 in the excluded ones. It
  // is handed to marfit together with the margins of the marked observed table.
  std::fill(fitted, fitted + total_cells, 1.0);
  for (int k = 0; k < n; ++k) {
    const long at = static_cast<long>(cells[k][0]) * nc + cells[k][1];
    observed[at] = EXCLUDED_CELL;
    fitted[at] = 0;
  }
  TrackedArray<double> rm(nr, "hypot", __LINE__), cm(nc, "hypot", __LINE__);
  if (!rm || !cm) return kQuasiNoMemory;
  double total;
  comp_margs(observed, nr, nc, rm.get(), cm.get(), &total);
  // Rows are checked before columns, so when both have an empty margin the row is the one
  // reported.
  for (int i = 0; i < nr; ++i)
    if (rm[i] == 0) {
      *which = i;
      return kQuasiZeroRow;
    }
  for (int j = 0; j < nc; ++j)
    if (cm[j] == 0) {
      *which = j;
      return kQuasiZeroColumn;
    }
  const int r = marfit(fitted, nr, nc, rm.get(), cm.get(), EPS2, progress);
  if (r == kMarfitStopped) return kQuasiStopped;
  if (r == kMarfitNotConverged) return kQuasiNotConverged;
  if (r == kMarfitZeroSum) {
    // Cannot happen with positive margins; report it as an empty row.
    *which = 0;
    return kQuasiZeroRow;
  }
  return kQuasiFitted;
}

// Under symmetry both cells of a pair are expected to hold their mean: observed 10 and 4 give 7
// and 7, and each then adds 9/7 to the chi-square. The diagonal is copied, so it adds nothing.
// Each pair above the diagonal gives one degree of freedom, 6 for n = 4.
void symhyp(const double* observed, int n, double* fitted, int* df) {
  for (int i = 0; i < n; ++i) {
    fitted[i * n + i] = observed[i * n + i];
    for (int j = i + 1; j < n; ++j) {
      const double e = (observed[i * n + j] + observed[j * n + i]) / 2;
      fitted[i * n + j] = e;
      fitted[j * n + i] = e;
    }
  }
  *df = n * (n - 1) / 2;
}

// Quasi-symmetry is fitted by scaling in turn to three sets of observed sums, all without the
// diagonal: rows, columns, and the two cells of each mirrored pair. The result is the number of
// the pass that converged, counted from 1, or a kQsym code. For n = 4 there are 3 * 2 / 2 = 3
// degrees of freedom.
int qsymfit(double* fitted, int n, const double* observed, double tolerance, int* df, FitProgress* progress) {
  FitProgress& report = progress_or_silent(progress);
  *df = (n - 1) * (n - 2) / 2;
  const long cells = static_cast<long>(n) * n;
  TrackedArray<double> rs(n, "hypot", __LINE__), cs(n, "hypot", __LINE__), keep(cells, "hypot", __LINE__);
  if (!rs || !cs || !keep) return kQsymNoMemory;
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) {
      // The diagonal stays out of the sums, since the model fits it exactly. Nothing sets rs and
      // cs before they are added to, so this relies on the arrays starting at zero.
      if (k == j) continue;
      rs[j] += observed[j * n + k];
      cs[j] += observed[k * n + j];
    }
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) fitted[j * n + k] = j == k ? 0.0 : 1.0;
  report.start();
  // Each exit after the start of the passes goes through here. The diagonal, held at 0 during the
  // fit, gets its observed values back, so that it adds nothing to the chi-square.
  auto finish = [&](int result) {
    for (int j = 0; j < n; ++j) fitted[j * n + j] = observed[j * n + j];
    return result;
  };
  // Stopping rule: no cell moved by more than the tolerance in one pass.
  for (int it = 1; it <= ITER1; ++it) {
    report.pass(it);
    std::copy(fitted, fitted + cells, keep.get());
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int k = 0; k < n; ++k)
        if (k != j) s += fitted[j * n + k];
      // A row whose off-diagonal counts are all zero is multiplied by 0 in the first pass and sums
      // to 0 from then on. Skipping it avoids dividing 0 by 0; the column and pair steps do the
      // same.
      if (s == 0) continue;
      for (int k = 0; k < n; ++k)
        if (k != j) fitted[j * n + k] *= rs[j] / s;
    }
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int k = 0; k < n; ++k)
        if (k != j) s += fitted[k * n + j];
      if (s == 0) continue;
      for (int k = 0; k < n; ++k)
        if (k != j) fitted[k * n + j] *= cs[j] / s;
    }
    // One factor for both cells sets their sum and keeps their ratio. Fitted 3 and 1 with an
    // observed pair sum of 8 give the factor 2, hence 6 and 2. This step disturbs the row and
    // column sums again, which is why the passes repeat.
    for (int j = 0; j < n; ++j)
      for (int k = j + 1; k < n; ++k) {
        const double s = fitted[j * n + k] + fitted[k * n + j];
        if (s == 0) continue;
        const double f = (observed[j * n + k] + observed[k * n + j]) / s;
        fitted[j * n + k] *= f;
        fitted[k * n + j] *= f;
      }
    double moved = 0;
    // The change is measured over the whole pass, after all three steps, and in absolute units of
    // the table rather than relative to the size of a cell.
    for (long i = 0; i < cells; ++i) moved = std::max(moved, std::fabs(fitted[i] - keep[i]));
    if (moved <= tolerance) return finish(it);
    // The stop request is looked at after the convergence test, so a pass that converges counts as
    // a result even if a stop was asked for during it.
    if (report.stop_requested()) return finish(kQsymStopped);
  }
  return finish(kQsymNotConverged);
}

// Pearson's sum over the cells in use: observed 10 against fitted 8 adds 4 / 8 = 0.5. Returns 1
// when a fitted value in use is below 4, zeros and exactly fitted diagonal cells included, else 0.
int fit_sum(int nr, int nc, const double* observed, double* fitted, double* x2) {
  int small = 0;
  double s = 0;
  for (long i = 0; i < static_cast<long>(nr) * nc; ++i) {
    // The mark is carried over to the fitted table, because the later views work with the full
    // counts and can recognise an excluded cell only from its fitted value.
    if (observed[i] == EXCLUDED_CELL) {
      fitted[i] = EXCLUDED_CELL;
      continue;
    }
    const double e = fitted[i];
    if (e < 4) small = 1;
    // A fitted 0 would divide by zero, so such a cell adds nothing, though it still sets the small
    // flag.
    if (e > 0) s += (observed[i] - e) * (observed[i] - e) / e;
  }
  *x2 = s;
  return small;
}

// Upper tail probability of x2: 0 when p was computed, 1 when df is out of range or mdch failed, 2
// when it reported an underflow. In the last two cases p stays P_NOT_AVAILABLE, which callers must
// test for before comparing it with a limit.
int significance(double x2, int df, double* p) {
  *p = P_NOT_AVAILABLE;
  // No chi-square distribution below one degree of freedom.
  if (df < 1 || df > 199999) return 1;
  double prob = 0;
  int ier = 0;
  mdch(x2, df, &prob, &ier);
  if (ier == kDistrUnderflow) return 2;
  // mdch gives the probability below x2, so 0.95 becomes a significance of 0.05. The clamp removes
  // rounding just outside 0 to 1.
  if (ier != kDistrOk) return 1;
  *p = std::clamp(1 - prob, 0.0, 1.0);
  return 0;
}

// Computes the statistic and its significance and warns when there is no p. The result speaks only
// of small fitted values, -1 if there are some and 0 if not; a missing p has to be read from p
// itself.
int testfit(int nr, int nc, int df, const double* observed, double* fitted, double* x2, double* p, int seconds) {
  const int small = fit_sum(nr, nc, observed, fitted, x2);
  const int s = significance(*x2, df, p);
  if (s == 1) warn1(lex(Lx::degrees_of_freedom_out), 3);
  else if (s == 2) warn1(lex(Lx::probability_is_too_small), seconds);
  return small ? -1 : 0;
}

namespace {

void centre(int row, const std::string& text) {
  // The text is cut before its length is subtracted, since 80 - size() is unsigned and would wrap
  // for longer text. A text of 60 characters starts in column 11.
  const std::string s = text.size() > 80 ? text.substr(0, 80) : text;
  clear_text_window(SCR, row, 1, row, 80);
  d_write(SCR, s.c_str(), row, static_cast<int>(80 - s.size()) / 2 + 1);
}

std::string cut(const char* text, size_t width) {
  std::string s = text;
  if (s.size() > width) s.resize(width);
  return s;
}

// Category names lie in records of 13 bytes, so category 2 starts at byte 26. Twelve bytes are
// copied and the end mark is set here.
std::string cat_name(int var, int category) {
  char name[13];
  std::memcpy(name, V[var]->U.Q.cnm + 13 * category, 12);
  name[12] = '\0';
  return name;
}

// The refusal after a memory shortage: the next command code.
int no_memory(int cmd) {
  warn(lex(Lx::no_memory));
  // A result of 0 from ifsmth means a key that leaves, and IND4 then tells Esc (set) from leaving
  // the command altogether (clear). The same test recurs throughout these dialogs.
  const int r = ifsmth(-1, "space");
  return r == 0 && !IND4 ? 0 : cmd;
}

// A refusal shown in a box until a key: 0 when the user left with F10 or a
// hot key, else -1.
int refuse(const std::string& text) {
  warn(text.c_str());
  return ifsmth(-1, " ") == 0 && !IND4 ? 0 : -1;
}

// The list of the excluded cells in its frame on rows 3 .. n + 4.
void draw_cells(int row, int col, const int16_t (*cells)[2], int n) {
  // The full area down to row 23 is cleared first, because the list gets shorter when a cell is
  // removed and the old, taller frame would otherwise remain.
  set_window_attr(3, 16, 23, 64, 0, 7, 0);
  clear_text_window(SCR, 3, 16, 23, 64);
  set_window_attr(3, 16, n + 4, 64, 7, 1, 0);
  frame(3, 16, n + 4, 64);
  for (int k = 0; k < n; ++k) {
    const std::string line = std::string(V[row]->name) + "=" + cat_name(row, cells[k][0]) + "; " + V[col]->name +
                             "=" + cat_name(col, cells[k][1]);
    d_write(SCR, cut(line.c_str(), 45).c_str(), 4 + k, 18);
  }
}

// The user picks the cells to exclude. 1 chosen (n of them), 0 leave the
// command, -1 back out.
int choose_cells(int row, int col, const char* names, int nr, int nc, int16_t (*cells)[2], int* n) {
  *n = 0;
  clear_text_window(SCR, 2, 1, 23, 80);
  centre(2, lex(Lx::choose_cells_to_exclude));
  for (;;) {
    // Tested before a cell is added, as the caller's array has room for just kMaxExcluded entries.
    if (*n >= kMaxExcluded) {
      warn1(lex(Lx::too_many_cells_for_data), 3);
      return 1;
    }
    int16_t cat[2] = {0, 0};
    if (fixcats(2, names, cat, *n + 5, 17)) {
      // A cell picked twice is kept once; a duplicate would cost quasi_fit a second degree of
      // freedom for the same cell.
      bool known = false;
      for (int k = 0; k < *n && !known; ++k) known = cells[k][0] == cat[0] && cells[k][1] == cat[1];
      if (!known) {
        cells[*n][0] = cat[0];
        cells[*n][1] = cat[1];
        ++*n;
      }
      // With every cell listed there is nothing left to pick. The choice still returns 1, and
      // quasi_fit then refuses it for its negative degrees of freedom: -3 for a 2 x 2 table.
      if (*n >= nr * nc) {
        draw_cells(row, col, cells, *n);
        warn1(lex(Lx::too_many_cells_for_data), 3);
        return 1;
      }
    } else if (!IND4) {
      return 0;
    } else if (*n == 0) {
      return -1;
    }
    // The list and its keys: F6 ends, Esc removes the last cell, any other
    // key adds one more.
    for (;;) {
      draw_cells(row, col, cells, *n);
      online_help(lex(Lx::f6_end_esc_remove_last_cell));
      if (ifsmth(-1, " ") == 0) {
        if (!IND4) return 0;
        // Esc on a list already emptied backs out, so repeated Esc removes the cells one by one
        // and then leaves the choice.
        if (*n == 0) return -1;
        --*n;
        continue;
      }
      if (CL == 0 && CH == key::kF6) return 1;
      break;
    }
  }
}

}  // namespace

// Fits independence, or quasi-independence when the user wants cells excluded: 1 fitted, 0 leave
// the command, -1 back out. names holds two fields of 9 bytes, row variable then column variable;
// it is null for the ready-made table, which is never asked about exclusions. With exclusions,
// observed comes back with those cells marked.
int indep(double* observed, int nr, int nc, const char* names, double* fitted, int* df) {
  const int answer = names ? no_yes(lex(Lx::exclude_cells_from_table)) : 0;
  if (answer == key::kEsc) return -1;
  if (answer != 1) {
    if (indep_fit(observed, nr, nc, fitted, df) == 1) return 1;
    warn(lex(Lx::no_memory));
    return ifsmth(-1, "space") == 0 && !IND4 ? 0 : -1;
  }
  const int row = searchname(names), col = searchname(names + 9);
  if (row < 0 || col < 0) return -1;
  int16_t cells[kMaxExcluded][2];
  int n = 0;
  const int c = choose_cells(row, col, names, nr, nc, cells, &n);
  if (c <= 0) return c;
  int which = -1;
  ScreenFitProgress screen(40, 52);
  const int r = quasi_fit(observed, nr, nc, cells, n, fitted, df, &which, &screen);
  screen.clear();
  switch (r) {
    case kQuasiFitted:
      return 1;
    // Running out of passes is not a refusal: after the warning the last fitted table is used as
    // the result.
    case kQuasiNotConverged:
      warn1(lex(Lx::no_convergence), 3);
      return 1;
    case kQuasiNegativeDf:
      return refuse(lex(Lx::too_many_cells_excluded));
    case kQuasiZeroRow:
      return refuse(std::string(lex(Lx::zero_margin)) + cat_name(row, which) + lex(Lx::of_tail) + V[row]->name);
    case kQuasiZeroColumn:
      return refuse(std::string(lex(Lx::zero_margin)) + cat_name(col, which) + lex(Lx::of_tail) + V[col]->name);
    case kQuasiNoMemory:
      warn(lex(Lx::no_memory));
      return ifsmth(-1, "space") == 0 && !IND4 ? 0 : -1;
    default:
      return -1;  // stopped by the user: no result
  }
}

namespace {

// The quasi-symmetry fit with its pass counter on row 23.
int screen_qsymfit(double* fitted, int n, const double* observed, int* df) {
  ScreenFitProgress screen(40);
  const int it = qsymfit(fitted, n, observed, EPS1, df, &screen);
  screen.clear();
  return it;
}

// What the output shows.
struct Result {
  int cmd;
  int row, col;  // variables (unused on the ready-made table)
  int nr, nc;
  // Both tables are borrowed from the arrays in run, which must outlive this record.
  const double* counts;  // the observed counts, nothing excluded
  const double* fitted;  // EXCLUDED_CELL in excluded cells
  int small;             // some used fitted value below 4
  double p, x2;
  int df;
  std::string pair;  // "ROW x COLUMN", empty for the ready-made table
};

// MTR has to be tested first: with the ready-made table row and col are just 0 and do not stand
// for the variables of the table.
const char* rlabels(const Result& r) { return MTR ? RNAMES : V[r.row]->U.Q.cnm; }
const char* clabels(const Result& r) { return MTR ? CNAMES : V[r.col]->U.Q.cnm; }

// The statistics page: 1 back to the menu (F5), 2 leave the output, 0
// leave the command.
int show_statistics(const Result& r) {
  clear_text_window(SCR, 2, 1, 23, 80);
  std::string title = r.pair;
  // The remark on small expected counts is added only where it fits the line; otherwise the title
  // goes without it, and cells.small still carries the flag.
  if (r.small && title.size() + std::strlen(lex(Lx::small_expected_counts)) <= 73) title += lex(Lx::small_expected_counts);
  centre(2, title);
  StatisticsCells cells;
  cells.x2 = r.x2;
  cells.df = r.df;
  cells.p = r.p;
  cells.no_p = P_NOT_AVAILABLE;
  cells.small = r.small != 0;
  cells.heading_col = 2;
  cells.heading_width = 78;
  statistics_cells(cells);
  // This command has no menu of views to go back to, so F5 is neither offered here nor accepted in
  // the key loop.
  if (r.cmd == Cmd::test_marginal_homogeneity) {
    online_help(lex(Lx::esc_return));
  } else {
    const std::string status = std::string(lex(Lx::f5_menu)) + ", " + lex(Lx::esc_return);
    online_help(status.c_str());
  }
  for (;;) {
    if (ifsmth(-1, " ") == 0) return IND4 ? 2 : 0;
    if (r.cmd != Cmd::test_marginal_homogeneity && CL == 0 && CH == key::kF5) return 1;
  }
}

// One of the tables (item 7 observed, 8 fitted, 9 contributions) in the
// viewer: 63 back to the menu, 1 leave the output, 0 leave the command.
int show_table(const Result& r, int item) {
  const long cells = static_cast<long>(r.nr) * r.nc;
  TrackedArray<double> t(cells, "hypot", __LINE__), rm(r.nr, "hypot", __LINE__), cm(r.nc, "hypot", __LINE__);
  if (!t || !rm || !cm) return no_memory(1) ? 1 : 0;
  for (long i = 0; i < cells; ++i) {
    if (item == 7) {
      t[i] = r.counts[i];
    } else if (item == 8) {
      t[i] = r.fitted[i];
    } else {
      const double e = r.fitted[i];
      // Excluded cells and cells fitted at 0 show a contribution of 0, in line with fit_sum, which
      // leaves them out. The counts still hold the excluded observations, so without the test the
      // marker would enter the formula as if it were an expected value.
      t[i] = (e == 0 || e == EXCLUDED_CELL) ? 0 : (r.counts[i] - e) * (r.counts[i] - e) / e;
    }
  }
  double total = 0, total2 = 0;
  comp_margs(t.get(), r.nr, r.nc, rm.get(), cm.get(), &total);
  std::string title = lex(item == 7 ? Lx::observed : item == 8 ? Lx::fitted : Lx::chi_square_contributions);
  if (!r.pair.empty()) title += ": " + r.pair;
  // Set outside the loop, so that a format chosen by the user lasts when the table is shown again,
  // also after a chart.
  int layout = 120, extremes = item == 9 ? 100 : 0, decimals = 4;
  for (;;) {
    clear_text_window(SCR, 2, 1, 23, 80);
    centre(2, title);
    std::snprintf(STR1, sizeof STR1, "%s", title.c_str());
    const int code = prttab(rlabels(r), clabels(r), r.nr, r.nc, t.get(), nullptr, rm.get(), nullptr, cm.get(),
                            nullptr, &total, &total2, layout, extremes, decimals, lex(Lx::f4_format_f5_menu_f6_chart_esc));
    if (code == 62) {
      if (r.cmd != Cmd::test_marginal_homogeneity && !change_format(&extremes, &decimals, &layout)) return 0;
    } else if (code == 63) {
      return 63;
    } else if (code == 64) {
      const int ok = table_hist3d(t.get(), r.nr, r.nc, rlabels(r), clabels(r), title.c_str(),
                                  MTR ? lex(Lx::rows_axis) : V[r.row]->name, MTR ? lex(Lx::columns_axis) : V[r.col]->name, title.c_str());
      // The work area and menu are set up again before ok is examined, so this happens after a
      // failed chart too.
      workarea_set();
      menu(3);
      if (!ok) return 0;
      if (CH == key::kAltX) quit();
    } else if (code == 0 || code == -1) {
      return 0;
    } else {
      return 1;
    }
  }
}

// The menu of the four views on rows 5-10: the chosen row (6 to 9), or 0.
int output_menu(int current) {
  size_t width = 12;
  for (int k = 0; k < 4; ++k) width = std::max(width, std::strlen(lex(Lx::test_statistic, k)));
  // With the widest text of 48 characters the right edge is 30 + 48 + 1 = 79, still inside the 80
  // columns.
  width = std::min<size_t>(width, 48);
  const int right = 30 + static_cast<int>(width) + 1;
  SavedRect saved(5, 28, 10, right);
  set_window_attr(5, 28, 10, right, 7, 1, 0);
  clear_text_window(SCR, 5, 28, 10, right);
  frame(5, 28, 10, right);
  for (int k = 0; k < 4; ++k) d_write(SCR, cut(lex(Lx::test_statistic, k), width).c_str(), 6 + k, 30);
  online_help(lex(Lx::up_down_choose_esc_back));
  // The menu rows 6 to 9 double as the item numbers that hypot_output and show_table test, so
  // moving the menu on the screen would change their meaning.
  const int chosen = select(0, 6, 29, 9, right - 1, current);
  saved.restore();
  return chosen;
}

// The views of the result; *shown is set once a table was in the viewer.
// Returns the next command code.
int hypot_output(const Result& r, bool* shown) {
  if (r.cmd == Cmd::test_marginal_homogeneity) {
    const int s = show_statistics(r);
    return s == 0 ? 0 : r.cmd;
  }
  int item = 6;
  for (;;) {
    clear_text_window(SCR, 2, 1, 23, 80);
    centre(2, r.pair);
    // The last item is passed back in, so the menu reopens on the view just left.
    item = output_menu(item);
    if (item == 0) return IND4 ? r.cmd : 0;
    if (item == 6) {
      const int s = show_statistics(r);
      if (s == 0) return 0;
      if (s == 2) return r.cmd;
      continue;
    }
    *shown = true;
    // A result of 63 matches neither test below and so leads round to the menu.
    const int s = show_table(r, item);
    if (s == 0) return 0;
    if (s == 1) return r.cmd;
  }
}

// The observed counts become the ready-made table.
void keep_table(const Result& r) {
  const long cells = static_cast<long>(r.nr) * r.nc;
  // Everything is allocated before anything old is freed, so a memory shortage leaves the previous
  // ready-made table whole. When the table tested was itself the ready-made one, its labels
  // already fit and only the values are replaced.
  TrackedArray<double> m(static_cast<size_t>(cells), "hypot", __LINE__);
  TrackedArray<char> rn, cn;
  if (!MTR) {
    rn = TrackedArray<char>(static_cast<size_t>(r.nr) * 13, "hypot", __LINE__);
    cn = TrackedArray<char>(static_cast<size_t>(r.nc) * 13, "hypot", __LINE__);
  }
  if (!m || (!MTR && (!rn || !cn))) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return;
  }
  std::copy(r.counts, r.counts + cells, m.get());
  if (MATR) _free(MATR, "hypot", __LINE__);
  MATR = m.release();
  if (!MTR) {
    std::memcpy(rn.get(), V[r.row]->U.Q.cnm, static_cast<size_t>(r.nr) * 13);
    std::memcpy(cn.get(), V[r.col]->U.Q.cnm, static_cast<size_t>(r.nc) * 13);
    if (RNAMES) _free(RNAMES, "hypot", __LINE__);
    if (CNAMES) _free(CNAMES, "hypot", __LINE__);
    RNAMES = rn.release();
    CNAMES = cn.release();
  }
  // The dimensions must change together with MATR and the labels. IND5 goes with them, since
  // choose_table accepts the ready-made table only when it is set.
  ROWS = r.nr;
  COLUMNS = r.nc;
  IND5 = 1;
}

// The pair of variables or the ready-made table, fit for the command: 1
// chosen (MTR set for the table), 0 leave, -1 back out.
int choose_table(int cmd, int* row, int* col, int* nr, int* nc) {
  char names[2][9];
  bool first = true;
  for (;;) {
    online_help(lex(Lx::choose_two_vars_or_table));
    // After a refusal the list always opens, so the same choice is not
    // made again without asking.
    const int k = catal(0, names, first ? 2 : -2, 'q');
    first = false;
    if (k == 0) return 0;
    if (k < 0 && k != -2) return -1;
    // The refusal, or none when the table can be tested.
    std::optional<Lx> entry;
    if (k == -2) {
      if (!IND5 || !MATR) return -1;
      MTR = 1;
      *row = *col = 0;
    } else {
      MTR = 0;
      *row = searchname(names[0]);
      *col = searchname(names[1]);
      if (*row < 0 || *col < 0) return -1;
      if (V[*row]->nval != V[*col]->nval) entry = Lx::variables_differ_in_number;
    }
    // The first refusal found is the one shown, and the later checks are skipped. Only
    // independence allows a table that is not square, and quasi-symmetry needs at least three
    // categories, since for two its degrees of freedom are 1 * 0 / 2 = 0.
    if (!entry) {
      table_dims(*row, *col, MTR, nr, nc);
      if (*nr < 2 || *nc < 2) entry = Lx::only_one_category_in_variable;
      else if (cmd != Cmd::test_independence && *nr != *nc) entry = Lx::numbers_of_categories_differ;
      else if (cmd == Cmd::test_quasi_symmetry && *nr < 3) entry = Lx::quasi_symmetry_needs_2x2;
    }
    if (!entry) return 1;
    // A refused ready-made table must not stay selected while the user chooses again.
    MTR = 0;
    warn(lex(*entry));
    if (ifsmth(-1, " ") == 0 && !IND4) return 0;
    // With fewer than two category variables there is nothing else to pick.
    if (nql() < 2) return -1;
  }
}

// Runs one test from choice to output and returns the next command code: 0 to leave, else cmd.
int run(int cmd) {
  int row = 0, col = 0, nr = 0, nc = 0;
  const int chosen = choose_table(cmd, &row, &col, &nr, &nc);
  if (chosen <= 0) return chosen == 0 ? 0 : cmd;
  const long cells = static_cast<long>(nr) * nc;
  TrackedArray<double> obs(cells, "hypot", __LINE__), counts(cells, "hypot", __LINE__),
      fit(cells, "hypot", __LINE__), rm(nr, "hypot", __LINE__), cm(nc, "hypot", __LINE__);
  if (!obs || !counts || !fit || !rm || !cm) return no_memory(cmd);
  // An earlier failure is cleared first, so that the check after conttb answers for this read
  // alone.
  clear_disk_failure();
  conttb(obs.get(), row, col, MTR, cells);
  if (disk_read_failed()) return cmd;
  // The formulas need counts of at least 0. With negatives ruled out, a total of 0 below can only
  // mean that every cell is empty.
  for (long i = 0; i < cells; ++i)
    if (obs[i] < 0) {
      warn1(lex(Lx::table_holds_negative_value_2), 3);
      return cmd;
    }
  double n = 0;
  comp_margs(obs.get(), nr, nc, rm.get(), cm.get(), &n);
  if (n <= 0) {
    // Nothing counted (every value missing): no expected counts exist.
    warn1(lex(Lx::row_or_column_of_table), 3);
    return cmd;
  }
  // Copied before the fit, because excluding cells overwrites them in obs. The output and
  // keep_table use this full copy, while the statistic is computed from obs.
  std::copy(obs.get(), obs.get() + cells, counts.get());
  Result r{cmd, row, col, nr, nc, counts.get(), fit.get(), 0, P_NOT_AVAILABLE, 0, 0, ""};
  if (!MTR) r.pair = std::string(V[row]->name) + " x " + V[col]->name;
  centre(2, r.pair);
  if (cmd == Cmd::test_independence) {
    // Zero-filled, so both 8-byte names end in a zero byte at the places where indep looks for
    // them, 0 and 9.
    char names[18] = {};
    if (!MTR) {
      std::memcpy(names, V[row]->name, 8);
      std::memcpy(names + 9, V[col]->name, 8);
    }
    const int c = indep(obs.get(), nr, nc, MTR ? nullptr : names, fit.get(), &r.df);
    if (c <= 0) return c == 0 ? 0 : cmd;
    r.small = testfit(nr, nc, r.df, obs.get(), fit.get(), &r.x2, &r.p) != 0;
    // A significance above 0.1 counts as independence, and each variable is entered in the other's
    // list. new_regist follows only when write_list returns non-zero. The test for P_NOT_AVAILABLE
    // keeps the marker from being taken for a probability.
    if (!MTR && r.p != P_NOT_AVAILABLE && r.p > 0.1) {
      if (write_list(V[row]->U.Q.indep, V[col]->name)) new_regist(row);
      if (write_list(V[col]->U.Q.indep, V[row]->name)) new_regist(col);
    }
  } else if (cmd == Cmd::test_symmetry) {
    symhyp(obs.get(), nr, fit.get(), &r.df);
    r.small = testfit(nr, nc, r.df, obs.get(), fit.get(), &r.x2, &r.p) != 0;
  } else if (cmd == Cmd::test_quasi_symmetry) {
    const int it = screen_qsymfit(fit.get(), nr, obs.get(), &r.df);
    if (it == kQsymNoMemory) return no_memory(cmd);
    if (it == kQsymStopped) return cmd;
    if (it == kQsymNotConverged) warn1(lex(Lx::no_convergence), 3);
    r.small = testfit(nr, nc, r.df, obs.get(), fit.get(), &r.x2, &r.p) != 0;
  } else {
    // Marginal homogeneity is tested by difference: the chi-square of symmetry less that of
    // quasi-symmetry, with the degrees of freedom subtracted likewise. For n = 4 that is 6 - 3 =
    // 3, in general n - 1.
    int dfs = 0, dfq = 0;
    double xs = 0, xq = 0;
    symhyp(obs.get(), nr, fit.get(), &dfs);
    r.small = fit_sum(nr, nc, obs.get(), fit.get(), &xs);
    // For two categories quasi-symmetry has no degrees of freedom and fits exactly, so xq and dfq
    // stay 0 and the test equals that of symmetry, with 1 degree of freedom.
    if (nr > 2) {
      TrackedArray<double> q(cells, "hypot", __LINE__);
      if (!q) return no_memory(cmd);
      const int it = screen_qsymfit(q.get(), nr, obs.get(), &dfq);
      if (it == kQsymNoMemory) return no_memory(cmd);
      if (it == kQsymStopped) return cmd;
      if (it == kQsymNotConverged) warn1(lex(Lx::no_convergence), 3);
      r.small |= fit_sum(nr, nc, obs.get(), q.get(), &xq);
    }
    // The difference of two fitted sums; a small negative value left by the
    // fit's tolerance means no departure at all.
    r.x2 = std::max(xs - xq, 0.0);
    r.df = dfs - dfq;
    const int s = significance(r.x2, r.df, &r.p);
    if (s == 1) warn1(lex(Lx::degrees_of_freedom_out), 3);
    else if (s == 2) warn1(lex(Lx::probability_is_too_small), 2);
  }
  bool shown = false;
  for (;;) {
    const int next = hypot_output(r, &shown);
    // Keeping the table is offered only after a table has been in the viewer. Esc at the question
    // goes back to the output, and since shown stays set the question comes again on the next way
    // out.
    if (!shown) return next;
    const int answer = no_yes(lex(Lx::keep_table_as_ready_made_table));
    if (answer == key::kEsc) continue;
    if (answer == 1) keep_table(r);
    return next;
  }
}

}  // namespace

// MTR is cleared on both sides of the run, so a ready-made table chosen here does not carry over
// into the next command.
int hypottst() {
  const int cmd = MET;
  workarea_set();
  MTR = 0;
  const int next = run(cmd);
  MTR = 0;
  return next;
}
