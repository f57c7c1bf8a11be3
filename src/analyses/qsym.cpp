// qsym: quasi-symmetry models of a chain of category variables (command
// 40). Counts the moves between consecutive times, fits origin and
// destination effects per transition and one symmetric association, tests
// the fit with Pearson's X^2 and shows the parameters and tables.
#include "analyses/qsym.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analyses/hypot.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/selchn.h"
#include "database/subcatal.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "tables/chart.h"
#include "numerics/fit_progress.h"
#include "tables/prttab.h"
#include "tables/statpage.h"
#include "tables/table.h"
#include "ui/fit_screen.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Counts the moves between consecutive times into four tables: U by origin and transition, V by
// destination and transition, W by origin and destination over the transitions, counts per
// transition. Objects that stay in their category are not counted. The return value equals the sum
// of each table. With a = 3 and L = 2 an object going 0, 2, 2 makes one move: U[0], V[4], W[2] and
// counts[2] each rise by 1.
long evdmargs(int a, int L, const int* const* values, const int* vars, int no, int* counts, double* U,
              double* V, double* W) {
  const long aa = static_cast<long>(a) * a;
  std::fill(counts, counts + L * aa, 0);
  std::fill(U, U + static_cast<long>(a) * L, 0.0);
  std::fill(V, V + static_cast<long>(a) * L, 0.0);
  std::fill(W, W + aa, 0.0);
  auto value = [&](int t, int obj) {
    // Without an array for time t the value is fetched through get_ival, so vars must hold L + 1
    // indices in that case.
    const int x = values && values[t] ? values[t][obj] : get_ival(vars[t], obj);
    // Codes outside 0 to a - 1 become missing, which keeps the table indices below in range.
    return x >= 0 && x < a ? x : IMISVAL;
  };
  long moves = 0;
  for (int t = 0; t < L; ++t)
    for (int obj = 0; obj < no; ++obj) {
      const int i = value(t, obj), j = value(t + 1, obj);
      // A missing value removes only the transitions that touch it; the object's other transitions
      // still count.
      if (i == IMISVAL || j == IMISVAL || i == j) continue;
      U[i * L + t] += 1;
      V[j * L + t] += 1;
      W[i * a + j] += 1;
      ++counts[t * aa + i * a + j];
      ++moves;
    }
  return moves;
}

