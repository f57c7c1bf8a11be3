// blockrev: block structure of a two-way table (command 19). Rows and
// columns are renumbered so that the cells at or above a threshold gather
// into blocks on the diagonal (block revealing), or pairwise exchanges
// bring the mass of the table into a diagonal band (quasi-block ordering,
// quasiblk.h). Cells below the threshold are blanked in the result.
#pragma once
#include <cstdint>

// One high cell: its block (1, 2, ...; 0 marks a free record) and place.
struct BlockCell {
  int16_t block, row, col;
};

// Exchange positions a and b.
struct SwapPair {
  int16_t a, b;
};

// The high cells of row `row` (of nc columns) not yet in the list are
// appended at *pos as (block, row, column); in_list (nr x nc flags) marks
// them. Returns how many were appended.
int rowchk(const double* table, int nc, int row, double t, BlockCell* list, int* pos, int block, char* in_list);
// The same for column `col` of an nr x nc table.
int colchk(const double* table, int nr, int nc, int col, double t, BlockCell* list, int* pos, int block,
           char* in_list);
// -1 when the cell is already in the list of count records, else count
// (the index of the first free record).
int ifex(int row, int col, const BlockCell* list, int count);

// Split the cells >= t into connected blocks (two high cells are connected
// when they share a row or a column). list has room for nr x nc records
// and is cleared first. Returns the number of records; *blocks the number
// of blocks. -1 when the flag array cannot be allocated.
int find_blocks(const double* table, int nr, int nc, double t, BlockCell* list, int* blocks);

// Shell sort of count records by row (key 1) or column (key 2).
void sortarr(BlockCell* records, int count, int key);

// From the block-sorted list: the swap pairs that number the rows (key 1)
// or columns (key 2) holding high cells 0, 1, 2, ... in the order of their
// first appearance. The records' fields are renumbered on the way. Appends
// to swaps (room for capacity pairs) and returns the new swap count, or -1
// when the list would overflow.
int revchanges(BlockCell* list, int count, int key, SwapPair* swaps, int nswaps, int capacity);

// Both swap lists of block revealing: each block sorted by row, then by
// column. -1 when a list would overflow, else 1.
int block_swaps(BlockCell* list, int count, int blocks, SwapPair* rows, int* nrows, SwapPair* cols, int* ncols,
                int capacity);

// Position of index x after the swaps are applied in order.
int apply_swaps(int x, const SwapPair* swaps, int n);

// The reordered table (nr x nc after any transposition): the ready-made
// table (ready set, read from MATR, transposed when nr differs from ROWS),
// or the counts of row x col variables over objects 0 .. objects - 1.
// Ready-made values below t become EXCLUDED_CELL; counts with 0 < n < t
// too, empty cells stay 0.
void conttb1(double* table, int row, int col, int ready, int nr, int nc, int objects, double t,
             const SwapPair* rows, int nrows, const SwapPair* cols, int ncols);
