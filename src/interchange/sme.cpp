// sme: the matrix editor, a frequency table typed as a matrix of numbers
// with named rows and columns, kept as the ready-made table.
#include "interchange/sme.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/globals.h"
#include "database/ref.h"
#include "interchange/se.h"
#include "interchange/se_supp.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/showhelp.h"

namespace {

constexpr int kTop = 4, kVisRows = 17, kVisCols = 4, kCellW = 7;
// The steps of 15 columns leave room for the 12-character column names, which are wider than the
// cells.
constexpr int kColX[kVisCols] = {19, 34, 49, 64};
constexpr double kBig = 1.0e38;

// Owns its three arrays, with the values stored row after row. Operations that change the size may
// replace the arrays, so pointers into them must not be kept across such a call.
SmeMatrix m;

// Cursor, scroll position and block of the editor. marking is set while a block is being extended,
// marked once it is finished; bfirst to blast are its rows, or its columns when block_cols is set,
// both ends included. clear makes the next cell edit start at its first position, and refused
// remembers that the last typed text was no number.
struct View {
  int row = 0, col = 0, first_row = 0, first_col = 0;
  int insert = 0, clear = 1, refused = 0, digits = 7;
  int marking = 0, marked = 0, block_cols = 0, anchor = 0, end = 0, bfirst = 0, blast = 0;
  unsigned char attr[11] = {};
} w;

double& at(int r, int c) { return m.v[static_cast<long>(r) * m.c + c]; }

void free_matrix() {
  _free(m.v, "sme", __LINE__);
  _free(m.rn, "sme", __LINE__);
  _free(m.cn, "sme", __LINE__);
  m = SmeMatrix{};
}

// Replace the matrix by a new r x c one; cell (i, j) of the new matrix
// comes from source(i, j) (DMISVAL or a value). 0 no memory (unchanged).
template <class Cell, class RName, class CName>
int rebuild(int r, int c, Cell cell, RName rname, CName cname) {
  // All three arrays are obtained before anything is changed, so a failure leaves m as it was.
  TrackedArray<double> v(static_cast<size_t>(r) * static_cast<size_t>(c), "sme", __LINE__);
  TrackedArray<char> rn(static_cast<size_t>(r) * 13, "sme", __LINE__);
  TrackedArray<char> cn(static_cast<size_t>(c) * 13, "sme", __LINE__);
  if (!v || !rn || !cn) return 0;
  for (int i = 0; i < r; ++i)
    for (int j = 0; j < c; ++j) v[static_cast<size_t>(i) * c + j] = cell(i, j);
  // The last argument tells a name function whether it fills a row name (0) or a column name (1),
  // so one lambda can serve both.
  for (int i = 0; i < r; ++i) rname(i, rn.get() + 13 * i, 0);
  for (int j = 0; j < c; ++j) cname(j, cn.get() + 13 * j, 1);
  // Comes after the callbacks have run, because they may read the arrays being replaced.
  free_matrix();
  m.r = r;
  m.c = c;
  m.v = v.release();
  m.rn = rn.release();
  m.cn = cn.release();
  return 1;
}

// The matrix with rows and columns exchanged, so that every operation on
// columns is the same operation on rows.
int transpose() {
  // old takes over the arrays and m is emptied, so that rebuild does not free what the callbacks
  // still read. If there is no memory, old is put back.
  SmeMatrix old = m;
  m = SmeMatrix{};
  const int ok = rebuild(
      old.c, old.r, [&](int i, int j) { return old.v[static_cast<long>(j) * old.c + i]; },
      [&](int i, char* out, int is_col) { std::memcpy(out, (is_col ? old.rn : old.cn) + 13 * i, 13); },
      [&](int i, char* out, int is_col) { std::memcpy(out, (is_col ? old.rn : old.cn) + 13 * i, 13); });
  if (!ok) {
    m = old;
    return 0;
  }
  _free(old.v, "sme", __LINE__);
  _free(old.rn, "sme", __LINE__);
  _free(old.cn, "sme", __LINE__);
  return 1;
}

// Runs f on rows, or on columns by exchanging the matrix before and after it. Inside f the data is
// therefore reached as rows, and nested calls of the sme functions pass columns as 0. The result
// is that of f, or 0 when an exchange had no memory.
template <class F>
int on_rows(int columns, F f) {
  if (columns && !transpose()) return 0;
  const int r = f();
  if (columns && !transpose()) {
    // Transposing back needs the same room that was just freed.
    return 0;
  }
  return r;
}

bool present(double x) { return x != DMISVAL; }

// The text of a cell: the number display of the data editor in the 7-wide
// cell with the chosen number of significant digits, the zero before the
// point left out (as the table reports write values below 1), so that the
// freed column can hold one more digit.
std::string cell_text(double x) {
  char buf[64];
  print_number(x, buf, kCellW, w.digits);
  std::string s = buf;
  // Skips a minus sign, so that "-0.5" becomes "-.5".
  const size_t lead = s[0] == '-' ? 1 : 0;
  if (s.compare(lead, 2, "0.") == 0) {
    // One column more is asked for because the zero is removed afterwards: 0.1234567 gives
    // "0.12346" in 7 columns, but "0.123457" in 8, shown as ".123457".
    print_number(x, buf, kCellW + 1, w.digits);
    s = buf;
    if (s.compare(lead, 2, "0.") == 0) s.erase(lead, 1);
  }
  return s;
}

void draw() {
  aset_window_attr(2, 1, 23, 80, w.attr[0]);
  for (int j = 0; j < kVisCols && w.first_col + j < m.c; ++j) {
    char t[16];
    std::snprintf(t, sizeof t, "%-12.12s", m.cn + 13 * (w.first_col + j));
    fastWrite(t, kTop - 1, kColX[j], w.first_col + j == w.col ? w.attr[2] : w.attr[1]);
  }
  for (int i = 0; i < kVisRows && w.first_row + i < m.r; ++i) {
    const int r = w.first_row + i;
    char t[16];
    std::snprintf(t, sizeof t, "%-12.12s", m.rn + 13 * r);
    fastWrite(t, kTop + i, 2, r == w.row ? w.attr[4] : w.attr[3]);
    for (int j = 0; j < kVisCols && w.first_col + j < m.c; ++j) {
      const int c = w.first_col + j;
      char cell[32] = "";
      if (present(at(r, c))) std::snprintf(cell, sizeof cell, "%s", cell_text(at(r, c)).c_str());
      char shown[kCellW + 1];
      std::snprintf(shown, sizeof shown, "%-7.7s", cell);
      // The block is compared along its own axis, so a block of rows covers all their columns and
      // the other way round.
      const int in = (w.marking || w.marked) && (w.block_cols ? c : r) >= w.bfirst && (w.block_cols ? c : r) <= w.blast;
      const bool current = r == w.row && c == w.col;
      // The current cell has its own colour inside and outside a block; the rest of the block
      // differs while it is being extended and once it is marked.
      const int a = in ? (current ? w.attr[7] : (w.marking ? w.attr[9] : w.attr[8])) : (current ? w.attr[6] : w.attr[0]);
      fastWrite(shown, kTop + i, kColX[j], a);
    }
  }
  set_insert_state(w.insert);
}

// Keeps the cursor inside the matrix and scrolls just far enough to show it: row 20 with first_row
// 0 gives 20 - 17 + 1 = 4, so rows 4 to 20 are visible. It has to run before drawing or placing an
// edit field, as both compute screen positions from first_row and first_col.
void follow() {
  w.row = std::clamp(w.row, 0, m.r - 1);
  w.col = std::clamp(w.col, 0, m.c - 1);
  if (w.row < w.first_row) w.first_row = w.row;
  if (w.row >= w.first_row + kVisRows) w.first_row = w.row - kVisRows + 1;
  if (w.col < w.first_col) w.first_col = w.col;
  if (w.col >= w.first_col + kVisCols) w.first_col = w.col - kVisCols + 1;
  w.first_row = std::clamp(w.first_row, 0, std::max(0, m.r - 1));
  w.first_col = std::clamp(w.first_col, 0, std::max(0, m.c - 1));
}

bool in_block_cursor() {
  if (!w.marking && !w.marked) return false;
  const int k = w.block_cols ? w.col : w.row;
  return k >= w.bfirst && k <= w.blast;
}

bool ask(Lx entry) {
  sound1(60, 15);
  return yes_no(lex(entry)) == 1 && !IND4;
}

void mark() {
  const int cols = if_rows(lex(Lx::rows_axis), lex(Lx::columns_axis));
  if (cols < 0) return;
  // if_rows answers 1 for rows and 0 for columns, the reverse of this flag.
  w.block_cols = !cols;
  w.marked = 0;
  w.marking = 1;
  // anchor stays where marking began and end follows the arrows. The bounds are sorted anew on
  // each turn, so the block can grow to either side of the anchor.
  w.anchor = w.end = w.block_cols ? w.col : w.row;
  online_help(lex(Lx::arrows_extend_block_enter_end));
  for (;;) {
    w.bfirst = std::min(w.anchor, w.end);
    w.blast = std::max(w.anchor, w.end);
    draw();
    const int key = agetch();
    const int c = key & 0xFF, s = (key >> 8) & 0xFF;
    // Esc leaves no block at all, since an earlier one was dropped when marking began.
    if (c == key::kEsc) {
      w.marking = 0;
      break;
    }
    if (c == key::kEnter || (c == 0 && s == key::kAltB)) {
      w.marking = 0;
      w.marked = 1;
      break;
    }
    const int limit = (w.block_cols ? m.c : m.r) - 1;
    int to = w.end;
    const bool fwd = w.block_cols ? (s == key::kRight) : (s == key::kDown);
    const bool back = w.block_cols ? (s == key::kLeft) : (s == key::kUp);
    if (c == 0 && fwd) ++to;
    else if (c == 0 && back) --to;
    else {
      blah();
      continue;
    }
    w.end = std::clamp(to, 0, limit);
    (w.block_cols ? w.col : w.row) = w.end;
    follow();
  }
  online_help(lex(Lx::type_value_arrows_move_alt_b));
}

void block_op(int s) {
  if (!w.marked) {
    warn1(lex(Lx::no_block_is_marked), 3);
    return;
  }
  const int cols = w.block_cols, size = w.blast - w.bfirst + 1;
  // The cursor along the axis of the block; assigning to cur moves the real cursor.
  int& cur = cols ? w.col : w.row;
  if (s == key::kAltD) {
    if (!ask(Lx::delete_block)) return;
    // on_rows has already turned columns into rows, so sme_remove is called for rows.
    on_rows(cols, [&] { sme_remove(w.bfirst, size, 0); return 1; });
    w.marked = 0;
    cur = w.bfirst;
  } else if (s == key::kAltO) {
    if (size > 1) warn1(lex(Lx::only_first_row_of_block), 3);
    sme_swap(cur, w.bfirst, cols);
  } else {
    // Copying, inserting and moving need a target outside the block; deleting and exchanging were
    // handled above and work from inside it too.
    if (in_block_cursor()) {
      warn1(lex(Lx::not_possible_inside_block), 3);
      return;
    }
    if (s == key::kAltP) {
      if (!ask(Lx::copy_block_here)) return;
      if (!sme_copy(w.bfirst, cur, size, cols)) warn1(lex(Lx::no_memory), 3);
    } else {
      // Alt-I and Alt-M: a copy before the cursor; Alt-M then drops the
      // original rows.
      if (!ask(s == key::kAltM ? Lx::move_block_here : Lx::copy_block_here)) return;
      const int to = cur;
      if (!sme_insert(to, size, cols)) {
        warn1(lex(Lx::no_memory), 3);
        return;
      }
      int from = w.bfirst;
      // Rows inserted before the block push it down: with rows 2 and 3 marked and the cursor at 0,
      // size is 2 and the originals are now at 4 and 5.
      if (from >= to) from += size;
      // The inserted rows take the block's values and names.
      on_rows(cols, [&] {
        for (int k = 0; k < size; ++k) {
          for (int j = 0; j < m.c; ++j) at(to + k, j) = at(from + k, j);
          std::memcpy(m.rn + 13 * (to + k), m.rn + 13 * (from + k), 13);
        }
        return 1;
      });
      if (s == key::kAltM) {
        on_rows(cols, [&] { sme_remove(from, size, 0); return 1; });
        w.marked = 0;
        // The cursor stays on the row it stood on. With the block below, that row now follows the
        // moved rows, at to + size; with the block above, removing the originals brings it back to
        // index to.
        cur = from > to ? to + size : to;
      } else {
        // After a copy the marks follow the original rows to their new place, so the block can be
        // used again.
        w.bfirst = from;
        w.blast = from + size - 1;
      }
    }
  }
  follow();
}

void edit_names() {
  const int cols = if_rows(lex(Lx::rows_axis), lex(Lx::columns_axis));
  if (cols < 0) return;
  const bool names_of_cols = !cols;
  int& cur = names_of_cols ? w.col : w.row;
  int clear = 1;
  for (;;) {
    follow();
    draw();
    // Looked up on each turn, because cur selects another name.
    char* name = (names_of_cols ? m.cn : m.rn) + 13 * cur;
    char text[16];
    std::snprintf(text, sizeof text, "%.12s", name);
    const int y = names_of_cols ? kTop - 1 : kTop + cur - w.first_row;
    const int x = names_of_cols ? kColX[cur - w.first_col] : 2;
    int c = 0, s = 0;
    // The name is stored before the ending key is examined, so Esc and F10 keep the change as
    // well.
    if (me_weditor(text, y, x, x + 11, &w.insert, 1, &c, &s, &clear)) {
      cut_string(text);
      std::snprintf(name, 13, "%.12s", text);
    }
    const int count = names_of_cols ? m.c : m.r;
    int to = cur;
    if (c == key::kEnter || c == key::kTab) ++to;
    else if (c == key::kEsc || (c == 0 && s == key::kF10)) break;
    else if (c == 0 && (s == key::kUp || s == key::kLeft || s == key::kShiftTab)) --to;
    else if (c == 0 && (s == key::kDown || s == key::kRight)) ++to;
    // A step past the first or last name is ignored and the same name is edited again.
    if (to >= 0 && to < count && to != cur) {
      cur = to;
      clear = 1;
    }
  }
  follow();
}

void help_key(int s) {
  const int r = help(s == key::kF1 ? "53" : s == key::kCtrlF1 ? "general" : "table");
  if (r == -3) warn1(lex(Lx::no_memory), 3);
  else if (r == -1 || r == -2) warn1(lex(Lx::help_is_not_available), 3);
}

// One key of the editor; false when it ends the editor.
bool dispatch(int c, int s) {
  // The keys change these copies freely, even out of range; the end of the function clamps them
  // and moves the cursor.
  int r = w.row, col = w.col;
  if (c == key::kEnter || c == key::kTab) {
    // Enter in the last column goes on to the start of the next row, while Tab stops there with
    // the refusal sound.
    if (c == key::kEnter && col == m.c - 1) {
      if (r < m.r - 1) {
        col = 0;
        ++r;
      } else blah();
    } else if (col < m.c - 1) ++col;
    else blah();
  } else if (c == key::kCtrlE) {
    if (in_block_cursor()) warn1(lex(Lx::not_possible_inside_block), 3);
    else at(w.row, w.col) = DMISVAL;
  } else if (c == key::kCtrlA || c == key::kCtrlD) {
    // Inserting or deleting would shift the rows or columns that bfirst and blast point to.
    if (w.marked || w.marking) {
      warn1(lex(Lx::not_possible_while_block), 3);
    } else {
      const int rows = c == key::kCtrlA ? if_rows(lex(Lx::insert_row), lex(Lx::insert_column)) : if_rows(lex(Lx::delete_row), lex(Lx::delete_column));
      if (rows >= 0) {
        const int cols = !rows;
        if (c == key::kCtrlA) {
          // if_rows gives -1 for Esc, so this point is reached only after a choice. The new row or
          // column goes before the cursor.
          if (!sme_insert(cols ? w.col : w.row, 1, cols)) warn1(lex(Lx::no_memory), 3);
        } else if ((cols ? m.c : m.r) > 1) {
          sme_remove(cols ? w.col : w.row, 1, cols);
        } else {
          blah();
        }
      }
    }
  } else if (c == key::kCtrlR) {
    edit_names();
  } else if (c == key::kCtrlN) {
    // Adds a column after the last one. m.c is read here, before the columns are exchanged into
    // rows inside sme_insert.
    if (!sme_insert(m.c, 1, 1)) warn1(lex(Lx::no_memory), 3);
  } else if (c == 0) {
    switch (s) {
      case key::kUp: --r; break;
      case key::kDown: ++r; break;
      case key::kPgUp: r -= kVisRows; break;
      case key::kPgDn: r += kVisRows; break;
      case key::kLeft: case key::kShiftTab: --col; break;
      case key::kRight: ++col; break;
      case key::kHome: case key::kCtrlLeft: col = 0; break;
      case key::kEnd: case key::kCtrlRight: col = m.c - 1; break;
      case key::kCtrlHome: r = 0; break;
      case key::kCtrlEnd: r = m.r - 1; break;
      case key::kAltB: mark(); break;
      case key::kAltU:
        if (!w.marked && !w.marking) warn1(lex(Lx::no_block_is_marked), 3);
        w.marked = w.marking = 0;
        break;
      // Returns at once because block_op has placed the cursor itself; the code at the end would
      // put it back to the position saved in r and col.
      case key::kAltP: case key::kAltI: case key::kAltD: case key::kAltM: case key::kAltO: block_op(s); return true;
      case key::kF1: case key::kCtrlF1: case key::kAltF1: help_key(s); break;
      case key::kF2: { SavedRect keep(1, 1, 25, 80); f2(); } break;
      case key::kF3: { SavedRect keep(1, 1, 25, 80); oref(); } break;
      default:
        // Relies on the scan codes of Alt-2 to Alt-7 following one another, so that kAlt2 gives 2
        // digits and kAlt7 gives 7.
        if (s >= key::kAlt2 && s <= key::kAlt7) {
          w.digits = s - key::kAlt2 + 2;
          break;
        }
        if (IND3) beep(); else blah();
        // A key without a function here asks whether to leave; the editor ends only on an answer
        // of 1 with IND4 not set.
        return yes_no(lex(Lx::do_you_want_to_leave)) != 1 || IND4;
    }
  } else {
    if (IND3) beep(); else blah();
    return yes_no(lex(Lx::do_you_want_to_leave)) != 1 || IND4;
  }
  // r and col were taken before the key was carried out, so after marking a block or editing names
  // the cursor returns to the cell it came from, as far as that still exists.
  const int nr = std::clamp(r, 0, m.r - 1), nc = std::clamp(col, 0, m.c - 1);
  if (nr != w.row || nc != w.col) {
    w.clear = 1;
    w.refused = 0;
  }
  w.row = nr;
  w.col = nc;
  follow();
  return true;
}

}  // namespace

