// The table viewer: one table or two interleaved, with labels, margins and
// totals, paging in both directions, coloured extremes, the format
// dialogue and printing of the table.
#include "tables/prttab.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/ref.h"
#include "shell/globals.h"
#include "tables/table.h"
#include "tables/tprint.h"
#include "ui/global_keys.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/showhelp.h"

namespace {

constexpr char kLabelBar = static_cast<char>(179);

// Everything the layout decides before drawing.
struct Layout {
  int kind;            // 1..4
  bool two;            // layouts 2 and 4
  bool compact;        // layouts 3 and 4
  bool whole1, whole2; // integer display of table 1 / table 2
  bool rmargins;       // margin column shown
  bool totals1, totals2;
  // d counts the point along with the decimals, so 4 means three places. w includes the
  // one-character separator, which leaves w - 1 for the text of a cell.
  int e, d, w, n, m;   // integer digits, decimals code, cell, label, margin widths
  int ncols_shown, nrows_shown;
  int left, top;
};

// Labels lie in slots of 13 bytes, one after another. A null array gives empty labels.
const char* label_of(const char* labels, int i) { return labels ? labels + 13 * i : ""; }

// Reads at most 12 characters, so a slot without a terminator does not run into the next one.
std::string cut(const char* text, int width) {
  std::string s(text, strnlen(text, 12));
  if (static_cast<int>(s.size()) > width) s.resize(std::max(width, 0));
  return s;
}

// Also cuts, so the result is exactly width characters long.
std::string pad_right(std::string s, int width) {
  if (static_cast<int>(s.size()) < width) s.append(width - s.size(), ' ');
  if (static_cast<int>(s.size()) > width) s.resize(width);
  return s;
}

// A number in a field of width w - 1 (integer parts aligned), blank when
// blank_zero says so and the value is 0 or excluded. A margin value fills
// the whole margin column, so that rows are as long as their separators.
std::string number_field(double v, const Layout& L, bool whole, bool blank_zero, bool margin = false) {
  const int w = margin ? L.m : L.w - 1;
  if (v == EXCLUDED_CELL || (blank_zero && v == 0)) return std::string(w, ' ');
  // c counts the sign and integer digits of this value, L.e those of the widest one; the
  // difference is put in front as blanks so that the points line up. With e = 3 and d = 4, 12.5
  // has c = 2 and becomes one blank, "12.5" and two blanks, seven places in all.
  const int c = chars(v);
  char buf[100];
  ftoa(v, std::min(L.d + c, 80), buf);
  if (whole) killzer(buf);
  std::string s(std::max(L.e - c, 0), ' ');
  s += buf;
  return pad_right(s, w);
}

// layout is read digit by digit: hundreds give the kind, a 1 in the tens shows table 1 in
// integers, a 1 in the units table 2. So 210 is two interleaved tables with the first in integers.
Layout make_layout(const char* rlabels, const char* clabels, int nr, int nc, const double* t1, const double* t2, const double* rm1,
                   const double* rm2, const double* cm1, const double* cm2, const double* tot1,
                   const double* tot2, int layout, int decimals) {
  Layout L{};
  L.kind = std::clamp(layout / 100, 1, 4);
  L.two = (L.kind == 2 || L.kind == 4) && t2;
  L.compact = L.kind >= 3;
  L.whole1 = (layout / 10) % 10 == 1;
  L.whole2 = layout % 10 == 1;
  // An excluded first entry switches a whole margin or totals array off. With two tables the
  // margin column needs both arrays, since every line of either table would have to fill it.
  L.rmargins = rm1 && rm1[0] != EXCLUDED_CELL && (!L.two || (rm2 && rm2[0] != EXCLUDED_CELL));
  L.totals1 = cm1 && cm1[0] != EXCLUDED_CELL;
  L.totals2 = L.two && cm2 && cm2[0] != EXCLUDED_CELL;
  // If every value is excluded these seeds remain, and -10000 then gives an integer part of 6
  // places.
  float largest = -10000.0f, smallest = 10000.0f;
  auto scan = [&](const double* p, long count) {
    for (long i = 0; i < count; ++i) {
      const double v = p[i];
      if (v == EXCLUDED_CELL) continue;
      if (v > largest) largest = static_cast<float>(v);
      if (v < smallest) smallest = static_cast<float>(v);
    }
  };
  // Margins and totals share the integer width of the cells, so they are scanned too; a total is
  // often wider than any cell.
  auto scan_table = [&](const double* t, const double* rm, const double* cm, const double* tot) {
    scan(t, static_cast<long>(nr) * nc);
    if (rm && rm[0] != EXCLUDED_CELL) scan(rm, nr);
    if (cm && cm[0] != EXCLUDED_CELL) scan(cm, nc);
    if (tot) scan(tot, 1);
  };
  scan_table(t1, rm1, cm1, tot1);
  if (L.two) scan_table(t2, rm2, cm2, tot2);
  // Both ends count because of the sign: values from -100 to 500 need 4 places, and that comes
  // from the smallest.
  L.e = std::max(chars(largest), chars(smallest));
  L.d = std::max(decimals, 4);
  L.w = L.e + L.d + 1;
  // A column is as wide as its label too (up to the 12 characters of a
  // category name), so that "versicolor" or "Female" is not cut.
  if (clabels)
    for (int j = 0; j < nc; ++j) L.w = std::max(L.w, static_cast<int>(strnlen(label_of(clabels, j), 12)) + 1);
  L.n = 4;
  for (int i = 0; i < nr; ++i) L.n = std::max(L.n, static_cast<int>(strnlen(label_of(rlabels, i), 12)));
  // The totals lines are labelled in the same column: "Total" and
  // "Total 2" are shown whole, so that they stay apart.
  if (L.totals1) L.n = std::max(L.n, static_cast<int>(strnlen(lex(Lx::total), 12)));
  if (L.totals2) L.n = std::max(L.n, static_cast<int>(strnlen(lex(Lx::total_2), 12)));
  L.m = std::max(L.w, 4);
  // The 1 is the bar after the row labels. Room for the margin column is reserved even when it is
  // not shown.
  const int full = nc * L.w + L.n + L.m + 1;
  L.ncols_shown = nc;
  // With n = 10, w = m = 9 and 12 columns, the full width is 128, so (79 - 19) / 9 = 6 columns are
  // shown. They take 74 places and start at column 4. At least one column is shown however wide it
  // is; put() clips the rest.
  if (full > 80) L.ncols_shown = std::clamp((79 - L.n - L.m) / L.w, 1, nc);
  const int shown = L.ncols_shown * L.w + L.n + L.m + 1;
  L.left = std::max((80 - shown) / 2 + 1, 1);
  // The page sizes are the largest that still meet the line limits: kind 1 with 8 rows gives 2 * 8
  // + 3 = 19. No page exceeds 16 rows, which is the size of line_row1 and line_row2; a larger page
  // needs larger arrays there.
  int lines = 0, page = nr;
  switch (L.kind) {
    case 1: lines = 2 * nr + 3; if (lines > 19) page = 8; break;
    case 2: lines = 3 * nr + 4; if (lines > 19) page = 5; break;
    case 3: lines = nr + 4; if (lines > 20) page = 16; break;
    default: lines = 2 * nr + 4; if (lines > 20) page = 8; break;
  }
  L.nrows_shown = std::min(page, nr);
  // A paged table starts at the top row. A shorter one is centred in the 21 rows from 3 to 23: 4
  // rows of kind 1 make 11 lines and start at row 8.
  L.top = page < nr ? 3 : (21 - lines) / 2 + 3;
  if (L.top < 3) L.top = 3;
  return L;
}

// Extremes of one table: overall, per row, per column, over the cells that
// are not excluded (a row or column of excluded cells has none: NaN, which
// no cell equals). Seeded from the first such cell, so any range works.
struct Extremes {
  double tmax = 0, tmin = 0;
  // Borrowed arrays: rmax and rmin hold nr entries, cmax and cmin nc. They belong to prttab and
  // must outlive this struct.
  double *rmax, *rmin, *cmax, *cmin;
};

// One pass widens all three levels. Column entries are reset before the loop because each row adds
// to them; row entries are reset as their row begins.
void comp_extr(const double* t, int nr, int nc, Extremes& x) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  auto widen = [](double& mx, double& mn, double v) {
    if (std::isnan(mx)) {
      mx = mn = v;
    } else {
      mx = std::max(mx, v);
      mn = std::min(mn, v);
    }
  };
  x.tmax = x.tmin = none;
  for (int j = 0; j < nc; ++j) x.cmax[j] = x.cmin[j] = none;
  for (int i = 0; i < nr; ++i) {
    x.rmax[i] = x.rmin[i] = none;
    for (int j = 0; j < nc; ++j) {
      const double v = t[static_cast<long>(i) * nc + j];
      if (v == EXCLUDED_CELL) continue;
      widen(x.rmax[i], x.rmin[i], v);
      widen(x.cmax[j], x.cmin[j], v);
      widen(x.tmax, x.tmin, v);
    }
  }
}

