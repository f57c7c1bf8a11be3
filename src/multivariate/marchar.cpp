// marchar: command 41. Estimates the transition matrix of a chain of
// category variables (or takes a square ready-made table as transition
// frequencies), classifies its states, and answers the questions asked of
// absorbing and of regular chains through a menu of result tables.
#include "multivariate/marchar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/common6.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/selchn.h"
#include "multivariate/marserv.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "tables/chart.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Starts at 1 for each command. separator clears it when absorbing states remain, and ergod when
// the limit is not reached or holds a zero. choose_item reads it to decide which items to offer,
// and item tests it before using the fundamental matrix.
int regular = 1;

namespace {

std::string cut(const std::string& s, size_t width) { return s.size() > width ? s.substr(0, width) : s; }

// A message box until a key: false when the user left with F10.
bool told(const char* text) {
  warn(text);
  return !(ifsmth(-1, " ") == 0 && !IND4);
}

// After separator the states stand in a fixed order: first the v isolated absorbing ones, then the
// z other absorbing ones, then the rest. P and names follow this order, and the offsets v and v +
// z used later rely on it.
struct Chain {
  int n = 0, v = 0, z = 0;
  TrackedArray<double> P, A, pi;
  TrackedArray<char> names;
  // Keeps the excluded mark when the matrix came from a ready-made table. The title of the
  // transition matrix then leaves out the statistic.
  double chi2 = EXCLUDED_CELL;
  int df = 0;
  // Set once A and pi are filled, so that the iteration runs a single time however many items need
  // it.
  bool have_limit = false;
  // The last result shown (n x n), offered as the ready-made table.
  std::vector<double> last;
};

std::string name_of(const Chain& c, int i) {
  char s[13];
  std::memcpy(s, c.names.get() + 13 * i, 12);
  s[12] = '\0';
  return s;
}

// The transition matrix from a square ready-made table: 1, 0 left, -1 end.
int from_table(Chain& c) {
  // A table that is not square is used up to its smaller side once the user agrees: of 4 rows and
  // 5 columns, the first 4 columns count.
  int n = std::min(ROWS, COLUMNS);
  if (ROWS != COLUMNS && !told(lex(Lx::matrix_is_not_square_smaller))) return 0;
  c.n = n;
  c.P = TrackedArray<double>(static_cast<size_t>(n) * n, "marchar", __LINE__);
  c.names = TrackedArray<char>(13 * static_cast<size_t>(n), "marchar", __LINE__);
  if (!c.P || !c.names) return told(lex(Lx::no_memory)) ? -1 : 0;
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int j = 0; j < n; ++j) {
      // The step from row to row is the full COLUMNS of the stored table, even when fewer columns
      // are used.
      const double x = MATR[static_cast<long>(i) * COLUMNS + j];
      if (x < 0) {
        warn1(lex(Lx::table_holds_negative_value_2), 3);
        return -1;
      }
      s += x;
    }
    // A row summing to 0 gives no probabilities, and dividing by the sum would fail.
    if (s == 0) return told(lex(Lx::row_of_matrix_sums_to_0)) ? -1 : 0;
    // Each row is scaled to sum to 1: frequencies 2, 3, 5 become 0.2, 0.3, 0.5. MATR itself is not
    // changed.
    for (int j = 0; j < n; ++j) c.P[static_cast<size_t>(i * n + j)] = MATR[static_cast<long>(i) * COLUMNS + j] / s;
  }
  // The row names serve as state names for both sides of the later tables; the column names of the
  // ready-made table are not used.
  std::memcpy(c.names.get(), RNAMES, 13 * static_cast<size_t>(n));
  return 1;
}

