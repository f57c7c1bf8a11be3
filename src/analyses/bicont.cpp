// bicont: the two-way table command. Shows the cross-table of two category
// variables (or the ready-made table) as counts, proportions, percentages,
// row or column profiles, deviations from independence, a table scaled to
// equal margins, or cell means of continuous variables; one or two forms
// at a time.
#include "analyses/bicont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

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
#include "numerics/fit_progress.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "ui/fit_screen.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// The array in memory is used when there is one and EACHREAD is off; otherwise the value comes
// through get_dval.
double dval(int var, int obj) {
  const VARREF* v = V[var];
  return (EACHREAD || !v->U.C.ptr) ? get_dval(var, obj) : v->U.C.ptr[obj];
}

// Text beyond 80 characters is cut first, which keeps the column at 1 or more. A text of 20
// characters starts at column (80 - 20) / 2 + 1 = 31. The row is cleared so that a longer old
// title leaves no remains.
void centre(int row, const std::string& text) {
  std::string s = text.size() > 80 ? text.substr(0, 80) : text;
  clear_text_window(SCR, row, 1, row, 80);
  d_write(SCR, s.c_str(), row, static_cast<int>(80 - s.size()) / 2 + 1);
}

// Means per cell, row and column of value(obj) over the objects with both
// categories and a value present.
template <class Value>
int cell_means(int row, int col, Value value, double* t, double* rm, double* cm, double* total) {
  const int nr = V[row]->U.Q.grd, nc = V[col]->U.Q.grd;
  // The output arrays first collect sums while these three hold the matching numbers of objects;
  // the division comes at the end.
  TrackedArray<double> count(static_cast<size_t>(nr) * nc, "bicont", __LINE__), rc(nr, "bicont", __LINE__),
      cc(nc, "bicont", __LINE__);
  // This return comes before the output arrays are touched, so the caller's table survives a
  // shortage of memory.
  if (!count || !rc || !cc) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return -1;
  }
  std::fill(t, t + static_cast<long>(nr) * nc, 0.0);
  std::fill(rm, rm + nr, 0.0);
  std::fill(cm, cm + nc, 0.0);
  double sum = 0, used = 0;
  const int n = static_cast<int>(std::min(V[row]->nval, V[col]->nval));
  for (int obj = 0; obj < n; ++obj) {
    const int r = cat_value(row, obj);
    // An object lacking either category or the value is left out entirely, so cells, margins and
    // total rest on the same objects.
    if (r == IMISVAL) continue;
    const int c = cat_value(col, obj);
    if (c == IMISVAL) continue;
    double x;
    if (!value(obj, &x)) continue;
    t[r * nc + c] += x;
    count[r * nc + c] += 1;
    rm[r] += x;
    rc[r] += 1;
    cm[c] += x;
    cc[c] += 1;
    sum += x;
    used += 1;
  }
  // A cell without objects is marked EXCLUDED_CELL, which keeps it apart from a true mean of 0.
  // Margins are means over objects, not over cell means: a row with sums 10 (1 object) and 20 (4
  // objects) gets 30 / 5 = 6, not 7.5.
  for (long i = 0; i < static_cast<long>(nr) * nc; ++i) t[i] = count[i] > 0 ? t[i] / count[i] : EXCLUDED_CELL;
  for (int i = 0; i < nr; ++i) rm[i] = rc[i] > 0 ? rm[i] / rc[i] : EXCLUDED_CELL;
  for (int j = 0; j < nc; ++j) cm[j] = cc[j] > 0 ? cm[j] / cc[j] : EXCLUDED_CELL;
  *total = used > 0 ? sum / used : EXCLUDED_CELL;
  return 1;
}

}  // namespace

// The heading stays in STR1 as well as on the screen, because preprint and bicont_display append
// further text to it.
void bicont_head(int row, int col) {
  std::snprintf(STR1, sizeof STR1, "%s x %s", V[row]->name, V[col]->name);
  centre(2, STR1);
}

// Supplies cell_means with the values of one continuous variable. Objects past its end and missing
// values are refused, so they count nowhere. The result is 1, or -1 when memory runs out.
int classmean(int row, int col, int cont, double* t, double* rm, double* cm, double* total) {
  const int n = static_cast<int>(V[cont]->nval);
  return cell_means(row, col, [&](int obj, double* x) {
    if (obj >= n) return false;
    *x = dval(cont, obj);
    return *x != DMISVAL;
  }, t, rm, cm, total);
}

