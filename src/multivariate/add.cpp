// add: the results menu of correspondence analysis. Each pass carries out
// one action: the eigenvalue table, a map, the per-axis reports or the
// saving of object scores as new continuous variables.
#include "multivariate/add.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/subcatal.h"
#include "database/varfile.h"
#include "multivariate/add1.h"
#include "multivariate/corran.h"
#include "multivariate/corrserv.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

constexpr int kCode = Cmd::correspondence;
constexpr int kWidth = 80;

// What one pass of the menu was asked for.
struct Options {
  bool objects = false, categories = false, supplementary = false;
  bool eigen = false, reports = false, save = false, leave = false;
  // The three kinds of points can be marked together and then share one map.
  bool map() const { return objects || categories || supplementary; }
};

// A refused allocation: 1 back to the menu, 0 (F10) leave the command.
int refused() {
  warn(lex(Lx::no_memory));
  // The || binds tighter than the ?:, so a nonzero answer from ifsmth or a set IND4 gives 1, and
  // only both being zero gives 0.
  return ifsmth(-1, " ") || IND4 ? 1 : 0;
}

// Draws the framed menu of the given entries from row 7, column 28, and
// returns the length of the longest one.
int draw_menu(const std::vector<Lx>& items) {
  int L = 0;
  for (Lx e : items) L = std::max(L, static_cast<int>(std::strlen(lex(e))));
  // The limit of 46 keeps the right edge of the frame at column 76 or less, inside the area up to
  // column 80 that the callers save.
  L = std::min(L, 46);
  // Entries start at row 7, so four entries end the frame at row 11 and seven at row 14. The
  // callers save and select over these fixed rows, and a new entry means changing them too.
  const int bottom = 6 + static_cast<int>(items.size()) + 1;
  set_window_attr(6, 26, bottom, 30 + L, 7, 1, 0);
  clear_text_window(SCR, 6, 26, bottom, 30 + L);
  frame(6, 26, bottom, 30 + L);
  for (size_t i = 0; i < items.size(); ++i) {
    std::string s = lex(items[i]);
    if (static_cast<int>(s.size()) > L) s.resize(static_cast<size_t>(L));
    d_write(SCR, s.c_str(), 7 + static_cast<int>(i), 28);
  }
  return L;
}

// The menu of one pass: 1 chosen, 0 cancelled.
int ask_options(Options& o) {
  o = Options{};
  // With MTR set there is a shorter menu with a single choice, without objects, supplementary
  // variable or saving of scores.
  if (MTR) {
    const std::vector<Lx> items = {Lx::eigenvalues, Lx::categories_heading, Lx::reports_on_axes, Lx::leave};
    SavedRect saved(6, 26, 11, 80);
    const int L = draw_menu(items);
    const int row = select(0, 7, 27, 10, 29 + L, 7);
    saved.restore();
    if (row == 0) return 0;
    o.eigen = row == 7;
    o.categories = row == 8;
    o.reports = row == 9;
    o.leave = row == 10;
    return 1;
  }
  const std::vector<Lx> items = {Lx::objects, Lx::categories_heading, Lx::supplementary_variable,
                                 Lx::eigenvalues, Lx::reports_on_axes, Lx::save_object_scores,
                                 Lx::leave};
  SavedRect saved(6, 26, 14, 80);
  const int L = draw_menu(items);
  int rows[3] = {};
  const int k = mulselct(0, 7, 27, 13, L + 29, 7, 3, rows);
  saved.restore();
  if (k == 0) return 0;
  // Row 7 is the first entry, so the case numbers follow the order of `items` above; moving an
  // entry there means moving its case here.
  for (int i = 0; i < k; ++i) switch (rows[i] - 7) {
      case 0: o.objects = true; break;
      case 1: o.categories = true; break;
      case 2: o.supplementary = true; break;
      case 3: o.eigen = true; break;
      case 4: o.reports = true; break;
      case 5: o.save = true; break;
      case 6: o.leave = true; break;
      default: break;
    }
  return 1;
}

