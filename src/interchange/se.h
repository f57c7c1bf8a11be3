// se: the data spreadsheet, one column per variable and one row per object,
// with cell editing, row and block operations, and the bindings of the
// operations on whole variables.
#pragma once
#include "database/globals.h"
#include "ui/keys.h"

constexpr int kSeCols = 320;       // columns of the grid
constexpr int kSeVisCols = 5;      // variable columns on screen
constexpr int kSeVisRows = 14;     // object rows on screen
constexpr int kSeMaxRows = kMaxObjects;  // rows 0 .. kSeMaxRows - 1

// The grid's state; it lives from the first call of tavo_editor in a run
// of the data editor until the columns are handed back.
struct SeState {
  VARREF** col = nullptr;            // column table (kSeCols slots)
  int ncol = 0, maxcol = 0;
  unsigned char* fresh = nullptr;    // per slot: not yet a database variable
  unsigned char cont[kSeCols] = {};  // per column: continuous
  unsigned char digits[kSeCols] = {};
  int* nums = nullptr;               // per chosen column: index in V
  int nobj = 0;
  int cur_col = 0, cur_row = 0;
  int first_col = 0, last_col = 0, first_row = 0, last_row = kSeVisRows - 1;
  int insert = 0;
  int clear = 1;                     // the cursor moved: edit position back to 0
  int refused = 0;                   // the last text of this cell was refused
  char memory[13] = {};
  int memory_cont = 0, memory_set = 0;
  int marking = 0, marked = 0, anchor = 0, end = 0, bfirst = 0, blast = 0;
  int mark_first_row = 0, mark_last_row = kSeVisRows - 1;
  unsigned char attr[9] = {};
  int page = 0;
};
SeState& se_state();

extern int EDIT_OBJECTS;
extern int LAST_VAR_ENTER;
extern int FIRST_CREATE;
extern int NAME_ROW_ATTR, SCALE_ROW_ATTR, INFO_ROW_ATTR;

int tavo_editor(VARREF** columns, int count, const unsigned char* attributes, int* first, int page,
                int free_slots, unsigned char* new_flags, int* ascii, int* scan);
int se_get_col();
void print_se_scale(int column);
void print_var_names();
void set_insert_state(int insert);

// The grid engine (no screen). Rows are object numbers from 0.
// Every column to n objects, the new ones missing; all or nothing.
// 1 done; 0 beyond the object limit or no memory (nothing changed).
int se_grow_objects(int n);
// Every column to n objects by dropping the tail (n <= nobj).
void se_shrink_objects(int n);
// count missing rows inserted before row at (at <= nobj). 1 or 0 as above.
int se_insert_rows(int at, int count);
// Rows first..first+count-1 removed from every column.
void se_delete_rows(int first, int count);
// Values of count rows from `from` copied onto the rows from `to` in every
// column (overlapping ranges are safe; the rows must exist).
void se_copy_rows(int from, int to, int count);
// Store the trimmed text in column c, row r (growing the objects when r is
// beyond them). 1 stored; 0 refused (not a number, unknown category
// declined, or no memory).
int se_store_text(int c, int r, const char* text);
// Category named name of v, added when asked and accepted: index, or -1.
int se_category(VARREF* v, const char* name, int ask);
// Text shown in a cell (12 characters at most, no padding).
void se_cell_text(int c, int r, char* out13);
// Ctrl-N: a new nominal column after the current one. 1 done, 0 refused.
int se_add_column();

// Whole-variable operations (module vred).
void cut_var(int column);
int se_change_var_type(int old_kind);
void short_ref(VARREF* v);
int update_value_with_new_codes(VARREF* v, const int* order);
void clean_var(VARREF* v);
// The variable card of Ctrl-O for the current column.
void se_card();
// Ctrl-R and Ctrl-S on the current column.
void se_rename();
void se_kind();