SmeMatrix& sme_matrix() { return m; }

int sme_open(int r, int c, int fill_from_table) {
  free_matrix();
  // When the ready-made table is used, its own ROWS and COLUMNS count and r and c are ignored.
  if (fill_from_table && IND5 && MATR && ROWS > 0 && COLUMNS > 0) {
    return rebuild(
        ROWS, COLUMNS, [](int i, int j) { return MATR[static_cast<long>(i) * COLUMNS + j]; },
        [](int i, char* out, int is_col) {
          const char* src = is_col ? CNAMES : RNAMES;
          if (src) std::memcpy(out, src + 13 * i, 13);
          else std::snprintf(out, 13, "%d", i + 1);
          // The 13 bytes are copied as they are, so the end of the string is set here.
          out[12] = '\0';
        },
        [](int i, char* out, int is_col) {
          const char* src = is_col ? CNAMES : RNAMES;
          if (src) std::memcpy(out, src + 13 * i, 13);
          else std::snprintf(out, 13, "%d", i + 1);
          out[12] = '\0';
        });
  }
  auto numbered = [](int i, char* out, int) { std::snprintf(out, 13, "%d", i + 1); };
  return rebuild(r, c, [](int, int) { return DMISVAL; }, numbered, numbered);
}

int sme_insert(int at_, int count, int columns) {
  return on_rows(columns, [&] {
    SmeMatrix old = m;
    // at_ equal to the number of rows is allowed and appends.
    if (at_ < 0 || at_ > old.r || count <= 0) return 0;
    // rebuild frees whatever m holds, so m is emptied while old is still being read.
    m = SmeMatrix{};
    const int ok = rebuild(
        old.r + count, old.c,
        [&](int i, int j) {
          if (i < at_) return old.v[static_cast<long>(i) * old.c + j];
          // New cells hold 0 and not DMISVAL, so they show as "0" and not as blank.
          if (i < at_ + count) return 0.0;
          // Rows behind the gap come from count rows earlier in the old matrix. Their names move
          // with them unchanged, so a row inserted at index 2 is named "3" even when the next one
          // already is.
          return old.v[static_cast<long>(i - count) * old.c + j];
        },
        [&](int i, char* out, int is_col) {
          if (is_col) std::memcpy(out, old.cn + 13 * i, 13);
          else if (i < at_) std::memcpy(out, old.rn + 13 * i, 13);
          else if (i < at_ + count) std::snprintf(out, 13, "%d", i + 1);
          else std::memcpy(out, old.rn + 13 * (i - count), 13);
        },
        [&](int i, char* out, int is_col) {
          if (is_col) std::memcpy(out, old.cn + 13 * i, 13);
          else std::memcpy(out, old.rn + 13 * i, 13);
        });
    if (!ok) {
      m = old;
      return 0;
    }
    _free(old.v, "sme", __LINE__);
    _free(old.rn, "sme", __LINE__);
    _free(old.cn, "sme", __LINE__);
    return 1;
  });
}

