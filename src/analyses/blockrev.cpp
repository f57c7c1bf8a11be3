// blockrev: block structure of a two-way table (command 19). The user
// gives a threshold; the high cells are split into connected blocks and
// rows and columns renumbered block by block, or the table is ordered by
// quasi-blocks. The result blanks the low cells and tells how many objects
// fall outside the blocks.
#include "analyses/blockrev.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "analyses/bicont.h"
#include "analyses/quasiblk.h"
#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common6.h"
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

// Appends to list each cell of the row that reaches t and is not yet listed, marks it in in_list
// and moves *pos past it. The caller learns from the returned number how many new entries at the
// end of list still need a column scan. A cell equal to t counts as high.
int rowchk(const double* table, int nc, int row, double t, BlockCell* list, int* pos, int block, char* in_list) {
  int added = 0;
  for (int j = 0; j < nc; ++j) {
    const long at = static_cast<long>(row) * nc + j;
    if (table[at] < t || in_list[at]) continue;
    in_list[at] = 1;
    list[(*pos)++] = {static_cast<int16_t>(block), static_cast<int16_t>(row), static_cast<int16_t>(j)};
    ++added;
  }
  return added;
}

// The counterpart of rowchk for one column: the index steps by nc, and the new entries are those
// whose rows find_blocks must scan next.
int colchk(const double* table, int nr, int nc, int col, double t, BlockCell* list, int* pos, int block,
           char* in_list) {
  int added = 0;
  for (int i = 0; i < nr; ++i) {
    const long at = static_cast<long>(i) * nc + col;
    if (table[at] < t || in_list[at]) continue;
    in_list[at] = 1;
    list[(*pos)++] = {static_cast<int16_t>(block), static_cast<int16_t>(i), static_cast<int16_t>(col)};
    ++added;
  }
  return added;
}

// Returns -1 when the cell is already listed and count when it is not. Entries with block 0 are
// slots that find_blocks cleared but never filled, so their row 0, column 0 must not pass for a
// real cell.
int ifex(int row, int col, const BlockCell* list, int count) {
  for (int k = 0; k < count; ++k)
    if (list[k].block != 0 && list[k].row == row && list[k].col == col) return -1;
  return count;
}

// Finds the connected blocks, where two high cells belong together if a chain of shared rows and
// columns links them. The list must have room for nr * nc entries. Returns the number of entries
// filled, or -1 without memory. Each block ends up as one unbroken run with block numbers rising
// from 1, which block_swaps relies on. With t = 1 the table 5 0 / 0 5 gives two blocks of one cell
// each.
int find_blocks(const double* table, int nr, int nc, double t, BlockCell* list, int* blocks) {
  const long cells = static_cast<long>(nr) * nc;
  *blocks = 0;
  std::fill(list, list + cells, BlockCell{0, 0, 0});
  // Membership flags stand in for searching the list for every cell.
  TrackedArray<char> in_list(cells, "blockrev", __LINE__);
  if (!in_list) return -1;
  int pos = 0;
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nc; ++j) {
      const long at = static_cast<long>(i) * nc + j;
      // A high cell that no earlier block reached starts a new block; since the scan goes row by
      // row, the blocks are numbered in the order of their first cells.
      if (in_list[at] || table[at] < t) continue;
      const int b = ++*blocks;
      // From here the list doubles as a work queue. Entries p to p + r - 1 came from row scans, so
      // only their columns are still open.
      int p = pos;
      int r = rowchk(table, nc, i, t, list, &pos, b, in_list.get());
      for (;;) {
        int q = 0;
        for (int k = p; k < p + r; ++k) q += colchk(table, nr, nc, list[k].col, t, list, &pos, b, in_list.get());
        // Step past the entries whose columns are done; the q entries that follow came from column
        // scans, so now their rows are searched. Swapping these steps would scan the wrong part of
        // the list.
        p += r;
        r = 0;
        for (int k = p; k < p + q; ++k) r += rowchk(table, nc, list[k].row, t, list, &pos, b, in_list.get());
        // Neither direction found anything new, so the block is complete. If only r is 0, one more
        // round runs with nothing to scan and stops here.
        if (q + r == 0) break;
        p += q;
      }
    }
  return pos;
}