// Fits alpha[t, i] * beta[t, j] * s[i, j] to the moves by repeated proportional adjustment. Each
// pass matches the destination totals V, then the origin totals U, then the pooled two-way totals
// of W. U and V are stored category by transition, alpha and beta transition by category. The
// parameters may be used only after QSM_FINISHED.
int evqsm(int a, int L, const double* U, const double* V, const double* W, double* alpha, double* beta,
          double* s, FitProgress* progress) {
  FitProgress& report = progress_or_silent(progress);
  const long aa = static_cast<long>(a) * a, la = static_cast<long>(L) * a;
  TrackedArray<double> s0(aa, "qsym", __LINE__), a0(la, "qsym", __LINE__), b0(la, "qsym", __LINE__);
  if (!s0 || !a0 || !b0) return QSM_NO_MEMORY;
  // With a single category, 1 / (a - 1) would divide by zero, hence the separate start of 1.
  const double start = a > 1 ? 1.0 / (a - 1) : 1.0;
  std::fill(alpha, alpha + la, start);
  std::fill(beta, beta + la, start);
  for (int i = 0; i < a; ++i)
    for (int j = 0; j < a; ++j) s[i * a + j] = i < j ? 1.0 : 0.0;
  // Each move is counted once in U, so N is the number of moves, which the fitted total is scaled
  // to.
  double N = 0;
  for (long k = 0; k < la; ++k) N += U[k];
  // During the passes only the upper triangle of s is kept up to date; this reads it for either
  // order of i and j.
  auto sym = [&](int i, int j) { return s[std::min(i, j) * a + std::max(i, j)]; };

  report.start();
  // Makes the alphas and the betas each sum to 1 over the transitions and moves the factor into s.
  // Dividing by sa and sb while s is multiplied by sa * sb leaves each fitted value unchanged.
  auto normalise = [&]() {
    double sa = 0, sb = 0;
    for (long k = 0; k < la; ++k) {
      sa += alpha[k];
      sb += beta[k];
    }
    if (sa > EPS1 && sb > EPS1) {
      for (int i = 0; i < a; ++i)
        for (int j = i + 1; j < a; ++j) s[i * a + j] *= sa * sb;
      for (long k = 0; k < la; ++k) {
        alpha[k] /= sa;
        beta[k] /= sb;
      }
    }
    // Fills the lower triangle, which qsm_chi2() and qsm_table() read directly. The diagonal stays
    // 0, so no stayers are fitted.
    for (int i = 0; i < a; ++i)
      for (int j = i + 1; j < a; ++j) s[j * a + i] = s[i * a + j];
  };
  // Stopping rule: no parameter moved by more than EPS1 in one pass.
  for (int it = 1; it <= ITER2; ++it) {
    report.pass(it);
    // The values before the pass are kept for the stopping rule.
    std::copy(s, s + aa, s0.get());
    std::copy(alpha, alpha + la, a0.get());
    std::copy(beta, beta + la, b0.get());
    for (int t = 0; t < L; ++t)
      for (int j = 0; j < a; ++j) {
        double d = 0;
        for (int k = 0; k < a; ++k)
          if (k != j) d += sym(k, j) * a0[t * a + k];
        // Sets the fitted destination total to the observed one: with V = 6 and d = 1.5, beta
        // becomes 4. A denominator below EPS1 gives 0 instead of a division.
        beta[t * a + j] = d >= EPS1 ? V[j * L + t] / d : 0;
      }
    for (int t = 0; t < L; ++t)
      for (int i = 0; i < a; ++i) {
        double d = 0;
        for (int k = 0; k < a; ++k)
          if (k != i) d += sym(i, k) * beta[t * a + k];
        // Uses the betas just computed, so the order of the two steps matters: afterwards the
        // origin totals fit, and those of the destinations only approximately until convergence.
        alpha[t * a + i] = d >= EPS1 ? U[i * L + t] / d : 0;
      }
    double T = 0;
    for (int i = 0; i < a; ++i)
      for (int j = i + 1; j < a; ++j) {
        double g = 0;
        // Adds both directions, because s is shared by the moves from i to j and from j to i.
        for (int t = 0; t < L; ++t) g += alpha[t * a + i] * beta[t * a + j] + alpha[t * a + j] * beta[t * a + i];
        // With 5 moves one way, 3 the other and g = 2, s becomes 8 / 2 = 4.
        s[i * a + j] = g >= EPS1 ? (W[i * a + j] + W[j * a + i]) / g : 0;
        T += g * s[i * a + j];
      }
    // Pairs whose g is too small get s = 0 and their moves are missing from T; the factor brings
    // the fitted total back to N.
    const double f = T > EPS1 ? N / T : T;
    for (int i = 0; i < a; ++i)
      for (int j = i + 1; j < a; ++j) s[i * a + j] *= f;
    bool still = false;
    // The scan ends at the first parameter that moved by more than EPS1; one is enough for another
    // pass.
    for (int i = 0; i < a && !still; ++i)
      for (int j = i + 1; j < a && !still; ++j) still = std::fabs(s[i * a + j] - s0[i * a + j]) > EPS1;
    for (long k = 0; k < la && !still; ++k)
      still = std::fabs(alpha[k] - a0[k]) > EPS1 || std::fabs(beta[k] - b0[k]) > EPS1;
    // A stop asked for by the user also ends with QSM_FINISHED, with the parameters as they are
    // after this pass.
    if (!still || report.stop_requested()) {
      normalise();
      return QSM_FINISHED;
    }
  }
  // normalise() has not run here, so the lower triangle of s is still 0.
  return QSM_LIMIT;
}

// For a = 4 and L = 2 the product is 3 * 3 * 2 = 18, which gives 9 - 2 + 1 = 8. One of a - 1 and a
// - 2 is even, so the half is a whole number. Two categories give 1 - L, which is not positive and
// for which qstest() computes no level.
double qsm_df(int a, int L) {
  const long product = static_cast<long>(2 * L - 1) * (a - 1) * (a - 2);
  return product / 2.0 - L + 1;
}