// The view of a table, used for both the screen and the printer. r0 and c0 select the window, and
// the line builders follow c0. draw() records the screen rows that mark() and legend_row() rely
// on, so it has to run before mark(). Objects are built by position, so the order of the fields
// matters.
struct Viewer {
  const char* rlabels;
  const char* clabels;
  int nr, nc;
  const double *t1, *t2, *rm1, *rm2, *cm1, *cm2, *tot1, *tot2;
  Layout L;
  int r0 = 0, c0 = 0;  // first shown row and column
  // Screen row of each shown data line of table 1 (and table 2).
  int line_row1[16] = {}, line_row2[16] = {};

  // Lines outside rows 3 to 23 are dropped without a word, which protects the rows above and below
  // the table. Text is clipped at column 80: from left = 5, 76 characters remain.
  void put(int row, const std::string& text) const {
    if (row < 3 || row > 23) return;
    std::string s = text;
    if (L.left - 1 + static_cast<int>(s.size()) > 80) s.resize(80 - (L.left - 1));
    d_write(SCR, s.c_str(), row, L.left);
  }

  // One past the last shown column.
  int last_col() const { return std::min(c0 + L.ncols_shown, nc); }

  // Each cell adds a cross and w - 1 bars, so the crosses fall under the column separators that
  // header() and data_line() write. Change the three together.
  std::string separator() const {
    std::string s(L.n, static_cast<char>(HBAR));
    for (int j = c0; j < last_col(); ++j) {
      s += static_cast<char>(CROSS);
      s.append(L.w - 1, static_cast<char>(HBAR));
    }
    s += static_cast<char>(CROSS);
    if (L.rmargins) s.append(L.m, static_cast<char>(HBAR));
    return s;
  }

