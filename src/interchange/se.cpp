// se: the data spreadsheet, one column per variable and one row per object,
// with cell editing, row and block operations, and the bindings of the
// operations on whole variables.
#include "interchange/se.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/common1.h"
#include "database/common5.h"
#include "interchange/se_supp.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/showhelp.h"
#include "ui/stred.h"

// Runs the data grid as a key loop over one shared state, st, in which each column points to a
// variable's own value array. On each pass tavo_editor gets a key, usually from edit_cell, which
// stores the typed text first, and hands it to dispatch, which moves the cursor, changes rows or
// blocks, or ends the editor. Row and block commands go through the se_*_rows functions, which
// work on all columns at once so that they keep equal lengths and correct missing counts. The
// state is set up only when tavo_editor is called with *first set; later calls resume with the
// cursor, block and memory as they were.
int EDIT_OBJECTS = 0;
// One-shot request: with EDIT_OBJECTS on, the next pass of tavo_editor acts as if the down key had
// been pressed and clears it.
int LAST_VAR_ENTER = 0;
// One-shot request: tavo_editor starts by creating a column as if Ctrl-N had been pressed, then
// clears it. While it is set, the names are not drawn before that key and the note line stays
// empty.
int FIRST_CREATE = 0;
int NAME_ROW_ATTR = 0x17, SCALE_ROW_ATTR = 0x17, INFO_ROW_ATTR = 0x17;

