// sme: the matrix editor, a frequency table typed as a matrix of numbers
// with named rows and columns, kept as the ready-made table.
#pragma once

// The matrix being edited: r rows of c values (DMISVAL empty), names of
// 13 bytes each.
struct SmeMatrix {
  int r = 0, c = 0;
  double* v = nullptr;
  char* rn = nullptr;
  char* cn = nullptr;
};
SmeMatrix& sme_matrix();

// A new matrix of r x c empty cells with numbered names (0 no memory), or
// the ready-made table when fill_from_table is set.
int sme_open(int r, int c, int fill_from_table);
// Rows before `at` (count of them, zero values named by position); 0 no
// memory. Columns when columns is set.
int sme_insert(int at, int count, int columns);
void sme_remove(int at, int count, int columns);
// Copy count rows (columns) from `from` onto those from `to`, growing the
// matrix when needed (new ones 0); 0 no memory.
int sme_copy(int from, int to, int count, int columns);
// Exchange row (column) a and b with their names.
void sme_swap(int a, int b, int columns);
// Store typed text in a cell: 1 stored, 0 not a number.
int sme_store(int row, int col, const char* text);

int matrix_editor(int* columns, int* rows, const unsigned char* attributes, int first, int* ascii, int* scan);
int good_end();
void bad_end();
int if_rows(const char* first, const char* second);
void pd_putch(int character, int row, int column);
void dset_attr(unsigned char* screen, int top, int left, int bottom, int right, int attribute);
void hide_cursor1();