  std::string header() const {
    std::string s(L.n, ' ');
    s += kLabelBar;
    for (int j = c0; j < last_col(); ++j) {
      s += pad_right(cut(label_of(clabels, j), L.w - 1), L.w - 1);
      s += L.compact ? ' ' : static_cast<char>(VBAR);
    }
    if (L.rmargins) s += pad_right(cut(lex(Lx::total), L.m), L.m);
    return s;
  }

  std::string data_line(const char* label, const double* t, int i, const double* rm, bool whole) const {
    std::string s = pad_right(cut(label, L.n), L.n);
    s += kLabelBar;
    for (int j = c0; j < last_col(); ++j) {
      // Zero cells are left blank, but a zero in the margin is printed.
      s += number_field(t[static_cast<long>(i) * nc + j], L, whole, true);
      s += L.compact ? ' ' : static_cast<char>(VBAR);
    }
    if (L.rmargins) s += number_field(rm[i], L, whole, false, true);
    return s;
  }

  std::string totals_line(const char* label, const double* cm, const double* tot, bool whole) const {
    std::string s = pad_right(cut(label, L.n), L.n);
    s += kLabelBar;
    for (int j = c0; j < last_col(); ++j) {
      s += number_field(cm[j], L, whole, false);
      s += L.compact ? ' ' : static_cast<char>(VBAR);
    }
    // Without a grand total the margin is filled with blanks, so the line keeps its length.
    if (L.rmargins) s += tot ? number_field(*tot, L, whole, false, true) : std::string(L.m, ' ');
    return s;
  }

