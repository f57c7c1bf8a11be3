// mulcont: the multi-way table command (14). The user picks a row, a
// column and control variables, then a category of each control variable,
// and sees the counts of the objects in that layer; layers change at will,
// the table can be drawn and kept as the ready-made table.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "tables/chart.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Returned when the command is to come up again; the other exits return 0.
constexpr int kCommand = Cmd::multiway_table;

// IND4 tells the two ways out of a zero key result apart: after Esc it is set and the command
// restarts, otherwise 0 leaves it.
int no_memory() {
  warn(lex(Lx::no_memory));
  const int r = ifsmth(-1, "space");
  return r == 0 && !IND4 ? 0 : kCommand;
}

// Expects at most 80 characters, so that the start column stays at 1 or more. A text of 20
// characters starts in column (80 - 20) / 2 + 1 = 31.
void centre(int row, const std::string& text) {
  clear_text_window(SCR, row, 1, row, 80);
  d_write(SCR, text.c_str(), row, static_cast<int>(80 - text.size()) / 2 + 1);
}

// The layer's counts become the ready-made table.
void keep_table(const double* t, int row, int col, int nr, int nc) {
  const long cells = static_cast<long>(nr) * nc;
  // The three copies are allocated before the old table is touched, so a memory shortage leaves
  // the previous ready-made table in place.
  TrackedArray<double> m(static_cast<size_t>(cells), "mulcont", __LINE__);
  TrackedArray<char> rn(static_cast<size_t>(nr) * 13, "mulcont", __LINE__);
  TrackedArray<char> cn(static_cast<size_t>(nc) * 13, "mulcont", __LINE__);
  if (!m || !rn || !cn) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return;
  }
  std::copy(t, t + cells, m.get());
  // Category names sit in fixed slots of 13 bytes, so nr names are one block that can be copied
  // whole.
  std::memcpy(rn.get(), V[row]->U.Q.cnm, static_cast<size_t>(nr) * 13);
  std::memcpy(cn.get(), V[col]->U.Q.cnm, static_cast<size_t>(nc) * 13);
  if (MATR) _free(MATR, "mulcont", __LINE__);
  if (RNAMES) _free(RNAMES, "mulcont", __LINE__);
  if (CNAMES) _free(CNAMES, "mulcont", __LINE__);
  // release() passes ownership to the globals; without it the blocks would be freed at the end of
  // this function.
  MATR = m.release();
  RNAMES = rn.release();
  CNAMES = cn.release();
  ROWS = nr;
  COLUMNS = nc;
  IND5 = 1;
}

// Three or more category variables with the first one's number of
// objects, into vars: their count, 0 leave, -1 back.
int choose_vars(char (*names)[9], int* vars) {
  // Repeats only after a choice whose variables differ in their number of objects; the other
  // outcomes return.
  for (;;) {
    online_help(lex(Lx::choose_three_or_more_category));
    const int k = catal(0, names, 2003, 'q');
    if (k == 0) return 0;
    if (k < 0) return -1;
    if (k < 3) {
      warn(lex(Lx::not_enough_suitable_variables));
      return ifsmth(-1, " ") == 0 && !IND4 ? 0 : -1;
    }
    bool same = true;
    for (int i = 0; i < k; ++i) {
      vars[i] = searchname(names[i]);
      if (vars[i] < 0) return -1;
      // Comparing each variable with the first is enough, since equality with one common value
      // makes them equal to each other.
      if (V[vars[i]]->nval != V[vars[0]]->nval) same = false;
    }
    if (same) return k;
    warn(lex(Lx::variables_differ_in_number));
    if (ifsmth(-1, " ") == 0 && !IND4) return 0;
  }
}

}  // namespace