// The difference is taken per object, and an object counts only when both values are present. The
// outcome is a mean of paired differences, which can differ from the difference of two separate
// means.
int meandif(int row, int col, int cont1, int cont2, double* t, double* rm, double* cm, double* total) {
  const int n = static_cast<int>(std::min(V[cont1]->nval, V[cont2]->nval));
  return cell_means(row, col, [&](int obj, double* x) {
    if (obj >= n) return false;
    const double a = dval(cont1, obj), b = dval(cont2, obj);
    if (a == DMISVAL || b == DMISVAL) return false;
    *x = a - b;
    return true;
  }, t, rm, cm, total);
}

// Scales rows and columns in turn until both sets of sums meet their targets, and returns the
// number of passes or one of the kMarfit codes. With targets of 100, rows (1, 3) and (2, 2) become
// (25, 75) and (50, 50); the columns then sum to 75 and 125 and are scaled in turn, which disturbs
// the rows again. The table is changed in place even when the fit fails.
int marfit(double* t, int nr, int nc, const double* rtarget, const double* ctarget, double tolerance,
           FitProgress* progress) {
  FitProgress& report = progress_or_silent(progress);
  report.start();
  for (int it = 1; it <= ITER3; ++it) {
    report.pass(it);
    for (int i = 0; i < nr; ++i) {
      double s = 0;
      for (int j = 0; j < nc; ++j) s += t[i * nc + j];
      // A line that sums to zero cannot be scaled to a target, and dividing by it must be avoided.
      // Lines handled earlier have already been changed by then.
      if (s == 0) return kMarfitZeroSum;
      for (int j = 0; j < nc; ++j) t[i * nc + j] *= rtarget[i] / s;
    }
    for (int j = 0; j < nc; ++j) {
      double s = 0;
      for (int i = 0; i < nr; ++i) s += t[i * nc + j];
      if (s == 0) return kMarfitZeroSum;
      for (int i = 0; i < nr; ++i) t[i * nc + j] *= ctarget[j] / s;
    }
    // Scaling the columns comes last, so it is mainly the row sums that still deviate here. The
    // tolerance is an absolute difference, and the first miss ends both checks.
    bool done = true;
    for (int i = 0; i < nr && done; ++i) {
      double s = 0;
      for (int j = 0; j < nc; ++j) s += t[i * nc + j];
      done = std::fabs(s - rtarget[i]) <= tolerance;
    }
    for (int j = 0; j < nc && done; ++j) {
      double s = 0;
      for (int i = 0; i < nr; ++i) s += t[i * nc + j];
      done = std::fabs(s - ctarget[j]) <= tolerance;
    }
    // Convergence is tested before the stop request, so a pass that reaches the targets counts as
    // a result even if the user has just asked to stop.
    if (done) return it;
    if (report.stop_requested()) return kMarfitStopped;
  }
  return kMarfitNotConverged;
}

