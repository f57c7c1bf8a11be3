// etalon: command 38, reference cases: the most frequent combinations of
// categories of up to five category variables, each with its share.
#include "transform/etalon.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Finds the combinations of categories that many objects share and shows them in a framed list.
// etalons asks for the variables and checks that they have equally many objects; etalon compares
// the objects pairwise and returns group sizes and first objects; etalon_lines turns these into
// rows of 80 characters for the viewer. A pattern is passed on only as its first object, from
// which etalon_lines looks the categories up again. The scan can take time proportional to the
// square of the number of objects.
int etalon(int count, const int* variables, int* counts, int* representatives) {
  workarea_set();
  process();
  const int objects = count > 0 ? static_cast<int>(V[variables[0]]->nval) : 0;
  // Integer division: 250 objects give 2. A counter is one less than the group size, so a pattern
  // then needs at least 4 objects; below 100 objects two are enough.
  const int limit = objects / 100;
  TrackedArray<int> counter(objects, "etalon", __LINE__);
  TrackedArray<const int*> arrays(12, "etalon", __LINE__);
  if (!counter || (!EACHREAD && !arrays)) {
    warn(lex(Lx::no_memory));
    const int r = ifsmth(-1, "space");
    return r || IND4 ? -1 : 0;
  }
  // One array missing from memory switches all the variables to get_ival.
  bool memory = !EACHREAD;
  for (int v = 0; v < count && memory; ++v) {
    arrays[v] = V[variables[v]]->U.Q.ptr;
    if (!arrays[v]) memory = false;
  }
  auto value = [&](int v, int obj) { return memory ? arrays[v][obj] : get_ival(variables[v], obj); };

  const std::string label = lex(Lx::object);
  d_write(SCR, label.c_str(), 23, 30);
  online_help(lex(Lx::computing_esc_stop));
  for (int i = 0; i < kMaxPatterns; ++i) counts[i] = 0;
  clear_disk_failure();
  for (int k = 0; k < objects; ++k) {
    char num[16];
    std::snprintf(num, sizeof num, "%d", k + 1);
    d_write(SCR, num, 23, 31 + static_cast<int>(label.size()));
    if (stopit() == 1) break;
    // counter[k] holds how many later objects equal k, and -1 marks an object already credited to
    // an earlier one. For the patterns A B A C B A the scan leaves 2, 1, -1, 0, -1, -1, so A is
    // reported with 3 objects, B with 2 and C not at all.
    if (counter[k] < 0) continue;
    for (int l = k + 1; l < objects; ++l) {
      if (counter[l] != 0) continue;
      int v = 0;
      while (v < count && value(v, k) == value(v, l)) ++v;
      if (v == count) {
        ++counter[k];
        counter[l] = -1;
      }
    }
    if (disk_read_failed()) return -1;
  }
  int found = 0;
  // Each round takes the largest remaining counter and sets it to -1. The maxima never rise, so
  // the first one at or below limit ends the search.
  for (int i = 0; i < kMaxPatterns; ++i) {
    int best = -1;
    for (int o = 0; o < objects; ++o)
      if (counter[o] >= 1 && (best < 0 || counter[o] > counter[best])) best = o;
    if (best < 0 || counter[best] <= limit) break;
    representatives[i] = best;
    counts[i] = counter[best] + 1;
    counter[best] = -1;
    ++found;
  }
  return found ? found : -2;
}

namespace {

void put(char* line, int pos, int c) {
  if (pos >= 0 && pos < 80) line[pos] = static_cast<char>(c);
}

// At most max characters of text from pos on.
void put_text(char* line, int pos, const char* text, int max) {
  for (int i = 0; i < max && text[i] && pos + i < 80; ++i) line[pos + i] = text[i];
}

// Each of the m columns is 13 wide, a bar and 12 characters, and the share column follows. The
// joins must come after the fill, which would overwrite them.
void rule(char* line, int m, int t, int left, int join, int right) {
  const int u = t + 13 * m, e = u + 7;
  put(line, t, left);
  for (int p = t + 1; p < e; ++p) put(line, p, HBAR);
  for (int k = 1; k < m; ++k) put(line, t + 13 * k, join);
  put(line, u, join);
  put(line, e, right);
}

int after_wait(int r) { return r || IND4 ? MET : 0; }

}  // namespace

