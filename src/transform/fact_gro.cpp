// fact_gro: command 26, factor grouping.
#include "transform/fact_gro.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "graphics/tavopoly.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Tabulates the mean and standard deviation of up to five continuous variables within the
// categories of a factor, and shows them as a table or as charts. fact_group is a loop over Step:
// it collects the variables and the factor, calls group_means, then hands the results to prttab
// and poligons. The means and deviations are stored row by row, variable h and group g at h * w +
// g. Going back from the table keeps the variables and asks for another factor, for which the
// tables are built anew.
void group_means(const int* vars, int f, int factor, int w, int n, int* count, double* means, double* devs) {
  const VARREF* fv = V[factor];
  for (int g = 0; g < w; ++g) count[g] = 0;
  for (int h = 0; h < f; ++h) {
    const VARREF* xv = V[vars[h]];
    double* sum = means + static_cast<size_t>(h) * w;
    double* sq = devs + static_cast<size_t>(h) * w;
    for (int g = 0; g < w; ++g) sum[g] = sq[g] = 0;
    // Two passes: the sums give the means, then the squared deviations from
    // them give the variance without the cancellation of sum(x^2) - n*mean^2
    // on values far from zero.
    for (int pass = 0; pass < 2; ++pass) {
      // Both passes must skip the same objects, since the second takes sum[g] as the mean and
      // relies on count[g] as the size found by the first.
      for (int j = 0; j < n; ++j) {
        const int g = fv->U.Q.ptr ? fv->U.Q.ptr[j] : get_ival(factor, j);
        // A category index outside the factor's categories is treated as
        // missing, so a damaged value never reaches past the tables.
        if (g == IMISVAL || g < 0 || g >= w) continue;
        const double x = xv->U.C.ptr ? xv->U.C.ptr[j] : get_dval(vars[h], j);
        if (x == DMISVAL) continue;
        if (pass == 0) {
          ++count[g];
          sum[g] += x;
        } else {
          sq[g] += (x - sum[g]) * (x - sum[g]);
        }
      }
      if (pass == 0)
        for (int g = 0; g < w; ++g)
          if (count[g]) sum[g] /= count[g];
    }
    for (int g = 0; g < w; ++g) {
      const int c = count[g];
      // Missing data can make the group sizes differ between variables, so count is cleared for
      // the next one; on return it holds no group sizes.
      count[g] = 0;
      // The divisor is c - 1: the values 2, 4 and 6 have mean 4, squared deviations 8, variance 4
      // and deviation 2. A group of one value gets 0, and so does a variance under 1e-6.
      const double var = c <= 1 ? 0 : sq[g] / (c - 1);
      sq[g] = var >= 1e-6 ? std::sqrt(var) : 0;
    }
  }
}

namespace {

constexpr int kMaxChosen = 5;
constexpr int kCode = Cmd::factor_grouping;

// The code after a refused allocation.
int no_memory() {
  warn(lex(Lx::no_memory));
  const int r = ifsmth(-1, "space");
  return r == 0 && !IND4 ? 0 : kCode;
}

// The per-factor tables.
struct Tables {
  TrackedArray<char> rlabels;
  TrackedArray<int> count;
  TrackedArray<double> means, devs, rm1, rm2, cm1, cm2;
  // Drops the tables of an earlier factor before asking for new ones. On false some arrays may be
  // missing, so none should be used.
  bool allocate(int f, int w) {
    *this = Tables();
    rlabels = TrackedArray<char>(static_cast<size_t>(13) * f, "fact_gro", __LINE__);
    count = TrackedArray<int>(w, "fact_gro", __LINE__);
    means = TrackedArray<double>(static_cast<size_t>(f) * w, "fact_gro", __LINE__);
    devs = TrackedArray<double>(static_cast<size_t>(f) * w, "fact_gro", __LINE__);
    rm1 = TrackedArray<double>(f, "fact_gro", __LINE__);
    rm2 = TrackedArray<double>(f, "fact_gro", __LINE__);
    cm1 = TrackedArray<double>(w, "fact_gro", __LINE__);
    cm2 = TrackedArray<double>(w, "fact_gro", __LINE__);
    return rlabels && count && means && devs && rm1 && rm2 && cm1 && cm2;
  }
};

// Clears the on-disk buffers when the command ends.
struct DiskRelease {
  ~DiskRelease() {
    if (EACHREAD) frmem();
  }
};

void show_title(const char* factor) {
  // The title text comes from the lexicon: its "%s" is replaced here, never
  // handed to printf, so a stray directive in the file is shown as written.
  std::string t = lex(Lx::means_of_variables_by_groups);
  const size_t at = t.find("%s");
  if (at != std::string::npos) t.replace(at, 2, factor);
  if (t.size() > 80) t.resize(80);
  // The title is centred: 40 characters start in column 20, while 80 would give column 0, which is
  // raised to 1.
  const int len = static_cast<int>(t.size());
  // Row 2: the viewer clears rows 3 to 23 when it draws.
  d_write(SCR, t.c_str(), 2, (80 - len) / 2 > 0 ? (80 - len) / 2 : 1);
}

// The normal order is as listed. Show goes back to Factor; giving up the choice there leads to
// Compute if a table has been shown, else to Variables.
enum class Step { Variables, Factor, Compute, Show };

}  // namespace

