// Counting of two-way tables: all objects, or those on which control
// variables take chosen categories; margins; slices of a model table.
#include "tables/table.h"

#include <algorithm>
#include <cstring>

#include "database/globals.h"
#include "database/param.h"
#include "shell/globals.h"

namespace {

// Objects the pair can be read on: the shorter of the two value arrays.
int pair_objects(int row, int col) {
  // Objects past the end of the shorter array have no partner value, so with 100 row values and 80
  // column values only the first 80 objects are paired.
  return static_cast<int>(std::min(V[row]->nval, V[col]->nval));
}

// Category index in range, or IMISVAL.
inline int checked(int value, int grd) { return value >= 0 && value < grd ? value : IMISVAL; }

}  // namespace

int cat_value(int var, int obj) {
  const VARREF* v = V[var];
  // The index array is used only when it exists and EACHREAD is off; otherwise get_ival fetches
  // the value. obj is not checked here against nval, so callers must bound it first, as
  // pair_objects and ifcond do.
  const int raw = (EACHREAD || !v->U.Q.ptr) ? get_ival(var, obj) : v->U.Q.ptr[obj];
  return checked(raw, v->U.Q.grd);
}

void table_dims(int row, int col, int ready, int* nr, int* nc) {
  if (ready) {
    *nr = ROWS;
    *nc = COLUMNS;
  } else {
    *nr = V[row]->U.Q.grd;
    *nc = V[col]->U.Q.grd;
  }
}

double conttb(double* table, int row, int col, int ready, long cells) {
  if (ready) {
    const long n = static_cast<long>(ROWS) * COLUMNS;
    // The capacity test comes before the first write, so a refusal leaves table as it was. This
    // path also returns without touching NO.
    if (cells >= 0 && n > cells) return -1;
    double sum = 0;
    for (long i = 0; i < n; ++i) {
      table[i] = MATR[i];
      sum += MATR[i];
    }
    return sum;
  }
  const int nr = V[row]->U.Q.grd;
  const int nc = V[col]->U.Q.grd;
  if (cells >= 0 && static_cast<long>(nr) * nc > cells) return -1;
  std::fill(table, table + static_cast<long>(nr) * nc, 0.0);
  // NO takes the row variable's own count even when the column variable is shorter: with 100 and
  // 80 values NO is 100, though only 80 objects are read.
  NO = static_cast<int>(V[row]->nval);
  const int n = pair_objects(row, col);
  double total = 0;
  const int* rp = V[row]->U.Q.ptr;
  const int* cp = V[col]->U.Q.ptr;
  if (!EACHREAD && rp && cp) {
    // In memory: one tight pass over the two index arrays.
    for (int obj = 0; obj < n; ++obj) {
      // As unsigned, a negative index becomes a huge number, so the single comparison with nr or
      // nc rejects both negative and too large values.
      const unsigned r = static_cast<unsigned>(rp[obj]);
      const unsigned c = static_cast<unsigned>(cp[obj]);
      if (r >= static_cast<unsigned>(nr) || c >= static_cast<unsigned>(nc)) continue;
      table[r * nc + c] += 1.0;
      total += 1.0;
    }
    return total;
  }
  // The slower path goes through cat_value for each object. The row is tested first, which spares
  // the column lookup when the row is missing.
  for (int obj = 0; obj < n; ++obj) {
    const int r = cat_value(row, obj);
    if (r == IMISVAL) continue;
    const int c = cat_value(col, obj);
    if (c == IMISVAL) continue;
    table[r * nc + c] += 1.0;
    total += 1.0;
  }
  return total;
}

void compcont(int row, int col, int n, const int16_t* controls, const int16_t* cats, double* table) {
  const int nr = V[row]->U.Q.grd;
  const int nc = V[col]->U.Q.grd;
  std::fill(table, table + static_cast<long>(nr) * nc, 0.0);
  const int objects = pair_objects(row, col);
  for (int obj = 0; obj < objects; ++obj) {
    // With n = 2 there are no controls, ifcond holds for each object and the full two-way table
    // results. NO is not set and no total is returned; layered gets its total from comp_margs.
    if (!ifcond(obj, n - 2, controls, cats)) continue;
    const int r = cat_value(row, obj);
    if (r == IMISVAL) continue;
    const int c = cat_value(col, obj);
    if (c == IMISVAL) continue;
    table[r * nc + c] += 1.0;
  }
}

