// evold: commands 34 and 35. Command 34 tests whether the transition
// probabilities of a chain are the same at every pair of consecutive times,
// command 35 whether the chain is of first order (future independent of
// past given present). Both show a summary, then the tables behind the
// test in the table viewer, and may keep one as the matrix in memory.
#include "multivariate/evold.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/selchn.h"
#include "database/subcatal.h"
#include "multivariate/marserv.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "tables/chart.h"
#include "numerics/distr.h"
#include "tables/prttab.h"
#include "tables/statpage.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Category indices run from 0 to k - 1. Any other value, such as the missing-value code, fails the
// test, and the object is then left out of the counts.
bool in_range(int v, int k) { return v >= 0 && v < k; }

}  // namespace

// Rows of the table are the past category and columns the future one. The table is cleared first,
// so one buffer can serve layer after layer. An object whose past or future is out of range is
// skipped even when its present is s.
void markov_layer(int k, int nobj, const int* x, const int* y, const int* z, int s, double* table) {
  std::fill(table, table + static_cast<long>(k) * k, 0.0);
  for (int o = 0; o < nobj; ++o)
    if (y[o] == s && in_range(x[o], k) && in_range(z[o], k)) table[static_cast<long>(x[o]) * k + z[o]] += 1;
}

// For each present category s the past-by-future layer is tested for independence, and the cell
// terms (e - n)^2 / e are added up over the layers. A layer with rows 8 2 and 2 8 has total 20 and
// margins of 10, so e is 5 in each cell. Each term is then 9 / 5 = 1.8, the layer adds 7.2 to the
// statistic, and the result stays 1 because 5 is not below 5.
int markov_counts(int k, int nobj, const int* x, const int* y, const int* z, double* contrib, long long* df,
                  double* chi2) {
  const long cells = static_cast<long>(k) * k;
  std::vector<double> t(static_cast<size_t>(cells)), rm(static_cast<size_t>(k)), cm(static_cast<size_t>(k));
  std::fill(contrib, contrib + cells, 0.0);
  double x2 = 0;
  int result = 1;
  for (int s = 0; s < k; ++s) {
    markov_layer(k, nobj, x, y, z, s, t.data());
    double total = 0;
    comp_margs(t.data(), k, k, rm.data(), cm.data(), &total);
    // A present category without complete objects has no expected counts. Skipping it avoids a
    // division by zero and leaves the low-count result unchanged.
    if (total == 0) continue;
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        const double e = rm[static_cast<size_t>(i)] * cm[static_cast<size_t>(j)] / total;
        // This test stands before the zero test, so an empty row or column in a layer that has
        // objects also gives -1.
        if (e < 5) result = -1;
        // An expected count of 0 means an empty row or column, so the observed count is 0 too. The
        // cell adds nothing, and the division by e must be avoided.
        if (e == 0) continue;
        const double d = e - t[static_cast<size_t>(i * k + j)];
        contrib[i * k + j] += d * d / e;
        x2 += d * d / e;
      }
  }
  *chi2 = x2;
  *df = markov_df(k);
  return result;
}

// The cast on the first factor makes the whole product 64-bit. It depends on k alone, not on how
// many layers had objects: k = 3 gives 3 * 2 * 2 = 12.
long long markov_df(int k) { return static_cast<long long>(k) * (k - 1) * (k - 1); }

Lx evol_verdict(double p) { return significance_verdict(p); }