namespace {

// Screen rows of the grid. Data rows fill 7 to 20 (kYData plus kSeVisRows - 1), so the object
// count at 21 sits directly below them.
constexpr int kYName = 3, kYScale = 4, kYInfo = 5, kYData = 7, kYCount = 21;

SeState st;

bool cont_col(int c) { return st.cont[c] != 0; }

// Each column takes 14 positions, 12 for the text and 2 as a gap. The five visible ones start at
// 12, 26, 40, 54 and 68, and the last ends at 79.
int col_x(int c) { return 12 + 14 * (c - st.first_col); }

bool visible_col(int c) { return c >= st.first_col && c <= st.last_col && c < st.ncol; }

// While a block is being marked its range runs between anchor and end in either order; once kept,
// the ordered pair bfirst..blast counts instead.
bool in_block(int r) {
  if (st.marking) return r >= std::min(st.anchor, st.end) && r <= std::max(st.anchor, st.end);
  return st.marked && r >= st.bfirst && r <= st.blast;
}

// Counts the missing values afresh, for changes that drop or overwrite values without tracking
// which of them were missing.
void recount(VARREF* v) {
  int m = 0;
  if (is_continuous(v)) {
    for (unsigned o = 0; o < v->nval; ++o) m += v->U.C.ptr[o] == DMISVAL;
  } else {
    for (unsigned o = 0; o < v->nval; ++o) m += v->U.Q.ptr[o] == IMISVAL;
  }
  v->nmis = m;
}

// Attribute of cell (c, r).
int cell_attr(int c, int r) {
  // A block's colour wins over the plain one, and the current cell has its own colour both inside
  // and outside a block.
  const bool current = c == st.cur_col && r == st.cur_row;
  if (in_block(r)) return current ? st.attr[5] : (st.marking ? st.attr[7] : st.attr[6]);
  return current ? st.attr[4] : st.attr[0];
}

// Cells outside the window are skipped, so callers need not check. The text is padded to 12
// characters to overwrite what was there before.
void draw_cell(int c, int r) {
  if (!visible_col(c) || r < st.first_row || r > st.last_row) return;
  char t[16];
  se_cell_text(c, r, t);
  char cell[13];
  std::snprintf(cell, sizeof cell, "%-12.12s", t);
  fastWrite(cell, kYData + r - st.first_row, col_x(c), cell_attr(c, r));
}

void draw_number(int r) {
  if (r < st.first_row || r > st.last_row) return;
  char t[16];
  std::snprintf(t, sizeof t, "%5d   ", r + 1);
  t[8] = '\0';
  fastWrite(t, kYData + r - st.first_row, 2, r == st.cur_row ? st.attr[2] : st.attr[1]);
}

void draw_row(int r) {
  draw_number(r);
  for (int c = st.first_col; c <= st.last_col && c < st.ncol; ++c) draw_cell(c, r);
}

void draw_count() {
  char t[40];
  std::snprintf(t, sizeof t, "%-8d", st.nobj);
  fastWrite(t, kYCount, 2, st.attr[3]);
}

// Rows past the last object are drawn too, with a number and blank cells, because the cursor may
// go there and a value stored there adds objects.
void draw_window() {
  aset_window_attr(kYData, 11, kYData + kSeVisRows - 1, 79, st.attr[0]);
  clear_text_window(SCR, kYData, 11, kYData + kSeVisRows - 1, 79);
  aset_window_attr(kYData, 1, kYData + kSeVisRows - 1, 9, st.attr[1]);
  for (int r = st.first_row; r <= st.last_row; ++r) draw_row(r);
  draw_count();
}

// Scrolls just far enough to show the current column. With 10 columns, first_col 0 and cur_col 7,
// first_col becomes 3 and last_col 7. An empty grid gets last_col -1, so loops from first_col to
// last_col do nothing.
void clamp_window_cols() {
  if (st.ncol == 0) {
    st.first_col = 0;
    st.last_col = -1;
    st.cur_col = 0;
    return;
  }
  st.cur_col = std::clamp(st.cur_col, 0, st.ncol - 1);
  if (st.cur_col < st.first_col) st.first_col = st.cur_col;
  if (st.cur_col > st.first_col + kSeVisCols - 1) st.first_col = st.cur_col - kSeVisCols + 1;
  st.first_col = std::clamp(st.first_col, 0, std::max(0, st.ncol - 1));
  st.last_col = std::min(st.ncol - 1, st.first_col + kSeVisCols - 1);
}

// The rows are bounded by kSeMaxRows and not by the number of objects, so the window can show rows
// that do not exist yet.
void clamp_window_rows() {
  st.cur_row = std::clamp(st.cur_row, 0, kSeMaxRows - 1);
  if (st.cur_row < st.first_row) st.first_row = st.cur_row;
  if (st.cur_row > st.first_row + kSeVisRows - 1) st.first_row = st.cur_row - kSeVisRows + 1;
  st.first_row = std::clamp(st.first_row, 0, kSeMaxRows - kSeVisRows);
  st.last_row = st.first_row + kSeVisRows - 1;
}

void draw_header() {
  // Row 1 keeps the menu bar.
  aset_window_attr(2, 1, 6, 80, st.attr[3]);
  aset_window_attr(kYCount, 1, kYCount, 80, st.attr[3]);
  clear_text_window(SCR, kYCount, 1, kYCount, 80);
  fastWrite(lex(Lx::name), 3, 2, st.attr[3]);
  fastWrite(lex(Lx::kind_field), 4, 2, st.attr[3]);
  fastWrite(lex(Lx::note), 5, 2, st.attr[3]);
  fastWrite(lex(Lx::object_field), 6, 2, st.attr[3]);
  for (int r = kYData; r < kYData + kSeVisRows; ++r) {
    const char rule[2] = {static_cast<char>(VBAR ? VBAR : '|'), 0};
    fastWrite(rule, r, 10, st.attr[3]);
  }
}

void draw_all() {
  draw_header();
  print_var_names();
  set_insert_state(st.insert);
  draw_window();
}

void show_memory() {
  set_window_attr(25, 20, 25, 60, 7, 0, 0);
  clear_text_window(SCR, 25, 20, 25, 60);
  char t[40];
  std::snprintf(t, sizeof t, "Memory: %-10s", st.memory);
  fastWrite(t, 25, 33, 7);
}

// To be called after each change of cell: the next edit starts at position 0, and a refusal
// belonging to the old cell is forgotten.
void moved() {
  st.clear = 1;
  st.refused = 0;
}

// Moves of the cursor; false when refused.
bool move_row(int to) {
  if (to < 0 || to >= kSeMaxRows) return false;
  st.cur_row = to;
  clamp_window_rows();
  moved();
  return true;
}

bool key_down() { return move_row(st.cur_row + 1); }

// The ncol test also covers the empty grid, where no column number is valid.
bool move_col(int to) {
  if (st.ncol == 0 || to < 0 || to >= st.ncol) return false;
  st.cur_col = to;
  clamp_window_cols();
  moved();
  return true;
}

// Window and cursor shift by the same 14 rows, so the cursor keeps its screen line except near the
// first or last row, where both are limited separately.
bool page(int dir) {
  if (dir < 0) {
    if (st.cur_row == 0) return false;
    st.first_row = std::max(0, st.first_row - kSeVisRows);
    st.cur_row = std::max(0, st.cur_row - kSeVisRows);
  } else {
    if (st.cur_row >= kSeMaxRows - 1) return false;
    st.first_row = std::min(kSeMaxRows - kSeVisRows, st.first_row + kSeVisRows);
    st.cur_row = std::min(kSeMaxRows - 1, st.cur_row + kSeVisRows);
  }
  clamp_window_rows();
  moved();
  return true;
}

void help_key(int scan) {
  const char* topic = scan == key::kF1 ? "52" : scan == key::kCtrlF1 ? "general" : "table";
  const int r = help(topic);
  if (r == -3) warn1(lex(Lx::no_memory), 3);
  else if (r == -1 || r == -2) warn1(lex(Lx::help_is_not_available), 3);
}

// Only a yes without IND4 set counts as consent.
bool ask(Lx entry) {
  sound1(60, 15);
  return yes_no(lex(entry)) == 1 && !IND4;
}

// Refuses when the cursor is inside the block. Block commands rely on this: the target row is then
// either above the whole block or below it, never between its rows.
bool block_rule() {
  if (in_block(st.cur_row)) {
    warn1(lex(Lx::not_possible_inside_block), 3);
    return false;
  }
  return true;
}

bool need_block() {
  if (!st.marked) {
    warn1(lex(Lx::no_block_is_marked), 3);
    return false;
  }
  return true;
}

void drop_block() {
  st.marking = st.marked = 0;
}

// Alt-B: the moving end follows the keys until Alt-B (or Enter) keeps the
// block or Esc drops it.
void mark_block() {
  // A block covers existing objects only, so marking cannot start on a blank row below them.
  if (st.cur_row >= st.nobj) {
    blah();
    return;
  }
  drop_block();
  st.marking = 1;
  st.anchor = st.end = st.cur_row;
  // The window position is kept so that block_delete can return to the view in which marking
  // began.
  st.mark_first_row = st.first_row;
  st.mark_last_row = st.last_row;
  online_help(lex(Lx::arrows_extend_block_enter_end));
  for (;;) {
    draw_window();
    set_cursor(kYData + st.cur_row - st.first_row, col_x(st.cur_col));
    const int key = agetch();
    const int c = key & 0xFF, s = (key >> 8) & 0xFF;
    int to = st.end;
    if (c == key::kEsc) {
      drop_block();
      break;
    }
    if ((c == 0 && s == key::kAltB) || c == key::kEnter) {
      // The ends are put in order here, since the block may have been extended upwards: anchor 9
      // and end 4 give bfirst 4 and blast 9.
      st.marking = 0;
      st.marked = 1;
      st.bfirst = std::min(st.anchor, st.end);
      st.blast = std::max(st.anchor, st.end);
      break;
    }
    if (c != 0) {
      blah();
      continue;
    }
    switch (s) {
      case key::kUp: to = st.end - 1; break;
      case key::kDown: to = st.end + 1; break;
      case key::kPgUp: to = st.end - kSeVisRows; break;
      case key::kPgDn: to = st.end + kSeVisRows; break;
      case key::kCtrlHome: to = 0; break;
      case key::kCtrlEnd: to = st.nobj - 1; break;
      case key::kF1: help("52"); continue;
      default: blah(); continue;
    }
    // Page moves are cut to the existing objects. If the end then stays where it was, the key only
    // beeps.
    to = std::clamp(to, 0, st.nobj - 1);
    if (to == st.end) {
      blah();
      continue;
    }
    st.end = to;
    st.cur_row = to;
    clamp_window_rows();
    moved();
  }
  online_help(lex(Lx::type_value_arrows_move_alt_b));
  draw_window();
}

// Overwrites the rows from the cursor on, adding objects if the copy runs past the end: a block of
// 3 at row 9 of 10 objects grows the grid to 12. If the target overlaps the block, the block keeps
// its row numbers but some of its values change.
void block_copy() {
  if (!need_block() || !block_rule() || !ask(Lx::copy_block_here)) return;
  const int size = st.blast - st.bfirst + 1;
  if (st.cur_row + size > st.nobj && !se_grow_objects(st.cur_row + size)) {
    warn1(lex(Lx::no_memory), 3);
    return;
  }
  se_copy_rows(st.bfirst, st.cur_row, size);
}

// Alt-I and the first half of Alt-M: a copy of the block before the cursor
// row. false when refused.
bool block_insert() {
  const int size = st.blast - st.bfirst + 1;
  const int at = st.cur_row;
  // Inserting needs a row no further than nobj, so a cursor further down first fills the gap with
  // missing objects.
  if (at > st.nobj && !se_grow_objects(at)) {
    warn1(lex(Lx::no_memory), 3);
    return false;
  }
  if (!se_insert_rows(at, size)) {
    warn1(lex(Lx::no_memory), 3);
    return false;
  }
  // A block below the insertion point has been pushed down, and its bounds must follow before the
  // copy reads from them. Block 5..6 inserted at row 2 becomes 7..8, and is then copied to 2..3.
  if (st.bfirst >= at) {
    st.bfirst += size;
    st.blast += size;
    st.anchor += size;
    st.end += size;
  }
  se_copy_rows(st.bfirst, at, size);
  return true;
}

// The cursor goes to the row that took the place of the first deleted one, and the marks are
// dropped because their rows are gone.
void block_delete() {
  const int size = st.blast - st.bfirst + 1;
  se_delete_rows(st.bfirst, size);
  st.cur_row = st.bfirst;
  drop_block();
  st.first_row = st.mark_first_row;
  st.last_row = st.mark_last_row;
  clamp_window_rows();
  moved();
}

// A move is an insertion of a copy followed by deletion of the original, so it needs room for the
// block twice over. If the insertion is refused, nothing is deleted.
void block_move() {
  if (!need_block() || !block_rule() || !ask(Lx::move_block_here)) return;
  const int size = st.blast - st.bfirst + 1;
  const int at = st.cur_row;
  if (!block_insert()) return;
  // Must be read before block_delete, while bfirst still tells which side the block is on.
  // Deleting a block above the copy pulls the copy up by size, so the row after it is at; with the
  // block below, the copy stays and that row is at + size.
  const bool below = st.bfirst > at;
  block_delete();
  // The cursor ends on the row after the moved rows.
  st.cur_row = below ? at + size : at;
  clamp_window_rows();
}

void edit_note() {
  if (st.ncol == 0) return;
  online_help(lex(Lx::type_note_enter_accept_esc));
  VARREF* v = st.col[st.cur_col];
  stredit(&v->inf, kYInfo, 10, 79);
  print_var_names();
}

// Dispatch of one key; false when the key ends the editor.
bool dispatch(int c, int s, int* ascii, int* scan) {
  // A key that cannot be carried out sets ok to false and beeps at the end, but the editor goes
  // on. Only a false return ends it, with the key in *ascii and *scan.
  bool ok = true;
  if (c != 0) {
    switch (c) {
      case key::kEnter:
        // Enter goes down the column, or with EDIT_OBJECTS on along the row and from the last
        // column to the first one of the next row.
        if (!EDIT_OBJECTS) ok = key_down();
        else if (st.cur_col + 1 < st.ncol) ok = move_col(st.cur_col + 1);
        else {
          move_col(0);
          ok = key_down();
        }
        break;
      case key::kTab: ok = move_col(st.cur_col + 1); break;
      case key::kCtrlF: EDIT_OBJECTS = !EDIT_OBJECTS; break;
      case key::kCtrlN:
        // A refused new column ends the editor and reports Esc with scan 1 to the caller.
        if (!se_add_column()) {
          warn1(lex(Lx::no_memory), 3);
          *ascii = key::kEsc;
          *scan = 1;
          return false;
        }
        draw_all();
        break;
      case key::kCtrlR: if (st.ncol) se_rename(); break;
      case key::kCtrlS: if (st.ncol) se_kind(); draw_all(); break;
      case key::kCtrlY: edit_note(); break;
      case key::kCtrlO:
        if (st.ncol == 0) break;
        if (st.nobj == 0) warn1(lex(Lx::too_few_objects), 4);
        else {
          se_card();
          draw_all();
        }
        break;
      case key::kCtrlA:
        if (st.cur_row >= st.nobj) ok = false;
        else if (block_rule()) {
          // A row inserted above the marked block moves it down by one, so its bounds are raised
          // to keep the same objects marked; Ctrl-D lowers them likewise.
          if (!se_insert_rows(st.cur_row, 1)) warn1(lex(Lx::no_memory), 3);
          else if (st.marked && st.bfirst > st.cur_row) {
            ++st.bfirst;
            ++st.blast;
          }
        }
        break;
      case key::kCtrlD:
        if (st.cur_row >= st.nobj) ok = false;
        else if (block_rule()) {
          se_delete_rows(st.cur_row, 1);
          if (st.marked && st.bfirst > st.cur_row) {
            --st.bfirst;
            --st.blast;
          }
        }
        break;
      case key::kCtrlE:
        // Storing an empty text makes the value missing; the row itself stays.
        if (st.cur_row >= st.nobj || st.ncol == 0) ok = false;
        else if (block_rule()) se_store_text(st.cur_col, st.cur_row, "");
        break;
      case key::kCtrlP: {
        char t[16];
        if (st.ncol) se_cell_text(st.cur_col, st.cur_row, t);
        // The ncol test has to come first, because t is filled only when there is a column. Blank
        // cells and cells in a block are not taken into memory.
        if (st.ncol == 0 || st.cur_row >= st.nobj || in_block(st.cur_row) || !*t) {
          ok = false;
          break;
        }
        std::snprintf(st.memory, sizeof st.memory, "%.12s", t);
        // The kind is kept with the text, since Ctrl-C inserts it only into a column of the same
        // kind.
        st.memory_cont = cont_col(st.cur_col);
        st.memory_set = 1;
        show_memory();
        key_down();
        break;
      }
      default:
        // Every other character ends the editor and goes to the caller.
        *ascii = c;
        *scan = s;
        return false;
    }
  } else {
    switch (s) {
      case key::kUp: ok = move_row(st.cur_row - 1); break;
      case key::kDown: ok = key_down(); break;
      case key::kPgUp: ok = page(-1); break;
      case key::kPgDn: ok = page(1); break;
      case key::kCtrlHome: ok = st.nobj > 0 && st.cur_row != 0 && move_row(0); break;
      case key::kCtrlEnd: ok = st.nobj > 0 && st.cur_row != st.nobj - 1 && move_row(st.nobj - 1); break;
      case key::kLeft:
      case key::kShiftTab: ok = move_col(st.cur_col - 1); break;
      case key::kRight: ok = move_col(st.cur_col + 1); break;
      case key::kHome:
      case key::kCtrlLeft:
        st.first_col = 0;
        ok = move_col(0);
        break;
      case key::kEnd:
      case key::kCtrlRight:
        ok = st.ncol > 0 && st.cur_col != st.ncol - 1;
        if (ok) {
          // The window is set before the move so that the last columns fill it: with 8 columns
          // first_col becomes 3 and columns 3 to 7 are shown.
          st.first_col = std::max(0, st.ncol - kSeVisCols);
          move_col(st.ncol - 1);
        }
        break;
      case key::kAltB: mark_block(); break;
      case key::kAltU:
        if (!st.marked && !st.marking) warn1(lex(Lx::no_block_is_marked), 3);
        drop_block();
        break;
      case key::kAltP: block_copy(); break;
      case key::kAltI:
        if (need_block() && block_rule() && ask(Lx::copy_block_here)) block_insert();
        break;
      case key::kAltD:
        if (need_block() && ask(Lx::delete_block)) block_delete();
        break;
      case key::kAltM: block_move(); break;
      case key::kF1:
      case key::kCtrlF1:
      case key::kAltF1: help_key(s); break;
      default:
        // Alt-2 to Alt-7 set the digits shown in a continuous column to 2 to 7. Only the display
        // changes, not the stored value.
        if (s >= key::kAlt2 && s <= key::kAlt7) {
          if (st.ncol == 0 || !cont_col(st.cur_col)) ok = false;
          else st.digits[st.cur_col] = static_cast<unsigned char>(s - key::kAlt2 + 2);
          break;
        }
        *ascii = 0;
        *scan = s;
        return false;
    }
  }
  if (!ok) blah();
  return true;
}

// Edit the current cell; the key that ended the edit.
void edit_cell(int* c, int* s) {
  online_help(lex(EDIT_OBJECTS ? Lx::type_value_enter_next_object : Lx::type_value_enter_next_variable));
  const int y = kYData + st.cur_row - st.first_row, x = col_x(st.cur_col);
  for (;;) {
    char text[16];
    se_cell_text(st.cur_col, st.cur_row, text);
    fastWrite("            ", y, x, st.attr[4]);
    const int changed = me_weditor(text, y, x, x + 11, &st.insert, cont_col(st.cur_col) ? 2 : 1, c, s, &st.clear);
    if (*c == key::kCtrlC) {
      // Inserts the remembered text and then reports the down key, so that dispatch moves on and
      // repeated Ctrl-C fills a column.
      if (st.memory_set && st.memory_cont == cont_col(st.cur_col) && st.cur_row < kSeMaxRows) {
        if (se_store_text(st.cur_col, st.cur_row, st.memory)) {
          *c = 0;
          *s = key::kDown;
          return;
        }
      }
      blah();
      *c = *s = 0;
      if (!changed) return;
    }
    // An unchanged cell is not stored again, so moving over a number does not replace it with its
    // rounded display text.
    if (!changed && !st.refused) return;
    cut_string(text);
    if (se_store_text(st.cur_col, st.cur_row, text)) {
      st.refused = 0;
      return;
    }
    // Nothing has been stored, so the loop stays on this cell and starts again from the text the
    // column still holds.
    st.refused = 1;
    blah();
    draw_row(st.cur_row);
  }
}

}  // namespace