void sme_remove(int first, int count, int columns) {
  on_rows(columns, [&] {
    if (first < 0 || first >= m.r || count <= 0) return 0;
    // A count reaching past the end is cut to the rows that exist.
    count = std::min(count, m.r - first);
    const long rest = static_cast<long>(m.r - first - count);
    // The rows below close the gap in place, without new memory. The arrays keep their size, so
    // m.r and not the allocation tells how much is valid.
    std::memmove(m.v + static_cast<long>(first) * m.c, m.v + static_cast<long>(first + count) * m.c,
                 sizeof(double) * static_cast<size_t>(rest * m.c));
    std::memmove(m.rn + 13 * first, m.rn + 13 * (first + count), static_cast<size_t>(13 * rest));
    m.r -= count;
    return 1;
  });
}

int sme_copy(int from, int to, int count, int columns) {
  return on_rows(columns, [&] {
    // The missing rows are appended first: with 5 rows, to 4 and count 3, two are added. The
    // addresses are taken after that, because sme_insert replaces the arrays.
    if (to + count > m.r) {
      const int more = to + count - m.r;
      if (!sme_insert(m.r, more, 0)) return 0;
    }
    // Source and target may overlap, which memmove allows. The names of the target rows stay as
    // they are.
    std::memmove(m.v + static_cast<long>(to) * m.c, m.v + static_cast<long>(from) * m.c,
                 sizeof(double) * static_cast<size_t>(count) * static_cast<size_t>(m.c));
    return 1;
  });
}