// The transition matrix of a chain of variables: 1, 0 left, -1 end, 2 the
// ready-made table was chosen.
int from_chain(Chain& c) {
  int count = 2;
  std::vector<int> numbers(static_cast<size_t>(NV) + 1);
  const int s = selct_chain(&count, numbers.data());
  if (s == -2) return 2;
  if (s != 1) return s;
  const int n = V[numbers[0]]->U.Q.grd;
  const long cells = static_cast<long>(n) * n;
  // Holds count - 1 transition tables of n x n cells, one after the other. Three variables with 4
  // states give two tables, the second starting at element 16.
  TrackedArray<double> pairs(static_cast<size_t>(cells) * (count - 1), "marchar", __LINE__),
      rows(static_cast<size_t>(n), "marchar", __LINE__), contrib(static_cast<size_t>(cells), "marchar", __LINE__);
  c.P = TrackedArray<double>(static_cast<size_t>(cells), "marchar", __LINE__);
  c.names = TrackedArray<char>(13 * static_cast<size_t>(n), "marchar", __LINE__);
  if (!pairs || !rows || !contrib || !c.P || !c.names) return told(lex(Lx::no_memory)) ? -1 : 0;
  clear_disk_failure();
  for (int t = 0; t + 1 < count; ++t)
    comdcnt(numbers[static_cast<size_t>(t)], numbers[static_cast<size_t>(t + 1)], pairs.get() + t * cells,
            rows.get());
  // Tested before the estimate, so that no matrix is made from counts that were only partly read.
  if (disk_read_failed()) return -1;
  c.n = n;
  std::memcpy(c.names.get(), V[numbers[0]]->U.Q.cnm, 13 * static_cast<size_t>(n));
  // Pools the pair tables into the transition matrix and also gives the statistic and degrees of
  // freedom shown in its title.
  const int r = stathyp_counts(count, n, pairs.get(), c.P.get(), contrib.get(), &c.chi2, &c.df);
  // A state never left during the observed times has no row of
  // transition probabilities: nothing about the chain can be computed.
  if (r == -2) return told(lex(Lx::row_of_matrix_sums_to_0)) ? -1 : 0;
  return 1;
}

std::string names_list(const Chain& c, int from, int count) {
  std::string s;
  // A name takes up to 12 characters and a comma, so 62 / 13 = 4 names are listed at most. Further
  // states are left out without a mark, and the caller cuts the whole line to 62.
  for (int i = 0; i < count && i < 62 / 13; ++i) s += (i ? "," : "") + name_of(c, from + i);
  return s;
}

// Classification, its display and the offer to delete the V states: 1 go
// on, 0 left.
int separator(Chain& c) {
  std::vector<int> order(static_cast<size_t>(c.n));
  classify_states(c.n, c.P.get(), order.data(), &c.v, &c.z);
  // Matrix and names are reordered together, before the lists are written, because names_list
  // picks the groups by position.
  reorder_states(c.n, c.P.get(), c.names.get(), order.data());
  {
    SavedRect saved(5, 8, 9, 73);
    set_window_attr(5, 8, 9, 73, 15, 1, 0);
    clear_text_window(SCR, 5, 8, 9, 73);
    frame(5, 8, 9, 73);
    d_write(SCR, cut(lex(Lx::isolated_absorbing_states) + names_list(c, 0, c.v), 62).c_str(), 6, 10);
    d_write(SCR, cut(lex(Lx::absorbing_states) + names_list(c, c.v, c.z), 62).c_str(), 8, 10);
    // Fewer than two states would remain without the isolated ones. With 4 states and v = 3, for
    // example, one would be left, and the user is told before going on.
    if (c.v > c.n - 2 && !told(lex(Lx::nothing_is_left_to_analyse))) return 0;
    online_help(lex(Lx::press_any_key));
    if (ifsmth(-1, " ") == 0 && !IND4) return 0;
  }
  if (c.v > 0 && yes_no(lex(Lx::delete_isolated_absorbing)) == 1) {
    // Works because these states come first. n is lowered through the pointer, and v goes to 0 so
    // that the absorbing states now start at position 0.
    delete_first_states(&c.n, c.v, c.P.get(), c.names.get());
    c.v = 0;
  }
  // Absorbing states still present rule out a regular chain. Tested after the deletion, so a chain
  // rid of its isolated states can still count as regular.
  if (c.v + c.z > 0) regular = 0;
  return 1;
}