SeState& se_state() { return st; }

int se_get_col() { return st.cur_col; }

void set_insert_state(int insert) {
  set_window_attr(24, 76, 24, 80, 12, 1, 0);
  clear_text_window(visible_page(), 24, 76, 24, 80);
  char t[8];
  std::snprintf(t, sizeof t, "%.4s", lex(insert ? Lx::ins : Lx::ovr));
  d_write(visible_page(), t, 24, 77);
}

// The first letter of scale decides: c is continuous, o and i are both shown as ordinal, and
// anything else is nominal.
void print_se_scale(int column) {
  if (!visible_col(column)) return;
  const VARREF* v = st.col[column];
  const Lx k = v->scale[0] == 'c' ? Lx::continuous : v->scale[0] == 'o' || v->scale[0] == 'i' ? Lx::ordinal : Lx::nominal;
  char t[16];
  std::snprintf(t, sizeof t, "%-12.12s", lex(k));
  fastWrite(t, kYScale, col_x(column), SCALE_ROW_ATTR);
  if (column == st.cur_col) dset_attr_with_char(SCR, kYScale, col_x(column), kYScale, col_x(column) + 11, comp_attr(7, 1, 0) | 0x08);
}

void print_var_names() {
  clear_text_window(SCR, kYName, 11, kYInfo, 80);
  aset_window_attr(kYName, 11, kYInfo, 80, st.attr[3]);
  for (int c = st.first_col; c <= st.last_col && c < st.ncol; ++c) {
    char t[16];
    std::snprintf(t, sizeof t, "%-12.8s", st.col[c]->name);
    fastWrite(t, kYName, col_x(c), c == st.cur_col ? INFO_ROW_ATTR | 0x08 : NAME_ROW_ATTR);
    print_se_scale(c);
  }
  if (st.ncol > 0 && !FIRST_CREATE) {
    const VARREF* v = st.col[st.cur_col];
    std::string note = v->inf ? v->inf : "";
    // The note starts at position 11, so 69 characters reach exactly to 79.
    if (note.size() > 69) note.resize(69);
    fastWrite(note.c_str(), kYInfo, 11, INFO_ROW_ATTR);
  }
  draw_count();
}