int fact_group() {
  // Declared first, so it is destroyed last, on every return and after the tables have gone.
  DiskRelease release;
  TrackedArray<char> slots(static_cast<size_t>(9) * kMaxChosen, "fact_gro", __LINE__);
  TrackedArray<int> vars(kMaxChosen, "fact_gro", __LINE__);
  if (!slots || !vars) return no_memory();
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  char factor_name[9] = "";
  char fslot[1][9];
  int f = 0, n = 0, factor = -1, w = 0;
  bool shown = false;
  Tables tab;
  int layout = 222, extremes = 0, decimals = 5;
  char status[81];
  Step step = Step::Variables;
  for (;;) {
    switch (step) {
      case Step::Variables: {
        workarea_set();
        online_help(lex(Lx::ins_mark_variable_enter_accept));
        const int k = catal(0, names, 1000 + kMaxChosen, 'c');
        if (k == 0) return 0;
        if (k < 0) return kCode;
        f = k > kMaxChosen ? kMaxChosen : k;
        bool again = false;
        for (int i = 0; i < f && !again; ++i) {
          vars[i] = searchname(names[i]);
          if (vars[i] < 0) return kCode;
          if (i == 0) n = static_cast<int>(V[vars[0]]->nval);
          // Values are matched by object index, so every variable, and later the factor, must have
          // n objects.
          if (static_cast<int>(V[vars[i]]->nval) != n) {
            warn(lex(Lx::variables_differ_in_number));
            if (!ifsmth(-1, " ")) return IND4 ? kCode : 0;
            again = true;
          }
        }
        if (!again) step = Step::Factor;
        break;
      }
      case Step::Factor: {
        online_help(lex(Lx::choose_grouping_factor));
        const int k = catal(0, fslot, 1, 'q');
        if (k == 0) return 0;
        if (k < 0) {
          // factor still holds the last accepted choice, so the earlier table is computed and
          // shown again.
          step = shown ? Step::Compute : Step::Variables;
          break;
        }
        const int fi = searchname(fslot[0]);
        if (fi < 0) return kCode;
        // Asking for at least one category also keeps w above 0, which the writes to cm1[0] and
        // cm2[0] depend on. After a refusal the step is unchanged, so the question is repeated.
        if (static_cast<int>(V[fi]->nval) != n || V[fi]->U.Q.grd < 1) {
          // A factor with no categories has nothing to group by.
          warn(lex(V[fi]->U.Q.grd < 1 ? Lx::variable_has_no_categories : Lx::variables_differ_in_number));
          if (!ifsmth(-1, " ")) return IND4 ? kCode : 0;
          break;
        }
        factor = fi;
        std::snprintf(factor_name, sizeof factor_name, "%s", fslot[0]);
        step = Step::Compute;
        break;
      }
      case Step::Compute: {
        w = V[factor]->U.Q.grd;
        tab = Tables();
        if (!tab.allocate(f, w)) return no_memory();
        workarea_set();
        process();
        online_help(lex(Lx::please_wait));
        clear_disk_failure();
        group_means(vars.get(), f, factor, w, n, tab.count.get(), tab.means.get(), tab.devs.get());
        if (disk_read_failed()) return kCode;
        for (int h = 0; h < f; ++h) {
          std::strncpy(&tab.rlabels[13 * h], V[vars[h]]->name, 12);
          // The row margins are the variables' stored mean and deviation, not results of
          // group_means, so they need not match the objects grouped here.
          tab.rm1[h] = V[vars[h]]->U.C.mean;
          tab.rm2[h] = V[vars[h]]->U.C.stdev;
        }
        // Means of different variables have no common margin, so the column margins, like the
        // totals in Show, are marked as excluded. Only the first entry of each is set.
        tab.cm1[0] = EXCLUDED_CELL;
        tab.cm2[0] = EXCLUDED_CELL;
        // A new table starts in the standard format; changes made through change_format last until
        // the next Compute.
        layout = 222;
        extremes = 0;
        decimals = 5;
        std::snprintf(status, sizeof status, "%s", lex(Lx::f4_format_f6_charts_esc_back));
        step = Step::Show;
        break;
      }
      case Step::Show: {
        workarea_set();
        show_title(factor_name);
        wt();
        shown = true;
        double total1 = EXCLUDED_CELL, total2 = EXCLUDED_CELL;
        const int r = prttab(tab.rlabels.get(), V[factor]->U.Q.cnm, f, w, tab.means.get(), tab.devs.get(),
                             tab.rm1.get(), tab.rm2.get(), tab.cm1.get(), tab.cm2.get(), &total1, &total2, layout,
                             extremes, decimals, status);
        // CL is tested before r, so Enter returns kCode whatever prttab gave back.
        if (CL == key::kEnter) return kCode;
        if (r == 0) return IND4 ? kCode : 0;
        if (r == 1) return kCode;
        if (r == 62) {
          // step stays at Show, so the table is drawn again from the same numbers in the new
          // format.
          if (change_format(&extremes, &decimals, &layout) || IND4) break;
          return 0;
        }
        if (r != 64) {
          step = Step::Factor;
          break;
        }
        // The charts: the means, then the standard deviations; Enter in the
        // second shows the means again.
        for (;;) {
          int c = poligons(tab.means.get(), f, w, tab.rlabels.get(), V[factor]->U.Q.cnm, lex(Lx::means), lex(Lx::groups_means), "",
                           factor_name);
          workarea_set();
          menu(2);
          if (c == 0) return 0;
          // IND4 leads from the first chart straight back to the table; after the second, a key
          // other than Enter does.
          if (IND4) break;
          if (CH == key::kAltX) quit();
          c = poligons(tab.devs.get(), f, w, tab.rlabels.get(), V[factor]->U.Q.cnm, lex(Lx::standard_deviations), lex(Lx::groups_deviations), "",
                       factor_name);
          workarea_set();
          menu(2);
          if (c == 0) return 0;
          if (CH == key::kAltX) quit();
          if (CL != key::kEnter) break;
        }
        break;
      }
    }
  }
}
