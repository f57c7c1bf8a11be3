// npartest: the nonparametric command. Matched continuous variables get
// the signed-rank test; independent samples (two variables, several
// variables, or one variable split by a category variable) the rank-sum
// or the Kruskal-Wallis test.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "numerics/npar.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

constexpr double kSeed = 1234567;
constexpr double kPairTolerance = 0.0001;
// The samples together hold at most as many values as a variable has objects.
constexpr long kMaxValues = kMaxObjects;

// A step of the dialogue: go on, back to the choice of the test (Esc or
// a refused choice), or leave the command (F10, a hot key).
enum Step { kDone, kBack, kLeave };

// Turns a refused or closed box into a step: IND4 set means Esc and goes back to the choice of the
// test, otherwise the command is left.
Step after_key() { return IND4 ? kBack : kLeave; }

// kDone ends the dialogue too: npartest() then returns MET instead of offering the two tests
// again.
Step no_memory() {
  warn(lex(Lx::no_memory));
  return ifsmth(-1, "space") == 0 && !IND4 ? kLeave : kDone;
}

std::string cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Cutting to 80 first keeps 80 - size from going below zero; a text of 80 characters starts in
// column 1.
void centre(int row, const std::string& text) {
  const std::string s = cut(text, 80);
  clear_text_window(SCR, row, 1, row, 80);
  d_write(SCR, s.c_str(), row, static_cast<int>(80 - s.size()) / 2 + 1);
}

// The label starts in column 25 and is cut so that a blank stays before the value: with col 47 it
// has at most 21 characters and ends in column 45.
void label_value(int row, Lx entry, double v, int width, int col) {
  d_write(SCR, cut(lex(entry), col - 26).c_str(), row, 25);
  char buf[100];
  ftoa(v, width, buf);
  d_write(SCR, buf, row, col);
}

// The small-sample note on the status line (the next workarea_set
// redraws the line).
void small_note() {
  const std::string s = cut(std::string(lex(Lx::small_expected_counts)) + lex(Lx::approximate), 68);
  clear_text_window(SCR, 25, 1, 25, 68);
  d_write(SCR, s.c_str(), 25, 1);
}

// The final key wait of a result.
Step result_wait() {
  online_help(lex(Lx::press_any_key));
  if (ifsmth(-1, " ") == 0 && !IND4) return kLeave;
  return kDone;
}

// Chosen names into indices of V; false when one is not active.
bool indices(char (*names)[9], int k, std::vector<int>& out) {
  // Callers reuse the vector when a choice is repeated, so old indices must go first. After false
  // it may hold part of the names.
  out.clear();
  for (int i = 0; i < k; ++i) {
    const int v = searchname(names[i]);
    if (v < 0) return false;
    out.push_back(v);
  }
  return true;
}

// Asks catal; sets *k. kDone with names chosen, else the step to take.
Step choose(char (*names)[9], int wanted, int kind, Lx status, int* k) {
  online_help(lex(status));
  *k = catal(0, names, wanted, kind);
  if (*k == 0) return kLeave;
  if (*k == -1) return kBack;
  if (*k == -2) {
    // The ready-made table holds no samples of values.
    warn(lex(Lx::not_enough_suitable_variables));
    return ifsmth(-1, "data") == 0 && !IND4 ? kLeave : kBack;
  }
  return kDone;
}