// out must hold at least 13 characters. Missing values, rows without an object and category
// indexes outside the list leave it empty. Category names lie in slots of 13 bytes, so name k
// starts at 13 * k.
void se_cell_text(int c, int r, char* out) {
  out[0] = '\0';
  if (c < 0 || c >= st.ncol || r >= st.nobj) return;
  const VARREF* v = st.col[c];
  if (r >= static_cast<int>(v->nval)) return;
  if (cont_col(c)) {
    const double x = v->U.C.ptr[r];
    if (x != DMISVAL) print_number(x, out, 12, st.digits[c] ? st.digits[c] : 5);
  } else {
    const int k = v->U.Q.ptr[r];
    if (k >= 0 && k < v->U.Q.grd) std::snprintf(out, 13, "%s", v->U.Q.cnm + 13 * k);
  }
}

int se_grow_objects(int n) {
  if (n <= st.nobj) return 1;
  if (n > kSeMaxRows) return 0;
  // All new arrays are obtained before any column is touched. If one is refused, the function
  // returns with every column at its old length, which keeps the lengths equal.
  std::vector<TrackedArray<char>> fresh(static_cast<size_t>(st.ncol));
  for (int c = 0; c < st.ncol; ++c) {
    fresh[static_cast<size_t>(c)] =
        TrackedArray<char>(static_cast<size_t>(n) * (cont_col(c) ? sizeof(double) : sizeof(int)), "se", __LINE__);
    if (!fresh[static_cast<size_t>(c)]) return 0;
  }
  for (int c = 0; c < st.ncol; ++c) {
    VARREF* v = st.col[c];
    const int old = static_cast<int>(v->nval);
    if (cont_col(c)) {
      // From here on nothing can fail: release hands each new array to its column, and the old one
      // is freed after its values are copied.
      auto* d = reinterpret_cast<double*>(fresh[static_cast<size_t>(c)].release());
      if (old) std::memcpy(d, v->U.C.ptr, sizeof(double) * static_cast<size_t>(old));
      std::fill(d + old, d + n, DMISVAL);
      _free(v->U.C.ptr, "se", __LINE__);
      v->U.C.ptr = d;
    } else {
      auto* q = reinterpret_cast<int*>(fresh[static_cast<size_t>(c)].release());
      if (old) std::memcpy(q, v->U.Q.ptr, sizeof(int) * static_cast<size_t>(old));
      std::fill(q + old, q + n, IMISVAL);
      _free(v->U.Q.ptr, "se", __LINE__);
      v->U.Q.ptr = q;
    }
    // All added values are missing, so the count rises by their number and needs no recount.
    v->nmis += n - old;
    v->nval = static_cast<unsigned>(n);
  }
  st.nobj = n;
  return 1;
}