void etalon_lines(int m, const int* vars, int n, const int* counts, const int* reps, int objects, char* lines) {
  std::memset(lines, ' ', static_cast<size_t>(n + 5) * 80);
  // Centres the table in 80 columns: 5 variables give t = 4, u = 69 and e = 76, one variable gives
  // 30, 43 and 50.
  const int t = (73 - 13 * m) / 2, u = t + 13 * m, e = u + 7;
  rule(lines, m, t, CORNLUP, JOINDN, CORNRUP);
  char* head = lines + 80;
  put(head, t, VBAR);
  for (int k = 0; k < m; ++k) {
    put_text(head, t + 13 * k + 1, V[vars[k]]->name, 8);
    put(head, t + 13 * (k + 1), VBAR);
  }
  put(head, u + 3, '%');
  put(head, e, VBAR);
  rule(lines + 160, m, t, JOINRG, CROSS, JOINLF);
  for (int i = 0; i < n; ++i) {
    char* line = lines + static_cast<size_t>(3 + i) * 80;
    for (int k = 0; k < m; ++k) {
      put(line, t + 13 * k, VBAR);
      const VARREF* v = V[vars[k]];
      const int c = v->U.Q.ptr ? v->U.Q.ptr[reps[i]] : get_ival(vars[k], reps[i]);
      // A missing value (or one outside the categories) leaves the cell blank.
      if (c >= 0 && c < v->U.Q.grd) {
        char name[13];
        std::memcpy(name, v->U.Q.cnm + 13 * c, 12);
        name[12] = 0;
        put_text(line, t + 13 * k + 1, name, 12);
      }
    }
    put(line, u, VBAR);
    char share[16];
    std::memset(share, ' ', 12);
    share[12] = 0;
    // A pattern from etalon has at least two objects, so the divisor is not 0; 30 of 200 gives 15
    // percent.
    ftoa(counts[i] * 100.0 / objects, 5, share);
    for (int p = 0; p < 5; ++p)
      if (share[p]) put(line, u + 1 + p, share[p]);
      else break;
    put(line, e, VBAR);
  }
  rule(lines + static_cast<size_t>(3 + n) * 80, m, t, CORNLDN, JOINUP, CORNRDN);
}

int etalons() {
  if (nql() == 0) {
    warn(lex(Lx::not_enough_suitable_variables));
    return after_wait(ifsmth(-1, "data"));
  }
  TrackedArray<int> vars(12, "etalon", __LINE__);
  TrackedArray<int> counts(kMaxPatterns, "etalon", __LINE__);
  TrackedArray<int> reps(kMaxPatterns, "etalon", __LINE__);
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV > 0 ? NV : 1), "etalon", __LINE__);
  if (!vars || !counts || !reps || !slots) {
    warn(lex(Lx::no_memory));
    const int r = ifsmth(-1, " ");
    return r == 0 && !IND4 ? 0 : MET;
  }
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  int m = 0;
  int objects = 0;
  for (;;) {
    online_help(lex(Lx::choose_up_to_5_category));
    wt();
    const int k = catal(0, names, 1005, 'q');
    if (k == -1 || k < -1) return MET;
    if (k == 0) return 0;
    m = k > 5 ? 5 : k;
    bool again = false;
    for (int i = 0; i < m && !again; ++i) {
      vars[i] = searchname(names[i]);
      if (vars[i] < 0) return MET;
      if (i == 0) objects = static_cast<int>(V[vars[0]]->nval);
      // The scan compares the variables at the same object index, so they must agree in nval;
      // otherwise the user chooses again.
      if (static_cast<int>(V[vars[i]]->nval) != objects) {
        warn(lex(Lx::variables_differ_in_number));
        if (!ifsmth(-1, " ")) return 0;
        again = true;
      }
    }
    if (!again) break;
  }
  workarea_set();
  const int n = etalon(m, vars.get(), counts.get(), reps.get());
  if (n == -2) {
    warn(lex(Lx::no_pattern_occurs_often_enough));
    return after_wait(ifsmth(-1, " "));
  }
  if (n == -1) return MET;
  if (n <= 0) return 0;
  workarea_set();
  TrackedArray<char> lines(static_cast<size_t>(n + 5) * 80, "etalon", __LINE__);
  if (!lines) {
    warn(lex(Lx::no_memory));
    return after_wait(ifsmth(-1, "space"));
  }
  etalon_lines(m, vars.get(), n, counts.get(), reps.get(), objects, lines.get());
  write_text_window(SCR, 4, 1, 6, 80, lines.get());
  wt();
  // Rows 7 to 22 hold 16 lines, so 15 patterns and the bottom frame fit without scrolling.
  if (n <= 15) online_help((std::string("Esc - ") + lex(Lx::leave)).c_str());
  else online_help(lex(Lx::up_down_pgup_pgdn_scroll));
  // The frame, header and rule stay fixed above, so the text starts after 3 lines of 80, at 240; n
  // + 2 covers the patterns, the bottom frame and the blank line that ends the buffer.
  const int r = rtext(0, 7, 1, 22, 80, n + 2, lines.get() + 240);
  return r == 0 && !IND4 ? 0 : MET;
}