  void draw() {
    set_window_attr(3, 1, 23, 80, 0, 7, 0);
    clear_text_window(SCR, 3, 1, 23, 80);
    int row = L.top;
    const std::string sep = separator();
    put(row++, sep);
    put(row++, header());
    put(row++, sep);
    const int last = std::min(r0 + L.nrows_shown, nr);
    for (int i = r0; i < last; ++i) {
      line_row1[i - r0] = row;
      put(row++, data_line(label_of(rlabels, i), t1, i, rm1, L.whole1));
      if (L.two) {
        line_row2[i - r0] = row;
        put(row++, data_line("", t2, i, rm2, L.whole2));
      }
      // Compact kinds get a single rule after the last shown row, the others one after every row.
      if (!L.compact || i == last - 1) put(row++, sep);
    }
    if (L.totals1) put(row++, totals_line(lex(Lx::total), cm1, tot1, L.whole1));
    if (L.totals2) put(row++, totals_line(lex(Lx::total_2), cm2, tot2, L.whole2));
    last_row = row - 1;
  }

  // The row of the extremes' legend: 23, unless the table reaches it (an
  // 8 x 8 table with its totals does); then the free row above the table.
  int legend_row() const { return last_row >= 23 && L.top > 3 ? L.top - 1 : 23; }
  int last_row = 0;

  // Recolour the shown cells of one table that equal its extremes.
  void mark(const double* t, const int* rows, int code, const Extremes& x, bool legend) {
    // The three digits of code switch table, row and column extremes on separately; 101 marks
    // table and column. The passes run in that order and a later one recolours the same cell, so a
    // column extreme hides a table extreme.
    if (code <= 0) return;
    int legend_col = 1;
    auto colour_cell = [&](int i, int j, int attr) {
      // Skips the labels and their bar, then w places per column: with left = 4, n = 10 and w = 9
      // the first shown cell starts at 15, the second at 24.
      const int col = L.left + L.n + 1 + (j - c0) * L.w;
      changeAttribute(L.w - 1, rows[i - r0], col, attr);
    };
    // An excluded cell is blank and never marked.
    auto value = [&](int i, int j) {
      // NaN compares unequal to everything, itself included, so the tests below cannot match even
      // when the extreme is NaN too.
      const double v = t[static_cast<long>(i) * nc + j];
      return v == EXCLUDED_CELL ? std::numeric_limits<double>::quiet_NaN() : v;
    };
    auto write_legend = [&](const char* label, int amax, int amin) {
      if (!legend) return;
      const std::string text = std::string(label) + " max: xxx min: xxx";
      if (legend_col > 80) return;
      const int lrow = legend_row();
      d_write(SCR, text.c_str(), lrow, legend_col);
      // The offsets follow the text above: " max: " is 6 characters, so the first sample is at 6
      // and the second at 15. The whole is 18 long and one blank follows, hence 19. Change the
      // text and these numbers together.
      const int at = legend_col + static_cast<int>(std::strlen(label));
      changeAttribute(3, lrow, at + 6, amax);
      changeAttribute(3, lrow, at + 15, amin);
      legend_col += static_cast<int>(std::strlen(label)) + 19;
    };
    const int last = std::min(r0 + L.nrows_shown, nr);
    // Extremes cover the whole table, not just the window, so a shown part may have no marked
    // cell. The maximum is tested first, so equal cells are all coloured as maxima.
    if (code / 100 % 10) {
      for (int i = r0; i < last; ++i)
        for (int j = c0; j < last_col(); ++j) {
          if (value(i, j) == x.tmax) colour_cell(i, j, 0x60);
          else if (value(i, j) == x.tmin) colour_cell(i, j, 0x20);
        }
      write_legend(lex(Lx::table_maximum_minimum), 0x60, 0x20);
    }
    if (code / 10 % 10) {
      for (int i = r0; i < last; ++i)
        for (int j = c0; j < last_col(); ++j) {
          if (value(i, j) == x.rmax[i]) colour_cell(i, j, 0x76);
          else if (value(i, j) == x.rmin[i]) colour_cell(i, j, 0x7B);
        }
      write_legend(lex(Lx::row), 0x76, 0x7B);
    }
    if (code % 10) {
      for (int i = r0; i < last; ++i)
        for (int j = c0; j < last_col(); ++j) {
          if (value(i, j) == x.cmax[j]) colour_cell(i, j, 0x76);
          else if (value(i, j) == x.cmin[j]) colour_cell(i, j, 0x7B);
        }
      write_legend(lex(Lx::column), 0x76, 0x7B);
    }
  }
};