void se_shrink_objects(int n) {
  n = std::clamp(n, 0, st.nobj);
  for (int c = 0; c < st.ncol; ++c) {
    VARREF* v = st.col[c];
    const size_t width = cont_col(c) ? sizeof(double) : sizeof(int);
    // One reference to whichever value pointer the column uses, so freeing and resizing are
    // written once for both kinds.
    void*& p = cont_col(c) ? reinterpret_cast<void*&>(v->U.C.ptr) : reinterpret_cast<void*&>(v->U.Q.ptr);
    if (n == 0) {
      _free(p, "se", __LINE__);
      p = nullptr;
    } else if (void* q = _realloc(p, width * static_cast<size_t>(n))) {
      p = q;  // a refused shrink keeps the larger block
    }
    v->nval = static_cast<unsigned>(n);
    // The dropped tail may have held missing values, so the rest is counted again.
    if (n) recount(v); else v->nmis = 0;
  }
  st.nobj = n;
}

int se_insert_rows(int at, int count) {
  const int old = st.nobj;
  if (at < 0 || at > old || count <= 0) return 0;
  // Growing adds count missing values at the end and already raises nmis, which therefore stays
  // right after the shift below.
  if (!se_grow_objects(old + count)) return 0;
  for (int c = 0; c < st.ncol; ++c) {
    VARREF* v = st.col[c];
    if (cont_col(c)) {
      double* d = v->U.C.ptr;
      // The tail moves down to open the gap, overlapping itself. With 10 objects, at 4 and count
      // 2, rows 4..9 go to 6..11 and rows 4..5 become missing.
      std::memmove(d + at + count, d + at, sizeof(double) * static_cast<size_t>(old - at));
      std::fill(d + at, d + at + count, DMISVAL);
    } else {
      int* q = v->U.Q.ptr;
      std::memmove(q + at + count, q + at, sizeof(int) * static_cast<size_t>(old - at));
      std::fill(q + at, q + at + count, IMISVAL);
    }
  }
  return 1;
}