// The eigenvalue table in the text viewer: 1 back to the menu, 0 leave.
int show_eigen(const CorrRun& run) {
  prepdisp();
  // One line per eigenvalue and a closing line, each exactly 44 characters without a terminator.
  // That is the width of the viewer window, columns 19 to 62.
  const int lines = run.m + 1;
  TrackedArray<char> text(static_cast<size_t>(lines) * 44, "add", __LINE__);
  if (!text) return refused();
  double sum = 0;
  char line[45];
  for (int i = 0; i < run.m; ++i) {
    // The running sum is passed along with each value, so the lines must be made in axis order.
    sum += run.values[i];
    eigen_line(i, run.values[i], sum, line);
    std::memcpy(&text[static_cast<size_t>(i) * 44], line, 44);
  }
  eigen_close_line(line);
  std::memcpy(&text[static_cast<size_t>(run.m) * 44], line, 44);
  online_help(lex(Lx::up_down_pgup_pgdn_scroll));
  if (!rtext(0, 6, 19, 21, 62, lines, text.get()) && !IND4) return 0;
  return 1;
}

// Candidates for the supplementary variable; the one chosen into *sup.
// 1 chosen, -1 back to the menu, 0 leave the command.
int choose_supplementary(CorrRun& run, int* sup) {
  TrackedArray<int> numbers(static_cast<size_t>(std::max(NV, 1)), "add", __LINE__);
  if (!numbers) return refused() ? -1 : 0;
  int count = 0;
  for (int i = 0; i < NV; ++i) {
    // A candidate has categories and as many objects as the analysis, because its categories are
    // matched with the object scores by object number.
    if (is_continuous(V[i]) || static_cast<int>(V[i]->nval) != NO) continue;
    bool analysed = false;
    for (int v = 0; v < run.Q; ++v) analysed = analysed || run.vars[v] == i;
    if (!analysed) numbers[count++] = i;
  }
  if (count == 0) {
    warn(lex(Lx::no_supplementary_variable));
    const int r = ifsmth(-1, " ");
    return r == 0 && !IND4 ? 0 : -1;
  }
  online_help(lex(Lx::choose_supplementary_variable));
  IND2 = 0;
  char names[2][9] = {};
  const int k = subcatal(0, names, 1, 'q', numbers.get(), count);
  if (k == 0) return 0;
  if (k < 0) return -1;
  *sup = searchname(names[0]);
  if (*sup < 0) return -1;
  // The choice is placed just behind the Q analysed variables. Q itself does not change, so loops
  // over the analysis do not see it, but vars needs room for Q + 1 entries.
  run.vars[run.Q] = *sup;
  return 1;
}

// The header rows of a report on axis `axis` (0-based).
void report_heads(int axis, Lx name_entry) {
  d_write(SCR, lex(name_entry), 6, 3);
  char buf[100];
  d_write(SCR, lex(Lx::coordinate), 5, 18);
  std::snprintf(buf, sizeof buf, "%s%d", lex(Lx::axis), axis + 1);
  d_write(SCR, buf, 6, 18);
  d_write(SCR, lex(Lx::quality), 5, 35);
  d_write(SCR, lex(Lx::cos2), 6, 35);
  d_write(SCR, lex(Lx::contribution), 5, 54);
  std::snprintf(buf, sizeof buf, "%s%d", lex(Lx::to_axis), axis + 1);
  d_write(SCR, buf, 6, 54);
}

void put_number(char* line, int pos, double x) {
  char buf[16];
  ftoa(x, 8, buf);
  // At most 8 characters are copied and no terminator, so the line keeps its blanks and its fixed
  // width.
  const size_t n = std::min<size_t>(std::strlen(buf), 8);
  std::memcpy(line + pos, buf, n);
}

void put_name(char* line, const char* name) {
  const size_t n = strnlen(name, 12);
  std::memcpy(line + 4, name, n);
}

// Shows count report lines: 1 next, 0 cancelled.
int view_report(int count, const char* lines) {
  char help[240];
  if (count < 15) std::snprintf(help, sizeof help, "%s, %s", lex(Lx::f9_print), lex(Lx::esc_return));
  else std::snprintf(help, sizeof help, "%s, %s, %s", lex(Lx::up_down_pgup_pgdn_scroll), lex(Lx::f9_print), lex(Lx::esc_return));
  online_help(help);
  return rtext(0, 8, 1, 22, 80, count, lines);
}