// A result table in the viewer: 1 back to the menu, 0 leave the command.
// The first kept columns of the table (all by default) can become the
// ready-made table when they form an n x n matrix.
int show(Chain& c, const std::string& title, int nr, int nc, const double* data, const char* rnames,
         const char* cnames, int kept = -1) {
  std::vector<double> t(data, data + static_cast<long>(nr) * nc);
  if (kept < 0) kept = nc;
  // Keeps the shown result for the closing question when its first kept columns form an n x n
  // matrix. Other tables leave the earlier result in place.
  if (nr == c.n && kept == c.n) {
    c.last.clear();
    // Copies kept values from each row of nc. For 3 states, a table of 3 x 6 with kept = 3 gives
    // elements 0 to 2, 6 to 8 and 12 to 14, the values without their standard deviations.
    for (int i = 0; i < nr; ++i) c.last.insert(c.last.end(), t.begin() + i * nc, t.begin() + i * nc + kept);
  }
  std::vector<double> rm(static_cast<size_t>(nr), EXCLUDED_CELL), cm(static_cast<size_t>(nc), EXCLUDED_CELL);
  double total = EXCLUDED_CELL, total2 = EXCLUDED_CELL;
  int layout = 100, extremes = 0, decimals = 4;
  for (;;) {
    clear_text_window(SCR, 2, 1, 23, 80);
    const std::string head = cut(title, 80);
    d_write(SCR, head.c_str(), 2, static_cast<int>(80 - head.size()) / 2 + 1);
    std::snprintf(STR1, sizeof STR1, "%s", head.c_str());
    // The viewer works on a new copy at each turn, so the values in t stay as given for the chart
    // and for the next display.
    std::vector<double> shown = t;
    const int code = prttab(rnames, cnames, nr, nc, shown.data(), nullptr, rm.data(), nullptr, cm.data(), nullptr,
                            &total, &total2, layout, extremes, decimals, lex(Lx::f4_format_f5_menu_f6_chart_esc));
    if (code == 62) {
      if (!change_format(&extremes, &decimals, &layout)) return 0;
    } else if (code == 64) {
      const int ok = table_hist3d(t.data(), nr, nc, rnames, cnames, head.c_str(), "", "", head.c_str());
      workarea_set();
      menu(3);
      if (!ok) return 0;
      if (CH == key::kAltX) quit();
    } else if (code == 0) {
      return 0;
    } else {
      return 1;
    }
  }
}

// A number of steps asked in a small window; 0 when the user backed out.
int ask_steps(Lx entry) {
  SavedRect saved(9, 20, 13, 60);
  for (;;) {
    set_window_attr(10, 21, 12, 59, 15, 1, 0);
    clear_text_window(SCR, 10, 21, 12, 59);
    frame(10, 21, 12, 59);
    // The text starts at column 23 and is cut to 30 characters, so it ends at column 52, just
    // before the input field at 53.
    d_write(SCR, cut(lex(entry), 30).c_str(), 11, 23);
    const int k = readnum(11, 53);
    if (k == kReadCancel) return 0;
    // A number below 1 brings a message and the question again, so a caller receives either a
    // positive count or 0 for cancelled.
    if (k >= 1) return k;
    warn1(lex(Lx::invalid_number), 3);
  }
}