// The signed-rank path: two variables with equal numbers of objects, paired by object index, then
// tested by nrwmd and shown in a box. kBack returns to the choice of the test.
Step matched() {
  char names[3][9] = {};
  std::vector<int> vars;
  for (;;) {
    int k;
    const Step s = choose(names, 2, 'c', Lx::choose_two_continuous, &k);
    if (s != kDone) return s;
    if (!indices(names, k, vars) || k != 2) return kBack;
    // Object i of one variable is matched with object i of the other, so both need the same number
    // of objects.
    if (V[vars[0]]->nval == V[vars[1]]->nval) break;
    warn(lex(Lx::variables_differ_in_number));
    if (ifsmth(-1, " ") == 0 && !IND4) return kLeave;
  }
  const int n = static_cast<int>(V[vars[0]]->nval);
  TrackedArray<double> x(n, "npartest", __LINE__);
  TrackedArray<double> y(n, "npartest", __LINE__);
  TrackedArray<int16_t> perm(n, "npartest", __LINE__);
  if (!x || !y || !perm) return no_memory();
  clear_disk_failure();
  int pairs = 0;
  for (int i = 0; i < n; ++i) {
    const double a = get_dval(vars[0], i), b = get_dval(vars[1], i);
    // An object missing in either variable drops out as a pair, and the rest are packed to the
    // front. With five objects and one of them incomplete, pairs ends at 4 and x and y stay
    // aligned.
    if (a == DMISVAL || b == DMISVAL) continue;
    x[pairs] = a;
    y[pairs] = b;
    ++pairs;
  }
  // Checked once after the loop and before the test, so values from a failed read do not reach a
  // result.
  if (disk_read_failed()) return kBack;
  clear_text_window(SCR, 2, 1, 23, 80);
  centre(3, lex(Lx::wilcoxon_signed_rank_test));
  centre(4, lex(Lx::h0_no_shift_between_samples));
  centre(5, std::string(lex(Lx::samples)) + V[vars[0]]->name + lex(Lx::and_text_padded) + V[vars[1]]->name);
  double r[5];
  int error = 0;
  nrwmd(0, x.get(), y.get(), pairs, kPairTolerance, kSeed, perm.get(), r, &error);
  // These two outcomes leave before r is read; the other codes go on to the display.
  if (error == kNparNoTest || error == kNparTooFew) {
    warn1(lex(error == kNparNoTest ? Lx::all_differences_are_zero : Lx::too_few_objects), 3);
    return kBack;
  }
  set_window_attr(6, 24, 13, 56, 7, 1, 0);
  clear_text_window(SCR, 6, 24, 13, 56);
  frame(6, 24, 13, 56);
  // Puts the results in display order: r[4], the number of zero differences, moves between the two
  // sums and z, so that p lands in row 11.
  const double shown[5] = {r[0], r[1], r[4], r[2], r[3]};
  const Lx labels[5] = {Lx::w_plus_label, Lx::w_minus_label, Lx::zero_differences, Lx::z_label,
                        Lx::signed_rank_p_label};
  for (int i = 0; i < 5; ++i) label_value(7 + i, labels[i], shown[i], 8, 47);
  // A small sample still gets its result, but with the note on the status line and row 11, which
  // holds p, in another colour.
  if (error == kNparSmall) {
    small_note();
    dset_attr_with_char(SCR, 11, 25, 11, 55, 0x60);
  }
  const double p = r[3];
  // The verdict has three zones: p = 0.005 is significant, p = 0.05 doubtful and p = 0.2 not
  // significant.
  d_write(SCR, cut(lex(p < 0.01 ? Lx::significant_difference : p < 0.1 ? Lx::doubtful_result : Lx::no_significant_difference), 31).c_str(), 12, 25);
  return result_wait();
}

// The null hypothesis of the rank-sum test: 7 no shift, 8 shift by the
// difference of the means, 0 to leave the box.
int hypothesis() {
  size_t width = std::max(std::strlen(lex(Lx::h0_no_shift_between_samples)), std::strlen(lex(Lx::samples_differ_only_by_means)));
  // The width is held between 10 and 52, so the right edge lies between columns 36 and 78 whatever
  // the length of the texts.
  width = std::min<size_t>(std::max<size_t>(width, 10), 52);
  const int right = 25 + static_cast<int>(width) + 1;
  // The area under the box is saved before anything is drawn over it and restored once the choice
  // is made.
  SavedRect saved(6, 24, 9, right);
  set_window_attr(6, 24, 9, right, 7, 1, 0);
  clear_text_window(SCR, 6, 24, 9, right);
  frame(6, 24, 9, right);
  d_write(SCR, cut(lex(Lx::h0_no_shift_between_samples), width).c_str(), 7, 26);
  d_write(SCR, cut(lex(Lx::samples_differ_only_by_means), width).c_str(), 8, 26);
  online_help(lex(Lx::up_down_choose_esc_back));
  // The texts stand in rows 7 and 8, so the chosen row is itself the answer that rank_sum() tests.
  const int row = select(0, 7, 25, 8, right - 1, 7);
  saved.restore();
  return row;
}