// Fills t, rm, cm and total with one form of the table. A return of 0 tells bicont_display to end,
// or to drop the second form; other values let it go on. whole becomes 1 for plain counts of
// variables and 2 otherwise, and profile is set from form 9 upwards.
int preprint(int form, int row, int col, double* t, double* rm, double* cm, double* total, int* whole,
             int* profile) {
  int nr, nc;
  table_dims(row, col, MTR, &nr, &nc);
  const long cells = static_cast<long>(nr) * nc;
  *whole = 2;
  *profile = form >= 9;
  if (form == 13 || form == 14) {
    // The continuous variables, with the rows' number of objects.
    char names[2][9];
    const int want = form == 13 ? 1 : 2;
    for (;;) {
      online_help(lex(form == 13 ? Lx::choose_continuous_variable : Lx::choose_two_vars_or_table));
      const int k = catal(0, names, want, 'c');
      // Zero means leave. A negative answer goes back with 1 and leaves the table arrays as they
      // were.
      if (k <= 0) return k == 0 ? 0 : 1;
      const int a = searchname(names[0]);
      const int b = want == 2 ? searchname(names[1]) : a;
      if (a < 0 || b < 0) return 1;
      // Both continuous variables must have as many objects as the row variable. After the warning
      // the question is repeated if nqt() reports at least two, otherwise the form is given up.
      if (V[a]->nval != V[row]->nval || V[b]->nval != V[row]->nval) {
        warn(lex(Lx::variables_differ_in_number));
        if (!ifsmth(-1, " ") && !IND4) return 0;
        if (nqt() >= 2) continue;
        return 1;
      }
      // The new title is built in a separate string because STR1 is both its beginning and its
      // destination, and snprintf must not read from the buffer it writes.
      std::string title = STR1;
      title += want == 1 ? std::string(V[a]->name) : std::string(V[a]->name) + " - " + V[b]->name;
      std::snprintf(STR1, sizeof STR1, "%s", title.c_str());
      centre(2, STR1);
      // The failure flag is cleared first, so that the test after the computation speaks of this
      // reading alone.
      clear_disk_failure();
      const int r = want == 1 ? classmean(row, col, a, t, rm, cm, total) : meandif(row, col, a, b, t, rm, cm, total);
      return disk_read_failed() ? 0 : r;
    }
  }
  clear_disk_failure();
  // The remaining forms start from a fresh count, so whatever an earlier form left in t does not
  // matter.
  conttb(t, row, col, MTR, cells);
  if (disk_read_failed()) return 0;
  double n;
  comp_margs(t, nr, nc, rm, cm, &n);
  *total = n;
  switch (form) {
    // A ready-made table is not taken to hold whole numbers, since bicont_display can keep
    // percentages or means as one.
    case 6:
      *whole = MTR ? 2 : 1;
      return 1;
    case 7:
    case 8:
      if (n > 0) {
        const double f = form == 7 ? 1.0 / n : 100.0 / n;
        for (long i = 0; i < cells; ++i)
          if (t[i] != EXCLUDED_CELL) t[i] *= f;
        // Margins and total are summed again from the scaled cells, so they agree with what is
        // shown. When n is not positive the table stays as counted.
        comp_margs(t, nr, nc, rm, cm, total);
        // Percentages of the total add up to 100 by definition; the sum of
        // the rounded cells may miss it in the last bit.
        if (form == 8) *total = 100;
      }
      return 1;
    case 9:
      if (n > 0) {
        // Cells are divided by the row sums before those are overwritten with 100. A row (5, 15)
        // with sum 20 becomes (25, 75). The column margin turns into the average profile: a column
        // sum of 30 with n = 120 gives 25.
        for (int i = 0; i < nr; ++i)
          for (int j = 0; j < nc; ++j) t[i * nc + j] = rm[i] > 0 ? 100.0 * t[i * nc + j] / rm[i] : 0;
        for (int j = 0; j < nc; ++j) cm[j] = 100.0 * cm[j] / n;
        for (int i = 0; i < nr; ++i) rm[i] = 100;
        *total = 100;
      }
      return 1;
    case 10:
      if (n > 0) {
        // The same with rows and columns exchanged: cells use the column sums first, then the row
        // margin becomes the average column profile and the column margin 100.
        for (int i = 0; i < nr; ++i)
          for (int j = 0; j < nc; ++j) t[i * nc + j] = cm[j] > 0 ? 100.0 * t[i * nc + j] / cm[j] : 0;
        for (int i = 0; i < nr; ++i) rm[i] = 100.0 * rm[i] / n;
        for (int j = 0; j < nc; ++j) cm[j] = 100;
        *total = 100;
      }
      return 1;
    case 11:
      if (n > 0) {
        // Subtracts the count expected under independence: 15 objects in a row of 30 and a column
        // of 40 with n = 100 give 15 - 12 = 3. Such deviations cancel along each line, so zeros
        // are written instead of sums with rounding noise.
        for (int i = 0; i < nr; ++i)
          for (int j = 0; j < nc; ++j) t[i * nc + j] -= rm[i] * cm[j] / n;
        std::fill(rm, rm + nr, 0.0);
        std::fill(cm, cm + nc, 0.0);
        *total = 0;
      }
      return 1;
    case 12: {
      // Each row and each column is to sum to 100, so the grand total would be both 100 * nr and
      // 100 * nc. That is possible only for a square table.
      if (nr != nc) {
        warn(lex(Lx::numbers_of_categories_differ));
        const int r = ifsmth(-1, " ");
        return r == 0 && !IND4 ? 0 : 1;
      }
      TrackedArray<double> keep(cells, "bicont", __LINE__), target(std::max(nr, nc), "bicont", __LINE__);
      if (!keep || !target) {
        warn(lex(Lx::no_memory));
        ifsmth(-1, "space");
        return -1;
      }
      // marfit overwrites t, so the counts are kept in order to put them back when it gives no
      // result.
      std::copy(t, t + cells, keep.get());
      for (int i = 0; i < std::max(nr, nc); ++i) target[i] = 100;
      ScreenFitProgress screen(40, 52);
      const int r = marfit(t, nr, nc, target.get(), target.get(), EPS3, &screen);
      screen.clear();
      if (r == kMarfitZeroSum) {
        // The counts return to the table and the margins are recomputed from them, so the user
        // goes on with a consistent table after the warning.
        std::copy(keep.get(), keep.get() + cells, t);
        comp_margs(t, nr, nc, rm, cm, total);
        warn(lex(Lx::row_or_column_of_table));
        return ifsmth(-1, " ") == 0 && !IND4 ? 0 : 1;
      }
      if (r == kMarfitNotConverged || r == kMarfitStopped) {
        // Not converged, or stopped: the scaled table is not a result.
        std::copy(keep.get(), keep.get() + cells, t);
        comp_margs(t, nr, nc, rm, cm, total);
        warn(lex(Lx::no_convergence));
        return ifsmth(-1, " ") == 0 && !IND4 ? 0 : 1;
      }
      // The margins come from the scaled cells and may miss 100 slightly. comp_margs writes the
      // total too, so it has to run before the total is marked as excluded.
      comp_margs(t, nr, nc, rm, cm, total);
      *total = EXCLUDED_CELL;
      return 1;
    }
    default:
      return 1;
  }
}