// Needs the full symmetric s. A cell with 7 moves and a fitted value of 5 adds 4 / 5 = 0.8; cells
// fitted at EPS1 or less add nothing.
int qsm_chi2(int a, int L, const int* counts, const double* alpha, const double* beta, const double* s,
             double* x2) {
  const long aa = static_cast<long>(a) * a;
  int small = 0;
  double sum = 0;
  for (int t = 0; t < L; ++t)
    for (int i = 0; i < a; ++i)
      for (int j = 0; j < a; ++j) {
        const double e = alpha[t * a + i] * beta[t * a + j] * s[i * a + j];
        // The diagonal is left out, since its fitted value is 0 by construction and would set the
        // mark each time.
        if (i != j && e < 4) small = 1;
        if (e > EPS1) {
          const double d = counts[t * aa + i * a + j] - e;
          sum += d * d / e;
        }
      }
  *x2 = sum;
  return small;
}

int qstest(int a, int L, double df, const int* counts, const double* alpha, const double* beta,
           const double* s, double* x2, double* p) {
  const int small = qsm_chi2(a, L, counts, alpha, beta, s, x2);
  *p = P_NOT_AVAILABLE;
  // Outside this range p stays P_NOT_AVAILABLE and a warning is shown, while *x2 is still
  // delivered.
  if (df > 0.5 && df < 200000) {
    const int r = significance(*x2, static_cast<int>(df), p);
    if (r == 2) warn1(lex(Lx::probability_is_too_small), 2);
    else if (r == 1) warn1(lex(Lx::degrees_of_freedom_out), 2);
  } else {
    warn1(lex(Lx::degrees_of_freedom_out), 2);
  }
  // -1 reports small fitted values, not a failure; the results are complete either way.
  return small ? -1 : 0;
}

// Builds the table of one menu row in out, which must hold a * L values for items 7 and 8 and a *
// a for the others. q picks the transition and matters only for items 11 and 12.
void qsm_table(int item, int a, int L, int q, const int* counts, const double* alpha, const double* beta,
               const double* s, double S, double* out) {
  const long aa = static_cast<long>(a) * a;
  auto contribution = [&](int t, int i, int j, bool with_equal) {
    const double e = alpha[t * a + i] * beta[t * a + j] * s[i * a + j];
    if (!(with_equal ? e >= EPS1 : e > EPS1)) return 0.0;
    const double d = counts[t * aa + i * a + j] - e;
    return d * d / e;
  };
  switch (item) {
    case 7:
    case 8: {
      const double* p = item == 7 ? beta : alpha;
      // Turns the parameters round from transition by category to one row per category and one
      // column per transition.
      for (int i = 0; i < a; ++i)
        for (int t = 0; t < L; ++t) out[i * L + t] = p[t * a + i];
      break;
    }
    case 9:
      // Scales the association by its largest value: s = 2 with S = 8 is shown as 0.25, and the
      // strongest pair as 1.
      for (long k = 0; k < aa; ++k) out[k] = S > EPS1 ? s[k] / S : 0;
      break;
    case 11:
      for (int i = 0; i < a; ++i)
        for (int j = 0; j < a; ++j) out[i * a + j] = alpha[q * a + i] * beta[q * a + j] * s[i * a + j];
      break;
    case 12:
      for (int i = 0; i < a; ++i)
        for (int j = 0; j < a; ++j) out[i * a + j] = contribution(q, i, j, true);
      break;
    default:
      for (int i = 0; i < a; ++i)
        for (int j = 0; j < a; ++j) {
          double sum = 0;
          // Uses the same limit as qsm_chi2(), so the cells of this table add up to the X^2 of the
          // statistics page, apart from rounding.
          for (int t = 0; t < L; ++t) sum += contribution(t, i, j, false);
          out[i * a + j] = sum;
        }
      break;
  }
}

