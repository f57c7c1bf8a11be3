// categ: command 21. The user cuts a continuous variable into intervals,
// each with its own name; the new variable (kind "int") holds per object
// the interval its value lies in, and its note lists the intervals.
#include "transform/categ.h"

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
#include "tables/prttab.h"
#include "transform/transf.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Turns a continuous variable into a category variable from intervals typed by the user. categ
// picks the source, asks for a name and a count, then fills bounds one interval at a time, checks
// each with interval_overlap against those already accepted, and lets categorize place the
// objects. Overlap is tested half-open, so [1, 2] and [2, 3] may stand side by side. The new
// variable is built in V[NV] and counts only once NV is raised, so an exit between a successful
// sinit and that point has to call discard_new.
int interval_overlap(double lo, double hi, const double (*iv)[2], int k) {
  for (int i = 0; i < k; ++i) {
    const double a = iv[i][0], b = iv[i][1];
    if ((lo >= a && lo < b) || (hi > a && hi <= b) || (lo <= a && hi >= b)) return i;
  }
  return -1;
}

// Intervals may share a bound, and the first match wins. With [0, 10] and [10, 20] the values 5,
// 10, 25, 15 give 0, 0, IMISVAL, 1, one missing, and frequencies 2/3 and 1/3.
int categorize(const double* x, int n, const double (*iv)[2], int k, int* out, double* freq) {
  std::fill(freq, freq + k, 0.0);
  int nmis = 0;
  for (int o = 0; o < n; ++o) {
    int c = IMISVAL;
    if (x[o] != DMISVAL)
      for (int i = 0; i < k; ++i)
        if (iv[i][0] <= x[o] && x[o] <= iv[i][1]) {
          c = i;
          break;
        }
    out[o] = c;
    if (c == IMISVAL) ++nmis;
    else freq[c] += 1;
  }
  // With every object missing the frequencies stay 0 and a division by zero is avoided.
  if (n > nmis)
    for (int i = 0; i < k; ++i) freq[i] /= n - nmis;
  return nmis;
}

namespace {

constexpr int kCommand = Cmd::categorise;
constexpr int kAttr = 0x17;

// A bound's proposal: the value written in `digits` characters.
std::string proposal(double x, int digits) {
  char buf[32];
  ftoa(x, digits, buf);
  std::string s = buf;
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s.size() > 6 ? s.substr(0, 6) : s;
}

// readdub ended by accepting (not by Esc or leaving).
bool accepted() { return CL == key::kEnter || CL == key::kTab || (CL == 0 && CH == key::kF5); }

struct Interval {
  std::string name, low, high;  // texts as typed
};

}  // namespace