void centre(const char* text, int row) {
  std::string s(text);
  if (s.size() > 80) s.resize(80);
  // A text of 20 characters starts at column (80 - 20) / 2 + 1 = 31.
  d_write(SCR, s.c_str(), row, static_cast<int>(80 - s.size()) / 2 + 1);
}

// Rows, then columns of the simple form on one axis: 1 done, 0 left
// (cancel key), -1 back to the menu after a refused allocation.
int ordrepr(const CorrRun& run, int axis) {
  const double lambda = run.values[axis];
  // Coordinates are stored axis after axis with G values each: with G = 7, the values of axis
  // index 2 start at 14.
  const double* coord = run.coords.get() + static_cast<long>(axis) * run.G;
  for (int side = 0; side < 2; ++side) {
    const bool rows = side == 0;
    const int count = rows ? run.nr : run.nc;
    TrackedArray<char> text(static_cast<size_t>(std::max(count, 1)) * kWidth, "add", __LINE__);
    if (!text) return refused() ? -1 : 0;
    // The viewer gets fixed lines of 80 characters, so fields left unfilled must be blanks.
    std::memset(text.get(), ' ', text.size());
    for (int i = 0; i < count; ++i) {
      char* line = &text[static_cast<size_t>(i) * kWidth];
      const char* name;
      if (MTR) {
        // With the table transposed the analysis rows are its columns.
        const bool matrix_rows = rows != (transpose != 0);
        name = (matrix_rows ? RNAMES : CNAMES) ? (matrix_rows ? RNAMES : CNAMES) + 13 * i : "";
      } else {
        // Without MTR the first analysed variable supplies the rows and the second the columns, so
        // the side is also the index into vars.
        name = V[run.vars[side]]->U.Q.cnm + 13 * i;
      }
      put_name(line, name);
      // Within one axis the row coordinates come first and the columns follow: with three rows,
      // column 0 is at index 3.
      const double a = coord[rows ? i : run.nr + i];
      const ReportLine r =
          simple_report(run.p.get(), run.nr, run.nc, run.r.get(), run.c.get(), rows, i, lambda, a);
      put_number(line, 19, r.coord);
      // The field stays blank when the report has no quality for the point.
      if (r.has_quality) put_number(line, 36, r.quality);
      put_number(line, 57, r.contribution);
    }
    workarea_set();
    if (MTR) {
      const bool matrix_rows = rows != (transpose != 0);
      report_heads(axis, matrix_rows ? Lx::rows_axis : Lx::columns_axis);
    } else {
      centre(V[run.vars[side]]->name, 2);
      report_heads(axis, Lx::category_axis_report);
    }
    if (!view_report(count, text.get())) return 0;
  }
  return 1;
}

// One report per analysed variable of the multiple form on one axis
// (results as ordrepr).
int mulrepr(const CorrRun& run, int axis) {
  const double lambda = run.values[axis];
  const double* coord = run.coords.get() + static_cast<long>(axis) * run.G;
  for (int v = 0; v < run.Q; ++v) {
    const VARREF* var = V[run.vars[v]];
    const int grd = run.cum[v + 1] - run.cum[v];
    TrackedArray<char> text(static_cast<size_t>(std::max(grd, 1)) * kWidth, "add", __LINE__);
    if (!text) return refused() ? -1 : 0;
    std::memset(text.get(), ' ', text.size());
    for (int g = 0; g < grd; ++g) {
      // cum holds the starting position of each variable's categories, so j is the category's
      // place among the categories of all analysed variables, while g counts within this one.
      const int j = run.cum[v] + g;
      ReportLine r;
      // A category held by every object, or by none, has no direction.
      if (!multiple_report(run.f[j], run.Q, lambda, coord[j], &r)) continue;
      char* line = &text[static_cast<size_t>(g) * kWidth];
      put_name(line, var->U.Q.cnm + 13 * g);
      put_number(line, 19, r.coord);
      put_number(line, 36, r.quality);
      put_number(line, 57, r.contribution);
    }
    workarea_set();
    char share[16];
    // The share depends only on category counts: 3 categories with J = 10 and Q = 4 give 2 / 6,
    // about 0.333. With J equal to Q there is nothing to divide by and 0 is shown.
    ftoa(run.J > run.Q ? static_cast<double>(grd - 1) / (run.J - run.Q) : 0, 6, share);
    char head[240];
    std::snprintf(head, sizeof head, "%s  \"%s\"  %s  %s", lex(Lx::variable_padded), var->name, lex(Lx::share_of_inertia), share);
    centre(head, 3);
    report_heads(axis, Lx::category_axis_report);
    if (!view_report(grd, text.get())) return 0;
  }
  return 1;
}