namespace {

std::string cut(const std::string& s, size_t width) { return s.size() > width ? s.substr(0, width) : s; }

void centre(int row, const std::string& text) {
  // Cutting to 80 first keeps the unsigned 80 - s.size() below from wrapping round. A text of 10
  // characters starts at column 70 / 2 + 1 = 36.
  const std::string s = cut(text, 80);
  clear_text_window(SCR, row, 1, row, 80);
  d_write(SCR, s.c_str(), row, static_cast<int>(80 - s.size()) / 2 + 1);
}

// Entry 16 until a key: the next command code, 0 after F10.
int no_memory(int cmd) {
  warn(lex(Lx::no_memory));
  // ifsmth gives 0 both for Esc and for F10, and IND4 tells them apart: it is set after Esc. The
  // same test decides between the command's code and 0 throughout this code.
  const int r = ifsmth(-1, "space");
  return r == 0 && !IND4 ? 0 : cmd;
}

// The values of one variable for every object.
bool read_values(int var, int* out) {
  // The loop runs to the global NO, so NO must be set for the chain before this is called, and out
  // needs room for that many values.
  for (int o = 0; o < NO; ++o) out[o] = get_ival(var, o);
  return true;
}

std::string cat_name(int var, int c) {
  char s[13];
  // Names lie 13 bytes apart, so category 2 starts at byte 26. Twelve bytes are copied and the
  // terminator is set here, whatever the thirteenth byte holds.
  std::memcpy(s, V[var]->U.Q.cnm + 13 * c, 12);
  s[12] = '\0';
  return s;
}

// The state of one command from the choice of the chain to the keep question. P and contrib are
// filled once by run, while table, rm, cm, total and title describe the table on show and are
// overwritten by build for each item.
struct Test {
  int cmd = 0;
  int T = 0, k = 0;
  std::vector<int> chain;
  TrackedArray<double> table, P, contrib, rm, cm;
  TrackedArray<int> vx, vy, vz;  // values of the three variables (command 35)
  double total = 0;
  double chi2 = 0, p = EV_NO_P;
  long long df = 0;
  // Nonzero when the counting routine returned something other than 1. It adds the note on small
  // expected counts to the summary.
  int small = 0;
  // Set once a table has gone to the viewer. Until then ask_keep has nothing to offer and passes
  // the result straight through.
  bool shown = false;
  // Layout and decimals chosen by the user carry over from one table to the next, but build sets
  // extremes anew for each item.
  int layout = 120, extremes = 0, decimals = 6;
  std::string title, rowname, colname;
  int rowvar = 0, colvar = 0;
};

}  // namespace

int markov(const int* chain, double* table, double* contrib, long long* df, double* chi2) {
  (void)table;
  // The category count of the first variable stands for all three. An index of k or more in the
  // others would be treated as missing by markov_layer.
  const int k = V[chain[0]]->U.Q.grd;
  // At least one element is requested, so that a chain without objects does not turn into a
  // request of size zero.
  TrackedArray<int> x(static_cast<size_t>(std::max(NO, 1)), "evold", __LINE__),
      y(static_cast<size_t>(std::max(NO, 1)), "evold", __LINE__),
      z(static_cast<size_t>(std::max(NO, 1)), "evold", __LINE__);
  if (!x || !y || !z) return no_memory(MET);
  read_values(chain[0], x.get());
  read_values(chain[1], y.get());
  read_values(chain[2], z.get());
  const int r = markov_counts(k, NO, x.get(), y.get(), z.get(), contrib, df, chi2);
  return r;
}