double mean_of(const double* x, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += x[i];
  // An empty sample gets the mean 0 instead of a division by zero.
  return n ? s / n : 0;
}

// Two samples in x (n1 then n2); m1, m2 the means the shift uses.
Step rank_sum(double* x, int n1, int n2, double m1, double m2, const std::string& a, const std::string& b) {
  const int row = hypothesis();
  if (row == 0) return after_key();
  // Row 8 removes the difference of the means from the first sample: with m1 = 12 and m2 = 10, 2
  // is subtracted from each of its values. This changes the caller's array in place, so x no
  // longer holds the original data afterwards.
  const double shift = row == 8 ? m1 - m2 : 0;
  if (row == 8)
    for (int i = 0; i < n1; ++i) x[i] -= shift;
  TrackedArray<int16_t> perm(n1 + n2, "npartest", __LINE__);
  if (!perm) return no_memory();
  clear_text_window(SCR, 2, 1, 23, 80);
  centre(3, lex(Lx::wilcoxon_rank_sum_test));
  centre(4, row == 8 ? std::string("H0: ") + lex(Lx::samples_differ_only_by_means) : std::string(lex(Lx::h0_no_shift_between_samples)));
  centre(5, std::string(lex(Lx::samples)) + a + lex(Lx::and_text_padded) + b);
  double r[6];
  int error = 0;
  nrwrst(x, n1, n2, 0, perm.get(), r, &error);
  if (error == kNparNoTest) {
    warn1(lex(Lx::too_few_objects), 3);
    return kBack;
  }
  set_window_attr(6, 24, 13, 61, 7, 1, 0);
  clear_text_window(SCR, 6, 24, 13, 61);
  frame(6, 24, 13, 61);
  label_value(7, Lx::shift, shift, 8, 52);
  // r[4] with r[5] are the upper statistic and its p, r[1] with r[2] the lower ones; the verdict
  // below needs both p values.
  label_value(8, Lx::w_upper, r[4], 8, 52);
  label_value(9, Lx::rank_sum_p_label, r[5], 8, 52);
  label_value(10, Lx::w_lower, r[1], 8, 52);
  label_value(11, Lx::rank_sum_p_label, r[2], 8, 52);
  if (error == kNparSmall) {
    small_note();
    dset_attr_with_char(SCR, 10, 25, 11, 60, 0x60);
  }
  // Each one-sided p is doubled and compared with 0.05. With 0.02 and 0.01 both sides are
  // significant; with 0.02 and 0.03 the doubled values are 0.04 and 0.06, the sides disagree and
  // the result is doubtful.
  const bool both_in = 2 * r[2] < 0.05 && 2 * r[5] < 0.05;
  const bool both_out = 2 * r[2] >= 0.05 && 2 * r[5] >= 0.05;
  d_write(SCR, cut(lex(both_in ? Lx::significant_difference : both_out ? Lx::no_significant_difference : Lx::doubtful_result), 36).c_str(), 12, 25);
  return result_wait();
}

