// Contingency tables: counting two-way tables of category variables (all
// objects, or those on which control variables take chosen categories),
// their margins, and the layered table viewers.
#pragma once
#include <cstdint>
#include <string>

// A cell with exactly this value is excluded: margins, statistics and the
// viewer skip it.
constexpr double EXCLUDED_CELL = 777.77;

// Rows and columns of the table that conttb fills for this pair: ROWS x
// COLUMNS of the ready-made table when ready is set, else the categories of
// the two variables.
void table_dims(int row, int col, int ready, int* nr, int* nc);

// Two-way table of row x col (row-major, grd(row) x grd(col)); returns the
// number of objects counted and sets NO to nval of the row variable. With
// ready set it copies the ready-made table instead and returns its sum.
// When cells >= 0 it is the capacity of table; a table that does not fit is
// not written and the result is -1. A category index outside the
// variable's categories counts as missing.
double conttb(double* table, int row, int col, int ready, long cells = -1);

// The table of the objects on which ifcond(object, n - 2, controls, cats)
// holds; n counts the row and column variables too.
void compcont(int row, int col, int n, const int16_t* controls, const int16_t* cats, double* table);

// Row and column margins and the total, leaving out excluded cells.
void comp_margs(const double* table, int nr, int nc, double* rmarg, double* cmarg, double* total);

// 1 when variable vars[i] has category cats[i] at obj for every i < k.
int ifcond(int obj, int k, const int16_t* vars, const int16_t* cats);
// 1 when the category of vars[i] at obj is among lists[i][0..counts[i]-1]
// for every i < k.
int ifconda(int obj, int k, const int16_t* vars, const int16_t* counts, const int16_t* const* lists);

// Category index of category variable var at obj, IMISVAL when missing or
// out of range (memory or disk, as the data mode says).
int cat_value(int var, int obj);

// Let the user choose one category of each of the k control variables
// named in names (9 bytes each) into cats; the dialogue boxes start at
// (top, left). 1 chosen, 0 cancelled.
int fixcats(int k, const char* names, int16_t* cats, int top, int left);

// Conditional tables of the n variables, layer by layer. 0 when the user
// leaves the dialogue (F10, hot key, failure), else 1.
int table(int n, const int16_t* vars);
// Title of a layer: "ROW x COLUMN/C1=cat;C2=cat;..." with "..." once the
// title is longer than 45 characters before a further control variable;
// at most 80 characters.
std::string layer_title(int row, int col, int k, const int16_t* controls, const int16_t* cats);

// What the layered viewer of a fitted model needs from the model table:
// m variables with their indices in V and category counts, observed counts
// and fitted values of every cell, the first variable varying fastest.
struct LlaView {
  int m;
  const int16_t* var;       // m indices into V
  const int16_t* g;         // m category counts
  const uint16_t* observed; // product of g cells
  const float* fitted;      // product of g cells
};

// Observed and fitted slice row x col of the model table at the chosen
// categories of the other variables (controls/cats, n - 2 of them).
// Returns 1, or 0 when a variable is not in the model table.
int compcont1(int row, int col, int n, const int16_t* controls, const int16_t* cats, double* observed,
              double* fitted, const LlaView& model);

// Observed and fitted slices of a model table of the n given variables.
int table1(int n, const int16_t* vars, const LlaView& model);

// Title line of the model-slice viewer.
extern char STRING[81];