namespace {

// A warning with a key: 1 go on, 2 (MET) after Esc, 0 after F10.
int told(const char* text) {
  warn(text);
  if (ifsmth(-1, " ") != 0) return 1;
  return IND4 ? 2 : 0;
}

// 1 the significance is known (or set to "not computed"), else the result.
int significance(Test& t) {
  // The mark for "not computed" is set first, so each early return below leaves the summary
  // without a level.
  t.p = EV_NO_P;
  // With command 35 this is passed between k = 59, where df is 59 * 58 * 58 = 198476, and k = 60,
  // where it is 208860. The user may still go on to the tables, just without a level.
  if (t.df >= 200000) {
    const int r = told(lex(Lx::degrees_of_freedom_out));
    return r == 1 ? 1 : r == 2 ? t.cmd : 0;
  }
  double prob = 0;
  int ier = 0;
  mdch(t.chi2, static_cast<double>(t.df), &prob, &ier);
  if (ier == kDistrUnderflow) {
    const int r = told(lex(Lx::probability_is_too_small));
    return r == 1 ? 1 : r == 2 ? t.cmd : 0;
  }
  // No degrees of freedom (a single category): there is no level to show.
  if (ier != kDistrOk) return 1;
  // mdch gives the probability below the statistic and the level is the upper tail. With one
  // degree of freedom a statistic of 3.84 gives about 0.95, hence p of about 0.05.
  t.p = 1 - prob;
  return 1;
}

// The summary: 1 the item menu (F5), else the command's result.
int summary(Test& t) {
  clear_text_window(SCR, 2, 1, 23, 80);
  centre(2, lex(t.cmd == Cmd::homogeneity_in_time ? Lx::homogeneity_of_transitions : Lx::first_order_markov_test));
  StatisticsCells cells;
  cells.x2 = t.chi2;
  cells.df = static_cast<double>(t.df);
  cells.p = t.p;
  cells.no_p = EV_NO_P;
  cells.small = t.small != 0;
  statistics_cells(cells);
  std::string help = std::string(lex(Lx::f5_menu)) + ", " + lex(Lx::esc_return);
  // The note is joined to the help line only when both together stay under 73 characters.
  // Otherwise it is dropped whole rather than cut.
  if (t.small && help.size() + std::strlen(lex(Lx::small_expected_counts)) < 73) help += lex(Lx::small_expected_counts);
  online_help(help.c_str());
  for (;;) {
    if (ifsmth(-1, " ") == 0) return IND4 ? t.cmd : 0;
    // F5 arrives as an extended key, with CL at 0 and its code in CH. Keys that are neither F5 nor
    // a way out are ignored and the loop waits on.
    if (CL == 0 && CH == key::kF5) return 1;
  }
}

// The item menu: the chosen row (6 to 10), 0 after Esc or F10.
int item_menu(int current) {
  // The width follows the longest text expected, the one in row 10, with a limit of 44 that puts
  // the right frame edge at column 76. The other rows are cut to the same width.
  const int L = static_cast<int>(std::min<size_t>(std::strlen(lex(Lx::contributions_summed_over)), 44));
  SavedRect saved(4, 27, 12, std::min(L + 33, 80));
  set_window_attr(5, 28, 11, L + 32, 7, 1, 0);
  clear_text_window(SCR, 5, 28, 11, L + 32);
  frame(5, 28, 11, L + 32);
  // The screen row doubles as the item number: 6 is the summary, 7 observed, 8 fitted, 9
  // contributions and 10 the contributions summed. Moving the rows would change what build and
  // results receive.
  for (int k = 0; k < 4; ++k) d_write(SCR, cut(lex(Lx::test_statistic, k), static_cast<size_t>(L)).c_str(), 6 + k, 30);
  d_write(SCR, cut(lex(Lx::contributions_summed_over), static_cast<size_t>(L)).c_str(), 10, 30);
  online_help(lex(Lx::up_down_choose_esc_back));
  const int chosen = select(0, 6, 29, 10, L + 31, current);
  saved.restore();
  return chosen;
}

// Two chain variables for command 34: 1 chosen, 0 cancelled.
int choose_pair(Test& t) {
  char names[2][9];
  online_help(lex(Lx::choose_two_variables_of_chain));
  const int n = subcatal(0, names, 2, 'q', t.chain.data(), t.T);
  if (n != 2) return 0;
  // -1 stands for "not found yet". In the loop the first chain variable matching a name wins, and
  // the first name becomes the row variable, the second the column variable.
  t.rowvar = t.colvar = -1;
  for (int i = 0; i < t.T; ++i) {
    if (t.rowvar < 0 && std::strncmp(V[t.chain[i]]->name, names[0], 8) == 0) t.rowvar = t.chain[i];
    if (t.colvar < 0 && std::strncmp(V[t.chain[i]]->name, names[1], 8) == 0) t.colvar = t.chain[i];
  }
  return t.rowvar >= 0 && t.colvar >= 0 ? 1 : 0;
}

// The present category of command 35: its index, or -1 cancelled.
int choose_layer(const Test& t) {
  char name[9] = {};
  std::snprintf(name, sizeof name, "%s", V[t.chain[1]]->name);
  int16_t cat = 0;
  if (!fixcats(1, name, &cat, 5, 35)) return -1;
  // The chosen category indexes the layers, so a value outside 0 to k - 1 counts as a cancelled
  // choice.
  return in_range(cat, t.k) ? cat : -1;
}

// Fills the shown table for an item: 1 ready, 0 cancelled.
int build(Test& t, int item) {
  const int k = t.k;
  const long cells = static_cast<long>(k) * k;
  double* tb = t.table.get();
  double* rm = t.rm.get();
  double* cm = t.cm.get();
  const bool chain34 = t.cmd == Cmd::homogeneity_in_time;
  if (item == 10) {
    // The item shows a copy, because table is overwritten by the next item while contrib has to
    // last for the whole command.
    std::copy(t.contrib.get(), t.contrib.get() + cells, tb);
    comp_margs(tb, k, k, rm, cm, &t.total);
    t.title = std::string(lex(Lx::sum_of)) + " " + lex(Lx::chi_square_contributions);
    t.rowvar = t.chain[0];
    t.colvar = t.chain[chain34 ? 1 : 2];
    t.extremes = 100;
    return 1;
  }
  if (chain34) {
    if (item == 8) {
      std::copy(t.P.get(), t.P.get() + cells, tb);
      // These are rows of probabilities, so the row margins are set to 1 instead of being summed.
      // Column sums of probabilities mean nothing, and the excluded mark goes into the first
      // column margin and the total.
      std::fill(rm, rm + k, 1.0);
      std::fill(cm, cm + k, 0.0);
      cm[0] = EXCLUDED_CELL;
      t.total = EXCLUDED_CELL;
      t.title = lex(Lx::fitted);
      t.rowvar = t.chain[0];
      t.colvar = t.chain[0];
      t.extremes = 0;
      return 1;
    }
    if (!choose_pair(t)) return 0;
    std::vector<double> rows(static_cast<size_t>(k));
    // The table receives the counts of this one pair, and rows the number of transitions out of
    // each category, which is the divisor below.
    comdcnt(t.rowvar, t.colvar, tb, rows.data());
    const double* freq = V[t.rowvar]->U.Q.freq;
    for (int i = 0; i < k; ++i) {
      const double ni = rows[static_cast<size_t>(i)];
      for (int j = 0; j < k; ++j) {
        double& c = tb[i * k + j];
        if (item == 7) {
          // Counts 6, 3, 1 in a row of 10 become 0.6, 0.3, 0.1. A category without transitions
          // keeps its row of zeros.
          if (ni > 0) c /= ni;
        } else {
          // The cell's part of the homogeneity statistic.
          const double pij = t.P[static_cast<size_t>(i * k + j)];
          // With 10 transitions out of the row, 6 of them in this cell and a pooled probability of
          // 0.5, the part is 10 * 0.1 * 0.1 / 0.5 = 0.2. Both divisors, ni and pij, are tested for
          // 0 first.
          c = (ni == 0 || pij == 0) ? 0 : ni * (c / ni - pij) * (c / ni - pij) / pij;
        }
      }
    }
    if (item == 7) {
      for (int i = 0; i < k; ++i) rm[i] = freq && freq[i] > 0 ? 1 : 0;
      std::fill(cm, cm + k, 0.0);
      cm[0] = EXCLUDED_CELL;
      t.total = EXCLUDED_CELL;
    } else {
      comp_margs(tb, k, k, rm, cm, &t.total);
    }
    t.title = std::string(lex(item == 7 ? Lx::observed : Lx::chi_square_contributions)) + " " + V[t.rowvar]->name + " x " + V[t.colvar]->name;
    t.extremes = item == 7 ? 0 : 100;
    return 1;
  }
  const int s = choose_layer(t);
  if (s < 0) return 0;
  // The layer is counted again from the stored values on each request, since table may hold
  // another item by now.
  markov_layer(k, NO, t.vx.get(), t.vy.get(), t.vz.get(), s, tb);
  comp_margs(tb, k, k, rm, cm, &t.total);
  if (item != 7) {
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        // The expected count comes from the margins of the observed layer, so rm and cm must stay
        // untouched until the loop ends. Margins 12 and 5 with total 20 give e = 3, and an
        // observed 5 then contributes 4 / 3.
        const double e = t.total > 0 ? rm[i] * cm[j] / t.total : 0;
        double& c = tb[i * k + j];
        c = item == 8 ? e : (e == 0 ? 0 : (e - c) * (e - c) / e);
      }
    // The cells have been replaced, so the margins are taken again to agree with what is shown.
    comp_margs(tb, k, k, rm, cm, &t.total);
  }
  const std::string layer =
      std::string(" / ") + V[t.chain[1]]->name + "=" + cat_name(t.chain[0], s);
  const std::string pair = std::string(V[t.chain[0]]->name) + " x " + V[t.chain[2]]->name;
  t.title = item == 7 ? std::string(lex(Lx::observed)) + " " + pair + layer
            : item == 8 ? std::string(lex(Lx::fitted)) + layer
                        : std::string(lex(Lx::chi_square_contributions)) + " " + pair + layer;
  t.rowvar = t.chain[0];
  t.colvar = t.chain[2];
  t.extremes = item <= 8 ? 0 : 100;
  return 1;
}