void sme_swap(int a, int b, int columns) {
  on_rows(columns, [&] {
    // Equal or out-of-range positions leave the matrix unchanged.
    if (a == b || a < 0 || b < 0 || a >= m.r || b >= m.r) return 0;
    for (int j = 0; j < m.c; ++j) std::swap(at(a, j), at(b, j));
    char t[13];
    std::memcpy(t, m.rn + 13 * a, 13);
    std::memcpy(m.rn + 13 * a, m.rn + 13 * b, 13);
    std::memcpy(m.rn + 13 * b, t, 13);
    return 1;
  });
}

int sme_store(int row, int col, const char* text) {
  // Refused text leaves the cell with its former value.
  if (!legal_input(text, 2)) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  double x = DMISVAL;
  // Blank text passes legal_input and makes the cell missing; a number beyond kBig in either
  // direction is stored as the limit.
  if (*p) x = std::clamp(std::strtod(p, nullptr), -kBig, kBig);
  at(row, col) = x;
  return 1;
}

void pd_putch(int character, int row, int column) { d_putch(visible_page(), character, row, column); }

void dset_attr(unsigned char* screen, int top, int left, int bottom, int right, int attribute) {
  dset_attr_with_char(screen, top, left, bottom, right, attribute);
}

void hide_cursor1() { hide_cursor(); }