// Works in place, on the caller's table.
void zero_excluded(double* t, long cells) {
  if (!t) return;
  for (long i = 0; i < cells; ++i)
    if (t[i] == EXCLUDED_CELL) t[i] = 0;
}

// Turns the result of help() into stay (1) or leave (0). Failures are reported and the viewer
// stays open.
int help_result(int r) {
  if (r == 0) return 0;
  if (r == -3) warn1(lex(Lx::no_memory), 2);
  else if (r == -1 || r == -2) warn1(lex(Lx::help_is_not_available), 2);
  return 1;
}

}  // namespace

// Returns 1 when the user is done, with IND4 set after Esc; 0 to leave the command; 62, 63 or 64
// for F4, F5 or F6; -1 without memory. An empty or null table returns 1 at once. Every exit
// through finish() has turned the excluded cells of the shown tables into zeros, so a caller that
// still needs the marks must keep a copy.
int prttab(const char* rlabels, const char* clabels, int nr, int nc, double* t1, double* t2, double* rm1,
           double* rm2, double* cm1, double* cm2, double* total1, double* total2, int layout, int extremes,
           int decimals, const char* status) {
  if (nr < 1 || nc < 1 || !t1) return 1;
  Viewer v{rlabels, clabels, nr, nc, t1, t2, rm1, rm2, cm1, cm2, total1, total2, {}, 0, 0, {}, {}};
  v.L = make_layout(rlabels, clabels, nr, nc, t1, t2, rm1, rm2, cm1, cm2, total1, total2, layout, decimals);
  // From here v.t2 alone tells whether a second table is shown.
  if (!v.L.two) v.t2 = nullptr;
  const long cells = static_cast<long>(nr) * nc;
  // Work arrays of the extremes: rows and columns of both tables.
  TrackedArray<double> a[8];
  // In each group of four the first two arrays are per row and the last two per column. The second
  // group is allocated even for a single table.
  for (int k = 0; k < 8; ++k) {
    a[k] = TrackedArray<double>(k % 4 < 2 ? nr : nc, "prttab", __LINE__);
    if (!a[k]) {
      warn(lex(Lx::no_memory));
      ifsmth(-1, "space");
      return -1;
    }
  }
  Extremes x1{0, 0, a[0].get(), a[1].get(), a[2].get(), a[3].get()};
  Extremes x2{0, 0, a[4].get(), a[5].get(), a[6].get(), a[7].get()};
  // Computed once, as scrolling moves only the window and leaves the cells alone.
  comp_extr(t1, nr, nc, x1);
  if (v.t2) comp_extr(t2, nr, nc, x2);

  std::string hint = status ? status : "";
  // The marker for more rows or columns is added only while the whole hint stays below 80
  // characters.
  if (v.L.ncols_shown < nc || v.L.nrows_shown < nr) {
    std::string more = lex(Lx::more_marker);
    if (more.size() > 1) more[1] = 27;
    if (more.size() > 3) more[3] = 26;
    if (hint.size() + more.size() < 80) hint += more;
  }
  // Excluded cells must keep their marks as long as drawing goes on, so they are zeroed only on
  // the way out.
  auto finish = [&](int code) {
    zero_excluded(t1, cells);
    if (v.t2) zero_excluded(t2, cells);
    return code;
  };
  bool redraw = true;
  for (;;) {
    if (redraw) {
      v.draw();
      // Follows draw(), which has just set the screen rows and cleared the old colours. Only table
      // 1 writes the legend, as both tables share it.
      v.mark(t1, v.line_row1, extremes, x1, true);
      if (v.t2) v.mark(t2, v.line_row2, extremes, x2, false);
      wt();  // the viewer's hint line has its label whatever was there before
      online_help(hint.c_str());
      redraw = false;
    }
    keycode(&CL, &CH);
    if (CL == key::kEnter) return finish(1);
    if (CL == key::kEsc) {
      IND4 = 1;
      return finish(1);
    }
    // CL is 0 for the special keys, which are told apart by CH. Any other character ends the
    // viewer as Enter does, after a beep.
    if (CL != 0) {
      beep();
      return finish(1);
    }
    switch (CH) {
      case key::kF7: return finish(1);
      case key::kF10:
        // Clears the key globals, so that F10 is not left in them for the caller.
        CL = CH = 0;
        return finish(0);
      case key::kAltX: quit_key(); redraw = true; break;
      case key::kF1: {
        char topic[16];
        std::snprintf(topic, sizeof topic, "%d", MET);
        if (!help_result(help(topic))) return finish(0);
        break;
      }
      case key::kCtrlF1: if (!help_result(help("general"))) return finish(0); break;
      case key::kAltF1: if (!help_result(help("table"))) return finish(0); break;
      case key::kF2: if (f2() == 0) return finish(0); redraw = true; break;
      case key::kF3: if (oref() == 0) return finish(0); redraw = true; break;
      case key::kF4: return finish(62);
      case key::kF5: return finish(63);
      case key::kF6: return finish(64);
      case key::kF9:
        // The print gets the same layout and decimals as the screen, but not the scroll position:
        // it covers the whole table.
        if (prhead()) print_tab(rlabels, clabels, nr, nc, t1, v.t2, rm1, rm2, cm1, cm2, total1, total2, layout, decimals);
        redraw = true;
        break;
      case key::kUp: if (v.r0 > 0) { --v.r0; redraw = true; } break;
      // Scrolling stops when the last row is in view: with 20 rows and 8 shown, r0 ends at 12.
      // Columns work the same way.
      case key::kDown: if (v.r0 + v.L.nrows_shown < nr) { ++v.r0; redraw = true; } break;
      case key::kLeft: if (v.c0 > 0) { --v.c0; redraw = true; } break;
      case key::kRight: if (v.c0 + v.L.ncols_shown < nc) { ++v.c0; redraw = true; } break;
      default:
        if (hot_key_command() >= 0) return finish(0);
        beep();
        break;
    }
  }
}