namespace {

// Cutting to 80 keeps the start column at 1 or more.
void centre(int row, const std::string& text) {
  const std::string t = text.size() > 80 ? text.substr(0, 80) : text;
  clear_text_window(SCR, row, 1, row, 80);
  d_write(SCR, t.c_str(), row, static_cast<int>(80 - t.size()) / 2 + 1);
}

std::string cut(const char* text, size_t width) {
  std::string t = text;
  if (t.size() > width) t.resize(width);
  return t;
}

// The refusal after a memory shortage: the next command code.
int no_memory() {
  warn(lex(Lx::no_memory));
  return ifsmth(-1, "space") == 0 && !IND4 ? 0 : MET;
}

// Everything the result views need.
struct Model {
  // The struct only points to its arrays; they belong to run() and must live as long as the views
  // use them.
  int a = 0, L = 0;
  const int* chain = nullptr;  // the chain's indices into V
  const int* counts = nullptr;
  const double* alpha = nullptr;
  const double* beta = nullptr;
  const double* s = nullptr;
  double S = 0, df = 0, x2 = 0, p = P_NOT_AVAILABLE;
  int small = 0;
  // Display buffers: labels, table and margins of m = max(a, L).
  char* labels = nullptr;
  double* table = nullptr;
  double* rm = nullptr;
  double* cm = nullptr;
};

// The table shown last, for the ready-made table question.
struct Shown {
  // Stays false until view() has built a table; run() then leaves without asking whether to keep
  // one.
  bool any = false;
  int item = 0;              // the menu row
  int first = 0, second = 0;  // chain positions of the pair (rows 10-12)
  int nr = 0, nc = 0;
  std::string title;
  double total = 0;
  int extremes = 0;
};

// The statistics page: 1 back to the menu (F5), 2 leave the output, 0
// leave the command.
int statistics(const Model& m) {
  workarea_set();
  d_write(SCR, cut(lex(Lx::quasi_symmetry_model), 56).c_str(), 2, 24);
  StatisticsCells cells;
  cells.x2 = m.x2;
  cells.df = m.df;
  cells.p = m.p;
  cells.no_p = P_NOT_AVAILABLE;
  // Small fitted values are marked only where a level is shown.
  cells.small = m.small && m.df < 200000;
  cells.heading_col = 2;
  cells.heading_width = 78;
  statistics_cells(cells);
  std::string status = std::string(lex(Lx::f5_menu)) + ", " + lex(Lx::esc_return);
  if (m.small && m.df < 200000) status += lex(Lx::small_expected_counts);
  online_help(status.c_str());
  // Esc leaves the output and lets the command restart; F10 or a hot key leaves the command.
  if (ifsmth(-1, " ") == 0) return IND4 ? 2 : 0;
  return CL == 0 && CH == key::kF5 ? 1 : 2;
}

// The results menu: the chosen row (6 to 13), or 0.
int results_menu(int current) {
  const int width = std::min(static_cast<int>(std::strlen(lex(Lx::qsym_contributions_all))), 48);
  const int right = std::min(width + 30, 80);
  online_help(lex(Lx::up_down_choose_esc_back));
  // The saved area is one cell larger than the box on each side, so the restore covers the frame
  // as well.
  SavedRect saved(4, 25, 15, right);
  set_window_attr(5, 26, 14, right - 1, 7, 1, 0);
  clear_text_window(SCR, 5, 26, 14, right - 1);
  frame(5, 26, 14, right - 1);
  // The eight texts fill rows 6 to 13 in message order. view() and qsm_table() use these row
  // numbers as item, so the order of the texts and the cases there must change together.
  for (int k = 0; k < 8; ++k) d_write(SCR, cut(lex(Lx::qsym_statistics, k), static_cast<size_t>(right - 29)).c_str(), 6 + k, 28);
  const int chosen = select(0, 6, 27, 13, right - 2, current);
  saved.restore();
  return chosen;
}

// The two chain variables of rows 10 to 12: 1 chosen (their positions in
// the chain into first and second), 0 leave, -1 back out.
int choose_pair(const Model& m, int* first, int* second) {
  char names[2][9];
  online_help(lex(Lx::choose_two_variables_of_chain));
  // Offers just the L + 1 variables of the chain, so that both names can be turned into chain
  // positions below.
  const int k = subcatal(0, names, 2, 'q', m.chain, m.L + 1);
  if (k == 0) return 0;
  if (k != 2) return -1;
  *first = *second = -1;
  for (int t = 0; t <= m.L; ++t) {
    // Names are compared over 8 characters, and the first match in the chain is kept.
    if (*first < 0 && std::strncmp(V[m.chain[t]]->name, names[0], 8) == 0) *first = t;
    if (*second < 0 && std::strncmp(V[m.chain[t]]->name, names[1], 8) == 0) *second = t;
  }
  return *first >= 0 && *second >= 0 ? 1 : -1;
}

// One table of rows 7 to 13 in the viewer: 63 back to the menu, 1 leave
// the output, 0 leave the command. With resume set the table shown last is
// shown again as it was left.
int view(const Model& m, int item, Shown* shown, int* layout, int* decimals, bool resume) {
  const int a = m.a, L = m.L;
  if (!resume) {
    int first = 0, second = 0;
    if (item >= 10 && item <= 12) {
      const int c = choose_pair(m, &first, &second);
      // Backing out of the choice leaves the output with 1, not with 63, so the menu does not come
      // up again.
      if (c <= 0) return c == 0 ? 0 : 1;
    }
    std::string title;
    if (item == 7 || item == 8) {
      // The columns of the effect tables are transitions, so they are labelled 1 to L in slots of
      // 13 bytes, the same layout as category names.
      for (int t = 0; t < L; ++t) std::snprintf(m.labels + 13 * t, 13, "%d", t + 1);
      title = lex(item == 7 ? Lx::destination_effects_title : Lx::origin_effects_title);
    } else if (item == 9) {
      title = lex(Lx::association_between_states);
    } else if (item == 13) {
      title = std::string(lex(Lx::sum_of)) + " " + lex(Lx::chi_square_contributions) + " ";
    } else {
      title = std::string(lex(item == 10 ? Lx::observed : item == 11 ? Lx::fitted : Lx::chi_square_contributions)) + " " + V[m.chain[first]]->name + " x " +
              V[m.chain[second]]->name;
    }
    // The transition that starts at the first chosen variable; the last
    // variable of the chain starts none, so the one that ends there is used.
    const int q = std::min(first, L - 1);
    // The observed table is counted anew from the two variables, so this branch alone has to check
    // for a failed read.
    if (item == 10) {
      clear_disk_failure();
      conttb(m.table, m.chain[first], m.chain[second], 0, static_cast<long>(a) * a);
      if (disk_read_failed()) return 1;
    } else {
      qsm_table(item, a, L, q, m.counts, m.alpha, m.beta, m.s, m.S, m.table);
    }
    *shown = Shown{};
    shown->any = true;
    shown->item = item;
    shown->first = first;
    shown->second = second;
    shown->nr = a;
    shown->nc = item == 7 || item == 8 ? L : a;
    shown->title = title;
    shown->extremes = item == 12 || item == 13 ? 100 : 0;
    // The margins belong to the table just built, so they are computed after it and before the
    // viewer runs.
    comp_margs(m.table, shown->nr, shown->nc, m.rm, m.cm, &shown->total);
    if (item == 9) shown->total = EXCLUDED_CELL;
  }
  // With resume set the item, the title and the sizes come from *shown, and the table and margins
  // are taken as they lie in the buffers.
  item = shown->item;
  const int nr = shown->nr, nc = shown->nc;
  const bool pair = item >= 10 && item <= 12;
  const char* names = V[m.chain[0]]->U.Q.cnm;
  const char* rlabels = pair ? V[m.chain[shown->first]]->U.Q.cnm : names;
  const char* clabels = pair ? V[m.chain[shown->second]]->U.Q.cnm : item == 7 || item == 8 ? m.labels : names;
  const std::string& title = shown->title;
  double total2 = 0;
  // A format change or a closed chart shows the same table again; the menu key, Esc and leaving
  // end the loop.
  for (;;) {
    clear_text_window(SCR, 2, 1, 2, 80);
    centre(2, title);
    std::snprintf(STR1, sizeof STR1, "%s", title.c_str());
    set_window_attr(3, 1, 23, 80, 0, 7, 0);
    clear_text_window(SCR, 3, 1, 23, 80);
    const int code = prttab(rlabels, clabels, nr, nc, m.table, nullptr, m.rm, nullptr, m.cm, nullptr, &shown->total,
                            &total2, *layout, shown->extremes, *decimals, lex(Lx::f4_format_f5_menu_f6_chart_esc));
    if (code == 0) return 0;
    if (code == 1 || code == -1) return 1;
    if (code == 63) return 63;
    if (code == 62) {
      if (!change_format(&shown->extremes, decimals, layout)) return IND4 ? 1 : 0;
      continue;
    }
    if (code == 64) {
      int ok;
      // Effects over the transitions are drawn as polygons, square tables as three-dimensional
      // columns.
      if (item == 7 || item == 8) {
        ok = table_poligons(m.table, nr, nc, rlabels, clabels, title.c_str());
      } else if (item == 9 || item == 13) {
        ok = table_hist3d(m.table, nr, nc, rlabels, clabels, title.c_str(), " ", " ", " ");
      } else {
        ok = table_hist3d(m.table, nr, nc, rlabels, clabels, title.c_str(), V[m.chain[shown->first]]->name,
                          V[m.chain[shown->second]]->name, " ");
      }
      // Restores the work area and the menu that the chart has drawn over.
      workarea_set();
      menu(3);
      if (!ok) return 0;
      if (CH == key::kAltX) quit();
    }
  }
}

// The table on screen becomes the ready-made table.
void keep_table(const Model& m, const Shown& shown, const char* rlabels, const char* clabels) {
  const long cells = static_cast<long>(shown.nr) * shown.nc;
  // Allocates the three copies first, so the old ready-made table survives a memory shortage.
  TrackedArray<double> t(static_cast<size_t>(cells), "qsym", __LINE__);
  TrackedArray<char> rn(static_cast<size_t>(shown.nr) * 13, "qsym", __LINE__);
  TrackedArray<char> cn(static_cast<size_t>(shown.nc) * 13, "qsym", __LINE__);
  if (!t || !rn || !cn) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return;
  }
  std::copy(m.table, m.table + cells, t.get());
  std::memcpy(rn.get(), rlabels, static_cast<size_t>(shown.nr) * 13);
  std::memcpy(cn.get(), clabels, static_cast<size_t>(shown.nc) * 13);
  if (MATR) _free(MATR, "qsym", __LINE__);
  if (RNAMES) _free(RNAMES, "qsym", __LINE__);
  if (CNAMES) _free(CNAMES, "qsym", __LINE__);
  // The globals take over the blocks; the old ones were freed just before, so nothing is held
  // twice.
  MATR = t.release();
  RNAMES = rn.release();
  CNAMES = cn.release();
  ROWS = shown.nr;
  COLUMNS = shown.nc;
  IND5 = 1;
}