// The shown table in the viewer: 1 the item menu, 2 or 3 the end with the
// command's code, 0 the end with 0, 4 the end with no table shown.
int view(Test& t, int item) {
  const char* names = V[t.chain[0]]->U.Q.cnm;
  const int k = t.k;
  const std::string help = std::string(lex(Lx::f5_menu)) + " " + lex(Lx::f4_format_f6_chart_esc_back);
  for (;;) {
    clear_text_window(SCR, 3, 1, 23, 80);
    centre(2, t.title);
    std::snprintf(STR1, sizeof STR1, "%s", cut(t.title, 79).c_str());
    double total2 = 0;
    const int code = prttab(names, names, k, k, t.table.get(), t.contrib.get(), t.rm.get(), t.rm.get(),
                            t.cm.get(), t.cm.get(), &t.total, &total2, t.layout, t.extremes, t.decimals,
                            help.c_str());
    // The viewer found no memory for the table: nothing was shown to keep.
    if (code == -1) return 4;
    if (code == 0) return IND4 ? 3 : 0;
    if (code == 1) return 2;
    if (code == 62) {
      if (!change_format(&t.extremes, &t.decimals, &t.layout)) return IND4 ? 3 : 0;
      continue;
    }
    if (code == 64) {
      // The pooled matrix and the summed contributions of command 34 belong to no single pair of
      // variables, so the chart gets blank variable names and the chain's common category names.
      const bool blank = t.cmd == Cmd::homogeneity_in_time && (item == 8 || item == 10);
      const char* rn = blank ? names : V[t.rowvar]->U.Q.cnm;
      const char* cn = blank ? names : V[t.colvar]->U.Q.cnm;
      const int ok = table_hist3d(t.table.get(), k, k, rn, cn, t.title.c_str(), blank ? "" : V[t.rowvar]->name,
                                  blank ? "" : V[t.colvar]->name, t.title.c_str());
      // The chart takes over the screen, so the work area and the menu line are set up again
      // before the table is shown once more.
      workarea_set();
      menu(3);
      if (!ok) return 0;
      if (CH == key::kAltX) quit();
      continue;
    }
    return 1;
  }
}