void se_delete_rows(int first, int count) {
  if (first < 0 || first >= st.nobj || count <= 0) return;
  // A count past the end is cut to the rows that exist. With 10 objects, first 3 and count 4, rows
  // 7..9 close up to 3..5 and the grid shrinks to 6.
  count = std::min(count, st.nobj - first);
  const int rest = st.nobj - first - count;
  for (int c = 0; c < st.ncol; ++c) {
    VARREF* v = st.col[c];
    if (cont_col(c))
      std::memmove(v->U.C.ptr + first, v->U.C.ptr + first + count, sizeof(double) * static_cast<size_t>(rest));
    else
      std::memmove(v->U.Q.ptr + first, v->U.Q.ptr + first + count, sizeof(int) * static_cast<size_t>(rest));
  }
  se_shrink_objects(st.nobj - count);
}

void se_copy_rows(int from, int to, int count) {
  // Does nothing, without a message, when either range leaves the existing rows, so callers must
  // grow the grid first.
  if (from < 0 || to < 0 || count <= 0 || from + count > st.nobj || to + count > st.nobj) return;
  for (int c = 0; c < st.ncol; ++c) {
    VARREF* v = st.col[c];
    if (cont_col(c))
      std::memmove(v->U.C.ptr + to, v->U.C.ptr + from, sizeof(double) * static_cast<size_t>(count));
    else
      std::memmove(v->U.Q.ptr + to, v->U.Q.ptr + from, sizeof(int) * static_cast<size_t>(count));
    recount(v);
  }
}