int if_rows(const char* first, const char* second) {
  const int len = static_cast<int>(std::max(std::strlen(first), std::strlen(second)));
  // Centres the box around column 40 and keeps it on the screen: texts of 20 characters give
  // columns 28 to 51.
  const int left = std::max(1, 40 - len / 2 - 2), right = std::min(80, left + len + 3);
  SavedRect keep(10, left, 13, right);
  set_window_attr(10, left, 13, right, 7, 1, 0);
  frame(10, left, 13, right);
  fastText(first, 11, left + 2);
  fastText(second, 12, left + 2);
  online_help(lex(Lx::up_down_choose_esc_back));
  // The choice comes back as the screen line of the entry, 11 for first and 12 for second; 0 means
  // that none was taken.
  const int r = select(0, 11, left + 1, 12, right - 1, 11);
  if (r == 0) return -1;
  return r == 11 ? 1 : 0;
}

int good_end() {
  bool told = false;
  auto tell = [&] {
    if (!told) warn1(lex(Lx::empty_rows_and_columns), 3);
    told = true;
  };
  // A row counts as empty when its cells are all missing or zero.
  auto empty_row = [](int i) {
    for (int j = 0; j < m.c; ++j)
      if (present(at(i, j)) && at(i, j) != 0) return false;
    return true;
  };
  // Runs from the last row up, so a removal does not shift the rows still to be checked.
  for (int i = m.r - 1; i >= 0; --i)
    if (empty_row(i)) {
      tell();
      sme_remove(i, 1, 0);
    }
  // With fewer than two rows left the table is refused below anyway, so the columns need no check.
  if (m.r > 1) {
    for (int j = m.c - 1; j >= 0; --j) {
      bool empty = true;
      for (int i = 0; i < m.r; ++i)
        if (present(at(i, j)) && at(i, j) != 0) empty = false;
      if (empty) {
        tell();
        sme_remove(j, 1, 1);
      }
    }
  }
  if (m.r < 2 || m.c < 2) {
    warn1(lex(Lx::fewer_than_2_rows_or_columns), 3);
    // Refusing the matrix also discards the ready-made table that was there before.
    bad_end();
    return 0;
  }
  const long cells = static_cast<long>(m.r) * m.c;
  // The copies are complete before the old table is freed. They are sized by m.r and m.c, because
  // removals may have left the arrays of m larger than needed.
  TrackedArray<double> t(static_cast<size_t>(cells), "sme", __LINE__);
  TrackedArray<char> rn(static_cast<size_t>(13 * m.r), "sme", __LINE__);
  TrackedArray<char> cn(static_cast<size_t>(13 * m.c), "sme", __LINE__);
  if (!t || !rn || !cn) {
    warn1(lex(Lx::no_memory), 4);
    bad_end();
    return 0;
  }
  // The table has no missing cells; they become 0.
  for (long k = 0; k < cells; ++k) t[static_cast<size_t>(k)] = present(m.v[k]) ? m.v[k] : 0;
  std::memcpy(rn.get(), m.rn, static_cast<size_t>(13 * m.r));
  std::memcpy(cn.get(), m.cn, static_cast<size_t>(13 * m.c));
  _free(MATR, "sme", __LINE__);
  _free(RNAMES, "sme", __LINE__);
  _free(CNAMES, "sme", __LINE__);
  // release hands the arrays over to the globals, which own them from here on.
  MATR = t.release();
  RNAMES = rn.release();
  CNAMES = cn.release();
  ROWS = m.r;
  COLUMNS = m.c;
  IND5 = 1;
  free_matrix();
  return 1;
}