// Makes the shown table the matrix in memory: false when no memory.
bool keep(const Test& t) {
  const int k = t.k;
  TrackedArray<double> m(static_cast<size_t>(k) * k, "evold", __LINE__);
  TrackedArray<char> rn(static_cast<size_t>(k) * 13, "evold", __LINE__);
  TrackedArray<char> cn(static_cast<size_t>(k) * 13, "evold", __LINE__);
  // All three blocks are obtained before the old ones are freed. When one is missing, the matrix
  // already in memory stays as it was.
  if (!m || !rn || !cn) return false;
  std::copy(t.table.get(), t.table.get() + static_cast<long>(k) * k, m.get());
  std::memcpy(rn.get(), V[t.chain[0]]->U.Q.cnm, 13 * static_cast<size_t>(k));
  std::memcpy(cn.get(), V[t.chain[0]]->U.Q.cnm, 13 * static_cast<size_t>(k));
  if (MATR) _free(MATR, "evold", __LINE__);
  if (RNAMES) _free(RNAMES, "evold", __LINE__);
  if (CNAMES) _free(CNAMES, "evold", __LINE__);
  // release hands ownership to the globals. From here the blocks are freed through MATR, RNAMES
  // and CNAMES, not by the tracked arrays.
  MATR = m.release();
  RNAMES = rn.release();
  CNAMES = cn.release();
  ROWS = COLUMNS = k;
  // Marks a ready-made matrix as present; marchar looks at this flag together with MATR.
  IND5 = 1;
  return true;
}