// Shell sort in place, by row for key 1 and by column otherwise. It leaves the block field where
// it is, so it may only be given records of a single block.
void sortarr(BlockCell* records, int count, int key) {
  auto k = [key](const BlockCell& c) { return key == 1 ? c.row : c.col; };
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; ++i)
      for (int j = i - gap; j >= 0 && k(records[j + gap]) < k(records[j]); j -= gap) {
        std::swap(records[j].row, records[j + gap].row);
        std::swap(records[j].col, records[j + gap].col);
      }
}

// Renumbers the rows (key 1) or columns of the list so that they run 0, 1, 2 and so on in order of
// first appearance, and records each exchange in swaps. Equal values must stand next to each
// other, which the sort within blocks gives. Rows 0, 2, 2, 4 produce the pairs {1, 2} and {2, 4}
// and become 0, 1, 1, 2. Returns the new number of pairs, or -1 when capacity is used up.
int revchanges(BlockCell* list, int count, int key, SwapPair* swaps, int nswaps, int capacity) {
  auto field = [key](BlockCell& c) -> int16_t& { return key == 1 ? c.row : c.col; };
  // Both numbers are exchanged, not just one replaced, so that two different categories never end
  // up with the same number. Entries before from already have their final numbers and are left
  // alone.
  auto exchange = [&](int from, int16_t x, int16_t y) {
    for (int k = from; k < count; ++k) {
      int16_t& f = field(list[k]);
      if (f == x) f = y;
      else if (f == y) f = x;
    }
  };
  if (count == 0) return nswaps;
  // The loop below compares each entry with the one before it, so the first must be brought to 0
  // separately.
  if (field(list[0]) != 0) {
    if (nswaps >= capacity) return -1;
    const int16_t v = field(list[0]);
    swaps[nswaps++] = {0, v};
    exchange(0, 0, v);
  }
  for (int i = 1; i < count; ++i) {
    const int prev = field(list[i - 1]), cur = field(list[i]);
    // A difference of 0 is another cell of the same row or column, and 1 is already the next free
    // number; only a gap calls for an exchange.
    if (cur - prev <= 1) continue;
    if (nswaps >= capacity) return -1;
    const int16_t x = static_cast<int16_t>(prev + 1), y = static_cast<int16_t>(cur);
    swaps[nswaps++] = {x, y};
    exchange(i, x, y);
  }
  return nswaps;
}

// Works out the exchanges for rows first, then for columns. The two passes do not disturb each
// other's numbers, but each needs its own sort because the cells of one row need not have
// neighbouring columns. Returns 1, or -1 when the pairs do not fit.
int block_swaps(BlockCell* list, int count, int blocks, SwapPair* rows, int* nrows, SwapPair* cols, int* ncols,
                int capacity) {
  for (int key = 1; key <= 2; ++key) {
    int start = 0;
    for (int b = 1; b <= blocks; ++b) {
      // The run of block b is found from the block field, so the entries must still be in the
      // order find_blocks left them, block after block.
      int end = start;
      while (end < count && list[end].block == b) ++end;
      sortarr(list + start, end - start, key);
      start = end;
    }
    int* n = key == 1 ? nrows : ncols;
    *n = revchanges(list, count, key, key == 1 ? rows : cols, 0, capacity);
    if (*n < 0) {
      *n = 0;
      return -1;
    }
  }
  return 1;
}

// Follows one category through the exchanges in the order they were recorded and returns its final
// position. With {1, 2} then {2, 4}, category 4 goes to 2, category 2 to 1, and category 1 first
// to 2 and then to 4. As every step is an exchange, no two categories can share a position.
int apply_swaps(int x, const SwapPair* swaps, int n) {
  for (int k = 0; k < n; ++k) {
    if (x == swaps[k].a) x = swaps[k].b;
    else if (x == swaps[k].b) x = swaps[k].a;
  }
  return x;
}