// The new variable at V[NV] goes away before it was registered.
void drop_slot() {
  // Works on the slot just past the counted variables, so NV must not yet include the new one. The
  // values, the note and the record itself are released here, and the slot is emptied.
  VARREF* v = V[NV];
  if (!v) return;
  _free(v->U.C.ptr, "add", __LINE__);
  _free(v->inf, "add", __LINE__);
  _free(v, "add", __LINE__);
  V[NV] = nullptr;
}

// Saves the object scores of the chosen axes: 1 back to the menu, 0 leave.
int save_scores(const CorrRun& run, const int* axes, int k) {
  for (int t = 0; t < k; ++t) {
    const int a = axes[t];
    // sinit decides whether a new variable can be started: -1 goes on with the next axis and 0
    // leaves. Otherwise the new record is at V[NV], and each later failure must drop it before
    // going on.
    const int made = sinit(0);
    if (made == -1) continue;
    if (made == 0) return 0;
    VARREF* v = V[NV];
    TrackedArray<double> data(static_cast<size_t>(std::max(NO, 1)), "add", __LINE__);
    if (!data) {
      drop_slot();
      warn(lex(Lx::no_memory));
      if (!ifsmth(-1, " ") && !IND4) return 0;
      continue;
    }
    // The same scores as the objects of the map; an object without any
    // category present has no score and is stored as missing.
    if (corr_points(run, a, axis_divisor(ordin, run.values[a]), true, false, -1, DMISVAL, data.get()) < 0) {
      data.reset();
      drop_slot();
      if (!refused()) return 0;
      continue;
    }
    // From here the variable owns the scores, and drop_slot releases them with it.
    v->U.C.ptr = data.release();
    v->nmis = 0;
    for (int o = 0; o < NO; ++o)
      if (v->U.C.ptr[o] == DMISVAL) ++v->nmis;
    char text[100];
    std::snprintf(text, sizeof text, "%s %d", lex(Lx::axis), a + 1);
    // The old note is freed only after the new one has been allocated. Without memory the variable
    // keeps its old note and is still saved.
    if (TrackedArray<char> inf(std::strlen(text) + 1, "add", __LINE__); inf) {
      std::memcpy(inf.get(), text, std::strlen(text) + 1);
      _free(v->inf, "add", __LINE__);
      v->inf = inf.release();
    } else {
      warn1(lex(Lx::note_cannot_be_stored), 3);
    }
    std::snprintf(text, sizeof text, "%s%d", lex(Lx::axis), a + 1);
    // A name has 8 characters and a terminator, so a long axis label is cut and may lose its
    // number.
    std::memcpy(v->name, text, 8);
    v->name[8] = '\0';
    v->nval = static_cast<unsigned>(NO);
    // The new variable counts as present just while changeref works on it. NV goes back before the
    // result is tested, because drop_slot and the steps below expect the variable at V[NV].
    ++NV;
    const int described = changeref(0x1F, NV - 1);
    --NV;
    if (!described) {
      drop_slot();
      if (!IND4) return 0;
      continue;
    }
    elemstat(NV);
    if (EACHREAD) {
      if (!newvar_in_overlay()) {
        drop_slot();
        continue;
      }
      // With EACHREAD set the values are released from memory once newvar_in_overlay has
      // succeeded, so steps that use them must come before this.
      _free(v->U.C.ptr, "add", __LINE__);
      v->U.C.ptr = nullptr;
    }
    new_regist(NV);
    // Only now does the variable count for good, and the next axis gets a new slot.
    ++NV;
  }
  return 1;
}

