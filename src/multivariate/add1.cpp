// add1: the choice menus of correspondence analysis and the hand-over of
// points to the maps.
#include "multivariate/add1.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/globals.h"
#include "multivariate/coran1t.h"
#include "multivariate/coran2d.h"
#include "multivariate/corran.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Colours of a line by two independent states, marked and under the cursor; attr_for picks among
// the four.
constexpr int kPlain = 0x17, kCurrent = 0x67, kMarked = 0x14, kMarkedCurrent = 0x6C;

// Keys without a character arrive with CL zero and the scan code in CH, so both are tested.
bool is_key(int scan) { return CL == 0 && CH == scan; }

int attr_for(bool marked, bool current) {
  if (marked) return current ? kMarkedCurrent : kMarked;
  return current ? kCurrent : kPlain;
}

}  // namespace

// Returns 0 with out untouched on bad arguments, lack of memory or cancel. A maxsel below 1 counts
// as 1, so out needs room for at least one index.
int mselct(int naxes, int maxsel, const char* names, int* out) {
  if (naxes <= 0 || !out) return 0;
  if (maxsel < 1) maxsel = 1;
  const int K = std::min(naxes, 20);
  const int L = static_cast<int>(std::strlen(names));
  // Centres the list over screen rows 3 to 22: 5 axes give top 10 and bottom 14, 20 or more fill
  // the range.
  const int top = (20 - K) / 2 + 3, bottom = top + K - 1;
  const int left = std::max(3, (78 - L) / 2);
  // The width is the label plus three columns for the number, unless the right edge at column 77
  // cuts it.
  const int right = std::min(77, left + L + 2);
  const int width = right - left + 1;
  SavedRect saved(top - 2, left - 3, bottom + 2, right + 2);
  set_window_attr(top - 1, left - 2, bottom + 1, right + 1, 7, 1, 0);
  clear_text_window(SCR, top - 1, left - 2, bottom + 1, right + 1);
  frame(top - 1, left - 2, bottom + 1, right + 1);
  TrackedArray<int> chosen(static_cast<size_t>(maxsel), "add1", __LINE__);
  if (!chosen) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, " ");
    return 0;
  }
  int count = 0, cur = 0, first = 0;
  // Place of an axis in the order of marking, or -1 when it is unmarked.
  auto position = [&](int item) {
    for (int i = 0; i < count; ++i)
      if (chosen[i] == item) return i;
    return -1;
  };
  // The cursor moves inside the window first, then the window scrolls, and past the last axis both
  // return to the start.
  auto down = [&]() {
    if (cur < K - 1) ++cur;
    else if (first + K < naxes) ++first;
    else first = cur = 0;
  };
  for (;;) {
    for (int r = 0; r < K; ++r) {
      const int item = first + r;
      std::string line = std::string(names) + std::to_string(item + 1);
      line.resize(static_cast<size_t>(width), ' ');
      fastWrite(line.c_str(), top + r, left, attr_for(position(item) >= 0, r == cur));
    }
    if (!ifsmth(-1, " ")) return 0;
    const int item = first + cur;
    if (CL == key::kEnter) {
      if (count == 0) chosen[count++] = item;
      break;
    }
    if (is_key(key::kHome)) {
      cur = first = 0;
    } else if (is_key(key::kUp)) {
      if (cur > 0) --cur;
      else if (first > 0) --first;
      else {
        // Up from the first axis wraps to the last: with 25 axes and 20 rows, first is 5 and cur
        // 19, which is item 24.
        first = naxes - K;
        cur = K - 1;
      }
    } else if (is_key(key::kPgUp)) {
      first = std::max(0, first - K);
    } else if (is_key(key::kEnd)) {
      first = naxes - K;
      cur = K - 1;
    } else if (is_key(key::kPgDn)) {
      // A full page down is taken only if a whole window remains after it. With 50 axes and 20
      // rows, first goes 0, 20, 30.
      first = naxes - first < 2 * K ? naxes - K : first + K;
    } else if (is_key(key::kDown)) {
      down();
    } else if (is_key(key::kIns) || is_key(key::kDel)) {
      // Ins and Del both toggle the current axis; a new mark is ignored once maxsel are chosen.
      // Closing the gap on removal keeps the order of marking.
      const int at = position(item);
      if (at >= 0) {
        for (int i = at; i + 1 < count; ++i) chosen[i] = chosen[i + 1];
        --count;
      } else if (count < maxsel) {
        chosen[count++] = item;
      }
      // Del also ends the menu. If it has just unmarked the only choice, that axis is put back, so
      // the result is never empty.
      if (is_key(key::kDel)) {
        if (count == 0) chosen[count++] = item;
        break;
      }
      down();
    }
  }
  for (int i = 0; i < count; ++i) out[i] = chosen[i];
  return count;
}

