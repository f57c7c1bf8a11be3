// aggreg: command 24. Each new category is a set of old categories chosen
// by the user; one may be the rest, which takes every object not placed
// otherwise. The new variable keeps the ordinal kind when the merge keeps
// the order of the codes.
#include "transform/aggreg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/common6.h"
#include "database/globals.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "transform/transf.h"
#include "ui/messages.h"
#include "ui/screen.h"

// lists is a matrix with g entries per new category, of which only the first counts[a] are in use.
// Different sets are compared with each other; a repeat inside one set is not looked for. Since 0
// is a valid category, callers must test the result with >= 0.
int merge_overlap(const int* lists, const int* counts, int m, int g) {
  for (int a = 0; a < m; ++a)
    for (int i = 0; i < counts[a]; ++i)
      for (int b = a + 1; b < m; ++b)
        for (int j = 0; j < counts[b]; ++j)
          if (lists[a * g + i] == lists[b * g + j]) return lists[a * g + i];
  return -1;
}

int merge_values(const int* src, int n, const int* lists, const int* counts, int m, int g, bool rest, int* out,
                 double* freq) {
  // The rest category comes after the m listed ones and so has index m; freq must have room for m
  // + 1 entries when rest is set.
  const int k = m + (rest ? 1 : 0);
  std::fill(freq, freq + k, 0.0);
  int nmis = 0;
  for (int o = 0; o < n; ++o) {
    int c = -1;
    // The search stops at the first set that contains the value, so the lowest new category would
    // win if sets overlapped.
    for (int a = 0; a < m && c < 0; ++a)
      for (int i = 0; i < counts[a]; ++i)
        if (src[o] != IMISVAL && lists[a * g + i] == src[o]) {
          c = a;
          break;
        }
    // Missing source values match no set and so also land in the rest category; with rest set,
    // nmis therefore stays 0.
    if (c < 0 && rest) c = m;
    if (c < 0) {
      out[o] = IMISVAL;
      ++nmis;
      continue;
    }
    out[o] = c;
    freq[c] += 1;
  }
  // Counts become shares of the non-missing objects. Values 0, 1, 2, 2 with sets {0} and {1} give
  // nmis = 2 and shares of 0.5 each. If nothing is left after the missing values, the zeros stay
  // and a division by zero is avoided.
  if (n > nmis)
    for (int i = 0; i < k; ++i) freq[i] /= n - nmis;
  return nmis;
}

// Comparing neighbouring sets is enough as long as no set is empty, because the order then carries
// over from one set to the next. Equal codes pass. With codes 1, 2, 3, 4 the sets {0, 1}, {2, 3}
// keep the order, while {0, 2}, {1, 3} fail because code 2 of the second set is below code 3 of
// the first.
bool merge_keeps_order(const int* z, const int* lists, const int* counts, int m, int g) {
  for (int j = 0; j + 1 < m; ++j)
    for (int a = 0; a < counts[j]; ++a)
      for (int b = 0; b < counts[j + 1]; ++b)
        if (z[lists[(j + 1) * g + b]] < z[lists[j * g + a]]) return false;
  return true;
}

// left holds the old categories not yet used, *remaining of them. The chosen ones move to chosen
// and the others are packed to the front of left. On a cancel or lack of memory the result is 0
// and both left and *remaining are unchanged.
int agrcats(int var, int* left, int* remaining, int* chosen, int top, int col) {
  const VARREF* v = V[var];
  const int n = *remaining;
  TrackedArray<char> names(static_cast<size_t>(13) * std::max(n, 1), "aggreg", __LINE__);
  TrackedArray<int> picks(std::max(n, 1), "aggreg", __LINE__);
  if (!names || !picks) {
    refusal(lex(Lx::no_memory), -1, "space");
    return 0;
  }
  // The chooser gets only the unused names, packed without gaps, so position i in its list stands
  // for old category left[i].
  for (int i = 0; i < n; ++i) std::memcpy(&names[13 * static_cast<size_t>(i)], v->U.Q.cnm + 13 * left[i], 13);
  const int r = choose_names(v->name, names.get(), n, n, top, col, var, picks.get());
  if (r <= 0) return 0;
  // picks holds positions in the shown list, not category indices. With left = {0, 2, 5} and picks
  // = {1, 2}, chosen becomes {2, 5} and left shrinks to {0}.
  for (int i = 0; i < r; ++i) chosen[i] = left[picks[i]];
  int w = 0;
  for (int i = 0; i < n; ++i)
    if (std::find(picks.get(), picks.get() + r, i) == picks.get() + r) left[w++] = left[i];
  *remaining = w;
  clear_text_window(SCR, 2, 1, 23, 80);
  return r;
}

