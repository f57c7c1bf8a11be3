// mes_ass: measures of association. Two variables (or the ready-made
// table) get one screen of coefficients and update each other's lists of
// nearly independent and strongly dependent variables; three or more get
// the matrix of pairwise contingency coefficients in the table viewer.
#include "analyses/mes_ass.h"

#include <cmath>
#include <cstring>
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
#include "tables/chart.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Code of the command when it ends after a key wait.
int after_wait() { return IND4 ? MET : 0; }

// Reports the shortage and gives the caller its return value: 0 to leave, MET otherwise.
int no_memory() {
  warn(lex(Lx::no_memory));
  const int r = ifsmth(-1, "space");
  return r == 0 && !IND4 ? 0 : MET;
}

void write_value(int row, double v) {
  char buf[100];
  ftoa(v, 8, buf);
  d_write(SCR, buf, row, 71);
}

// The cut at 13 characters keeps the text in columns 2 to 14, between the frame lines at 1 and 15.
void write_label(int row, Lx entry) {
  std::string s = lex(entry);
  if (s.size() > 13) s.resize(13);
  d_write(SCR, s.c_str(), row, 2);
}

// Remarks take the middle field, columns 16 to 68, so 53 characters are the most that fit before
// the frame line at 69.
void write_remark(int row, Lx entry) {
  std::string s = lex(entry);
  if (s.size() > 53) s.resize(53);
  d_write(SCR, s.c_str(), row, 16);
}