int mulselct(int page, int top, int left, int bottom, int right, int current, int n, int* out) {
  unsigned char* screen = page && SCR1 ? SCR1 : SCR;
  if (!screen || !out || n < 1 || bottom < top) return 0;
  // The table of marks has room for 20 lines.
  bottom = std::min(bottom, top + 19);
  TrackedArray<int> marks(20, "add1", __LINE__);
  if (!marks) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, " ");
    return 0;
  }
  const int lines = bottom - top + 1;
  char letters[20] = {};
  for (int r = 0; r < lines; ++r)
    for (int c = std::max(left, 1); c <= right && c <= 80; ++c) {
      // A screen row takes 160 bytes, two per column with the character first: row 3, column 5 is
      // at offset 328.
      const char ch = static_cast<char>(screen[(top + r - 1) * 160 + (c - 1) * 2]);
      // The first capital in a row becomes its shortcut; rows without one keep 0, which no letter
      // key matches.
      if (ch >= 'A' && ch <= 'Z') {
        letters[r] = ch;
        break;
      }
    }
  for (int i = 0; i < n; ++i) out[i] = 0;
  int count = 0;
  int row = current >= top && current <= bottom ? current : top;
  auto paint = [&](int r, bool is_current) {
    dset_attr_with_char(screen, r, left, r, right, attr_for(marks[r - top] != 0, is_current));
  };
  // Only the old row is repainted here; the new one gets its cursor colour at the top of the key
  // loop.
  auto move_to = [&](int r) {
    paint(row, false);
    row = r;
  };
  // Marks or unmarks the current line; true when the list is full.
  auto toggle = [&]() {
    const int k = row - top;
    // In the two-way table a marked row can be chosen again and then stands twice in out;
    // elsewhere a second choice unmarks it.
    if (marks[k] && MET != Cmd::twoway_table) {
      int j = 0;
      for (int i = 0; i < count; ++i)
        if (out[i] != row) out[j++] = out[i];
      for (int i = j; i < count; ++i) out[i] = 0;
      count = j;
      marks[k] = 0;
    } else {
      out[count++] = row;
      marks[k] = 1;
    }
    // Both callers return at once when the list is full, so out is never written past n. With n of
    // 1, the first mark ends the menu.
    if (count >= n) return true;
    move_to(row < bottom ? row + 1 : top);
    return false;
  };
  for (;;) {
    paint(row, true);
    if (!ifsmth(-1, " ")) return 0;
    if (CL == key::kEnter) {
      if (count == 0) out[count++] = row;
      return count;
    }
    if (CL > 0 && std::isalpha(CL)) {
      const char up = static_cast<char>(std::toupper(CL));
      int hit = -1;
      // When rows share a letter, the topmost one wins; the others need the arrow keys.
      for (int r = 0; r < lines && hit < 0; ++r)
        if (letters[r] == up) hit = top + r;
      if (hit < 0) continue;
      move_to(hit);
      if (toggle()) return n;
    } else if (is_key(key::kHome) || is_key(key::kPgUp)) {
      move_to(top);
    } else if (is_key(key::kEnd) || is_key(key::kPgDn)) {
      move_to(bottom);
    } else if (is_key(key::kUp)) {
      move_to(row > top ? row - 1 : bottom);
    } else if (is_key(key::kDown)) {
      move_to(row < bottom ? row + 1 : top);
    } else if (is_key(key::kIns)) {
      if (toggle()) return n;
    }
  }
}

int corr_display(const CorrMap& map) {
  // One-axis maps leave before the MTR and run checks, which therefore concern two axes only.
  if (map.axes == 1) return corr_show_axis(map);
  if (MTR) return mdisp_dia(map.X, map.Y, map.a, map.b);
  const CorrRun* run = map.run;
  if (!run) return -1;
  // The analysed variables followed by the supplementary one (if shown).
  TrackedArray<int> vars(static_cast<size_t>(run->Q) + 1, "add1", __LINE__);
  if (!vars) {
    warn1(lex(Lx::no_memory), 3);
    return -2;
  }
  for (int v = 0; v < run->Q; ++v) vars[v] = run->vars[v];
  // The extra last slot holds -1 when no supplementary variable is shown.
  vars[run->Q] = map.supplementary ? map.supvar : -1;
  return disp_dia(run->J, map.X, map.Y, map.a, map.b, vars.get(), run->cum.get(), map.objects, map.categories,
                  map.supplementary && map.supvar >= 0, run->Q);
}
