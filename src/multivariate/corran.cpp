// corran: correspondence analysis (command 15). Chooses the data, builds
// the matrix of the simple or the multiple form, finds the principal
// inertias (sym_eigen) and shows them, computes the standard coordinates
// and hands over to the results menu.
#include "multivariate/corran.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/command_codes.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/globals.h"
#include "database/param.h"
#include "multivariate/add.h"
#include "multivariate/corrserv.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

int ordin = 0;
int transpose = 0;
double spur = 0;
int ACCUR = 5;

namespace {

constexpr int kCode = Cmd::correspondence;

// After a message: F10 or a hot key ends the command with 0, any other
// answer with the command's own code.
int end_after_wait() {
  const int r = ifsmth(-1, " ");
  return r == 0 && !IND4 ? 0 : kCode;
}

int no_memory() {
  warn(lex(Lx::no_memory));
  return end_after_wait();
}

// Copy text into line at pos, at most width characters.
void put_field(char* line, int pos, const char* text, int width) {
  const int n = std::min(static_cast<int>(std::strlen(text)), width);
  std::memcpy(line + pos, text, static_cast<size_t>(n));
}

// A share of the total inertia in percent. A sum of axes that equals the
// total up to the rounding of the additions is 100, whatever the last
// bits of the eigensolver.
double percent(double x) {
  if (!(spur > 0)) return 0;
  return std::fabs(x - spur) <= 1e-12 * spur ? 100 : 100 * x / spur;
}

// The outcome of the selection dialogue.
enum class Pick { matrix, variables, again, leave15, leave0 };

// Checks the chosen variables and fills the run's variable list and
// offsets (row variable first in the simple form).
Pick check_variables(CorrRun& run, const char (*names)[9], int k) {
  run.vars = TrackedArray<int>(static_cast<size_t>(k) + 1, "corran", __LINE__);
  run.cum = TrackedArray<int>(static_cast<size_t>(k) + 1, "corran", __LINE__);
  if (!run.vars || !run.cum) return no_memory() ? Pick::leave15 : Pick::leave0;
  for (int i = 0; i < k; ++i) {
    run.vars[i] = searchname(names[i]);
    if (run.vars[i] < 0) return Pick::leave15;
  }
  NO = static_cast<int>(V[run.vars[0]]->nval);
  if (NO > kMaxObjects) {
    warn1(lex(Lx::too_many_objects_for_analysis), 4);
    return Pick::leave15;
  }
  for (int i = 0; i < k; ++i)
    if (static_cast<int>(V[run.vars[i]]->nval) != NO) {
      warn(lex(Lx::variables_differ_in_number));
      if (!ifsmth(-1, " ") && !IND4) return Pick::leave0;
      return Pick::again;
    }
  run.Q = k;
  ordin = k == 2 ? 1 : 0;
  if (ordin && V[run.vars[1]]->U.Q.grd > V[run.vars[0]]->U.Q.grd) std::swap(run.vars[0], run.vars[1]);
  run.cum[0] = 0;
  for (int v = 0; v < k; ++v) run.cum[v + 1] = run.cum[v] + std::max(0, V[run.vars[v]]->U.Q.grd);
  run.J = run.cum[k];
  run.G = run.J;
  if (ordin) {
    run.nr = V[run.vars[0]]->U.Q.grd;
    run.nc = V[run.vars[1]]->U.Q.grd;
    run.n = run.nc;
  } else {
    run.n = run.J;
  }
  // Pairs noted as independent in the variables' lists.
  int pairs = 0;
  for (int j = 0; j < k; ++j)
    for (int l = j + 1; l < k; ++l) {
      const VARREF* a = V[run.vars[j]];
      const VARREF* b = V[run.vars[l]];
      if (!read_list(b->U.Q.indep, a->name)) continue;
      char text[200];
      std::snprintf(text, sizeof text, "\"%s%s%s%s", a->name, lex(Lx::and_quoted_2), b->name, lex(Lx::are_dependent_see_their_lists));
      warn(text);
      if (!ifsmth(-1, " ")) return IND4 ? Pick::again : Pick::leave0;
      if (++pairs >= k - 1) {
        warn(lex(Lx::too_many_dependent_variables));
        ifsmth(-1, " ");
        return IND4 ? Pick::again : Pick::leave0;
      }
    }
  return Pick::variables;
}

// The ready-made table: every cell must be non-negative.
Pick check_matrix(CorrRun& run) {
  if (!IND5 || !MATR || ROWS < 1 || COLUMNS < 1) return Pick::leave15;
  const long cells = static_cast<long>(ROWS) * COLUMNS;
  for (long i = 0; i < cells; ++i)
    if (!(MATR[i] >= 0)) {
      warn1(lex(Lx::table_holds_negative_value_2), 3);
      return Pick::leave15;
    }
  ordin = 1;
  MTR = 1;
  transpose = ROWS < COLUMNS ? 1 : 0;
  run.nr = transpose ? COLUMNS : ROWS;
  run.nc = transpose ? ROWS : COLUMNS;
  run.n = run.nc;
  run.G = run.J = run.nr + run.nc;
  run.Q = 2;
  return Pick::matrix;
}

// The proportions of the simple form and its matrix. 1 done; on a failure
// -(r + 1), where r is the command's result.
int build_simple(CorrRun& run, double* s, const long* start) {
  const long cells = static_cast<long>(run.nr) * run.nc;
  run.p = TrackedArray<double>(static_cast<size_t>(cells), "corran", __LINE__);
  run.r = TrackedArray<double>(static_cast<size_t>(run.nr), "corran", __LINE__);
  run.c = TrackedArray<double>(static_cast<size_t>(run.nc), "corran", __LINE__);
  if (!run.p || !run.r || !run.c) return -no_memory() - 1;
  if (MTR) {
    for (int i = 0; i < ROWS; ++i)
      for (int j = 0; j < COLUMNS; ++j) {
        const double x = MATR[static_cast<long>(i) * COLUMNS + j];
        if (transpose) run.p[static_cast<long>(j) * run.nc + i] = x;
        else run.p[static_cast<long>(i) * run.nc + j] = x;
      }
  } else {
    clear_disk_failure();
    conttb(run.p.get(), run.vars[0], run.vars[1], 0, cells);
    if (disk_read_failed()) return -kCode - 1;
  }
  if (!simple_matrix(run.p.get(), run.nr, run.nc, run.r.get(), run.c.get(), s, start, &spur)) {
    warn1(lex(Lx::row_or_column_of_table), 3);
    return -kCode - 1;
  }
  return 1;
}

// The Burt matrix of the multiple form (results as build_simple), counted
// in one pass over the objects. A missing category takes no part in any
// pair, and the frequencies refer to the objects where the variable is
// present, so an object without any known category changes nothing.
int build_multiple(CorrRun& run, double* s, const long* start) {
  const int q = run.Q, J = run.J;
  run.f = TrackedArray<double>(static_cast<size_t>(J), "corran", __LINE__);
  TrackedArray<int> cats(static_cast<size_t>(q), "corran", __LINE__);
  TrackedArray<double> counts(static_cast<size_t>(J), "corran", __LINE__);
  if (!run.f || !cats || !counts) return -no_memory() - 1;
  spur = static_cast<double>(J) / q - 1;
  clear_disk_failure();
  for (int o = 0; o < NO; ++o) {
    for (int v = 0; v < q; ++v) cats[v] = cat_value(run.vars[v], o);
    if (disk_read_failed()) return -kCode - 1;
    for (int v = 0; v < q; ++v) {
      if (cats[v] < 0) continue;
      const int a = run.cum[v] + cats[v];
      for (int u = 0; u <= v; ++u)
        if (cats[u] >= 0) s[start[a] + run.cum[u] + cats[u]] += 1;
    }
  }
  for (int v = 0; v < q; ++v) {
    double present = 0;
    for (int j = run.cum[v]; j < run.cum[v + 1]; ++j) present += s[start[j] + j];
    for (int j = run.cum[v]; j < run.cum[v + 1]; ++j) {
      counts[j] = s[start[j] + j];
      run.f[j] = present > 0 ? counts[j] / present : 0;
    }
  }
  burt_standardize(s, start, J, run.f.get(), counts.get());
  return 1;
}

// Matrix, eigenvalues and coordinates of a chosen data set; then the
// results menu. Returns the command's result.
int analyse(CorrRun& run) {
  workarea_set();
  const int n = run.n, G = run.G;
  const size_t packed = static_cast<size_t>(n) * (static_cast<size_t>(n) + 1) / 2;
  TrackedArray<double> s(packed, "corran", __LINE__);
  TrackedArray<long> start(static_cast<size_t>(n) + 1, "corran", __LINE__);
  run.values = TrackedArray<double>(static_cast<size_t>(std::max(G, 1)), "corran", __LINE__);
  if (!s || !start || !run.values) return no_memory();
  // A matrix of order n has at most n axes.
  int m = std::min(G, std::max(n, 2));
  while (m >= 2 && !enough(8L * G * m)) --m;
  if (m < 2) return no_memory();
  TrackedArray<double> vec(static_cast<size_t>(std::max(n, 1)) * m, "corran", __LINE__);
  if (!vec) return no_memory();
  process();
  online_help(lex(Lx::please_wait));
  tri_starts(n, start.get());
  const int built = ordin ? build_simple(run, s.get(), start.get()) : build_multiple(run, s.get(), start.get());
  if (built < 0) return -built - 1;

  prepdisp();
  const int r = eigvrp(&m, n, s.get(), start.get(), run.values.get(), vec.get(), run.Q);
  if (r == 0) return 0;
  if (r < 0) return kCode;
  if (m == 0) {
    warn(lex(Lx::nothing_is_left_to_analyse));
    return end_after_wait();
  }
  s.reset();
  run.m = m;
  run.coords = TrackedArray<double>(static_cast<size_t>(G) * m, "corran", __LINE__);
  if (!run.coords) return no_memory();
  if (ordin)
    simple_coords(run.p.get(), run.nr, run.nc, run.r.get(), run.c.get(), run.values.get(), m, vec.get(),
                  run.coords.get());
  else {
    std::memcpy(run.coords.get(), vec.get(), sizeof(double) * static_cast<size_t>(G) * m);
    multiple_coords(run.J, run.Q, run.f.get(), m, run.coords.get());
  }
  vec.reset();

  wt();
  online_help(lex(Lx::press_any_key_to_go_on));
  if (!ifsmth(-1, " ")) return IND4 ? kCode : 0;
  return corr_results(run);
}

}  // namespace