// The limiting matrix and stationary distribution: 1, 0 left, -1 none.
int ergod(Chain& c) {
  if (c.have_limit) return 1;
  const int n = c.n;
  c.A = TrackedArray<double>(static_cast<size_t>(n) * n, "marchar", __LINE__);
  c.pi = TrackedArray<double>(static_cast<size_t>(n), "marchar", __LINE__);
  if (!c.A || !c.pi) return told(lex(Lx::no_memory)) ? -1 : 0;
  online_help(lex(Lx::computing_esc_stop));
  d_write(SCR, cut(lex(Lx::iteration), 60).c_str(), 23, 2);
  int steps = 0;
  const int r = limit_matrix(n, c.P.get(), c.A.get(), EPS4, ITER3, stopit, &steps);
  clear_text_window(SCR, 23, 1, 23, 80);
  // have_limit stays false after a stop, so the next item that needs the limit starts the
  // iteration again.
  if (r == kLimitStopped) return -1;
  if (r == kLimitNotConverged) {
    // Without a limit the items for regular chains make no sense, and clearing the flag takes them
    // out of the menu.
    regular = 0;
    return told(lex(Lx::no_convergence)) ? -1 : 0;
  }
  // Set before the warnings below, so they appear once and not again with each item.
  c.have_limit = true;
  // In a regular chain the rows of the limit are all equal, so the first row serves as the
  // stationary distribution.
  for (int j = 0; j < n; ++j) c.pi[static_cast<size_t>(j)] = c.A[static_cast<size_t>(j)];
  // Only a true zero of the limit makes the chain not regular; a state of
  // very small weight is only worth a warning.
  bool zero = !regular_pattern(n, c.P.get());
  for (long i = 0; i < static_cast<long>(n) * n; ++i)
    if (c.A[static_cast<size_t>(i)] == 0) zero = true;
  if (zero && regular) {
    regular = 0;
    if (!told(lex(Lx::chain_is_not_regular))) return 0;
  }
  bool small = false;
  for (int j = 0; j < n; ++j)
    if (c.pi[static_cast<size_t>(j)] <= EPS4) small = true;
  // Unlike a true zero, a weight of EPS4 or less leaves the chain regular. The user is warned and
  // can still go on or leave.
  if (small && regular && !told(lex(Lx::state_has_almost_no_weight))) return 0;
  return 1;
}

std::string steps_title(Lx entry, int k) {
  // Three forms of the ending: one for 1, one for 2 and 3, one for 4 and above. It is added
  // directly after the number, so a space has to come from the entry itself.
  const Lx word = k == 1 ? Lx::step_tail : k <= 3 ? Lx::steps_tail : Lx::steps_tail_2;
  return std::string(lex(entry)) + " " + std::to_string(k) + lex(word);
}

// An m x m matrix X followed by its standard deviations S in m more
// columns, labelled by the state names and "sd " with the names.
struct WithSd {
  std::vector<double> table;
  std::vector<char> labels;
};
// Values and deviations share rows of 2m columns. With m = 3, the value for row 1, column 2 goes
// to element 8 and its deviation to element 11. Keeping the values first lets show cut them off as
// a square matrix.
WithSd with_sd(int m, const double* X, const double* S, const char* names) {
  WithSd w;
  w.table.resize(2 * static_cast<size_t>(m) * m);
  w.labels.assign(2 * 13 * static_cast<size_t>(m), 0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      w.table[static_cast<size_t>(i * 2 * m + j)] = X[i * m + j];
      w.table[static_cast<size_t>(i * 2 * m + m + j)] = S[i * m + j];
    }
  for (int j = 0; j < m; ++j) {
    char name[13];
    std::memcpy(name, names + 13 * j, 12);
    name[12] = '\0';
    std::memcpy(&w.labels[13 * static_cast<size_t>(j)], name, 13);
    // The prefix takes 3 characters and the name at most 9, which with the terminator fills the 13
    // bytes of a label exactly.
    std::snprintf(&w.labels[13 * static_cast<size_t>(m + j)], 13, "sd %.9s", name);
  }
  return w;
}