// Drops both the matrix and the ready-made table. With IND5 at 0 the next sme_open starts from
// empty cells.
void bad_end() {
  free_matrix();
  _free(MATR, "sme", __LINE__);
  _free(RNAMES, "sme", __LINE__);
  _free(CNAMES, "sme", __LINE__);
  MATR = nullptr;
  RNAMES = CNAMES = nullptr;
  ROWS = COLUMNS = 0;
  IND5 = 0;
}

// With first set the matrix and the view are set up anew; otherwise editing goes on where the last
// call stopped. Each turn draws, lets the current cell be edited, stores it and passes the ending
// key to dispatch. When dispatch reports the end, good_end decides the result.
int matrix_editor(int* columns, int* rows, const unsigned char* attributes, int first, int* ascii, int* scan) {
  if (first) {
    if (!sme_open(*rows, *columns, IND5)) {
      warn1(lex(Lx::no_memory), 3);
      return 0;
    }
    w = View{};
    std::memcpy(w.attr, attributes, 11);
  }
  for (;;) {
    *rows = m.r;
    *columns = m.c;
    follow();
    draw();
    online_help(lex(Lx::type_value_arrows_move_alt_b));
    int c = 0, s = 0;
    // Cells of a block cannot be typed over; there a key is read directly and goes to dispatch.
    if (in_block_cursor()) {
      const int key = agetch();
      c = key & 0xFF;
      s = (key >> 8) & 0xFF;
    } else {
      const int y = kTop + w.row - w.first_row, x = kColX[w.col - w.first_col];
      char text[32] = "";
      if (present(at(w.row, w.col))) std::snprintf(text, sizeof text, "%s", cell_text(at(w.row, w.col)).c_str());
      cut_string(text);
      const int changed = me_weditor(text, y, x, x + kCellW - 1, &w.insert, 2, &c, &s, &w.clear);
      // A cell that was only passed over is not written back, so a value with more digits than the
      // display shows keeps them.
      if (changed || w.refused) {
        cut_string(text);
        // After a refusal the ending key is not carried out, so the cursor stays on this cell.
        if (!sme_store(w.row, w.col, text)) {
          w.refused = 1;
          blah();
          continue;
        }
        w.refused = 0;
      }
    }
    if (!dispatch(c, s)) {
      *ascii = c;
      *scan = s;
      return good_end();
    }
  }
}