// The keep question after a table was shown: the command's result, or -1
// to show the table again.
int ask_keep(Test& t, int result) {
  if (!t.shown) return result;
  const int a = no_yes(lex(Lx::keep_table_as_ready_made_table));
  // Esc takes back the wish to leave. F10 falls through and the command ends with the result it
  // already had, without keeping the table.
  if (a == 0 && IND4) return -1;
  if (a == 1 && !keep(t)) no_memory(t.cmd);
  return result;
}

// Loops between an item and the menu, starting with the summary. An end value of 0 or more asks to
// leave, and -1 means go on to the menu. fresh says whether the table must be built, and last is
// the item to return to after Esc at the keep question.
int results(Test& t) {
  int item = 6, last = 0;
  bool fresh = true;
  for (;;) {
    int end = -1;
    if (item == 6) {
      const int s = summary(t);
      if (s != 1) end = s;
    } else if (fresh && !build(t, item)) {
      end = IND4 ? t.cmd : 0;
    } else {
      t.shown = true;
      last = item;
      const int v = view(t, item);
      // The viewer showed nothing, so the command ends without the keep question.
      if (v == 4) return 0;
      if (v != 1) end = v == 0 ? 0 : t.cmd;
    }
    if (end >= 0) {
      if (ask_keep(t, end) != -1) return end;
      // Esc at the keep question: the table again.
      item = last;
      fresh = false;
      continue;
    }
    const int next = item_menu(item);
    if (next == 0) {
      if (IND4) {
        // Esc in the menu returns to the current item. Its table is still in place, and building
        // it again would ask for the pair or the category a second time.
        fresh = false;
        continue;
      }
      end = 0;
      if (ask_keep(t, end) != -1) return end;
      item = last;
      fresh = false;
      continue;
    }
    item = next;
    fresh = true;
  }
}