// One menu item; 1 back to the menu, 0 leave the command.
int item(Chain& c, int code) {
  const int n = c.n;
  const char* nm = c.names.get();
  const long cells = static_cast<long>(n) * n;
  // Work space for n x n results. The fundamental matrix of an absorbing chain needs just m x m of
  // it, m being the number of states that are not absorbing.
  std::vector<double> R(static_cast<size_t>(cells)), S(static_cast<size_t>(cells));
  switch (code) {
    case 329: {
      std::string title = lex(c.v + c.z > 0 ? Lx::transition_matrix_absorbing : Lx::transition_matrix_title);
      if (c.chi2 != EXCLUDED_CELL) {
        char buf[96];
        ftoa(c.chi2, 8, buf);
        title += std::string("  X2 = ") + buf + ", df = " + std::to_string(c.df);
      }
      return show(c, title, n, n, c.P.get(), nm, nm);
    }
    case 330: {
      const int k = ask_steps(Lx::number_of_steps);
      if (k == 0) return 1;
      matpow(n, c.P.get(), k, R.data());
      return show(c, steps_title(Lx::transition_probabilities_in, k), n, n, R.data(), nm, nm);
    }
    case 331: {
      // Mean and deviation alternate in t, giving a table of n rows and 2 columns.
      std::vector<double> mean(static_cast<size_t>(n)), sd(static_cast<size_t>(n)), t(2 * static_cast<size_t>(n));
      sojourn(n, c.P.get(), mean.data(), sd.data());
      for (int j = 0; j < n; ++j) {
        t[static_cast<size_t>(2 * j)] = mean[static_cast<size_t>(j)];
        t[static_cast<size_t>(2 * j + 1)] = sd[static_cast<size_t>(j)];
      }
      char cols[26] = {};
      std::snprintf(cols, 13, "%s", cut(lex(Lx::sojourn_time), 12).c_str());
      std::snprintf(cols + 13, 13, " P  ");
      return show(c, lex(Lx::sojourn_times_in_states), n, 2, t.data(), nm, cols);
    }
    case 332:
    case 333:
    case 334: {
      // The s absorbing states stand first, so the m remaining ones, and their names, begin at
      // position s. With m = 0 there is no matrix to invert.
      const int s = c.v + c.z, m = n - s;
      if (m < 1) {
        warn1(lex(Lx::matrix_cannot_be_inverted), 3);
        return 1;
      }
      // All three items start from the fundamental matrix R. Times and absorption probabilities
      // are derived from it, while S holds the deviations shown beside it.
      if (fundam_absorbing(n, s, c.P.get(), R.data(), S.data()) != 1) return told(lex(Lx::matrix_cannot_be_inverted)) ? 1 : 0;
      const char* tn = nm + 13 * s;
      if (code == 332) {
        const WithSd w = with_sd(m, R.data(), S.data(), tn);
        return show(c, lex(Lx::fundamental_matrix_title), m, 2 * m, w.table.data(), tn, w.labels.data(), m);
      }
      if (code == 333) {
        std::vector<double> t(static_cast<size_t>(m)), sd(static_cast<size_t>(m)), both(2 * static_cast<size_t>(m));
        abstime(m, R.data(), t.data(), sd.data());
        for (int i = 0; i < m; ++i) {
          both[static_cast<size_t>(2 * i)] = t[static_cast<size_t>(i)];
          both[static_cast<size_t>(2 * i + 1)] = sd[static_cast<size_t>(i)];
        }
        char cols[26] = {};
        std::snprintf(cols, 13, "t");
        std::snprintf(cols + 13, 13, "sd");
        return show(c, lex(Lx::times_to_absorption_title), m, 2, both.data(), tn, cols);
      }
      std::vector<double> B(static_cast<size_t>(m) * c.z);
      absprob(n, c.v, c.z, c.P.get(), R.data(), B.data());
      // The columns are the z absorbing states starting at position v; isolated absorbing states
      // get no column.
      return show(c, lex(Lx::absorption_probabilities_title), m, c.z, B.data(), tn, nm + 13 * c.v);
    }
    default:
      break;
  }
  // The items of regular chains.
  const int e = ergod(c);
  // A stopped or failed iteration (-1) goes back to the menu, and 0 leaves the command.
  if (e <= 0) return e == 0 ? 0 : 1;
  const double* pi = c.pi.get();
  if (code == 336) {
    char col[13] = "pi";
    return show(c, lex(Lx::stationary_distribution_title), n, 1, pi, nm, col);
  }
  if (code == 342) {
    double first = 0, second = 0;
    persistence(n, c.P.get(), pi, &first, &second);
    clear_text_window(SCR, 2, 1, 23, 80);
    char buf[96];
    d_write(SCR, cut(lex(Lx::persistence_index_1), 48).c_str(), 6, 2);
    ftoa(first, 5, buf);
    d_write(SCR, buf, 6, 51);
    d_write(SCR, cut(lex(Lx::persistence_index_2), 48).c_str(), 7, 2);
    // With a single state the second index is not shown and its place stays blank.
    if (n > 1) {
      ftoa(second, 5, buf);
      d_write(SCR, buf, 7, 51);
    }
    online_help(lex(Lx::esc_return_f9_print));
    return ifsmth(-1, " ") == 0 && !IND4 ? 0 : 1;
  }
  if (code == 341) {
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) R[static_cast<size_t>(j * n + k)] = pi[j] * c.P[static_cast<size_t>(j * n + k)];
    return show(c, lex(Lx::joint_distribution_title), n, n, R.data(), nm, nm);
  }
  std::vector<double> Z(static_cast<size_t>(cells));
  // The menu offered the item while the flag was still set, but ergod may have cleared it during
  // this very call, for instance after an earlier iteration was stopped.
  if (!regular) {
    warn1(lex(Lx::chain_is_not_regular), 3);
    return ifsmth(-1, " ") == 0 && !IND4 ? 0 : 1;
  }
  if (fundam_regular(n, c.P.get(), c.A.get(), Z.data()) != 1) return told(lex(Lx::matrix_cannot_be_inverted)) ? 1 : 0;
  if (code == 337) {
    const int k = ask_steps(Lx::number_of_steps_label);
    if (k == 0) return 1;
    bool negative = false;
    for (long i = 0; i < cells; ++i) {
      // For one step this is Z itself, and each further step adds the limit once. An element 1.1
      // of Z with a limit of 0.2 gives 1.1 + 9 * 0.2 = 2.9 for 10 steps.
      R[static_cast<size_t>(i)] = Z[static_cast<size_t>(i)] + (k - 1) * c.A[static_cast<size_t>(i)];
      if (R[static_cast<size_t>(i)] < 0) negative = true;
    }
    // A negative element is reported but does not prevent the display, unless the user leaves at
    // the message.
    if (negative && !told(lex(Lx::negative_element_result))) return 0;
    return show(c, std::string(lex(Lx::expected_visits_in)) + " " + std::to_string(k) + " " + lex(Lx::steps_bare), n, n, R.data(), nm, nm);
  }
  if (code == 338) {
    firsthit(n, Z.data(), pi, R.data(), S.data());
    const WithSd w = with_sd(n, R.data(), S.data(), nm);
    return show(c, lex(Lx::first_passage_times_title), n, 2 * n, w.table.data(), nm, w.labels.data(), n);
  }
  // The covariances are needed for both remaining items, since the correlations are computed from
  // them.
  visit_cov(n, Z.data(), pi, R.data());
  if (code == 339) return show(c, lex(Lx::covariances_of_visits_title), n, n, R.data(), nm, nm);
  visit_cor(n, R.data(), S.data());
  return show(c, lex(Lx::correlations_of_visits_title), n, n, S.data(), nm, nm);
}