// The loop is driven by code: 63 asks for a layer, 62 changes the format, 64 draws the chart, and
// other values leave. After each of the first three the table is shown again, and prttab returns
// the next code.
int mulcont() {
  workarea_set();
  MTR = 0;
  // A layer needs a row, a column and at least one control variable.
  if (nql() < 3) {
    warn(lex(Lx::not_enough_suitable_variables));
    const int r = ifsmth(-1, "data");
    return r || IND4 ? kCommand : 0;
  }
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV + 1), "mulcont", __LINE__);
  TrackedArray<int> vars(NV + 1, "mulcont", __LINE__);
  if (!slots || !vars) return no_memory();
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  const int n = choose_vars(names, vars.get());
  if (n <= 0) return n == 0 ? 0 : kCommand;
  // The order of choice gives the roles: five chosen variables make a row, a column and k = 3
  // control variables.
  const int row = vars[0], col = vars[1], k = n - 2;
  {
    const std::string head = std::string(V[row]->name) + " x " + V[col]->name;
    clear_text_window(SCR, 2, 1, 2, 80);
    d_write(SCR, head.c_str(), 2, 30);
  }
  const int nr = V[row]->U.Q.grd, nc = V[col]->U.Q.grd;
  TrackedArray<char> cnames(static_cast<size_t>(9) * k, "mulcont", __LINE__);
  TrackedArray<int16_t> controls(k, "mulcont", __LINE__), cats(k, "mulcont", __LINE__);
  TrackedArray<double> t(static_cast<size_t>(nr) * nc, "mulcont", __LINE__), rm(nr, "mulcont", __LINE__),
      cm(nc, "mulcont", __LINE__);
  if (!cnames || !controls || !cats || !t || !rm || !cm) return no_memory();
  for (int i = 0; i < k; ++i) {
    controls[i] = static_cast<int16_t>(vars[i + 2]);
    std::memcpy(&cnames[9 * i], V[vars[i + 2]]->name, 8);
    cats[i] = -1;
  }
  double total = 0, total2 = 0;
  int layout = 110, extremes = 0, decimals = 4;
  std::string title;
  bool shown = false;
  int result = kCommand;
  // Starting with 63 makes the first pass ask for a layer, so t, its margins and the title are
  // filled before prttab uses them.
  int code = 63;
  for (;;) {
    bool leave = false;
    if (code == 63) {
      if (!fixcats(k, cnames.get(), cats.get(), 10, 35)) {
        // Esc goes back to the table last shown; before the first table,
        // or after F10, the command ends.
        if (!shown || !IND4) {
          result = IND4 ? kCommand : 0;
          leave = true;
        }
      } else {
        // The failure flag is cleared before the counts are read and tested right after, so a
        // half-read layer is not shown.
        clear_disk_failure();
        compcont(row, col, n, controls.get(), cats.get(), t.get());
        if (disk_read_failed()) return kCommand;
        comp_margs(t.get(), nr, nc, rm.get(), cm.get(), &total);
        title = layer_title(row, col, k, controls.get(), cats.get());
        std::snprintf(STR1, sizeof STR1, "%s", title.c_str());
      }
    } else if (code == 62) {
      if (!change_format(&extremes, &decimals, &layout)) {
        result = IND4 ? kCommand : 0;
        leave = true;
      }
    } else if (code == 64) {
      const int ok = table_hist3d(t.get(), nr, nc, V[row]->U.Q.cnm, V[col]->U.Q.cnm, title.c_str(), V[row]->name,
                                  V[col]->name, title.c_str());
      // The chart has used the screen, so the work area and menu are drawn again before the table
      // returns.
      workarea_set();
      menu(2);
      if (!ok) {
        result = 0;
        leave = true;
      } else if (CH == key::kAltX) {
        quit();
      }
    } else if (code == 0 || code == -1) {
      result = IND4 ? kCommand : 0;
      leave = true;
    } else {
      // Enter, Esc or another key closed the viewer.
      result = kCommand;
      leave = true;
    }
    if (leave) {
      // Before the first table there is nothing to keep, so the question is skipped.
      if (!shown) break;
      const int answer = no_yes(lex(Lx::keep_table_as_ready_made_table));
      if (answer == 1) keep_table(t.get(), row, col, nr, nc);
      // Esc falls through and shows the same table again. The result set before is then harmless,
      // because each leaving path sets it anew.
      if (answer != key::kEsc) break;
    }
    clear_text_window(SCR, 3, 1, 23, 80);
    centre(2, title);
    code = prttab(V[row]->U.Q.cnm, V[col]->U.Q.cnm, nr, nc, t.get(), nullptr, rm.get(), nullptr, cm.get(), nullptr,
                  &total, &total2, layout, extremes, decimals, lex(Lx::f4_format_f5_layer_f6_chart));
    shown = true;
  }
  return result;
}