// The coefficients of one table and the result screen.
int two_way(int row, int col) {
  int nr, nc;
  table_dims(row, col, MTR, &nr, &nc);
  if (nr < 2 || nc < 2) {
    warn(lex(Lx::only_one_category_in_variable));
    ifsmth(-1, " ");
    return after_wait();
  }
  const long cells = static_cast<long>(nr) * nc;
  TrackedArray<double> t(cells, "mes_ass", __LINE__);
  TrackedArray<double> rm(nr, "mes_ass", __LINE__);
  TrackedArray<double> cm(nc, "mes_ass", __LINE__);
  if (!t || !rm || !cm) return no_memory();
  if (!MTR) bicont_head(row, col);
  // The failure flag is cleared first, so that the test after conttb() speaks of this count alone.
  clear_disk_failure();
  conttb(t.get(), row, col, MTR, cells);
  if (disk_read_failed()) return MET;
  double n = 0;
  comp_margs(t.get(), nr, nc, rm.get(), cm.get(), &n);
  // A ready-made table can hold any numbers, so this comes before the margin checks: without it a
  // row of 3 and -3 would pass for an empty one. Once all three loops are through, every margin
  // and n are above 0, which the divisions by them rely on.
  for (long i = 0; i < cells; ++i)
    if (t[i] < 0) {
      warn1(lex(Lx::table_holds_negative_value_2), 3);
      return MET;
    }
  for (int i = 0; i < nr; ++i)
    if (rm[i] == 0) {
      warn1(lex(Lx::row_or_column_of_table), 3);
      return MET;
    }
  for (int j = 0; j < nc; ++j)
    if (cm[j] == 0) {
      warn1(lex(Lx::row_or_column_of_table), 3);
      return MET;
    }
  double chi, cramer, tsch, lrow, lcol, ser, sec, trow, tcol;
  int df;
  chi_mes(t.get(), nr, nc, rm.get(), cm.get(), n, &chi, &cramer, &tsch, &df);
  const double cc = cont_coef(chi, n);
  const int lam = progn_mes(t.get(), nr, nc, rm.get(), cm.get(), n, &lrow, &lcol, &ser, &sec);
  const int tau = tau_mes(t.get(), nr, nc, rm.get(), cm.get(), n, &trow, &tcol);
  // A ready-made table has no scale to ask, so it gets the ordinal measures too. Two variables get
  // them only if neither scale begins with 'n'.
  const bool ordinal = MTR || (V[row]->scale[0] != 'n' && V[col]->scale[0] != 'n');
  double gamma = 0, d1 = 0, d2 = 0;
  if (ordinal) {
    // ord_mes() is given proportions, so a count of 12 among 48 becomes 0.25. This overwrites t
    // and must stay behind the three calls above, which take the counts together with their
    // margins and n.
    for (long i = 0; i < cells; ++i) t[i] /= n;
    ord_mes(t.get(), nr, nc, &gamma, &d1, &d2);
  }

  // Seven measures fill rows 7 to 13, which puts the lower frame line on row 14. The three ordinal
  // ones take rows 14 to 16 and move it to 17.
  const int bottom = ordinal ? 17 : 14;
  clear_text_window(SCR, 3, 1, 23, 80);
  frame(4, 1, 6, 15);
  frame(4, 15, 6, 69);
  frame(4, 69, 6, 80);
  frame(6, 1, bottom, 15);
  frame(6, 15, bottom, 69);
  frame(6, 69, bottom, 80);
  {
    std::string head = lex(Lx::measures_heading);
    if (head.size() > 78) head.resize(78);
    d_write(SCR, head.c_str(), 5, 2);
  }
  write_label(7, Lx::contingency_c);
  write_value(7, cc);
  write_label(8, Lx::cramers_v);
  write_value(8, cramer);
  write_label(9, Lx::tschuprows_t);
  write_value(9, tsch);
  write_label(10, Lx::lambda_rows);
  // progn_mes() reports the special cases in its result: -2 concerns the row lambda, -1 the column
  // lambda and -3 both. The remark then takes the place of the number.
  const bool row_rule = lam == -2 || lam == -3;
  const bool col_rule = lam == -1 || lam == -3;
  if (row_rule) write_remark(10, Lx::zero_every_column_max_in_one_row);
  else write_value(10, lrow);
  write_label(11, Lx::lambda_cols);
  if (col_rule) write_remark(11, Lx::zero_every_row_max_in_one_column);
  else write_value(11, lcol);
  write_label(12, Lx::tau_rows);
  write_label(13, Lx::tau_columns);
  // trow and tcol are read only when tau_mes() returns non-zero.
  if (tau) {
    write_value(12, trow);
    write_value(13, tcol);
  } else {
    write_remark(12, Lx::cannot_be_computed);
    write_remark(13, Lx::cannot_be_computed);
  }
  if (ordinal) {
    const double ord[3] = {gamma, d1, d2};
    const Lx labels[3] = {Lx::gamma, Lx::somers_d_r, Lx::somers_d_c};
    for (int k = 0; k < 3; ++k) {
      write_label(14 + k, labels[k]);
      // NaN marks a measure without a value, and each of the three is tested by itself, so one can
      // be missing while the others are shown.
      if (std::isnan(ord[k])) write_remark(14 + k, Lx::cannot_be_computed);
      else write_value(14 + k, ord[k]);
    }
  }
  if (!MTR) {
    // Both coefficients must agree before a list changes: 0.15 with 0.25 records nothing, nor does
    // anything between the two limits. A variable is registered again only when write_list()
    // returns non-zero for its list.
    if (cc <= 0.2 && cramer <= 0.2) {
      if (write_list(V[row]->U.Q.indep, V[col]->name)) new_regist(row);
      if (write_list(V[col]->U.Q.indep, V[row]->name)) new_regist(col);
    }
    if (cc >= 0.7 && cramer >= 0.7) {
      if (write_list(V[row]->U.Q.dep, V[col]->name)) new_regist(row);
      if (write_list(V[col]->U.Q.dep, V[row]->name)) new_regist(col);
    }
  }
  online_help(lex(Lx::esc_return));
  while (ifsmth(-1, " ")) {
  }
  return IND4 ? Cmd::association : 0;
}