namespace {

// One form of the view: its table, margins and total.
struct Form {
  // Both margin arrays have the length of the longer side, so either can serve rows or columns.
  TrackedArray<double> t, rm, cm;
  double total = 0;
  // Replaces the arrays, so earlier contents are lost. False means at least one allocation failed
  // and the form must not be used.
  bool make(int nr, int nc) {
    t = TrackedArray<double>(static_cast<size_t>(nr) * nc, "bicont", __LINE__);
    rm = TrackedArray<double>(std::max(nr, nc), "bicont", __LINE__);
    cm = TrackedArray<double>(std::max(nr, nc), "bicont", __LINE__);
    return t && rm && cm;
  }
};

// Ask for a pair of category variables (or the ready-made table): 1 chosen,
// 0 leave, -1 back. need_nval > 0 demands that many objects.
int choose_pair(int* row, int* col, int* mtr, unsigned need_nval) {
  char names[2][9];
  for (;;) {
    online_help(lex(Lx::choose_two_vars_or_table));
    const int k = catal(0, names, 2, 'q');
    if (k == 0) return 0;
    if (k < 0 && k != -2) return -1;
    if (k == -2) {
      // The answer -2 stands for the ready-made table, which needs both the flag IND5 and the
      // matrix itself. Row and column are then set to 0 merely as placeholders, and callers have
      // to look at mtr first.
      if (!IND5 || !MATR) return -1;
      *mtr = 1;
      *row = *col = 0;
      return 1;
    }
    *row = searchname(names[0]);
    *col = searchname(names[1]);
    if (*row < 0 || *col < 0) return -1;
    // A variable without categories (every value missing) gives no table.
    const int empty = V[*row]->U.Q.grd < 1 ? *row : V[*col]->U.Q.grd < 1 ? *col : -1;
    if (empty >= 0) {
      const std::string text = std::string(lex(Lx::variable_has_no_categories)) + ": " + V[empty]->name;
      warn(text.c_str());
      if (!ifsmth(-1, " ") && !IND4) return 0;
      continue;
    }
    // The pair must agree in number of objects. A nonzero need_nval also ties it to the first
    // table when a second one is chosen for comparison.
    if (V[*row]->nval != V[*col]->nval || (need_nval && V[*row]->nval != need_nval)) {
      warn(lex(Lx::variables_differ_in_number));
      if (!ifsmth(-1, " ") && !IND4) return 0;
      continue;
    }
    *mtr = 0;
    return 1;
  }
}

// The forms menu: one or two marked forms into ARRI[0], ARRI[1]. 1 chosen,
// 0 leave, -1 back.
int choose_forms(bool on_variables) {
  // Forms 13 and 14 compute means over objects, so they are offered for variables but not for a
  // ready-made table, which has no objects to go back to.
  const int last = on_variables ? 14 : 12;
  const int bottom = on_variables ? 15 : 13;
  SavedRect saved(5, 23, bottom, 57);
  set_window_attr(5, 23, bottom, 57, 7, 1, 0);
  frame(5, 23, bottom, 57);
  online_help(lex(Lx::ins_mark_one_or_two_forms));
  // A form number is also its screen row, so form 6 stands in row 6. Zero in marked means no form,
  // which works because numbering starts at 6.
  int current = 6, marked[2] = {0, 0}, nmarked = 0;
  for (;;) {
    for (int f = 6; f <= last; ++f) {
      const int row = f;
      int attr = 0x17;
      if (f == marked[0] || f == marked[1]) attr = 0x1E;
      if (f == current) attr = (f == marked[0] || f == marked[1]) ? 0x6E : 0x67;
      aset_window_attr(row, 24, row, 56, attr);
      std::string s = lex(Lx::counts, f - 6);
      // 31 characters from column 25 end at column 55, inside the bar that runs from 24 to 56.
      if (s.size() > 31) s.resize(31);
      d_write(SCR, s.c_str(), row, 25);
    }
    if (ifsmth(-1, " ") == 0) return IND4 ? -1 : 0;
    if (CL == key::kEnter) {
      // Enter without marks takes the form under the cursor. Marked forms keep the order of
      // marking, and a 0 in ARRI[1] tells the caller there is no second form.
      if (nmarked == 0) marked[nmarked++] = current;
      ARRI[0] = static_cast<int16_t>(marked[0]);
      ARRI[1] = static_cast<int16_t>(nmarked > 1 ? marked[1] : 0);
      return 1;
    }
    // Arrows and Ins arrive with CL zero and their code in CH, so ordinary characters are ignored
    // here.
    if (CL != 0) continue;
    if (CH == key::kUp) current = current > 6 ? current - 1 : last;
    else if (CH == key::kDown) current = current < last ? current + 1 : 6;
    else if (CH == key::kIns) {
      // The same form may be marked twice; bicont_display then asks for another table to compare
      // in that form. A third mark is refused.
      if (nmarked < 2) marked[nmarked++] = current;
      else blah();
    }
  }
}

}  // namespace