// A map request: points of the chosen axes, then the display. 1 back to
// the menu, 0 leave.
int show_map(const CorrRun& run, const Options& o, const int* axes, int k, int supvar) {
  // Objects are computed for a supplementary variable too, even when they were not asked for as
  // points.
  const bool with_objects = !MTR && (o.objects || o.supplementary);
  const int nobj = with_objects ? NO : 0;
  const int ncat = o.categories ? run.G : 0;
  const int nsup = o.supplementary && supvar >= 0 ? V[supvar]->U.Q.grd : 0;
  // The blocks lie in the order objects, categories, supplementary categories. With 100 objects,
  // 12 categories and 3 supplementary ones there are 115 values per axis.
  const size_t total = static_cast<size_t>(nobj) + ncat + nsup;
  TrackedArray<double> X(total, "add", __LINE__);
  TrackedArray<double> Y(k > 1 ? total : 1, "add", __LINE__);
  if (!X || !Y) return refused();
  const int sup = o.supplementary ? supvar : -1;
  if (corr_points(run, axes[0], axis_divisor(ordin, run.values[axes[0]]), with_objects, o.categories, sup, 0,
                  X.get()) < 0 ||
      (k > 1 && corr_points(run, axes[1], axis_divisor(ordin, run.values[axes[1]]), with_objects, o.categories,
                            sup, 0, Y.get()) < 0))
    return refused();
  CorrMap map;
  map.run = &run;
  map.axes = k > 1 ? 2 : 1;
  map.a = axes[0];
  map.b = k > 1 ? axes[1] : axes[0];
  map.objects = o.objects && !MTR;
  map.categories = o.categories;
  map.supplementary = o.supplementary;
  map.supvar = supvar;
  // The display gets the object block only when objects were asked for.
  const int skip = with_objects && !o.objects ? nobj : 0;
  map.X = X.get() + skip;
  map.Y = k > 1 ? Y.get() + skip : nullptr;
  map.nobj = o.objects ? nobj : 0;
  map.ncat = ncat;
  map.nsup = nsup;
  // X and Y belong to this function and the map only points into them, so they must stay alive
  // until corr_display returns.
  const int r = corr_display(map);
  // A quit confirmed on the map (Alt+X) is carried out whatever the map
  // answered.
  if (CH == key::kAltX && CL == 0) {
    menu(2);
    quit();
    return 1;
  }
  if (r == 0 && !IND4) return 0;
  menu(2);
  return 1;
}

}  // namespace