// The menu of items; the chosen entry number, or 0 to leave.
int choose_item(const Chain& c, int* current) {
  std::vector<int> entries;
  // The list depends on the kind of chain: absorbing states bring the items up to 334, a regular
  // chain adds 336 to 342, and other chains have the first three.
  if (c.z > 0) {
    for (int k = 329; k <= 334; ++k) entries.push_back(k);
  } else {
    for (int k = 329; k <= 331; ++k) entries.push_back(k);
    if (regular)
      for (int k = 336; k <= 342; ++k) entries.push_back(k);
  }
  // The closing row, returned as -1, which leads to the keep question. Esc and F10 leave without
  // it.
  entries.push_back(202);
  const int count = static_cast<int>(entries.size());
  size_t width = 10;
  for (int k : entries) width = std::max(width, std::strlen(lex(k)));
  width = std::min<size_t>(width, 54);
  const int right = 23 + static_cast<int>(width) + 1;
  clear_text_window(SCR, 2, 1, 23, 80);
  SavedRect saved(5, 21, 6 + count, right);
  set_window_attr(5, 21, 6 + count, right, 7, 1, 0);
  clear_text_window(SCR, 5, 21, 6 + count, right);
  frame(5, 21, 6 + count, right);
  for (int i = 0; i < count; ++i) d_write(SCR, cut(lex(entries[static_cast<size_t>(i)]), width).c_str(), 6 + i, 23);
  online_help(lex(Lx::up_down_choose_esc_back));
  // The remembered row is limited to the present list, which shrinks from 11 rows to 4 when the
  // chain turns out not to be regular. A remembered 9 then becomes 3, screen row 9.
  const int row = select(0, 6, 22, 5 + count, right - 1, 6 + std::min(*current, count - 1));
  if (row < 6) return 0;
  *current = row - 6;
  const int e = entries[static_cast<size_t>(row - 6)];
  return e == 202 ? -1 : e;
}