// Rebuilds the table from its source, the ready-made table or the objects, with rows and columns
// in their new positions and low cells set to EXCLUDED_CELL. Nothing is read from the old contents
// of table.
void conttb1(double* table, int row, int col, int ready, int nr, int nc, int objects, double t,
             const SwapPair* rows, int nrows, const SwapPair* cols, int ncols) {
  const long cells = static_cast<long>(nr) * nc;
  if (ready) {
    // MATR keeps its own orientation when transpose has turned the working table. A turned table
    // is never square, so a row count other than ROWS is enough to tell.
    const bool transposed = nr != ROWS;
    for (int i = 0; i < nr; ++i)
      for (int j = 0; j < nc; ++j) {
        const double x = transposed ? MATR[static_cast<long>(j) * COLUMNS + i] : MATR[static_cast<long>(i) * nc + j];
        table[static_cast<long>(apply_swaps(i, rows, nrows)) * nc + apply_swaps(j, cols, ncols)] =
            x < t ? EXCLUDED_CELL : x;
      }
    return;
  }
  std::fill(table, table + cells, 0.0);
  // The moved position of every category, found once.
  TrackedArray<int> rpos(static_cast<size_t>(nr), "blockrev", __LINE__), cpos(static_cast<size_t>(nc), "blockrev",
                                                                              __LINE__);
  // If either position array could not be allocated, the counting loop calls apply_swaps for each
  // object instead: slower, but with the same result.
  for (int i = 0; rpos && i < nr; ++i) rpos[i] = apply_swaps(i, rows, nrows);
  for (int j = 0; cpos && j < nc; ++j) cpos[j] = apply_swaps(j, cols, ncols);
  for (int obj = 0; obj < objects; ++obj) {
    const int i = cat_value(row, obj), j = cat_value(col, obj);
    // An object with a missing value in either variable, or a category outside the table, is
    // counted in no cell.
    if (i == IMISVAL || j == IMISVAL || i >= nr || j >= nc) continue;
    const int ri = rpos ? rpos[i] : apply_swaps(i, rows, nrows), cj = cpos ? cpos[j] : apply_swaps(j, cols, ncols);
    table[static_cast<long>(ri) * nc + cj] += 1;
  }
  // Low cells can be marked only after all objects are counted. Empty cells stay 0 here.
  for (long k = 0; k < cells; ++k)
    if (table[k] > 0 && table[k] < t) table[k] = EXCLUDED_CELL;
}

namespace {

constexpr int kCmd = Cmd::block_structure;

// The refusal after a memory shortage: the next command code.
int no_memory() {
  warn(lex(Lx::no_memory));
  // Code 0 leaves the command, while kCmd starts it again; a set IND4 always chooses the restart.
  return ifsmth(-1, "space") == 0 && !IND4 ? 0 : kCmd;
}

// Everything one run of the command works on.
struct Run {
  int row = 0, col = 0;  // variables (unused for the ready-made table)
  int nr = 0, nc = 0;
  // The label pointers are borrowed from the variables or from RNAMES and CNAMES. Reordering is
  // therefore done in rbuf and cbuf, never through these.
  const char* rlabels = nullptr;
  const char* clabels = nullptr;
  TrackedArray<SwapPair> rswaps, cswaps;
  int nrs = 0, ncs = 0, capacity = 0;
  // Sized for the larger dimension, because transpose may swap nr and nc after the allocation.
  TrackedArray<char> rbuf, cbuf;  // reordered labels
  TrackedArray<BlockCell> list;
  TrackedArray<double> table, rm, cm;
  TrackedArray<char> rflag, cflag;
  double total = 0, total2 = 0;
  int layout = 310, extremes = 0, decimals = -1;
  std::string title;
};

// The viewer's keys and how to go on, as two parts of one hint.
std::string base_title() { return std::string(lex(Lx::f4_format_f6_chart_esc_back)) + ", " + lex(Lx::press_any_key_to_go_on); }

void blank_viewer(const Run& r) {
  // The ready-made table has no pair of variables to name in a heading.
  if (!MTR) bicont_head(r.row, r.col);
  set_window_attr(3, 1, 24, 80, 0, 7, 0);
  clear_text_window(SCR, 3, 1, 24, 80);
}

// The chart of a table on screen: 1 go on, 0 leave the command.
int chart(const Run& r, double* t, const char* rl, const char* cl) {
  int ok;
  if (MTR) {
    ok = table_hist3d(t, r.nr, r.nc, rl, cl, " ", lex(Lx::rows_axis), lex(Lx::columns_axis), " ");
  } else {
    char title[81];
    std::snprintf(title, sizeof title, "%s X %s", V[r.row]->name, V[r.col]->name);
    ok = table_hist3d(t, r.nr, r.nc, rl, cl, title, V[r.row]->name, V[r.col]->name, " ");
  }
  workarea_set();
  menu(2);
  if (!ok) return 0;
  if (CH == key::kAltX) quit();
  return 1;
}

// The table as counted: 1 go on, else -(next command code) - 1.
int first_viewer(Run& r) {
  for (;;) {
    blank_viewer(r);
    const int code = prttab(r.rlabels, r.clabels, r.nr, r.nc, r.table.get(), nullptr, r.rm.get(), nullptr,
                            r.cm.get(), nullptr, &r.total, &r.total2, r.layout, r.extremes, r.decimals,
                            r.title.c_str());
    if (code == -1) return -kCmd - 1;
    if (code == 0) return IND4 ? -kCmd - 1 : -1;
    // Code 62 changes the format and 64 draws the chart; both then show the table again with the
    // settings kept in Run.
    if (code == 62) {
      if (!change_format(&r.extremes, &r.decimals, &r.layout)) return IND4 ? -kCmd - 1 : -1;
      continue;
    }
    if (code == 64) {
      if (!chart(r, r.table.get(), r.rlabels, r.clabels)) return -1;
      continue;
    }
    if (code == 1 && IND4) {
      IND4 = 0;
      return -kCmd - 1;
    }
    if (code == 1) return 1;
  }
}

// Turn the table so that it has no more rows than columns.
int transpose(Run& r) {
  if (r.nr <= r.nc) return 1;
  const long cells = static_cast<long>(r.nr) * r.nc;
  TrackedArray<double> copy(cells, "blockrev", __LINE__);
  if (!copy) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, "space") != 0 || IND4 ? -kCmd - 1 : -1;
  }
  std::copy(r.table.get(), r.table.get() + cells, copy.get());
  // The old row count is the new row length. In a 3 x 2 table the cell in row 2, column 0 moves
  // from index 4 to index 2.
  for (int i = 0; i < r.nr; ++i)
    for (int j = 0; j < r.nc; ++j) r.table[static_cast<long>(j) * r.nr + i] = copy[static_cast<long>(i) * r.nc + j];
  std::swap(r.nr, r.nc);
  std::swap(r.rlabels, r.clabels);
  std::swap(r.row, r.col);
  return 1;
}