// k samples one after another in x; names of the samples.
Step kruskal(const double* x, const std::vector<int>& sizes, const std::vector<std::string>& names) {
  // Shared by the grouped variable and the list of three or more variables. The sizes alone tell
  // nak1 where one sample ends and the next begins, so they must match the order of the values in
  // x.
  const int k = static_cast<int>(sizes.size());
  long total = 0;
  for (int s : sizes) total += s;
  TrackedArray<double> work(total, "npartest", __LINE__);
  TrackedArray<double> ranks(total, "npartest", __LINE__);
  TrackedArray<int16_t> perm(total, "npartest", __LINE__);
  if (!work || !ranks || !perm) return no_memory();
  double r[4];
  int error = 0;
  nak1(x, sizes.data(), k, 0, perm.get(), work.get(), ranks.get(), r, &error);
  if (error == kNparNoTest || error == kNparTooFew) {
    warn1(lex(Lx::too_few_objects), 3);
    return kBack;
  }
  clear_text_window(SCR, 2, 1, 23, 80);
  // The names in lines of at most 25 characters, as many lines as leave
  // room for the result below them.
  std::vector<std::string> lines;
  std::string line = lex(Lx::samples);
  bool named = false;
  for (const auto& n : names) {
    // A name joins the line if it still fits with its separator. At 20 characters a name of 4
    // would make 26, so it starts a new line. named keeps the first name beside the heading
    // however long it is.
    if (named && line.size() + 2 + n.size() > 25) {
      lines.push_back(line + ",");
      line = n;
    } else {
      line += named ? ", " + n : n;
    }
    named = true;
  }
  lines.push_back(line);
  constexpr size_t kMaxLines = 12;
  if (lines.size() > kMaxLines) {
    lines.resize(kMaxLines);
    // Cutting to 22 leaves room for the three dots within the 25 columns.
    lines.back() = cut(lines.back(), 22) + "...";
  }
  int row = 3;
  for (const auto& l : lines) d_write(SCR, cut(l, 25).c_str(), row++, 29);
  // With the full 12 lines the names end in row 14, the test's title stands in row 16, the box in
  // rows 17 to 20 and the verdict in row 22. More lines would push the verdict out of the work
  // area.
  ++row;
  d_write(SCR, cut(lex(Lx::kruskal_wallis_test), 25).c_str(), row++, 29);
  set_window_attr(row, 29, row + 3, 53, 7, 1, 0);
  clear_text_window(SCR, row, 29, row + 3, 53);
  frame(row, 29, row + 3, 53);
  char buf[100];
  line = cut(lex(Lx::test_statistic), 16);
  ftoa(r[2], 5, buf);
  d_write(SCR, (line + " " + buf).c_str(), row + 1, 30);
  const double p = r[3];
  line = cut(lex(Lx::p_equals), 16);
  // A negative p stands for no level: the label then stays without a number, and the verdict is
  // left out as well.
  if (p >= 0) {
    ftoa(p, 5, buf);
    line += buf;
  }
  d_write(SCR, line.c_str(), row + 2, 30);
  if (p >= 0) d_write(SCR, cut(lex(p < 0.05 ? Lx::significant_difference : p < 0.1 ? Lx::doubtful_result : Lx::no_significant_difference), 50).c_str(), row + 5, 29);
  return result_wait();
}