// Prints all rows and columns with the line builders of the viewer, in the widths make_layout
// chose. Returns 1 when printed, 0 when the sink cannot be opened or its closing fails.
int print_tab(const char* rlabels, const char* clabels, int nr, int nc, const double* t1, const double* t2,
              const double* rm1, const double* rm2, const double* cm1, const double* cm2, const double* total1,
              const double* total2, int layout, int decimals) {
  Viewer v{rlabels, clabels, nr, nc, t1, t2, rm1, rm2, cm1, cm2, total1, total2, {}, 0, 0, {}, {}};
  v.L = make_layout(rlabels, clabels, nr, nc, t1, t2, rm1, rm2, cm1, cm2, total1, total2, layout, decimals);
  if (!v.L.two) v.t2 = nullptr;
  // With c0 at 0 this makes last_col() equal nc, so lines may be longer than the 80 places of the
  // screen.
  v.L.ncols_shown = nc;  // every column is printed
  PrintSink* sink = prn_open();
  if (!sink) return 0;
  auto line = [&](const std::string& s) {
    prn_write(sink, s.data(), s.size());
    prn_puts(sink, "\n\r");
  };
  char title[81];
  for (int c = 0; c < 80; ++c) {
    // The heading is the second screen line: 160 bytes skip the first 80 cells of two bytes, and
    // every other byte is a character. Zero bytes become blanks.
    const char ch = static_cast<char>(SCR[160 + 2 * c]);
    title[c] = ch ? ch : ' ';
  }
  prn_write(sink, title, 80);
  prn_puts(sink, "\n\n\r");
  line(v.header());
  const std::string sep = v.separator();
  line(sep);
  // Printed rows carry their labels right-aligned.
  auto right_label = [&](const char* label) {
    std::string s = cut(label, v.L.n);
    return std::string(v.L.n - s.size(), ' ') + s;
  };
  for (int i = 0; i < nr; ++i) {
    // The line is built with an empty label, whose n blanks are then replaced by the right-aligned
    // one; both must be exactly n long.
    std::string s = v.data_line("", t1, i, rm1, v.L.whole1);
    s.replace(0, v.L.n, right_label(label_of(rlabels, i)));
    line(s);
    if (v.t2) line(v.data_line("", t2, i, rm2, v.L.whole2));
    if (!v.L.compact || i == nr - 1) line(sep);
  }
  if (v.L.totals1) line(v.totals_line(lex(Lx::total), cm1, total1, v.L.whole1));
  if (v.L.totals2) line(v.totals_line(lex(Lx::total_2), cm2, total2, v.L.whole2));
  if (!prn_close(sink)) return 0;
  warn1(lex(Lx::done), 3);
  return 1;
}