// The threshold box: the value, or DMISVAL after Esc.
double threshold() {
  // The cut at 40 characters keeps the box, whose saved area ends at column L + 37, within 80
  // columns for any translated text.
  const int L = std::min(static_cast<int>(std::strlen(lex(Lx::threshold))), 40);
  SavedRect saved(10, 26, 14, L + 37);
  set_window_attr(11, 27, 13, L + 36, 7, 1, 0);
  clear_text_window(SCR, 11, 27, 13, L + 36);
  frame(11, 27, 13, L + 36);
  online_help(lex(Lx::type_threshold_for_high_cells));
  d_write(SCR, std::string(lex(Lx::threshold)).substr(0, static_cast<size_t>(L)).c_str(), 12, 29);
  char buf[16] = "1     ";
  const double t = readdub(buf, 12, L + 30, 6);
  saved.restore();
  return t;
}

// The three choices after a warning: 1 new threshold, 2 quasi-block
// ordering, 3 leave (19), 0 select left.
int choices(int top) {
  const int L = std::min(static_cast<int>(std::strlen(lex(Lx::quasi_block_ordering_threshold))), 46);
  const int right = L + 30;
  SavedRect saved(top - 1, 26, top + 5, right + 1);
  set_window_attr(top, 27, top + 4, right, 7, 1, 0);
  clear_text_window(SCR, top, 27, top + 4, right);
  frame(top, 27, top + 4, right);
  const Lx items[3] = {Lx::new_threshold, Lx::quasi_block_ordering_threshold, Lx::leave};
  for (int k = 0; k < 3; ++k)
    d_write(SCR, std::string(lex(items[k])).substr(0, static_cast<size_t>(L)).c_str(), top + 1 + k, 29);
  online_help(lex(Lx::up_down_choose_esc_back));
  const int chosen = select(0, top + 1, 28, top + 3, right - 1, top + 1);
  saved.restore();
  // The items stand on the rows after top, so the chosen row minus top is the item number: row 12
  // with top 10 gives 2.
  return chosen == 0 ? 0 : chosen - top;
}