// Chooses a table, counts it, then loops: prttab shows the forms and its return code selects a new
// format, new forms, a chart, another column variable or the end. MTR tells table_dims and conttb
// which source to use, so it is set before they run and reset when the command ends.
int bicont_display() {
  workarea_set();
  MTR = 0;
  if (nql() == 0 && !IND5) {
    warn(lex(Lx::not_enough_suitable_variables));
    const int r = ifsmth(-1, "data");
    return r || IND4 ? MET : 0;
  }
  int row = 0, col = 0, mtr = 0;
  int got = choose_pair(&row, &col, &mtr, 0);
  if (got <= 0) return got == 0 ? 0 : MET;
  MTR = mtr;
  int nr, nc;
  table_dims(row, col, MTR, &nr, &nc);
  Form a, b;
  bool two = false;
  auto no_memory = [&]() {
    warn(lex(Lx::no_memory));
    const int r = ifsmth(-1, "space");
    MTR = 0;
    return r == 0 && !IND4 ? 0 : MET;
  };
  // Both forms are allocated at the start, so a second one can be shown later without a further
  // allocation.
  if (!a.make(nr, nc) || !b.make(nr, nc)) return no_memory();
  int whole1 = MTR ? 2 : 1, whole2 = 0, profile = 0;
  int layout_kind = 1, extremes = 0, decimals = -1;
  auto recount = [&]() {
    // preprint may append names to STR1, so it has to start empty before the heading is written
    // anew.
    STR1[0] = '\0';
    if (!MTR) bicont_head(row, col);
    int w, p;
    return preprint(6, row, col, a.t.get(), a.rm.get(), a.cm.get(), &a.total, &w, &p);
  };
  if (recount() == 0) {
    MTR = 0;
    return 0;
  }
  std::string chart_title = lex(Lx::counts);
  int result = Cmd::twoway_table;
  for (;;) {
    // The hundreds give the arrangement, one higher with two forms; the tens and units are 1 when
    // the first and second form hold whole numbers. Two forms in arrangement 1, counts beside
    // percentages, give 210.
    const int layout = (two ? layout_kind + 1 : layout_kind) * 100 + (whole1 == 1 ? 10 : 0) + (whole2 == 1 ? 1 : 0);
    const int code = prttab(MTR ? RNAMES : V[row]->U.Q.cnm, MTR ? CNAMES : V[col]->U.Q.cnm, nr, nc, a.t.get(),
                            two ? b.t.get() : nullptr, a.rm.get(), b.rm.get(), a.cm.get(), b.cm.get(), &a.total,
                            &b.total, layout, extremes, decimals, lex(MTR ? Lx::f4_format_f5_menu_f6_chart_esc : Lx::f4_format_f5_forms_f6_chart_f7));
    bool leave = false;
    if (code == 0) {
      result = IND4 ? Cmd::twoway_table : 0;
      leave = true;
    } else if (code == 1 || code == -1) {
      if (code == 1 && !MTR && CH == key::kF7) {
        // A new column variable with the row variable's number of objects.
        char names[1][9];
        online_help(lex(Lx::choose_two_vars_or_table));
        const int k = catal(0, names, 1, 'q');
        const int c = k == 1 ? searchname(names[0]) : -1;
        if (c >= 0 && V[c]->nval != V[row]->nval) {
          warn(lex(Lx::variables_differ_in_number));
          ifsmth(-1, " ");
          continue;
        }
        if (c >= 0 && V[c]->U.Q.grd < 1) {
          const std::string text = std::string(lex(Lx::variable_has_no_categories)) + ": " + V[c]->name;
          warn(text.c_str());
          ifsmth(-1, " ");
          continue;
        }
        // A new column can change the table's size, so dimensions and arrays are renewed before
        // recounting. The second form belonged to the old pair and is dropped. Without a valid
        // choice the old table is simply drawn again.
        if (c >= 0) {
          col = c;
          table_dims(row, col, 0, &nr, &nc);
          if (!a.make(nr, nc) || !b.make(nr, nc)) return no_memory();
          two = false;
          whole1 = 1;
          whole2 = 0;
          if (recount() == 0) return 0;
        }
        continue;
      }
      result = code == -1 ? 0 : Cmd::twoway_table;
      leave = true;
    } else if (code == 62) {
      int lay = layout;
      if (!change_format(&extremes, &decimals, &lay)) {
        result = 0;
        leave = true;
      } else {
        // Undoes the packing of layout. Hundreds 3 and 4 both mean arrangement 3, because the
        // extra one for a second form is added again on the next round: 410 gives arrangement 3,
        // whole first form and decimals in the second.
        layout_kind = (lay / 100 == 3 || lay / 100 == 4) ? 3 : 1;
        whole1 = (lay / 10) % 10 == 1 ? 1 : 2;
        whole2 = lay % 10 == 1 ? 1 : 2;
      }
    } else if (code == 63) {
      const int r = choose_forms(!MTR);
      if (r == 0) {
        result = 0;
        leave = true;
      } else if (r == 1) {
        const int f1 = ARRI[0], f2 = ARRI[1];
        chart_title = lex(Lx::counts, f1 - 6);
        STR1[0] = '\0';
        if (!MTR) bicont_head(row, col);
        // For these forms preprint appends the continuous variables to STR1, so the separator must
        // be in place before it is called.
        if (f1 == 13 || f1 == 14) {
          std::string t = STR1;
          t += " : ";
          std::snprintf(STR1, sizeof STR1, "%s", t.c_str());
        }
        const int r1 = preprint(f1, row, col, a.t.get(), a.rm.get(), a.cm.get(), &a.total, &whole1, &profile);
        if (r1 == 0) {
          result = 0;
          leave = true;
        } else if (f2 > 0) {
          int r2row = row, r2col = col, r2mtr = MTR, p2 = 0;
          bool ok = true;
          // A second form normally uses the same variables. The same form twice would show the
          // same table, and a ready-made table also calls for a partner, so in those cases another
          // pair is asked for.
          if (f2 != 13 && f2 != 14 && (MTR || f1 == f2)) {
            const int saved_mtr = MTR;
            const int g = choose_pair(&r2row, &r2col, &r2mtr, MTR ? 0 : V[row]->nval);
            int nr2 = 0, nc2 = 0;
            if (g == 1) table_dims(r2row, r2col, r2mtr, &nr2, &nc2);
            if (g != 1) {
              ok = false;
            } else if (nr2 != nr || nc2 != nc) {
              warn(lex(Lx::tables_differ_in_size));
              ifsmth(-1, " ");
              ok = false;
            } else {
              std::string t = STR1;
              t += " / ";
              t += r2mtr ? lex(Lx::ready_made_table) : std::string(V[r2row]->name) + " x " + V[r2col]->name;
              std::snprintf(STR1, sizeof STR1, "%s", t.c_str());
              centre(2, STR1);
            }
            // preprint reads its source from the global MTR, which is switched for the second
            // table and then restored so that the first keeps its own source. A 0 from preprint
            // here merely drops the second form.
            MTR = r2mtr;
            if (ok && preprint(f2, r2row, r2col, b.t.get(), b.rm.get(), b.cm.get(), &b.total, &whole2, &p2) == 0) ok = false;
            MTR = saved_mtr;
          } else if (preprint(f2, row, col, b.t.get(), b.rm.get(), b.cm.get(), &b.total, &whole2, &p2) == 0) {
            ok = false;
          }
          two = ok;
          if (!ok) whole2 = 0;
        } else {
          two = false;
          whole2 = 0;
        }
        // Forms other than counts usually have fractions, so at least three decimals are set; a
        // higher number chosen earlier is kept.
        if (decimals < 3 && f1 != 6) decimals = 3;
      }
    } else if (code == 64) {
      char title[81];
      if (MTR) std::snprintf(title, sizeof title, "%s X %s", lex(Lx::rows_axis), lex(Lx::columns_axis));
      else std::snprintf(title, sizeof title, "%s X %s", V[row]->name, V[col]->name);
      int ok = table_hist3d(a.t.get(), nr, nc, MTR ? RNAMES : V[row]->U.Q.cnm, MTR ? CNAMES : V[col]->U.Q.cnm, title,
                            MTR ? lex(Lx::rows_axis) : V[row]->name, MTR ? lex(Lx::columns_axis) : V[col]->name, chart_title.c_str());
      // The profile chart follows for forms 9 and up, unless the first chart failed or was left
      // with Esc.
      if (ok && profile && CL != key::kEsc)
        ok = table_poligons(a.t.get(), nr, nc, MTR ? RNAMES : V[row]->U.Q.cnm, MTR ? CNAMES : V[col]->U.Q.cnm, lex(Lx::profiles));
      // The work area, menu and title are drawn again after the charts, before the viewer returns.
      workarea_set();
      menu(2);
      centre(2, STR1);
      if (!ok) {
        result = 0;
        leave = true;
      } else if (CH == key::kAltX) {
        quit();
      }
    }
    if (!leave) continue;
    const int answer = no_yes(lex(Lx::keep_table_as_ready_made_table));
    // Esc at the question returns to the viewer with the table unchanged.
    if (answer == key::kEsc) continue;
    if (answer == 1) {
      // Space for the label copies is obtained before the old ready-made table is freed, so a
      // shortage of memory leaves that table intact.
      TrackedArray<char> rn, cn;
      if (!MTR) {
        rn = TrackedArray<char>(static_cast<size_t>(nr) * 13, "bicont", __LINE__);
        cn = TrackedArray<char>(static_cast<size_t>(nc) * 13, "bicont", __LINE__);
      }
      if (!MTR && (!rn || !cn)) {
        warn(lex(Lx::no_memory));
        ifsmth(-1, "space");
      } else {
        if (MATR) _free(MATR, "bicont", __LINE__);
        // The matrix passes from the form to the global MATR, which owns it from here on; a.t must
        // not be used afterwards, and the loop ends below. When the source was the ready-made
        // table, its labels already fit and stay.
        MATR = a.t.release();
        if (!MTR) {
          std::memcpy(rn.get(), V[row]->U.Q.cnm, static_cast<size_t>(nr) * 13);
          std::memcpy(cn.get(), V[col]->U.Q.cnm, static_cast<size_t>(nc) * 13);
          if (RNAMES) _free(RNAMES, "bicont", __LINE__);
          if (CNAMES) _free(CNAMES, "bicont", __LINE__);
          RNAMES = rn.release();
          CNAMES = cn.release();
        }
        // The dimensions are stored together with the matrix and labels, and IND5 announces the
        // table to choose_pair.
        ROWS = nr;
        COLUMNS = nc;
        IND5 = 1;
      }
    }
    break;
  }
  MTR = 0;
  // Categories left without objects go; on disk the analysis rewrites
  // nothing.
  if (!EACHREAD) zerfreq(7, 20, 60);
  return result;
}