int se_category(VARREF* v, const char* name, int ask_first) {
  const int k = v->U.Q.grd;
  for (int i = 0; i < k; ++i)
    if (std::strcmp(v->U.Q.cnm + 13 * i, name) == 0) return i;
  if (!ask_first) return -1;
  if (k >= kMaxCats) {
    warn1(lex(Lx::too_many_categories), 3);
    return -1;
  }
  sound1(60, 15);
  const std::string q = std::string(lex(Lx::add_new_category)) + " " + name + " ?";
  if (yes_no(q.c_str()) != 1 || IND4) return -1;
  // The code: the smallest free integer not below the name's leading number.
  long lead = std::strtol(name, nullptr, 10);
  // A name without a leading number gives 0. With codes 1, 2 and 3 in use, the name "3" gets code
  // 4.
  lead = std::clamp(lead, -32000L, 32000L);
  int code = static_cast<int>(lead);
  // The codes need not be in order, so the whole list is searched again after each step.
  for (bool taken = true; taken;) {
    taken = false;
    for (int i = 0; i < k; ++i)
      if (v->U.Q.z[i] == code) taken = true;
    if (taken) ++code;
  }
  // A nominal variable gets the category at the end of the list; any other kind gets it before the
  // first higher code, to keep the codes ascending.
  int at = k;
  if (v->scale[0] != 'n') {
    at = 0;
    while (at < k && v->U.Q.z[at] < code) ++at;
  }
  TrackedArray<char> cnm(static_cast<size_t>(13 * (k + 1)), "se", __LINE__);
  TrackedArray<int> z(static_cast<size_t>(k + 1), "se", __LINE__);
  TrackedArray<double> freq(static_cast<size_t>(k + 1), "se", __LINE__);
  // The three new lists are complete before the old ones are freed, so on this return the variable
  // is unchanged.
  if (!cnm || !z || !freq || !enough(13L * (k + 1))) {
    warn1(lex(Lx::no_memory), 3);
    return -1;
  }
  // i runs over the new lists and j over the old ones, which fall one behind once the new category
  // is placed.
  for (int i = 0, j = 0; i <= k; ++i) {
    if (i == at) {
      std::snprintf(&cnm[static_cast<size_t>(13 * i)], 13, "%s", name);
      z[static_cast<size_t>(i)] = code;
      freq[static_cast<size_t>(i)] = 0;
      continue;
    }
    std::memcpy(&cnm[static_cast<size_t>(13 * i)], v->U.Q.cnm + 13 * j, 13);
    z[static_cast<size_t>(i)] = v->U.Q.z[j];
    freq[static_cast<size_t>(i)] = v->U.Q.freq ? v->U.Q.freq[j] : 0;
    ++j;
  }
  _free(v->U.Q.cnm, "se", __LINE__);
  _free(v->U.Q.z, "se", __LINE__);
  _free(v->U.Q.freq, "se", __LINE__);
  v->U.Q.cnm = cnm.release();
  v->U.Q.z = z.release();
  v->U.Q.freq = freq.release();
  v->U.Q.grd = k + 1;
  // Values are indexes into the category list, so those at or after the new place move up by one.
  // Adding code 2 between 1 and 3 gives it index 1, and values of 1 become 2.
  for (unsigned o = 0; o < v->nval; ++o)
    if (v->U.Q.ptr[o] != IMISVAL && v->U.Q.ptr[o] >= at) ++v->U.Q.ptr[o];
  return at;
}