// A message box that stays over a blue box of rows 11 to 13.
void notice(const std::string& text, int width) {
  // Unless the screen edge cuts it, the box takes width + 5 characters of text, which leaves room
  // for a number after a label of that width.
  const int right = std::min(width + 34, 80);
  set_window_attr(11, 27, 13, right, 7, 1, 0);
  clear_text_window(SCR, 11, 27, 13, right);
  frame(11, 27, 13, right);
  d_write(SCR, text.substr(0, static_cast<size_t>(right - 29)).c_str(), 12, 29);
}

// The result table and its labels after the swaps.
void build_result(Run& r, double t) {
  online_help(lex(Lx::please_wait));
  conttb1(r.table.get(), r.row, r.col, MTR, r.nr, r.nc, NO, t, r.rswaps.get(), r.nrs, r.cswaps.get(), r.ncs);
  comp_margs(r.table.get(), r.nr, r.nc, r.rm.get(), r.cm.get(), &r.total);
  // What the margins no longer account for, compared with NO, is reported in the title in place of
  // the key hint.
  const long lost = NO - static_cast<long>(r.total);
  std::memcpy(r.rbuf.get(), r.rlabels, static_cast<size_t>(r.nr) * 13);
  std::memcpy(r.cbuf.get(), r.clabels, static_cast<size_t>(r.nc) * 13);
  char tmp[13];
  // The labels, 13 bytes each, are exchanged in the same order as apply_swaps follows the pairs,
  // so each label lands on the position of its category. Another order would put names on the
  // wrong rows.
  for (int k = 0; k < r.nrs; ++k) {
    char* a = r.rbuf.get() + 13 * r.rswaps[k].a;
    char* b = r.rbuf.get() + 13 * r.rswaps[k].b;
    std::memcpy(tmp, a, 13);
    std::memcpy(a, b, 13);
    std::memcpy(b, tmp, 13);
  }
  for (int k = 0; k < r.ncs; ++k) {
    char* a = r.cbuf.get() + 13 * r.cswaps[k].a;
    char* b = r.cbuf.get() + 13 * r.cswaps[k].b;
    std::memcpy(tmp, a, 13);
    std::memcpy(a, b, 13);
    std::memcpy(b, tmp, 13);
  }
  r.title = lost < 1 ? base_title() : std::to_string(lost) + lex(Lx::cells_lost_by_ordering);
  wt();
}

// The result viewer and the keep question: the next command code.
int result_viewer(Run& r) {
  int next = kCmd;
  for (;;) {
    bool done = false;
    blank_viewer(r);
    const int code = prttab(r.rbuf.get(), r.cbuf.get(), r.nr, r.nc, r.table.get(), nullptr, r.rm.get(), nullptr,
                            r.cm.get(), nullptr, &r.total, &r.total2, r.layout, r.extremes, r.decimals,
                            r.title.c_str());
    if (code == -1 || code == 1) {
      done = true;
    } else if (code == 0) {
      next = IND4 ? kCmd : 0;
      done = true;
    } else if (code == 62) {
      if (!change_format(&r.extremes, &r.decimals, &r.layout)) {
        next = 0;
        done = true;
      }
    } else if (code == 64) {
      if (!chart(r, r.table.get(), r.rbuf.get(), r.cbuf.get())) {
        next = 0;
        done = true;
      }
    }
    if (!done) continue;
    const int answer = no_yes(lex(Lx::keep_table_as_ready_made_table));
    if (answer == key::kEsc) {
      // Esc at the question returns to the table, so a leave code chosen earlier is withdrawn.
      next = kCmd;
      continue;
    }
    if (answer == 1) {
      // The old ready-made table can be freed only now, since conttb1 and the label copies in
      // build_result read from it.
      if (MATR) _free(MATR, "blockrev", __LINE__);
      if (RNAMES) _free(RNAMES, "blockrev", __LINE__);
      if (CNAMES) _free(CNAMES, "blockrev", __LINE__);
      // release passes ownership to the globals; otherwise the arrays would go when Run is
      // destroyed and the globals would point to freed memory.
      MATR = r.table.release();
      RNAMES = r.rbuf.release();
      CNAMES = r.cbuf.release();
      ROWS = r.nr;
      COLUMNS = r.nc;
      IND5 = 1;
    }
    return next;
  }
}

