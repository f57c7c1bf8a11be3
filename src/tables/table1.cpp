// The layered table viewers: the conditional two-way tables of a set of
// variables (table) and the observed and fitted slices of a model table
// (table1), with the dialogue that chooses the layer (fixcats).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/subcatal.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "tables/chart.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Holds 80 characters and the terminator. layered fills it when a model is given and uses STR1
// otherwise.
char STRING[81];

// Walks through the control variables with i as the current question. Each list ends with a
// result: 0 or more is the chosen category, -1 a step back, -3 leaving; -2 means the key loop is
// still running. Both kinds of cancel return 0, and the caller tells them apart by IND4.
int fixcats(int k, const char* names, int16_t* cats, int top, int left) {
  for (int i = 0; i < k;) {
    online_help(lex(i >= 2 ? Lx::choose_category_of_next : Lx::choose_layer_category));
    // Names lie 9 bytes apart: up to 8 characters and the terminator.
    const int var = searchname(names + 9 * i);
    if (var < 0) return 0;
    const VARREF* v = V[var];
    const int grd = v->U.Q.grd;
    // A variable with one category leaves nothing to choose, so it gets index 0 without a box.
    if (grd == 1) {
      cats[i++] = 0;
      continue;
    }
    const int list_top = top + 3;
    // The list must stay above row 23. With top = 10 the list frame starts at row 13, so up to 9
    // categories show in full and a longer list scrolls in 9 lines. At least one line is kept
    // however low the box starts.
    const int height = list_top + grd < 23 ? grd : std::max(22 - list_top, 1);
    const int width = 14;
    // The screen under the box is saved before anything is drawn. The key loop is left only by
    // break or by setting result, so control reaches the restore below.
    SavedRect saved(top, left, list_top + height + 1, left + width + 1);
    set_window_attr(top, left, list_top + height + 1, left + width + 1, 7, 1, 0);
    frame(top, left, top + 2, left + width + 1);
    frame(list_top, left, list_top + height + 1, left + width + 1);
    std::string head = std::string(v->name) + "=";
    d_write(SCR, head.c_str(), top + 1, left + 2);
    // first is the category on the top line and bar the highlighted line, so first + bar is the
    // current category; the key handling keeps it below grd.
    int first = 0, bar = 0;
    int result = -2;
    while (result == -2) {
      for (int r = 0; r < height; ++r) {
        const int c = first + r;
        aset_window_attr(list_top + 1 + r, left + 1, list_top + 1 + r, left + width, r == bar ? 0x67 : 0x17);
        clear_text_window(SCR, list_top + 1 + r, left + 1, list_top + 1 + r, left + width);
        if (c < grd) {
          char name[13];
          // Category names are stored 13 bytes apart. Twelve are copied and the terminator is set
          // by hand, so the text ends even if the stored name fills its slot.
          std::memcpy(name, v->U.Q.cnm + 13 * c, 12);
          name[12] = '\0';
          d_write(SCR, name, list_top + 1 + r, left + 2);
        }
      }
      if (ifsmth(var, " ") == 0) {
        result = IND4 ? -1 : -3;
        break;
      }
      if (CL == key::kEnter) {
        result = first + bar;
        break;
      }
      // Enter was handled above, so a nonzero CL here is an ordinary character, which has no use
      // in the list. The switch below reads the other keys from CH.
      if (CL != 0) {
        beep();
        continue;
      }
      switch (CH) {
        case key::kUp:
          if (bar > 0) --bar;
          else if (first > 0) --first;
          break;
        case key::kDown:
          // The bar moves down to the last visible line first; after that the list scrolls under
          // it until the last category is reached.
          if (first + bar + 1 < grd) {
            if (bar + 1 < height) ++bar;
            else ++first;
          }
          break;
        case key::kHome: first = 0; bar = 0; break;
        case key::kEnd:
          // With 12 categories and 9 lines, first becomes 3 and bar 8, which puts the bar on index
          // 11, the last one.
          first = std::max(grd - height, 0);
          bar = std::min(height, grd) - 1;
          break;
        case key::kIns: result = first + bar; break;
        default: beep(); break;
      }
    }
    saved.restore();
    if (result == -1) {
      // Back to the previous variable that was asked (one-category
      // variables are never asked); cancel when there is none.
      int j = i - 1;
      while (j >= 0 && V[searchname(names + 9 * j)]->U.Q.grd == 1) --j;
      if (j < 0) return 0;
      i = j;
      continue;
    }
    if (result < 0) return 0;
    cats[i++] = static_cast<int16_t>(result);
  }
  return 1;
}