void comp_margs(const double* table, int nr, int nc, double* rmarg, double* cmarg, double* total) {
  *total = 0;
  // The row margins grow across all passes of the column loop below, so they must be zeroed before
  // it starts, while a column margin is finished within one pass.
  for (int i = 0; i < nr; ++i) rmarg[i] = 0;
  for (int j = 0; j < nc; ++j) {
    double cm = 0;
    for (int i = 0; i < nr; ++i) {
      const double v = table[static_cast<long>(i) * nc + j];
      // The comparison is exact, so a cell counts as excluded only if the marker was stored
      // unchanged. The 2 x 2 table 5, EXCLUDED_CELL, 1, 2 gives row margins 5 and 3, column
      // margins 6 and 2, total 8.
      if (v == EXCLUDED_CELL) continue;
      rmarg[i] += v;
      cm += v;
    }
    cmarg[j] = cm;
    *total += cm;
  }
}

int ifcond(int obj, int k, const int16_t* vars, const int16_t* cats) {
  for (int i = 0; i < k; ++i) {
    // The callers' loop is bounded by the row and column variables only; a control variable with
    // fewer values fails the condition here instead of being read past its end.
    if (obj >= static_cast<int>(V[vars[i]]->nval)) return 0;
    const int c = cat_value(vars[i], obj);
    if (c == IMISVAL || c != cats[i]) return 0;
  }
  return 1;
}

int ifconda(int obj, int k, const int16_t* vars, const int16_t* counts, const int16_t* const* lists) {
  for (int i = 0; i < k; ++i) {
    if (obj >= static_cast<int>(V[vars[i]]->nval)) return 0;
    const int c = cat_value(vars[i], obj);
    if (c == IMISVAL) return 0;
    bool found = false;
    // Categories within one list are alternatives, while the variables must all match. An empty
    // list (counts[i] of 0) therefore rejects the object.
    for (int j = 0; j < counts[i] && !found; ++j) found = lists[i][j] == c;
    if (!found) return 0;
  }
  return 1;
}

int compcont1(int row, int col, int n, const int16_t* controls, const int16_t* cats, double* observed,
              double* fitted, const LlaView& model) {
  // Strides: the first variable of the model table varies fastest.
  long stride[16];
  long s = 1;
  const int m = std::min(model.m, 16);
  for (int j = 0; j < m; ++j) {
    // For category counts 2, 3, 4 the strides are 1, 2, 6.
    stride[j] = s;
    s *= model.g[j];
  }
  // The pair may come in either order of the model's list.
  int h = -1, w = -1;
  for (int j = 0; j < m; ++j) {
    if (model.var[j] == row && h < 0) h = j;
    else if (model.var[j] == col && w < 0) w = j;
  }
  if (h < 0 || w < 0) return 0;
  long base = 0;
  // Each model variable outside the pair must be fixed by a control, or the function gives up
  // before writing any output. cats is not range-checked, so it must hold valid category indices.
  for (int p = 0; p < m; ++p) {
    if (p == h || p == w) continue;
    int found = -1;
    for (int c = 0; c < n - 2; ++c)
      if (controls[c] == model.var[p]) found = c;
    if (found < 0) return 0;
    base += stride[p] * cats[found];
  }
  // The slice is sized by the model's category counts, so observed and fitted must each hold g[h]
  // * g[w] cells.
  const int nr = model.g[h];
  const int nc = model.g[w];
  for (int j = 0; j < nc; ++j)
    for (int i = 0; i < nr; ++i) {
      // With strides 1, 2, 6, the third variable as row, the first as column and the second fixed
      // at category 2, base is 4 and cell (1, 1) is read from 1 + 4 + 6 = 11.
      const long index = j * stride[w] + base + i * stride[h];
      observed[static_cast<long>(i) * nc + j] = model.observed[index];
      fitted[static_cast<long>(i) * nc + j] = model.fitted[index];
    }
  return 1;
}