void eigen_line(int i, double value, double cumulated, char* out) {
  std::memset(out, ' ', 44);
  out[44] = '\0';
  for (int pos : {0, 4, 17, 30, 43}) out[pos] = static_cast<char>(VBAR);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", i + 1);
  const int len = static_cast<int>(std::strlen(buf));
  put_field(out, len > 2 ? 1 : 2, buf, 3);
  ftoa(value, ACCUR, buf);
  put_field(out, 6, buf, std::min(ACCUR, 10));
  ftoa(percent(value), 5, buf);
  put_field(out, 19, buf, 5);
  ftoa(percent(cumulated), 5, buf);
  put_field(out, 32, buf, 5);
}

void eigen_close_line(char* out) {
  std::memset(out, HBAR, 44);
  out[44] = '\0';
  out[0] = static_cast<char>(CORNLDN);
  for (int pos : {4, 17, 30}) out[pos] = static_cast<char>(JOINUP);
  out[43] = static_cast<char>(CORNRDN);
}

void prepdisp() {
  workarea_set();
  process();
  d_write(SCR, lex(Lx::eigenvalue_table_heading), 4, 19);
  frame(3, 19, 5, 23);
  frame(3, 23, 5, 36);
  frame(3, 36, 5, 49);
  frame(3, 49, 5, 62);
  char join[45];
  std::memset(join, HBAR, 44);
  join[44] = '\0';
  join[0] = static_cast<char>(JOINRG);
  for (int pos : {4, 17, 30}) join[pos] = static_cast<char>(CROSS);
  join[43] = static_cast<char>(JOINLF);
  d_write(SCR, join, 5, 19);
}