// Collects independent samples one after another in x. A single variable is split by the
// categories of a second one; several variables each form a sample. Two samples go to rank_sum(),
// other numbers to kruskal().
Step independent() {
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV + 1), "npartest", __LINE__);
  if (!slots) return no_memory();
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  std::vector<int> vars;
  int k;
  for (;;) {
    const Step s = choose(names, 2001, 'c', Lx::ins_mark_variable_enter_accept, &k);
    if (s != kDone) return s;
    if (!indices(names, k, vars)) return kBack;
    long total = 0;
    for (int v : vars) total += V[v]->nval;
    // The sum counts missing values too, so it is an upper bound of what is stored later.
    if (total <= kMaxValues) break;
    warn1(lex(Lx::too_many_variables), 3);
  }
  clear_disk_failure();
  if (k == 1) {
    const int var = vars[0];
    int group = -1;
    char gname[2][9] = {};
    for (;;) {
      int g;
      const Step s = choose(gname, 1, 'q', Lx::choose_grouping_variable, &g);
      if (s != kDone) return s;
      group = searchname(gname[0]);
      if (group < 0) return kBack;
      // Value and category are matched by object index, so the two variables must have the same
      // number of objects.
      if (V[group]->nval == V[var]->nval) break;
      warn(lex(Lx::variables_differ_in_number));
      if (ifsmth(-1, " ") == 0 && !IND4) return kLeave;
    }
    const int n = static_cast<int>(V[var]->nval);
    // At least one category keeps the vectors below from being empty.
    const int grd = std::max(V[group]->U.Q.grd, 1);
    TrackedArray<double> x(n, "npartest", __LINE__);
    TrackedArray<int> cls(n, "npartest", __LINE__);
    if (!x || !cls) return no_memory();
    // Objects of each category one after another.
    std::vector<int> sizes(grd, 0);
    for (int i = 0; i < n; ++i) {
      const double v = get_dval(var, i);
      const int c = get_ival(group, i);
      // -1 takes an object out when its value is missing or its category lies outside 0 to grd -
      // 1; the second pass skips it.
      cls[i] = (v == DMISVAL || c < 0 || c >= grd) ? -1 : c;
      if (cls[i] >= 0) ++sizes[cls[i]];
    }
    std::vector<int> at(grd, 0);
    // Start offsets from the running sum of the sizes: sizes 3, 0, 2 give starts 0, 3, 3. In the
    // second pass at[c] moves on as values of category c are stored.
    for (int c = 1; c < grd; ++c) at[c] = at[c - 1] + sizes[c - 1];
    for (int i = 0; i < n; ++i)
      if (cls[i] >= 0) x[at[cls[i]]++] = get_dval(var, i);
    if (disk_read_failed()) return kBack;
    std::vector<std::string> labels;
    for (int c = 0; c < grd; ++c)
      labels.push_back(cut(V[group]->U.Q.cnm ? V[group]->U.Q.cnm + 13 * c : "", 12));
    if (grd == 2) {
      // No descriptor holds the means of the groups: they come from the
      // samples themselves.
      return rank_sum(x.get(), sizes[0], sizes[1], mean_of(x.get(), sizes[0]),
                      mean_of(x.get() + sizes[0], sizes[1]), labels[0], labels[1]);
    }
    return kruskal(x.get(), sizes, labels);
  }
  long total = 0;
  for (int v : vars) total += V[v]->nval;
  TrackedArray<double> x(total, "npartest", __LINE__);
  if (!x) return no_memory();
  std::vector<int> sizes;
  std::vector<std::string> labels;
  long m = 0;
  for (int v : vars) {
    const long before = m;
    for (long i = 0; i < V[v]->nval; ++i) {
      const double d = get_dval(v, static_cast<int>(i));
      // Missing values are skipped, so the samples lie without gaps and each size is the number of
      // values kept, not the variable's number of objects.
      if (d != DMISVAL) x[m++] = d;
    }
    sizes.push_back(static_cast<int>(m - before));
    labels.push_back(V[v]->name);
  }
  if (disk_read_failed()) return kBack;
  if (k == 2)
    return rank_sum(x.get(), sizes[0], sizes[1], V[vars[0]]->U.C.mean, V[vars[1]]->U.C.mean, labels[0],
                    labels[1]);
  return kruskal(x.get(), sizes, labels);
}

}  // namespace

int npartest() {
  workarea_set();
  int continuous = 0, category = 0;
  for (int i = 0; i < NV; ++i) {
    if (is_continuous(V[i])) ++continuous;
    else ++category;
  }
  // One continuous variable is enough only if a category variable can split it into samples.
  if (continuous == 0 || (continuous == 1 && category == 0)) {
    warn(lex(Lx::not_enough_suitable_variables));
    return ifsmth(-1, "data") == 0 && !IND4 ? 0 : MET;
  }
  // Kept outside the loop, so that after kBack the box opens on the test chosen last.
  int row = 7;
  for (;;) {
    workarea_set();
    size_t width = std::max(std::strlen(lex(Lx::matched_samples)), std::strlen(lex(Lx::independent_samples)));
    width = std::min<size_t>(std::max<size_t>(width, 10), 48);
    const int right = 30 + static_cast<int>(width) + 1;
    set_window_attr(6, 29, 9, right, 7, 1, 0);
    clear_text_window(SCR, 6, 29, 9, right);
    frame(6, 29, 9, right);
    d_write(SCR, cut(lex(Lx::matched_samples), width).c_str(), 7, 31);
    d_write(SCR, cut(lex(Lx::independent_samples), width).c_str(), 8, 31);
    online_help(lex(Lx::up_down_choose_esc_back));
    row = select(0, 7, 30, 8, right - 1, row);
    if (row == 0) return IND4 ? MET : 0;
    const Step s = row == 7 ? matched() : independent();
    // kBack matches neither line and so repeats the loop, where workarea_set() clears what the
    // test had drawn.
    if (s == kLeave) return 0;
    if (s == kDone) return MET;
  }
}