int se_store_text(int c, int r, const char* text) {
  if (c < 0 || c >= st.ncol || r < 0) return 0;
  std::string t = text;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\n')) t.pop_back();
  if (r >= kSeMaxRows) {
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  VARREF* v = st.col[c];
  int index = IMISVAL;
  double value = DMISVAL;
  // lead, without leading blanks, tells whether the text is empty and supplies the number. A
  // category is looked up with t, which keeps its leading blanks.
  std::string lead = t;
  lead.erase(0, lead.find_first_not_of(' ') == std::string::npos ? lead.size() : lead.find_first_not_of(' '));
  if (cont_col(c)) {
    if (!legal_input(t.c_str(), 2)) return 0;
    if (!lead.empty()) value = std::strtod(lead.c_str(), nullptr);
  } else if (!lead.empty()) {
    index = se_category(v, t.c_str(), 1);
    if (index < 0) return 0;
  }
  // The text is checked before the grid grows, so an illegal number or a declined category adds no
  // objects.
  if (r >= st.nobj && !se_grow_objects(r + 1)) {
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  // Only for columns that are already database variables, and before their value changes; a new
  // column has -1 in nums.
  if (!st.fresh[c] && st.nums) new_regist(st.nums[c]);
  if (cont_col(c)) {
    const double old = v->U.C.ptr[r];
    // Each comparison counts as 0 or 1: filling a missing value gives -1, clearing one gives +1,
    // and replacing a number by a number gives 0.
    v->nmis += (value == DMISVAL) - (old == DMISVAL);
    v->U.C.ptr[r] = value;
  } else {
    const int old = v->U.Q.ptr[r];
    v->nmis += (index == IMISVAL) - (old == IMISVAL);
    v->U.Q.ptr[r] = index;
  }
  return 1;
}

int se_add_column() {
  if (st.ncol >= st.maxcol || st.ncol >= kSeCols) return 0;
  // Name: the first number from NV + 1 that no variable and no column bears.
  char name[16];
  // With NV at 5 the search starts at "6" and goes on while the name is taken. The columns are
  // searched too, because new ones are not yet among the variables.
  for (int k = NV + 1;; ++k) {
    std::snprintf(name, sizeof name, "%d", k);
    bool used = searchname(name) >= 0;
    for (int c = 0; c < st.ncol && !used; ++c) used = std::strcmp(st.col[c]->name, name) == 0;
    if (!used) break;
  }
  TrackedArray<VARREF> made(1, "se", __LINE__);
  TrackedArray<char> inf(2, "se", __LINE__);
  TrackedArray<int> ptr;
  if (st.nobj) ptr = TrackedArray<int>(static_cast<size_t>(st.nobj), "se", __LINE__);
  // All memory is checked before anything is released into the new variable, so a refusal leaves
  // the grid as it was. Without objects the value pointer stays null.
  if (!made || !inf || (st.nobj && !ptr)) return 0;
  VARREF* v = made.release();
  std::snprintf(v->name, sizeof v->name, "%.8s", name);
  std::strcpy(v->scale, "nom");
  std::snprintf(v->miss, sizeof v->miss, "%d", IMISVAL);
  v->inf = inf.release();
  v->nval = static_cast<unsigned>(st.nobj);
  v->nmis = st.nobj;
  v->U.Q.ptr = ptr.release();
  std::fill(v->U.Q.ptr, v->U.Q.ptr + st.nobj, IMISVAL);
  std::snprintf(v->U.Q.dep, sizeof v->U.Q.dep, "%s", lex(Lx::none));
  std::snprintf(v->U.Q.indep, sizeof v->U.Q.indep, "%s", lex(Lx::none));
  const int at = st.ncol == 0 ? 0 : st.cur_col + 1;
  // The slots are moved from the right end so that none is overwritten before it is read. The
  // parallel arrays must move with the column table, or flags and digits would belong to the wrong
  // variable.
  for (int c = st.ncol; c > at; --c) {
    st.col[c] = st.col[c - 1];
    st.fresh[c] = st.fresh[c - 1];
    st.cont[c] = st.cont[c - 1];
    st.digits[c] = st.digits[c - 1];
    if (st.nums && c - 1 < kSeCols) st.nums[c] = st.nums[c - 1];
  }
  st.col[at] = v;
  st.fresh[at] = 1;
  st.cont[at] = 0;
  st.digits[at] = 5;
  if (st.nums) st.nums[at] = -1;
  ++st.ncol;
  st.cur_col = at;
  clamp_window_cols();
  moved();
  return 1;
}

int tavo_editor(VARREF** columns, int count, const unsigned char* attributes, int* first, int page_no,
                int free_slots, unsigned char* new_flags, int* ascii, int* scan) {
  if (*first) {
    st.col = columns;
    st.ncol = count;
    // Room for new columns is limited both by the caller's free slots and by the fixed size of the
    // per-column arrays.
    st.maxcol = std::min(kSeCols, count + free_slots);
    st.fresh = new_flags;
    std::memcpy(st.attr, attributes, 9);
    st.page = page_no;
    for (int c = 0; c < kSeCols; ++c) {
      st.digits[c] = 5;
      st.cont[c] = c < count && is_continuous(columns[c]);
    }
    st.cur_col = st.cur_row = 0;
    st.first_col = 0;
    st.first_row = 0;
    clamp_window_cols();
    clamp_window_rows();
    st.insert = 0;
    st.clear = 1;
    st.refused = 0;
    drop_block();
    st.memory_set = 0;
    st.memory[0] = '\0';
    // Without columns a new variable gets as many objects as the active
    // ones, so every variable keeps the same length.
    st.nobj = count > 0 ? static_cast<int>(columns[0]->nval) : (NV > 0 ? NO : 0);
    *first = 0;
  }
  draw_all();
  for (;;) {
    int c = 0, s = 0;
    if (!FIRST_CREATE) print_var_names();
    set_insert_state(st.insert);
    draw_row(st.cur_row);
    if (FIRST_CREATE) {
      c = key::kCtrlN;
      FIRST_CREATE = 0;
    } else if (EDIT_OBJECTS && LAST_VAR_ENTER) {
      s = key::kDown;
      // Cleared at once, so that only one step down is made.
      LAST_VAR_ENTER = 0;
    } else if (in_block(st.cur_row) || st.ncol == 0) {
      set_cursor(kYData + st.cur_row - st.first_row, st.ncol ? col_x(st.cur_col) : 12);
      const int key = agetch();
      c = key & 0xFF;
      s = (key >> 8) & 0xFF;
    } else {
      edit_cell(&c, &s);
    }
    const int row_before = st.cur_row, first_before = st.first_row, col_before = st.first_col;
    // edit_cell reports no key after a Ctrl-C it could not carry out, and the loop simply starts
    // again.
    if (c == 0 && s == 0) continue;
    if (!dispatch(c, s, ascii, scan)) {
      draw_all();
      return st.ncol;
    }
    // Commands that change the row or scroll without going through moved still have to reset the
    // edit position.
    if (row_before != st.cur_row || first_before != st.first_row || col_before != st.first_col) moved();
    draw_window();
    print_var_names();
  }
}