// Choosing the table: 1 chosen, else -(next command code) - 1.
int choose(Run& r) {
  for (;;) {
    online_help(lex(Lx::choose_two_vars_or_table));
    char names[2][9];
    const int k = catal(0, names, -2, 'q');
    if (k == 0) return -1;
    if (k == -2) {
      if (!IND5 || !MATR || ROWS < 1 || COLUMNS < 1) return -kCmd - 1;
      MTR = 1;
      r.nr = ROWS;
      r.nc = COLUMNS;
      r.rlabels = RNAMES;
      r.clabels = CNAMES;
      return 1;
    }
    if (k != 2) return -kCmd - 1;
    MTR = 0;
    r.row = searchname(names[0]);
    r.col = searchname(names[1]);
    if (r.row < 0 || r.col < 0) return -kCmd - 1;
    NO = static_cast<int>(V[r.row]->nval);
    if (V[r.row]->nval != V[r.col]->nval) {
      warn(lex(Lx::variables_differ_in_number));
      if (ifsmth(-1, " ") == 0 && !IND4) return -1;
      continue;
    }
    r.nr = V[r.row]->U.Q.grd;
    r.nc = V[r.col]->U.Q.grd;
    if (r.nr < 1 || r.nc < 1) {
      // A variable without categories gives no table.
      warn(lex(Lx::nothing_is_left_to_analyse));
      if (ifsmth(-1, " ") == 0 && !IND4) return -1;
      continue;
    }
    r.rlabels = V[r.row]->U.Q.cnm;
    r.clabels = V[r.col]->U.Q.cnm;
    return 1;
  }
}