// The results menu and views; *shown tells what was in the viewer last.
// With resume set the last table is shown again first. Returns the next
// command code.
int results(Model& m, Shown* shown, bool resume, int* layout, int* decimals) {
  int item = resume ? shown->item : 6;
  for (;;) {
    if (!resume) {
      // Passing the last item back opens the menu on the row chosen before.
      item = results_menu(item);
      if (item == 0) {
        workarea_set();
        return IND4 ? MET : 0;
      }
      if (item == 6) {
        const int r = statistics(m);
        if (r == 0) return 0;
        if (r == 2) return MET;
        workarea_set();
        continue;
      }
    }
    const int r = view(m, item, shown, layout, decimals, resume);
    // Only the first view repeats the old table; later rounds go through the menu.
    resume = false;
    if (r == 0) return IND4 ? MET : 0;
    if (r == 1) return MET;
    workarea_set();
  }
}

// Chooses the chain, counts the moves, fits the model, tests it and runs the views. The arrays
// live here, and Model only borrows them until the function returns.
int run() {
  const int nv = NV;
  TrackedArray<int> chain(static_cast<size_t>(nv), "qsym", __LINE__);
  TrackedArray<const int*> values;
  // The pointer list is needed only when the variables lie in memory; with EACHREAD set evdmargs()
  // gets a null list and reads each value by index.
  if (chain && !EACHREAD) values = TrackedArray<const int*>(static_cast<size_t>(nv), "qsym", __LINE__);
  if (!chain || (!EACHREAD && !values)) return no_memory();
  // A chain of three or more times.
  int n = 0;
  const int c = selct_chain(&n, chain.get());
  if (c == 0) return IND4 ? MET : 0;
  if (c != 1) return MET;
  // n times have n - 1 transitions between them, so the shortest chain of three gives L = 2.
  const int L = n - 1;
  const int a = V[chain[0]]->U.Q.grd;
  NO = static_cast<int>(V[chain[0]]->nval);
  if (!EACHREAD)
    for (int t = 0; t < n; ++t) values[t] = V[chain[t]]->U.Q.ptr;
  process();
  online_help(lex(Lx::please_wait));
  const long aa = static_cast<long>(a) * a, la = static_cast<long>(L) * a;
  TrackedArray<double> U(la, "qsym", __LINE__), Vt(la, "qsym", __LINE__), alpha(la, "qsym", __LINE__),
      beta(la, "qsym", __LINE__), W(aa, "qsym", __LINE__), s(aa, "qsym", __LINE__);
  TrackedArray<int> counts(static_cast<size_t>(L * aa), "qsym", __LINE__);
  if (!U || !Vt || !alpha || !beta || !W || !s || !counts) return no_memory();
  // Cleared before the counting and tested right after it, so moves from an incomplete read are
  // not fitted.
  clear_disk_failure();
  const long moves = evdmargs(a, L, EACHREAD ? nullptr : values.get(), chain.get(), NO, counts.get(), U.get(),
                              Vt.get(), W.get());
  if (disk_read_failed()) return MET;
  if (moves == 0) {
    // No object changes category: there is nothing to fit.
    warn(lex(Lx::nothing_is_left_to_analyse));
    return ifsmth(-1, " ") == 0 && !IND4 ? 0 : MET;
  }
  ScreenFitProgress screen(30);
  int fit = evqsm(a, L, U.get(), Vt.get(), W.get(), alpha.get(), beta.get(), s.get(), &screen);
  screen.clear();
  if (fit == QSM_NO_MEMORY) {
    warn(lex(Lx::no_memory));
    // The key is read here, but the exit waits until wt() has run; the second code remembers that
    // the command is to be left.
    if (ifsmth(-1, "space") == 0 && !IND4) fit = QSM_NO_MEMORY_LEAVE;
  }
  wt();
  if (fit == QSM_NO_MEMORY) return MET;
  if (fit == QSM_NO_MEMORY_LEAVE) return 0;
  // Leaves before any use of the parameters, which are not normalised in this case.
  if (fit == QSM_LIMIT) {
    warn(lex(Lx::no_convergence));
    return ifsmth(-1, " ") == 0 && !IND4 ? 0 : MET;
  }
  Model m;
  m.a = a;
  m.L = L;
  m.chain = chain.get();
  m.counts = counts.get();
  m.alpha = alpha.get();
  m.beta = beta.get();
  m.s = s.get();
  // s is symmetric by now, so the upper triangle is enough to find the largest association.
  for (int i = 0; i < a; ++i)
    for (int j = i + 1; j < a; ++j) m.S = std::max(m.S, s[i * a + j]);
  m.df = qsm_df(a, L);
  m.small = qstest(a, L, m.df, counts.get(), alpha.get(), beta.get(), s.get(), &m.x2, &m.p) != 0;
  // The margins served only the fit; freeing them makes room for the display buffers.
  U.reset();
  Vt.reset();
  W.reset();
  // The tables are a by a or a by L, so a square of the larger size holds either: with a = 3 and L
  // = 5 the buffer has 25 places and the effect table uses 15.
  const int mm = std::max(a, L);
  TrackedArray<char> labels(static_cast<size_t>(mm) * 13, "qsym", __LINE__);
  TrackedArray<double> table(static_cast<long>(mm) * mm, "qsym", __LINE__), rm(mm, "qsym", __LINE__),
      cm(mm, "qsym", __LINE__);
  if (!labels || !table || !rm || !cm) return no_memory();
  m.labels = labels.get();
  m.table = table.get();
  m.rm = rm.get();
  m.cm = cm.get();
  Shown shown;
  int layout = 120, decimals = 6;
  bool resume = false;
  for (;;) {
    const int next = results(m, &shown, resume, &layout, &decimals);
    // Without a table seen there is nothing to keep, and the next command code is returned at
    // once.
    if (!shown.any) return next;
    const int answer = no_yes(lex(Lx::keep_table_as_ready_made_table));
    // Esc goes back to the table the question is about.
    resume = answer == key::kEsc;
    if (resume) continue;
    if (answer == 1) {
      // The labels must be picked by the same rule as in view(), or the kept table would carry
      // names other than those on screen.
      const bool pair = shown.item >= 10 && shown.item <= 12;
      const char* rl = pair ? V[chain[shown.first]]->U.Q.cnm : V[chain[0]]->U.Q.cnm;
      const char* cl = pair ? V[chain[shown.second]]->U.Q.cnm
                            : shown.item == 7 || shown.item == 8 ? m.labels : V[chain[0]]->U.Q.cnm;
      keep_table(m, shown, rl, cl);
    }
    return next;
  }
}

}  // namespace

// Needs three category variables, the least that make a chain with two transitions. The work is in
// run(), so its arrays are already freed when the cleanup after it starts.
int q_s_models() {
  workarea_set();
  MTR = 0;
  if (nql() < 3) {
    warn(lex(Lx::need_chain_of_three));
    const int r = ifsmth(-1, "chain");
    return r || IND4 ? MET : 0;
  }
  const int next = run();
  // Categories left without objects go; on disk the analysis rewrites
  // nothing.
  if (!EACHREAD) zerfreq(7, 20, 60);
  else frmem();
  return next;
}