int run(Test& t) {
  if (nql() < 3) {
    // Says what the test needs; its help explains a chain of variables.
    warn(lex(Lx::need_chain_of_three));
    if (ifsmth(-1, "chain") == 0 && !IND4) return 0;
    return t.cmd;
  }
  TrackedArray<int> numbers(static_cast<size_t>(NV) + 1, "evold", __LINE__);
  if (!numbers) return no_memory(t.cmd);
  int count = t.cmd == Cmd::first_order_chain ? 3 : 4;
  const int c = selct_chain(&count, numbers.get());
  if (c == 0) return IND4 ? t.cmd : 0;
  if (c != 1 || count < 3) return t.cmd;
  t.T = count;
  t.chain.assign(numbers.get(), numbers.get() + count);
  process();
  // NO must be set here, before the counting below: read_values and markov_layer both run over it.
  NO = static_cast<int>(V[t.chain[0]]->nval);
  t.k = V[t.chain[0]]->U.Q.grd;
  const int k = t.k;
  const size_t cells = static_cast<size_t>(k) * k;
  t.table = TrackedArray<double>(cells, "evold", __LINE__);
  t.P = TrackedArray<double>(cells, "evold", __LINE__);
  t.contrib = TrackedArray<double>(cells, "evold", __LINE__);
  t.rm = TrackedArray<double>(static_cast<size_t>(k), "evold", __LINE__);
  t.cm = TrackedArray<double>(static_cast<size_t>(k), "evold", __LINE__);
  if (!t.table || !t.P || !t.contrib || !t.rm || !t.cm) return no_memory(t.cmd);
  // The failure mark is cleared before the data are read and tested once after the counting, so
  // that no statistic is shown from incomplete reads.
  clear_disk_failure();
  if (t.cmd == Cmd::homogeneity_in_time) {
    // One k x k table per pair of neighbours, laid end to end. Four variables with 3 categories
    // need 3 tables of 9 cells, and the third starts at element 18.
    TrackedArray<double> pairs(cells * static_cast<size_t>(t.T - 1), "evold", __LINE__),
        rows(static_cast<size_t>(k), "evold", __LINE__);
    if (!pairs || !rows) return no_memory(t.cmd);
    for (int i = 0; i + 1 < t.T; ++i) comdcnt(t.chain[i], t.chain[i + 1], pairs.get() + i * cells, rows.get());
    // This int only receives the count from stathyp_counts; t.df is worked out separately in 64
    // bits.
    int df = 0;
    // A state never left has a pooled count of 0: the low-count flag.
    t.small = stathyp_counts(t.T, k, pairs.get(), t.P.get(), t.contrib.get(), &t.chi2, &df) != 1;
    // T variables give T - 1 transition tables, each compared with the
    // pooled one: (T - 2)(k^2 - k) free parameters.
    t.df = static_cast<long long>(t.T - 2) * (static_cast<long long>(k) * k - k);
  } else {
    const size_t n = static_cast<size_t>(std::max(NO, 1));
    t.vx = TrackedArray<int>(n, "evold", __LINE__);
    t.vy = TrackedArray<int>(n, "evold", __LINE__);
    t.vz = TrackedArray<int>(n, "evold", __LINE__);
    if (!t.vx || !t.vy || !t.vz) return no_memory(t.cmd);
    read_values(t.chain[0], t.vx.get());
    read_values(t.chain[1], t.vy.get());
    read_values(t.chain[2], t.vz.get());
    t.small = markov_counts(k, NO, t.vx.get(), t.vy.get(), t.vz.get(), t.contrib.get(), &t.df, &t.chi2) != 1;
  }
  // The working notice goes once the counting is done.
  set_window_attr(24, 1, 24, 80, 7, 1, 0);
  clear_text_window(SCR, 24, 1, 24, 80);
  if (disk_read_failed()) return t.cmd;
  const int s = significance(t);
  if (s != 1) return s;
  return results(t);
}

}  // namespace

int evhyp() {
  Test t;
  t.cmd = MET;
  workarea_set();
  MTR = 0;
  const int next = run(t);
  // The clean-up stands after run, so it follows each of its returns, including cancelled choices
  // and missing memory.
  if (!EACHREAD) zerfreq(7, 20, 60);
  else frmem();
  return next;
}