int categ() {
  workarea_set();
  // categorize reads the source through a plain pointer, so the command needs the values in memory
  // and refuses while EACHREAD is set.
  if (EACHREAD) return refusal(lex(Lx::not_possible_while_data), -1, "space") ? kCommand : 0;
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV + 1), "categ", __LINE__);
  TrackedArray<double> iv(2 * kMaxCats, "categ", __LINE__);
  if (!slots || !iv) return refusal(lex(Lx::no_memory), -1, "space") ? kCommand : 0;
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  auto bounds = reinterpret_cast<double(*)[2]>(iv.get());
  online_help(lex(Lx::choose_variable_to_transform));
  const int k = catal(0, names, 1, 'c');
  if (k == 0) return 0;
  if (k < 0) return kCommand;
  const int src = searchname(names[0]);
  if (src < 0 || !is_continuous(V[src]) || !V[src]->U.C.ptr) return kCommand;
  const VARREF* sv = V[src];
  const int nobj = static_cast<int>(sv->nval);
  NO = nobj;
  set_window_attr(5, 19, 9, 61, 7, 1, 0);
  clear_text_window(SCR, 5, 19, 9, 61);
  frame(5, 19, 9, 61);
  fastWrite((std::string(lex(Lx::intervals_of)) + sv->name + "\"").substr(0, 41).c_str(), 6, 20, kAttr);
  char name[9];
  default_vname(name);
  const int nr = ask_vname(name, 7, 21);
  if (nr <= 0) return nr < 0 ? kCommand : 0;
  for (;;) {
    clear_text_window(SCR, 10, 1, 23, 80);
    const int n = ask_count(2, kMaxCats, 8, 21);
    if (n <= 0) return n < 0 ? kCommand : 0;
    const int s = sinit(n);
    if (s != 1) return s == 0 ? 0 : kCommand;
    VARREF* v = V[NV];
    std::snprintf(v->name, sizeof v->name, "%s", name);
    std::strcpy(v->scale, "int");
    std::snprintf(v->miss, sizeof v->miss, "%s", sv->miss);
    v->nmis = 0;
    std::vector<Interval> texts(static_cast<size_t>(n));
    bool back = false;
    int i = 0;
    while (i < n) {
      Interval& t = texts[static_cast<size_t>(i)];
      const std::string label = std::string(lex(Lx::category_numbered)) + " " + std::to_string(i + 1) + ": ";
      clear_text_window(SCR, 10, 1, 23, 80);
      fastWrite(label.c_str(), 10, 21, kAttr);
      char cname[13];
      // A refused interval keeps the name typed for it.
      if (t.name.empty()) std::snprintf(cname, sizeof cname, "M%d", i + 1);
      else std::snprintf(cname, sizeof cname, "%s", t.name.c_str());
      online_help(lex(Lx::type_category_name_enter));
      if (readwd(cname, 10, 21 + static_cast<int>(label.size()), 12) != 1) {
        // Without IND4 the command ends. With it the first name leads back to the question for the
        // number of intervals; the new variable is discarded then, because sinit runs again with
        // the new count.
        if (!IND4) {
          discard_new();
          return 0;
        }
        if (i == 0) {
          discard_new();
          back = true;
          break;
        }
        continue;  // the name again
      }
      t.name = cname;
      // The bounds. An unedited proposal stands for the exact value it
      // shows, so the smallest value, or the previous interval's end, is
      // never lost to the rounding of the text.
      const double exact = i == 0 ? sv->U.C.min : bounds[i - 1][1];
      const std::string offered = proposal(exact, i == 0 ? 6 : 4);
      fastWrite(lex(Lx::lower_bound), 11, 21, kAttr);
      fastWrite(lex(Lx::upper_bound), 12, 21, kAttr);
      const int lc = 21 + static_cast<int>(std::strlen(lex(Lx::lower_bound))), uc = 21 + static_cast<int>(std::strlen(lex(Lx::upper_bound)));
      online_help(lex(Lx::type_bounds_of_interval_enter));
      char low[8], high[8];
      std::snprintf(low, sizeof low, "%s", offered.c_str());
      double lo = readdub(low, 11, lc, 6);
      // DMISVAL alone does not show that the user backed out, so the last key decides. Backing out
      // with IND4 set returns to the previous interval, or to the name when this is the first.
      if (lo == DMISVAL && !accepted()) {
        if (!IND4) {
          discard_new();
          return 0;
        }
        if (i > 0) --i;
        continue;
      }
      // The texts are compared, not the numbers: if a previous end of 12.3456 is offered in
      // shortened form and left alone, lo becomes 12.3456 again and the intervals meet without a
      // gap.
      if (offered == low) lo = exact;
      high[0] = '\0';
      const double hi = readdub(high, 12, uc, 6);
      if (hi == DMISVAL && !accepted()) {
        if (!IND4) {
          discard_new();
          return 0;
        }
        if (i > 0) --i;
        continue;
      }
      // An interval needs a positive width. After a refusal i is unchanged, so the same interval
      // is asked for again.
      if (lo >= hi) {
        if (!refusal(lex(Lx::lower_bound_must_be_below), src)) {
          discard_new();
          return 0;
        }
        continue;
      }
      // Only the first i entries of bounds are current; after a step back the later ones are stale
      // and get overwritten. A lower bound equal to the previous upper one passes, which the
      // proposal depends on.
      if (interval_overlap(lo, hi, bounds, i) >= 0) {
        if (!refusal(lex(Lx::categories_overlap), src)) {
          discard_new();
          return 0;
        }
        continue;
      }
      bounds[i][0] = lo;
      bounds[i][1] = hi;
      t.low = low;
      t.high = high;
      std::snprintf(v->U.Q.cnm + 13 * i, 13, "%s", cname);
      v->U.Q.z[i] = i;
      ++i;
    }
    if (back) continue;
    // Whole entries are added while the note is shorter than 310 characters, so the last one may
    // run past that length and further intervals are left out.
    std::string note = std::string(" ") + lex(Lx::intervals_of) + sv->name + "\" ";
    for (const Interval& t : texts)
      if (note.size() < 310) note += t.name + ":[" + t.low + "," + t.high + "); ";
    if (!set_note(v, note)) warn1(lex(Lx::note_cannot_be_stored), 3);
    online_help(lex(Lx::please_wait));
    // At least one element is requested, so a source without objects does not lead to a request
    // for zero bytes.
    v->U.Q.ptr = static_cast<int*>(_calloc(static_cast<size_t>(std::max(nobj, 1)), sizeof(int), "categ", __LINE__));
    if (!v->U.Q.ptr) {
      discard_new();
      return refusal(lex(Lx::no_memory), -1, "space") ? kCommand : 0;
    }
    v->nmis = categorize(sv->U.C.ptr, nobj, bounds, n, v->U.Q.ptr, v->U.Q.freq);
    v->nval = static_cast<unsigned>(nobj);
    clear_text_window(SCR, 10, 1, 23, 80);
    result_box(12, std::string(lex(Lx::objects_with_missing_values)) + std::to_string(v->nmis));
    new_regist(NV);
    // From here the variable is kept, whatever key ends the wait below.
    ++NV;
    online_help(lex(Lx::press_any_key));
    if (!ifsmth(NV - 1, " ") && !IND4) return 0;
    workarea_set();
    zerfreq(11, 20, 60);
    return kCommand;
  }
}