// Hand a k x k matrix and its labels over as the ready-made table.
bool keep_matrix(TrackedArray<double>& m, int k, const char* labels) {
  // Both label copies are made before the old table is freed, so a shortage leaves the previous
  // ready-made table, and m, as they were. Rows and columns need separate copies because RNAMES
  // and CNAMES are freed separately.
  TrackedArray<char> rn(static_cast<size_t>(k) * 13, "mes_ass", __LINE__);
  TrackedArray<char> cn(static_cast<size_t>(k) * 13, "mes_ass", __LINE__);
  if (!rn || !cn) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return false;
  }
  std::memcpy(rn.get(), labels, 13 * k);
  std::memcpy(cn.get(), labels, 13 * k);
  if (MATR) _free(MATR, "mes_ass", __LINE__);
  if (RNAMES) _free(RNAMES, "mes_ass", __LINE__);
  if (CNAMES) _free(CNAMES, "mes_ass", __LINE__);
  // release() hands the memory to the globals, so m is empty from here on and the caller must not
  // show it again. IND5 and MATR together are what mes_ass() checks before it uses the table.
  MATR = m.release();
  RNAMES = rn.release();
  CNAMES = cn.release();
  ROWS = COLUMNS = k;
  IND5 = 1;
  return true;
}

// The matrix of pairwise contingency coefficients of k variables.
int matrix(const int* vars, int k) {
  int maxg = 1;
  // The work arrays are sized once for the largest number of categories and reused for every pair.
  for (int i = 0; i < k; ++i) maxg = std::max(maxg, V[vars[i]]->U.Q.grd);
  TrackedArray<double> m(static_cast<size_t>(k) * k, "mes_ass", __LINE__);
  TrackedArray<double> t(static_cast<size_t>(maxg) * maxg, "mes_ass", __LINE__);
  TrackedArray<double> rm(maxg, "mes_ass", __LINE__);
  TrackedArray<double> cm(maxg, "mes_ass", __LINE__);
  TrackedArray<char> labels(static_cast<size_t>(13) * k, "mes_ass", __LINE__);
  TrackedArray<double> mr(k, "mes_ass", __LINE__);
  TrackedArray<double> mc(k, "mes_ass", __LINE__);
  if (!m || !t || !rm || !cm || !labels || !mr || !mc) return no_memory();
  {
    std::string title = lex(Lx::association_matrix);
    if (title.size() > 80) title.resize(80);
    clear_text_window(SCR, 2, 1, 2, 80);
    d_write(SCR, title.c_str(), 2, static_cast<int>(80 - title.size()) / 2 + 1);
  }
  // The working note covers the hint label only while the pairs are counted.
  SavedRect hint_label(24, 1, 24, 8);
  process();
  clear_disk_failure();
  for (int a = 0; a < k; ++a) {
    std::strncpy(&labels[13 * a], V[vars[a]]->name, 12);
    // The diagonal is set, not computed: by the formula used for the pairs, a variable with two
    // equal categories would only reach sqrt(1/2) = 0.707 with itself.
    m[static_cast<size_t>(a) * k + a] = 1;
    for (int b = a + 1; b < k; ++b) {
      const int nr = V[vars[a]]->U.Q.grd, nc = V[vars[b]]->U.Q.grd;
      conttb(t.get(), vars[a], vars[b], 0, static_cast<long>(maxg) * maxg);
      if (disk_read_failed()) return MET;
      double n, chi, cramer, tsch;
      int df;
      comp_margs(t.get(), nr, nc, rm.get(), cm.get(), &n);
      chi_mes(t.get(), nr, nc, rm.get(), cm.get(), n, &chi, &cramer, &tsch, &df);
      // The pair's own count of objects, not all objects of the row variable.
      const double e = (chi < 0 || chi + n <= 0) ? EXCLUDED_CELL : std::sqrt(chi / (chi + n));
      // A pair with 100 objects and a chi-square of 25 gets sqrt(25 / 125) = 0.447. The
      // coefficient is the same in both directions, so each pair is counted once and stored on
      // both sides; five variables take 10 counts.
      m[static_cast<size_t>(a) * k + b] = e;
      m[static_cast<size_t>(b) * k + a] = e;
    }
  }
  hint_label.restore();
  // Sums of coefficients have no meaning, so the margins and totals are passed with the excluded
  // mark instead.
  mr[0] = EXCLUDED_CELL;
  mc[0] = EXCLUDED_CELL;
  double total = EXCLUDED_CELL, total2 = EXCLUDED_CELL;
  int layout = 120, extremes = 0, decimals = 5;
  clear_text_window(SCR, 3, 1, 23, 80);
  for (;;) {
    const int code = prttab(labels.get(), labels.get(), k, k, m.get(), nullptr, mr.get(), nullptr, mc.get(),
                            nullptr, &total, &total2, layout, extremes, decimals, lex(Lx::f4_format_f6_chart_esc_back));
    if (code == 62) {
      // The format variables live outside the loop, so a changed format holds for each later
      // display of the matrix.
      if (!change_format(&extremes, &decimals, &layout)) return 0;
      continue;
    }
    if (code == 64) {
      const int r = table_hist3d(m.get(), k, k, labels.get(), labels.get(), lex(Lx::association_matrix), "", "", lex(Lx::association_matrix));
      workarea_set();
      if (!r) return 0;
      if (CH == key::kAltX) quit();
      continue;
    }
    if (code == 63) continue;
    if (code == -1) return 0;
    const bool leave = code == 0;
    const int answer = no_yes(lex(Lx::keep_table_as_ready_made_table));
    // Esc at the question goes back to the matrix. Any other answer ends the display, and the key
    // that closed the table decides between 0 and MET.
    if (answer == key::kEsc) continue;
    if (answer == 1) keep_matrix(m, k, labels.get());
    return leave ? 0 : MET;
  }
}

}  // namespace