void keep(const Chain& c) {
  const int n = c.n;
  // The last square result is offered, or the transition matrix when none has been recorded. Both
  // are n x n, since n no longer changes once results are being shown.
  const std::vector<double>& m = c.last.empty() ? std::vector<double>(c.P.get(), c.P.get() + n * n) : c.last;
  TrackedArray<double> t(static_cast<size_t>(n) * n, "marchar", __LINE__);
  TrackedArray<char> rn(static_cast<size_t>(n) * 13, "marchar", __LINE__);
  TrackedArray<char> cn(static_cast<size_t>(n) * 13, "marchar", __LINE__);
  // Tested before the old matrix is freed, so a lack of memory leaves the ready-made table as it
  // was.
  if (!t || !rn || !cn) {
    told(lex(Lx::no_memory));
    return;
  }
  std::copy(m.begin(), m.end(), t.get());
  std::memcpy(rn.get(), c.names.get(), 13 * static_cast<size_t>(n));
  std::memcpy(cn.get(), c.names.get(), 13 * static_cast<size_t>(n));
  if (MATR) _free(MATR, "marchar", __LINE__);
  if (RNAMES) _free(RNAMES, "marchar", __LINE__);
  if (CNAMES) _free(CNAMES, "marchar", __LINE__);
  // The globals now own the blocks, so a later replacement frees them through these pointers.
  MATR = t.release();
  RNAMES = rn.release();
  CNAMES = cn.release();
  ROWS = COLUMNS = n;
  IND5 = 1;
}

int run(int cmd) {
  const bool table = IND5 && MATR;
  if (nql() < 2 && !table) {
    warn(lex(Lx::need_chain_of_two));
    return ifsmth(-1, "chain") == 0 && !IND4 ? 0 : cmd;
  }
  Chain c;
  // With fewer than two category variables there is no chain to choose, so the ready-made table is
  // taken directly. from_chain can also give 2 when the user prefers the table.
  int r = nql() < 2 ? 2 : from_chain(c);
  if (r == 2) {
    MTR = 1;
    r = from_table(c);
  }
  if (r <= 0) return r == 0 ? 0 : cmd;
  // Must come before the limit and before any result, since it fixes the order and number of
  // states they are computed for.
  if (!separator(c)) return 0;
  if (c.v + c.z == 0) {
    // The menu depends on whether the chain is regular.
    if (ergod(c) == 0) return 0;
  }
  int current = 0;
  // The transition matrix is shown first, and the menu appears after it.
  int code = 329;
  for (;;) {
    if (code > 0 && item(c, code) == 0) return 0;
    code = choose_item(c, &current);
    if (code == 0) return IND4 ? cmd : 0;
    if (code < 0) break;
  }
  const int answer = no_yes(lex(Lx::keep_table_as_ready_made_table));
  if (answer == 1) keep(c);
  return cmd;
}

}  // namespace

int marchar() {
  const int cmd = MET;
  workarea_set();
  MTR = 0;
  regular = 1;
  const int next = run(cmd);
  // MTR was set if the chain came from the ready-made table, and must not stay set after the
  // command.
  MTR = 0;
  if (!EACHREAD) zerfreq(7, 20, 60);
  else frmem();
  return next;
}