int corr_points(const CorrRun& run, int axis, double d, bool objects, bool categories, int supvar, double absent,
                double* out) {
  // Fills `out` for one axis with the requested blocks in the order objects, categories,
  // supplementary categories and returns the number of values, or -1 if an allocation fails. The
  // caller provides the room: NO, G and the supplementary variable's category count. `absent`
  // stands for the score of an object with no category present.
  const double* coord = run.coords.get() + static_cast<long>(axis) * run.G;
  const double lambda = run.values[axis];
  int n = 0;
  // A supplementary variable needs the object scores even if they are not output. With MTR set
  // neither block is produced.
  const bool need_objects = (objects || supvar >= 0) && !MTR;
  const int grd = supvar >= 0 && !MTR ? std::max(V[supvar]->U.Q.grd, 0) : 0;
  TrackedArray<int> cats(static_cast<size_t>(run.Q), "add", __LINE__);
  TrackedArray<double> scores(need_objects ? static_cast<size_t>(NO) : 1, "add", __LINE__);
  TrackedArray<char> known(need_objects ? static_cast<size_t>(NO) : 1, "add", __LINE__);
  TrackedArray<double> sum(static_cast<size_t>(grd), "add", __LINE__);
  TrackedArray<long> count(static_cast<size_t>(grd), "add", __LINE__);
  if (!cats || !scores || !known || !sum || !count) return -1;
  if (need_objects) {
    for (int o = 0; o < NO; ++o) {
      for (int v = 0; v < run.Q; ++v) cats[static_cast<size_t>(v)] = cat_value(run.vars[v], o);
      int present = 0;
      const double x = object_score(run.Q, run.cum.get(), cats.get(), coord, d, &present);
      scores[static_cast<size_t>(o)] = present ? x : absent;
      // The flag is kept apart from the score because `absent` may be 0, which is also a possible
      // score.
      known[static_cast<size_t>(o)] = present > 0;
    }
  }
  if (objects && !MTR)
    for (int o = 0; o < NO; ++o) out[n++] = scores[static_cast<size_t>(o)];
  if (categories) {
    for (int j = 0; j < run.G; ++j) {
      double x = coord[j];
      // In the simple form the stored coordinates are rescaled for the map; otherwise they go out
      // unchanged. With MTR set and an eigenvalue of 0.25 the factor is 0.5, so 1.2 becomes 0.6.
      // The max keeps a slightly negative eigenvalue out of the root.
      if (ordin) x *= MTR ? std::sqrt(std::max(lambda, 0.0)) : axis_divisor(1, lambda);
      out[n++] = x;
    }
  }
  if (supvar >= 0 && !MTR) {
    // Mean score of the objects in each category, over the objects whose
    // category is known.
    for (int o = 0; o < NO; ++o) {
      const int g = cat_value(supvar, o);
      const double x = scores[static_cast<size_t>(o)];
      // Objects without a score are left out, otherwise the value in `absent` would enter the
      // mean.
      if (g < 0 || g >= grd || !known[static_cast<size_t>(o)]) continue;
      sum[static_cast<size_t>(g)] += x;
      ++count[static_cast<size_t>(g)];
    }
    // Scores 0.3 and 0.5 in a category give 0.4. A category without a scored object gets 0, so the
    // block keeps one value per category.
    for (int g = 0; g < grd; ++g)
      out[n++] = count[static_cast<size_t>(g)] ? sum[static_cast<size_t>(g)] / count[static_cast<size_t>(g)] : 0;
  }
  return n;
}

int corr_results(CorrRun& run) {
  // Each pass starts with empty options and does the first marked action in the order leave,
  // eigenvalues, map, reports, saving. Any others marked with it are dropped when the menu
  // returns.
  for (;;) {
    Options o;
    if (!ask_options(o)) return IND4 ? kCode : 0;
    if (o.leave) return kCode;
    if (o.eigen) {
      if (!show_eigen(run)) return 0;
      continue;
    }
    int supvar = -1;
    if (o.supplementary) {
      const int r = choose_supplementary(run, &supvar);
      if (r == 0) return 0;
      if (r < 0) continue;
    }
    if (!o.map() && !o.reports && !o.save) continue;
    TrackedArray<int> chosen(static_cast<size_t>(run.m), "add", __LINE__);
    if (!chosen) {
      if (!refused()) return 0;
      continue;
    }
    int k = 0;
    // With a single axis a map needs no question; reports and saving still ask.
    if (run.m == 1 && o.map()) {
      chosen[0] = 0;
      k = 1;
    } else {
      online_help(lex(Lx::choose_axes_ins_mark_enter));
      // A map has at most two axes, and reports have the same limit when MATR is set. Otherwise
      // every axis may be chosen.
      const int maxsel = o.map() || (o.reports && MATR) ? 2 : run.m;
      k = mselct(run.m, maxsel, lex(Lx::axis), chosen.get());
      if (k == 0) {
        if (!IND4) return 0;
        continue;
      }
    }
    if (o.map()) {
      if (!show_map(run, o, chosen.get(), k, supvar)) return 0;
      continue;
    }
    if (o.reports) {
      for (int t = 0; t < k; ++t) {
        const int r = ordin ? ordrepr(run, chosen[static_cast<size_t>(t)]) : mulrepr(run, chosen[static_cast<size_t>(t)]);
        // A refused allocation returns to the menu without trying the other axes, while a
        // cancelled report leaves the command unless IND4 is set.
        if (r < 0) break;
        if (r == 0) {
          if (!IND4) return 0;
          break;
        }
      }
      continue;
    }
    if (!save_scores(run, chosen.get(), k)) return 0;
  }
}