int mes_ass() {
  workarea_set();
  MTR = 0;
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV + 1), "mes_ass", __LINE__);
  TrackedArray<int> vars(NV + 1, "mes_ass", __LINE__);
  if (!slots || !vars) {
    warn1(lex(Lx::no_memory), 3);
    return MET;
  }
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  for (;;) {
    online_help(lex(Lx::choose_several_vars_or_table));
    const int k = catal(0, names, 2002, 'q');
    if (k == 0) return 0;
    if (k == -1) return MET;
    if (k == -2) {
      if (!IND5 || !MATR) return MET;
      // MTR makes two_way() work on the ready-made table, and the row and column numbers passed
      // are then no variables. It is reset straight after the call, so the setting does not
      // outlast it.
      MTR = 1;
      const int r = two_way(0, 0);
      MTR = 0;
      return r;
    }
    bool again = false;
    // The first variable is compared with itself, which is why vars[i] is stored before the test.
    // The flag is needed because a continue in here would only go on to the next variable, not
    // back to the choice.
    for (int i = 0; i < k && !again; ++i) {
      vars[i] = searchname(names[i]);
      if (vars[i] < 0) return MET;
      const VARREF* v = V[vars[i]];
      if (v->nval != V[vars[0]]->nval) {
        warn(lex(Lx::variables_differ_in_number));
        if (!ifsmth(-1, " ") && !IND4) return 0;
        again = true;
      } else if (v->U.Q.grd < 2) {
        // Every chosen variable needs two categories, the first one too.
        std::string text = std::string(lex(v->U.Q.grd < 1 ? Lx::variable_has_no_categories : Lx::only_one_category_in_variable)) + ": " + v->name;
        warn(text.c_str());
        if (!ifsmth(-1, " ") && !IND4) return 0;
        again = true;
      }
    }
    if (again) continue;
    if (k == 2) return two_way(vars[0], vars[1]);
    return matrix(vars.get(), k);
  }
}