// One pass through the command: choose, allocate, count, show, ask for a threshold, order and show
// the result. Returns the next command code.
int run() {
  Run r;
  const int c = choose(r);
  if (c < 0) return -c - 1;
  const int mx = std::max(r.nr, r.nc);
  const long cells = static_cast<long>(r.nr) * r.nc;
  // A block pass needs at most one pair per row or column; the quasi-block
  // ordering at most one per iteration.
  r.capacity = std::max(mx, ITER1);
  r.rswaps = TrackedArray<SwapPair>(static_cast<size_t>(r.capacity), "blockrev", __LINE__);
  r.cswaps = TrackedArray<SwapPair>(static_cast<size_t>(r.capacity), "blockrev", __LINE__);
  r.rbuf = TrackedArray<char>(static_cast<size_t>(mx) * 13, "blockrev", __LINE__);
  r.cbuf = TrackedArray<char>(static_cast<size_t>(mx) * 13, "blockrev", __LINE__);
  r.list = TrackedArray<BlockCell>(cells, "blockrev", __LINE__);
  r.table = TrackedArray<double>(cells, "blockrev", __LINE__);
  r.rm = TrackedArray<double>(mx, "blockrev", __LINE__);
  r.cm = TrackedArray<double>(mx, "blockrev", __LINE__);
  r.rflag = TrackedArray<char>(mx, "blockrev", __LINE__);
  r.cflag = TrackedArray<char>(mx, "blockrev", __LINE__);
  if (!r.rswaps || !r.cswaps || !r.rbuf || !r.cbuf || !r.list || !r.table || !r.rm || !r.cm || !r.rflag || !r.cflag)
    return no_memory();
  // The failure mark is cleared first so that the test after conttb tells only of this reading; a
  // table counted from a failed read is not shown.
  clear_disk_failure();
  conttb(r.table.get(), r.row, r.col, MTR, cells);
  if (disk_read_failed()) return kCmd;
  comp_margs(r.table.get(), r.nr, r.nc, r.rm.get(), r.cm.get(), &r.total);
  // A ready-made table has no objects of its own, so its total stands in for their number when
  // build_result works out the loss.
  if (MTR) NO = static_cast<int>(r.total);
  r.title = base_title();
  for (long k = 0; k < cells; ++k)
    if (r.table[k] != std::floor(r.table[k])) r.layout = 320;

  // The first viewing shows the table as the user chose it; it is turned only afterwards, and at
  // most once.
  bool transposed = false;
  for (;;) {
    const int v = first_viewer(r);
    if (v < 0) return -v - 1;
    if (!transposed) {
      const int t = transpose(r);
      if (t < 0) return -t - 1;
      transposed = true;
    }
    // Thresholds until a result is shown or the user leaves.
    for (;;) {
      const double t = threshold();
      if (t == DMISVAL) {
        if (IND4) break;  // back to the table
        return 0;
      }
      int below = 0;
      // A flag that is still 1 after the scan marks a row or column without any low cell.
      std::fill(r.rflag.get(), r.rflag.get() + r.nr, 1);
      std::fill(r.cflag.get(), r.cflag.get() + r.nc, 1);
      for (int i = 0; i < r.nr; ++i)
        for (int j = 0; j < r.nc; ++j)
          if (r.table[static_cast<long>(i) * r.nc + j] < t) {
            ++below;
            r.rflag[i] = 0;
            r.cflag[j] = 0;
          }
      const int method = confirm(lex(Lx::reveal_blocks), lex(Lx::order_by_quasi_blocks));
      // Esc in the choice of the method goes back to the threshold.
      if (method == 0 && IND4) continue;
      bool quasi = method == 0;
      // An earlier attempt may have left exchanges behind, and they must not be applied again.
      r.nrs = r.ncs = 0;
      if (!quasi) {
        online_help(lex(Lx::searching_blocks_esc_stop));
        // A row that is high throughout links all columns, and so all high cells, into one block;
        // the same holds for a full column.
        const bool full = std::find(r.rflag.get(), r.rflag.get() + r.nr, 1) != r.rflag.get() + r.nr ||
                          std::find(r.cflag.get(), r.cflag.get() + r.nc, 1) != r.cflag.get() + r.nc;
        int choice = 0;
        // Two blocks need at least nr + nc - 2 low cells. In a 3 x 4 table even a block of one
        // cell needs 3 low cells in its row and 2 in its column, 5 in all. With fewer, the search
        // is skipped.
        if (below < r.nr + r.nc - 2 || full) {
          warn(lex(Lx::threshold_cannot_separate));
          if (ifsmth(-1, " ") == 0) {
            if (IND4) continue;
            return 0;
          }
          choice = choices(10);
          if (choice == 0) return IND4 ? kCmd : 0;
        } else {
          int blocks = 0;
          const int count = find_blocks(r.table.get(), r.nr, r.nc, t, r.list.get(), &blocks);
          if (count < 0) return no_memory();
          if (blocks > 1) {
            notice(lex(Lx::number_of_blocks) + std::to_string(blocks), static_cast<int>(std::strlen(lex(Lx::number_of_blocks))));
            honatick(3);
            process();
            online_help(lex(Lx::please_wait));
            if (block_swaps(r.list.get(), count, blocks, r.rswaps.get(), &r.nrs, r.cswaps.get(), &r.ncs,
                            r.capacity) < 0)
              return no_memory();
          } else {
            // No high cell at all is no block either; say how many.
            if (blocks == 0) notice(lex(Lx::number_of_blocks) + std::string("0"), static_cast<int>(std::strlen(lex(Lx::number_of_blocks))));
            else notice(lex(Lx::only_one_block), static_cast<int>(std::strlen(lex(Lx::number_of_blocks))));
            warn(lex(Lx::threshold_cannot_separate));
            if (ifsmth(-1, " ") == 0) {
              if (IND4) continue;
              return 0;
            }
            choice = choices(11);
            if (choice == 0) {
              if (IND4) continue;
              return 0;
            }
          }
        }
        // Choice is still 0 when blocks were found, and the code then goes straight on to the
        // result with the exchanges from block_swaps.
        if (choice == 1) continue;
        if (choice == 3) return kCmd;
        quasi = choice == 2;
      }
      if (quasi) {
        // The quasi-block ordering fills the same exchange arrays as block_swaps, so build_result
        // need not know which method was used.
        const int q = quasiblk(r.table.get(), r.nr, r.nc, r.rswaps.get(), r.cswaps.get(), &r.nrs, &r.ncs,
                               r.capacity);
        if (q == 0) {
          if (IND4) continue;
          return 0;
        }
        // Without memory there is no ordering to show.
        if (q == -1) return kCmd;
        if (q == -2) return 0;
      }
      build_result(r, t);
      return result_viewer(r);
    }
  }
}

}  // namespace

// MTR is cleared before and after so that the choice of the ready-made table lasts for this run
// only. The Run object is already gone when frmem is called, so no borrowed label pointer is left
// in use.
int blockrev() {
  workarea_set();
  MTR = 0;
  const int next = run();
  MTR = 0;
  if (EACHREAD) frmem();
  return next;
}