namespace {

constexpr int kCommand = Cmd::aggregate_categories;
constexpr int kAttr = 0x17;

void header(const VARREF* sv) {
  workarea_set();
  set_window_attr(3, 19, 7, 61, 7, 1, 0);
  clear_text_window(SCR, 3, 19, 7, 61);
  frame(3, 19, 7, 61);
  // The heading is cut to 41 characters, the space between the frame's sides at columns 19 and 61.
  fastWrite((std::string(lex(Lx::merging_categories_of)) + sv->name).substr(0, 41).c_str(), 4, 20, kAttr);
}

}  // namespace

// Returns kCommand after a finished merge or a step back, and 0 when the user leaves. The dialogue
// collects the sets in lists and counts, and the values of the new variable are computed only once
// all sets are known.
int aggreg() {
  workarea_set();
  if (EACHREAD) return refusal(lex(Lx::not_possible_while_data), -1, "space") ? kCommand : 0;
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV + 1), "aggreg", __LINE__);
  if (!slots) return refusal(lex(Lx::no_memory), -1, "space") ? kCommand : 0;
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  online_help(lex(Lx::choose_variable_to_transform));
  const int k = catal(0, names, 1, 'q');
  if (k == 0) return 0;
  if (k < 0) return kCommand;
  const int src = searchname(names[0]);
  // The merge reads category indices straight from memory, so a continuous variable or one without
  // its index array cannot be used.
  if (src < 0 || is_continuous(V[src]) || !V[src]->U.Q.ptr) return kCommand;
  const VARREF* sv = V[src];
  const int g = sv->U.Q.grd, nobj = static_cast<int>(sv->nval);
  if (g < 2) return refusal(lex(Lx::invalid_number), src) ? kCommand : 0;
  NO = nobj;
  // There are at most g new categories with at most g old ones each, hence g * g entries; the set
  // of new category i starts at i * g.
  TrackedArray<int> lists(static_cast<size_t>(g) * g, "aggreg", __LINE__), counts(g, "aggreg", __LINE__),
      left(g, "aggreg", __LINE__);
  if (!lists || !counts || !left) return refusal(lex(Lx::no_memory), -1, "space") ? kCommand : 0;
  header(sv);
  char name[9];
  default_vname(name);
  const int nr = ask_vname(name, 5, 21);
  if (nr <= 0) return nr < 0 ? kCommand : 0;
  // Each pass starts the definition afresh from the number of categories; the source variable and
  // the new name are kept.
  for (;;) {
    header(sv);
    fastWrite(lex(Lx::variable_name), 5, 21, kAttr);
    fastWrite(name, 5, 21 + static_cast<int>(std::strlen(lex(Lx::variable_name))), kAttr);
    int m = ask_count(2, g, 6, 21);
    if (m <= 0) return m < 0 ? kCommand : 0;
    const int s = sinit(m + 1);  // room for a rest category
    if (s != 1) return s == 0 ? 0 : kCommand;
    // The new variable is built in slot NV, but NV itself is raised only at the end. Until then,
    // each way out or back to the start of the loop must call discard_new.
    VARREF* v = V[NV];
    std::snprintf(v->name, sizeof v->name, "%s", name);
    // The arrays are shared by all passes, so entries of an abandoned definition have to be
    // cleared.
    std::fill(lists.get(), lists.get() + static_cast<size_t>(g) * g, -1);
    std::fill(counts.get(), counts.get() + g, 0);
    int remaining = g;
    for (int i = 0; i < g; ++i) left[i] = i;
    bool rest = false, back = false;
    std::string note = std::string(lex(Lx::merged_categories_of)) + sv->name + "\" ";
    std::vector<std::string> pieces(static_cast<size_t>(m));
    int i = 0;
    // i is the new category being defined. At the top of each round left[0..remaining-1] holds the
    // unused old categories in ascending order, and counts[i] is 0.
    while (i < m) {
      // The chooser clears the work area when it closes.
      header(sv);
      fastWrite(lex(Lx::variable_name), 5, 21, kAttr);
      fastWrite(name, 5, 21 + static_cast<int>(std::strlen(lex(Lx::variable_name))), kAttr);
      fastWrite((std::string(lex(Lx::number_of_categories)) + std::to_string(m)).c_str(), 6, 21, kAttr);
      const std::string label = std::string(lex(Lx::category_numbered)) + " " + std::to_string(i + 1) + ": ";
      fastWrite(label.c_str(), 8, 21, kAttr);
      char cname[13];
      std::snprintf(cname, sizeof cname, "M%d", i + 1);
      online_help(lex(i == 0 ? Lx::type_category_name_enter : Lx::type_name_of_next_category_esc));
      if (readwd(cname, 8, 21 + static_cast<int>(label.size()), 12) != 1) {
        if (!IND4) {
          discard_new();
          return 0;
        }
        // A step back from the first category has no earlier set to undo, so it returns to the
        // question for the number of categories.
        if (i == 0) {
          back = true;
          break;
        }
        // Back to the previous category: its old categories return.
        --i;
        for (int a = 0; a < counts[i]; ++a) left[remaining++] = lists[static_cast<size_t>(i) * g + a];
        // The returned categories were appended at the end; sorting puts the chooser's list back
        // into the order of the source variable.
        std::sort(left.get(), left.get() + remaining);
        counts[i] = 0;
        continue;
      }
      std::snprintf(v->U.Q.cnm + 13 * i, 13, "%s", cname);
      v->U.Q.z[i] = i;
      if (std::strcmp(cname, lex(Lx::rest)) == 0 && *lex(Lx::rest)) {
        rest = true;
        pieces[static_cast<size_t>(i)] = std::string(cname) + ": " + lex(Lx::rest_all_other_categories);
        // The rest category ends the definition, and m now counts only the sets with a list. If it
        // is named third of four, m becomes 2, the rest gets index 2 and the variable ends with
        // three categories.
        m = i;
        break;
      }
      int* chosen = &lists[static_cast<size_t>(i) * g];
      const int r = agrcats(src, left.get(), &remaining, chosen, 10, 30);
      if (r <= 0) {
        if (!IND4) {
          discard_new();
          return 0;
        }
        // Stepping back from the chooser drops the whole definition, unlike a step back at the
        // name, which reopens only the previous category.
        back = true;
        break;
      }
      counts[i] = r;
      std::string piece = std::string(cname) + ": ";
      for (int a = 0; a < r; ++a) piece += (a ? "U" : "") + cat_text(sv, chosen[a]);
      pieces[static_cast<size_t>(i)] = piece + "; ";
      ++i;
      if (remaining == 0 && i < m) {
        const int answer = yes_no(lex(Lx::every_old_category_is_used));
        if (answer == 1) {
          m = i;
          break;
        }
        if (answer != 1) {
          // Not stopping: there is nothing left to merge, so the last
          // category is chosen again.
          --i;
          for (int a = 0; a < counts[i]; ++a) left[remaining++] = lists[static_cast<size_t>(i) * g + a];
          std::sort(left.get(), left.get() + remaining);
          counts[i] = 0;
        }
      }
    }
    if (back) {
      discard_new();
      continue;
    }
    for (const std::string& p : pieces) {
      if (note.size() > 299) {
        note += "...";
        break;
      }
      note += p;
    }
    if (!set_note(v, note)) warn1(lex(Lx::note_cannot_be_stored), 3);
    std::snprintf(v->miss, sizeof v->miss, "%s", sv->miss);
    // agrcats takes chosen categories out of left, so the sets should already be disjoint; this
    // test guards merge_values, which would silently give a shared category to the first set.
    if (merge_overlap(lists.get(), counts.get(), m, g) >= 0) {
      discard_new();
      if (!refusal(lex(Lx::categories_overlap), src)) return 0;
      continue;
    }
    // At least one element is requested, so that a variable without objects is not mistaken for a
    // lack of memory.
    v->U.Q.ptr = static_cast<int*>(_calloc(static_cast<size_t>(std::max(nobj, 1)), sizeof(int), "aggreg", __LINE__));
    if (!v->U.Q.ptr) {
      discard_new();
      return refusal(lex(Lx::no_memory), -1, "space") ? kCommand : 0;
    }
    v->nmis = merge_values(sv->U.Q.ptr, nobj, lists.get(), counts.get(), m, g, rest, v->U.Q.ptr, v->U.Q.freq);
    v->U.Q.grd = m + (rest ? 1 : 0);
    v->nval = static_cast<unsigned>(nobj);
    // The rest category gathers whatever was left over and has no place in an order, so the scale
    // becomes nominal. Otherwise the source's scale is kept, unless it is ordinal and the sets
    // break the order of its codes.
    if (rest) std::strcpy(v->scale, "nom");
    else if (sv->scale[0] == 'o' && !merge_keeps_order(sv->U.Q.z, lists.get(), counts.get(), m, g))
      std::strcpy(v->scale, "nom");
    else std::snprintf(v->scale, sizeof v->scale, "%s", sv->scale);
    clear_text_window(SCR, 8, 1, 23, 80);
    fastWrite((std::string(lex(Lx::objects_with_missing_values)) + std::to_string(v->nmis)).substr(0, 60).c_str(), 8, 21, kAttr);
    // Registration uses the index NV before it is raised; afterwards the new variable is NV - 1,
    // as in the key wait below.
    new_regist(NV);
    ++NV;
    online_help(lex(Lx::press_any_key));
    if (!ifsmth(NV - 1, " ") && !IND4) return 0;
    workarea_set();
    zerfreq(7, 20, 60);
    return kCommand;
  }
}