namespace {

// Reads a signed number typed at (row, col), starting with first when it is
// a digit or "-". True with the value after Enter; false after Esc.
bool read_places(int row, int col, int first, int* value) {
  // Takes up to three characters, with the minus only in front. The range is left to the caller to
  // check.
  std::string text;
  if ((first >= '0' && first <= '9') || first == '-') text += static_cast<char>(first);
  for (;;) {
    set_window_attr(row, col, row, col + 3, 15, 3, 0);
    d_write(SCR, pad_right(text, 4).c_str(), row, col);
    int c = 0, h = 0;
    keycode(&c, &h);
    if (c == key::kEnter) {
      // Enter on an empty field or a lone minus counts as Esc, and *value stays untouched.
      if (text.empty() || text == "-") return false;
      *value = std::atoi(text.c_str());
      return true;
    }
    if (c == key::kEsc) return false;
    if (c == key::kBackspace && !text.empty()) text.pop_back();
    else if (((c >= '0' && c <= '9') || (c == '-' && text.empty())) && text.size() < 3) text += static_cast<char>(c);
    else if (c != key::kBackspace) beep();
  }
}

}  // namespace

// Edits copies and writes them back only on Enter. Esc also returns 1, but sets IND4 and changes
// nothing; 0 means F10 or a hot key ended the dialogue, again without changes.
int change_format(int* extremes, int* decimals, int* layout) {
  int ext = *extremes, lay = *layout;
  // A tens digit of 2, or a layout ending in 02, demands at least three decimals; -1 means no such
  // minimum.
  const int min_places = ((lay / 10) % 10 == 2 || lay % 100 == 2) ? 3 : -1;
  // The code is one more than the number of places: 5 is edited as 4 and stored as 5 again. A code
  // of 0 shows as -1, a negative one as 0.
  int places = std::max(*decimals, 0) - 1;
  if (places < 0 && *decimals < 0) places = 0;
  if (min_places > 0 && places < min_places) places = min_places;
  SavedRect saved(9, 23, 15, 55);
  set_window_attr(9, 23, 15, 55, 7, 1, 0);
  frame(9, 23, 15, 55);
  int current = 0;
  auto yes_no_text = [](bool yes) { return lex(yes ? Lx::yes : Lx::no); };
  for (;;) {
    const int kind = lay / 100;
    const bool values[4] = {kind == 1 || kind == 2, ext / 100 % 10 != 0, ext / 10 % 10 != 0, ext % 10 != 0};
    for (int i = 0; i < 5; ++i) {
      const int row = 10 + i;
      aset_window_attr(row, 24, row, 54, i == current ? 0x3F : 0x17);
      clear_text_window(SCR, row, 24, row, 54);
      // The caption ends by column 47 and the value starts at 49, so they cannot overlap.
      d_write(SCR, cut(lex(Lx::decimal_places, i), 23).c_str(), row, 25);
      const std::string value = i == 0 ? std::to_string(places) : yes_no_text(values[i - 1]);
      d_write(SCR, cut(value.c_str(), 6).c_str(), row, 49);
    }
    keycode(&CL, &CH);
    if (CL == key::kEnter) {
      *extremes = ext;
      *layout = lay;
      *decimals = places + 1;
      return 1;
    }
    if (CL == key::kEsc) {
      IND4 = 1;
      return 1;
    }
    if (CL == 0) {
      // In this switch continue goes back to redraw the dialogue, while break goes on to the
      // editing below.
      switch (CH) {
        case key::kUp: case key::kShiftTab: current = (current + 4) % 5; continue;
        case key::kDown: current = (current + 1) % 5; continue;
        case key::kHome: current = 0; continue;
        case key::kEnd: current = 4; continue;
        case key::kF10: CL = CH = 0; return 0;
        case key::kIns: break;
        default:
          if (hot_key_command() >= 0) return 0;
          // On the decimals line an unknown special key is not refused but opens the number field.
          if (current != 0) { beep(); continue; }
          break;
      }
    } else if (CL == key::kTab) {
      current = (current + 1) % 5;
      continue;
    }
    const bool toggle = CL == key::kSpace || (CL == 0 && CH == key::kIns);
    if (current == 0) {
      online_help(lex(Lx::type_number_of_decimals_enter));
      int value = 0;
      // A typed character is handed over as the first one of the number, so the user need not
      // select the field first; Space and Ins open it empty.
      if (read_places(10, 49, toggle ? 0 : CL, &value)) {
        // Accepts -1 to 16, and nothing below the minimum of the layout; otherwise the old number
        // stays.
        if (value > 16 || value < -1 || value < min_places) warn1(lex(Lx::invalid_number), 2);
        else places = value;
      }
      continue;
    }
    if (!toggle) {
      beep();
      continue;
    }
    switch (current) {
      case 1: {
        const int k = lay / 100, rest = lay % 100;
        // Swaps 1 with 3 and 2 with 4, which changes the rules but keeps the number of tables: 210
        // becomes 410.
        const int nk = k == 1 ? 3 : k == 3 ? 1 : k == 2 ? 4 : 2;
        lay = nk * 100 + rest;
        break;
      }
      // Each digit is a switch of 0 or 1, so adding or subtracting its place value leaves the
      // others alone: 101 with row extremes turned on is 111.
      case 2: ext += values[1] ? -100 : 100; break;
      case 3: ext += values[2] ? -10 : 10; break;
      case 4: ext += values[3] ? -1 : 1; break;
    }
  }
}