namespace {

// Waits for a key after the warning, then turns IND4 into the viewers' return value, so layered
// can return this result directly.
int no_memory() {
  warn(lex(Lx::no_memory));
  ifsmth(-1, "space");
  return IND4 ? 1 : 0;
}

// Row and column among the given variables: 1 chosen, 0 leave, -1 back.
int choose_axes(int n, const int16_t* vars, int* row, int* col) {
  // Two variables leave no choice: the first is the row and the second the column.
  if (n == 2) {
    *row = vars[0];
    *col = vars[1];
    return 1;
  }
  int numbers[16];
  const int m = std::min(n, 16);
  for (int i = 0; i < m; ++i) numbers[i] = vars[i];
  char names[2][9];
  const int k = subcatal(0, names, 2, 'q', numbers, m);
  if (k == 0) return 0;
  if (k < 0) return -1;
  *row = searchname(names[0]);
  *col = searchname(names[1]);
  // A name that cannot be found again is treated like a step back, so no negative index reaches V.
  return *row >= 0 && *col >= 0 ? 1 : -1;
}


void write_title(const std::string& s) {
  clear_text_window(SCR, 2, 1, 2, 80);
  // Centres the title: 20 characters start at column 31, 80 at column 1. The title must not exceed
  // 80 characters, which layer_title ensures by cutting.
  d_write(SCR, s.c_str(), 2, static_cast<int>(80 - s.size()) / 2 + 1);
}

// The shared loop of both viewers; model is null for table.
int layered(int n, const int16_t* vars, const LlaView* model) {
  // Runs as a loop over the code of the last prttab call: each pass first acts on the code (new
  // layer, format, chart, end) and then shows the table again. Tables, margins and title persist
  // between passes and are rebuilt only for code 63.
  online_help(lex(Lx::choose_two_vars_or_table));
  workarea_set();
  int row, col;
  const int a = choose_axes(n, vars, &row, &col);
  if (a <= 0) return a == 0 ? 0 : 1;
  int16_t controls[320], cats[320] = {};
  int k = 0;
  TrackedArray<char> names(static_cast<size_t>(9) * (n + 1), "table", __LINE__);
  if (!names) return no_memory();
  for (int i = 0; i < n; ++i)
    if (vars[i] != row && vars[i] != col) {
      controls[k] = vars[i];
      ARRI[k] = vars[i];
      // The name is cut to 8 characters to fit the 9-byte slots that fixcats steps through; slot k
      // belongs to controls[k].
      std::snprintf(&names[9 * k], 9, "%.8s", V[vars[i]]->name);
      ++k;
    }
  const int nr = V[row]->U.Q.grd, nc = V[col]->U.Q.grd;
  TrackedArray<double> t1(static_cast<size_t>(nr) * nc, "table", __LINE__), t2(static_cast<size_t>(nr) * nc, "table", __LINE__);
  TrackedArray<double> rm1(nr, "table", __LINE__), cm1(nc, "table", __LINE__), rm2(nr, "table", __LINE__),
      cm2(nc, "table", __LINE__);
  if (!t1 || !t2 || !rm1 || !cm1 || !rm2 || !cm2) return no_memory();
  double tot1 = 0, tot2 = 0;
  int layout = model ? 212 : 110, extremes = 0, decimals = model ? 4 : -2;
  std::string title;
  // Starting with the code for a new layer makes the first pass choose the categories and fill the
  // tables before anything is shown.
  int code = 63;
  int result = 1;
  for (;;) {
    if (code == 63) {
      if (k > 0 && !fixcats(k, names.get(), cats, 10, 35)) {
        result = IND4 ? 1 : 0;
        break;
      }
      // The failure state is cleared just before counting, so the test after it speaks of this
      // count alone. Counting may read values from disk through cat_value, and an incomplete table
      // must not go on to the margins and the viewer.
      clear_disk_failure();
      if (model) {
        if (!compcont1(row, col, n, controls, cats, t1.get(), t2.get(), *model)) break;
        comp_margs(t2.get(), nr, nc, rm2.get(), cm2.get(), &tot2);
      } else {
        compcont(row, col, n, controls, cats, t1.get());
      }
      if (disk_read_failed()) break;
      comp_margs(t1.get(), nr, nc, rm1.get(), cm1.get(), &tot1);
      title = layer_title(row, col, k, controls, cats);
      std::snprintf(model ? STRING : STR1, 81, "%s", title.c_str());
      write_title(title);
    } else if (code == 62) {
      if (!change_format(&extremes, &decimals, &layout)) {
        result = 0;
        break;
      }
    } else if (code == 64 && !model) {
      const int ok = table_hist3d(t1.get(), nr, nc, V[row]->U.Q.cnm, V[col]->U.Q.cnm, title.c_str(), V[row]->name,
                                  V[col]->name, title.c_str());
      // The chart takes over the screen, so the work area, menu and title are set up again before
      // the table is shown.
      workarea_set();
      menu(2);
      if (!ok) {
        result = 0;
        break;
      }
      write_title(title);
      if (CH == key::kAltX) quit();
    } else if (code == 0) {
      result = IND4 ? 1 : 0;
      break;
    } else {
      break;
    }
    // Row 2 is spared because the title there is rewritten only for a new layer or after a chart.
    clear_text_window(SCR, 3, 1, 23, 80);
    code = prttab(V[row]->U.Q.cnm, V[col]->U.Q.cnm, nr, nc, t1.get(), model ? t2.get() : nullptr, rm1.get(),
                  rm2.get(), cm1.get(), cm2.get(), &tot1, &tot2, layout, extremes, decimals,
                  lex(model ? Lx::f5_layer_esc_back : (k > 0 ? Lx::f4_format_f5_layer_f6_chart : Lx::f4_format_f6_chart_esc_back)));
    if (code == -1) {
      result = 0;
      break;
    }
  }
  if (EACHREAD) frmem();
  return result;
}

}  // namespace

// Title: the pair, then each control with its chosen category, cut with
// "..." once longer than 45 characters.
std::string layer_title(int row, int col, int k, const int16_t* controls, const int16_t* cats) {
  std::string s = std::string(V[row]->name) + " x " + V[col]->name;
  if (k > 0) s += "/";
  for (int i = 0; i < k; ++i) {
    // The length is tested before a further control is added and the first one is exempt, so at
    // least one control appears whatever the length of the pair.
    if (i > 0 && s.size() > 45) {
      s += "...";
      break;
    }
    char cat[13];
    std::memcpy(cat, V[controls[i]]->U.Q.cnm + 13 * cats[i], 12);
    cat[12] = '\0';
    s += std::string(V[controls[i]]->name) + "=" + cat + ";";
  }
  if (s.size() > 80) s.resize(80);
  return s;
}

// A null model makes layered count the objects themselves and offer the chart; table1 passes its
// model and gets observed and fitted slices instead.
int table(int n, const int16_t* vars) { return layered(n, vars, nullptr); }

int table1(int n, const int16_t* vars, const LlaView& model) { return layered(n, vars, &model); }