void dispres(int i, double value, double cumulated) {
  char line[45];
  eigen_line(i, value, cumulated, line);
  roll(6, 21, i, line);
  char close[45];
  eigen_close_line(close);
  d_write(SCR, close, std::min(6 + i + 1, 22), 19);
}

int eigvrp(int* m, int n, double* s, const long* start, double* values, double* vec, int q) {
  if (*m > n) *m = n;
  const int wanted = *m;
  const char* label = lex(Lx::iteration);
  d_write(SCR, label, 23, 35);
  const int counter_col = 36 + static_cast<int>(std::strlen(label));
  d_write(SCR, "1     ", 23, counter_col);
  online_help(lex(Lx::computing_esc_stop));
  // The axes come from a converged symmetric eigensolver in one pass; the
  // matrix is left as it is. Axes below the tolerance are not shown, so
  // their vectors are not made.
  const double floor = EPS3 * (ordin ? 1 : q) * (1 - 1e-9);
  const int found = sym_eigen(n, s, start, wanted, values, vec, floor);
  d_write(SCR, "      ", 23, counter_col);
  if (found < 0) {
    d_write(SCR, "                    ", 23, 30);
    warn(lex(found == -1 ? Lx::no_memory : Lx::no_convergence));
    const int r = ifsmth(-1, " ");
    return r == 0 && !IND4 ? 0 : -1;
  }
  *m = found;
  double sum = 0;
  for (int i = 0; i < found; ++i) {
    double lambda = ordin ? values[i] : values[i] / q;
    // A perfect association gives 1 up to rounding; it is shown as 1 - EPS3.
    if (std::fabs(lambda - 1) < 1e-9) lambda = 1 - EPS3;
    values[i] = lambda;
    // Equal eigenvalues may come out in either order by a rounding error.
    const bool ordered = i == 0 || lambda <= values[i - 1] * (1 + 1e-9);
    if (!(lambda >= EPS3 && ordered)) {
      *m = i;
      break;
    }
    // The stop key is polled once per axis shown.
    if (stopit()) {
      *m = i;
      break;
    }
    sum += lambda;
    dispres(i, lambda, sum);
  }
  d_write(SCR, "                    ", 23, 30);
  return 1;
}

int corran() {
  MTR = 0;
  ordin = 0;
  transpose = 0;
  spur = 0;
  ACCUR = corr_accur(EPS4);
  for (;;) {
    CorrRun run;
    Pick pick;
    {
      const int slots = std::max(nql(), 2);
      TrackedArray<char> list(static_cast<size_t>(9) * (slots + 1), "corran", __LINE__);
      if (!list) return no_memory();
      auto names = reinterpret_cast<char(*)[9]>(list.get());
      workarea_set();
      online_help(lex(Lx::choose_several_vars_enter));
      const int k = catal(0, names, 2002, 'q');
      online_help(lex(Lx::please_wait));
      if (k == 0) return 0;
      if (k == -1) return kCode;
      if (k == -2) pick = check_matrix(run);
      else if (k > 0) pick = check_variables(run, names, k);
      else return kCode;
    }
    if (pick == Pick::again) continue;
    if (pick == Pick::leave0) return 0;
    if (pick == Pick::leave15) return kCode;
    // ordin, MTR, transpose and spur keep their values for the maps.
    return analyse(run);
  }
}
