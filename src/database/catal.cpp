// The variable selection dialogue: a framed list of the active variables
// of one kind in which the user marks names; and the small choosers that
// pick a row on screen or one of two lines.
//
// wanted: w (1..1000) exactly w names; 1000 + w up to w, at least one;
// 2000 + w at least w, marking unlimited; 3000 + w the same combined with
// the up-to form; 10000 any number; -v as v but the list always opens and
// Enter with nothing marked never takes the highlighted name.
#include "database/catal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/command_codes.h"
#include "database/globals.h"
#include "database/ref.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Lets the user pick variable names, a screen row or one of two lines by keyboard. catal_core
// decodes the wanted code into a Form, filters the active variables by kind, and either answers at
// once or runs a key loop over a framed list. Names go into the caller's slots and the result is
// their count; 0 or -1 means nothing was chosen, -2 the ready-made table, -3 Enter without marks
// in the data editor. Keys arrive through the shared CL and CH, and IND4 tells Esc from other ways
// out. confirm builds on select, which works on text already drawn on the page.
struct Form {
  int w = 1;             // the number in the code
  int min = 1;           // fewest names that satisfy the form
  bool exact = false;    // exactly w
  bool upto = false;     // at most w
  // Marking is not capped at w; w then matters through min.
  bool unlimited = false;
  bool any = false;      // 10000
  bool ask = false;      // negative: never decided without asking
};

// The ranges are tested from the largest down, so a round thousand belongs to the form below it:
// 1000 is exactly 1000 names, 1001 is up to one. 2003 gives unlimited with w = min = 3, and 0 is
// raised to 1. In every form min is at least 1.
Form decode(int wanted) {
  Form f;
  f.ask = wanted < 0;
  int v = wanted < 0 ? -wanted : wanted;
  if (v >= 10000) {
    f.any = f.unlimited = true;
    f.w = 10000;
    f.min = 1;
  } else if (v > 3000) {
    f.unlimited = f.upto = true;
    f.w = v - 3000;
    f.min = f.w;
  } else if (v > 2000) {
    f.unlimited = true;
    f.w = v - 2000;
    f.min = f.w;
  } else if (v > 1000) {
    f.upto = true;
    f.w = v - 1000;
    f.min = 1;
  } else {
    f.exact = true;
    f.w = v < 1 ? 1 : v;
    f.min = f.w;
  }
  return f;
}

// 'c' admits continuous variables, 'g' both sorts; any other kind means not continuous.
bool passes(const VARREF* v, int kind) {
  if (kind == 'c') return is_continuous(v);
  if (kind == 'g') return true;
  return !is_continuous(v);
}

// A slot is 9 bytes: at most 8 characters and the terminating NUL, so longer text is cut.
void copy_slot(char* slot, const char* text) { std::snprintf(slot, 9, "%.8s", text); }

// After a reported failure: -1 (Esc or stayed) or 0 (left).
int leave_code() { return IND4 ? -1 : 0; }

// The window attribute and text come first, the recolouring after. The bar is applied last and has
// a separate colour for a marked row, so a mark stays visible under it.
void draw_row(int row, const std::string& name, bool marked, bool current) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%-8.8s", name.c_str());
  aset_window_attr(row, 35, row, 44, 0x17);
  fastText(buf, row, 36);
  // Recolour without blanking: the name is already written.
  if (marked) dset_attr_with_char(SCR, row, 36, row, 44, 0x14);
  if (current) dset_attr_with_char(SCR, row, 35, row, 44, marked ? 0x6C : 0x67);
}

}  // namespace

// names needs room for the largest possible answer: w slots for the exact and up-to forms, one per
// candidate for the unlimited ones. With numbers given, the list is limited to those variables.
int catal_core(int screen, char (*names)[9], int wanted, int kind, const int* numbers, int count) {
  const bool sub = numbers != nullptr;
  // A sublist drops the sign, so -2 acts as 2 there and the dialogue may answer without asking.
  Form f = decode(sub && wanted < 0 ? -wanted : wanted);
  const bool table = IND2 && IND5 && (sub || screen == 0);
  // Candidates: indices into V (the table entry is index -1).
  std::vector<int> cand;
  if (sub) {
    // Numbers outside 0..NV-1 are skipped, as are variables of the wrong kind.
    for (int i = 0; i < count; ++i)
      if (numbers[i] >= 0 && numbers[i] < NV && passes(V[numbers[i]], kind)) cand.push_back(numbers[i]);
  } else {
    for (int i = 0; i < NV; ++i)
      if (passes(V[i], kind)) cand.push_back(i);
  }
  const int m = static_cast<int>(cand.size());
  // The report depends on where the dialogue runs. Screen 1 and sublists return -1 straight after
  // the warning; the ordinary case waits for a key first and may return 0.
  auto too_few = [&]() {
    if (screen == 1) {
      ref_warn(lex(Lx::not_enough_suitable_variables), 3);
      return -1;
    }
    if (sub) {
      warn1(lex(Lx::not_enough_suitable_variables), 4);
      return -1;
    }
    warn(lex(Lx::not_enough_suitable_variables));
    return ifsmth(-1, " ") ? -1 : leave_code();
  };
  // When the table is on offer and the variables cannot meet the request, it is taken without a
  // list: wanted 3 with two candidates returns -2.
  if (table && ((!f.any && m < f.w && !f.ask) || (f.any && m == 0))) {
    copy_slot(names[0], lex(Lx::ready_made_table));
    return -2;
  }
  if (!table && m < f.min) return too_few();
  // No list is opened when there is nothing to choose: wanted 2 with two candidates returns both
  // in V order, and 1005 with one candidate returns that one. The table on offer or a negative
  // code rules this out.
  if (!f.ask && !table) {
    if (f.exact && m == f.w) {
      for (int i = 0; i < m; ++i) copy_slot(names[i], V[cand[static_cast<size_t>(i)]]->name);
      return m;
    }
    if (m == 1) {
      copy_slot(names[0], V[cand[0]]->name);
      return 1;
    }
  }
  // The list: entry e is the table (when offered, first) or a candidate.
  std::vector<int> entries;
  // With the table first, entry positions are one ahead of candidate positions. Marks, order and
  // the bar all use entry positions. At least one entry exists from here on, since min is 1 or
  // more without the table.
  if (table) entries.push_back(-1);
  entries.insert(entries.end(), cand.begin(), cand.end());
  const int n = static_cast<int>(entries.size());
  const int vis = n <= 15 ? n : 15;
  // Short lists are centred in a 15-row area: five entries start at row (15 - 5) / 2 + 5 = 10 and
  // fill rows 10 to 14. A sublist sits two rows higher.
  const int first_row = n < 15 ? (15 - n) / 2 + (sub ? 3 : 5) : (sub ? 3 : 5);
  SavedRect saved(first_row - 2, 33, first_row + vis + 1, 46);
  set_window_attr(first_row - 1, 34, first_row + vis, 45, 7, 1, 0);
  clear_text_window(SCR, first_row - 1, 34, first_row + vis, 45);
  frame(first_row - 1, 34, first_row + vis, 45);
  std::vector<char> marked(static_cast<size_t>(n), 0);
  // Must stay in step with marked; finish fills the slots in this order, so the caller receives
  // the names as they were marked, not as listed.
  std::vector<int> order;  // entries in marking order
  int top = 0, cur = 0;
  auto name_of = [&](int e) -> std::string {
    return entries[static_cast<size_t>(e)] < 0 ? std::string(lex(Lx::ready_made_table)) : std::string(V[entries[static_cast<size_t>(e)]]->name);
  };
  auto finish = [&](const std::vector<int>& chosen) {
    for (size_t i = 0; i < chosen.size(); ++i) copy_slot(names[i], name_of(chosen[i]).c_str());
    return static_cast<int>(chosen.size());
  };
  auto table_choice = [&]() {
    copy_slot(names[0], lex(Lx::ready_made_table));
    return -2;
  };
  // Moves the bar and scrolls one row once it passes the last visible entry. Ins uses it too, so
  // repeated Ins marks successive names.
  auto down = [&]() {
    if (cur < n - 1) {
      ++cur;
      if (cur >= top + vis) ++top;
    } else {
      blah();
    }
  };
  const int cap = f.unlimited ? n : f.w;
  for (;;) {
    for (int i = 0; i < vis; ++i) {
      const int e = top + i;
      draw_row(first_row + i, name_of(e), marked[static_cast<size_t>(e)] != 0, e == cur);
    }
    // -1 when the bar is on the table.
    const int var = entries[static_cast<size_t>(cur)];
    if (!ifsmth(var, " ")) return IND4 ? -1 : 0;
    const int c = CL, s = CH;
    if (c == 0 && s == key::kUp) {
      if (cur > 0) {
        --cur;
        if (cur < top) top = cur;
      } else {
        blah();
      }
    } else if (c == 0 && s == key::kDown) {
      down();
    } else if (c == 0 && s == key::kPgUp) {
      if (top == 0 && cur == 0) blah();
      // Paging puts the bar on the first visible row, and top stays within 0..n - vis: with 20
      // entries and 15 visible, PgDn from the top goes to 5, not 15.
      top = std::max(0, top - vis);
      cur = top;
    } else if (c == 0 && s == key::kPgDn) {
      if (top + vis >= n && cur == n - 1) blah();
      top = std::min(n - vis, top + vis);
      cur = top;
    } else if (c == 0 && s == key::kHome) {
      top = cur = 0;
    } else if (c == 0 && s == key::kEnd) {
      top = n - vis;
      cur = n - 1;
    } else if (c == 0 && s == key::kIns) {
      // Ins on the table ends the dialogue at once, whatever is marked.
      if (var < 0) return table_choice();
      auto& mk = marked[static_cast<size_t>(cur)];
      if (mk) {
        mk = 0;
        order.erase(std::find(order.begin(), order.end(), cur));
      } else if (static_cast<int>(order.size()) < cap) {
        // At the cap the name is left unmarked, yet the bar still moves down. If just one name can
        // be taken, this mark completes the choice without Enter.
        mk = 1;
        order.push_back(cur);
        if (f.w == 1 && !f.unlimited) return finish(order);
      }
      down();
    } else if (c == '+') {
      // Earlier marks are discarded and marking restarts from the top, skipping the table: wanted
      // 2 with six candidates marks the first two.
      std::fill(marked.begin(), marked.end(), 0);
      order.clear();
      const int limit = f.unlimited ? m : std::min(f.w, m);
      for (int e = 0; e < n && static_cast<int>(order.size()) < limit; ++e)
        if (entries[static_cast<size_t>(e)] >= 0) {
          marked[static_cast<size_t>(e)] = 1;
          order.push_back(e);
        }
    } else if (c == '-') {
      std::fill(marked.begin(), marked.end(), 0);
      order.clear();
    } else if (c == key::kEnter) {
      // The order of these tests matters: with nothing marked, the data editor gets -3 before the
      // table or the highlighted name can be taken. For the up-to forms one mark is enough, so
      // 3002 accepts a single name although min is 2.
      const int k = static_cast<int>(order.size());
      if (k == 0 && MET == Cmd::data_editor) return -3;
      if (k == 0 && var < 0) return table_choice();
      if (k == 0 && !f.ask && f.min <= 1) return finish({cur});
      if ((k > 0 && k >= f.min) || (f.upto && k >= 1)) return finish(order);
      if (screen == 1) {
        ref_warn(lex(Lx::too_few_variables_marked), 3);
      } else {
        // Row 24 of the page, 80 cells of character and attribute, is kept so the text there
        // returns after the warning.
        unsigned char hint[160];
        std::memcpy(hint, SCR + 23 * 160, sizeof hint);
        warn1(lex(Lx::too_few_variables_marked), 2);
        if (!ifsmth(-1, " ")) return 0;
        std::memcpy(SCR + 23 * 160, hint, sizeof hint);
      }
    }
  }
}

int catal(int screen, char (*names)[9], int wanted, int kind) {
  return catal_core(screen, names, wanted, kind, nullptr, 0);
}

// Returns the chosen row, or 0 when the range is empty or ifsmth reports no key to handle. The
// rows must already be on the page, because hot keys are read from it.
int select(int screen, int top, int left, int bottom, int right, int row) {
  (void)screen;
  if (bottom < top) return 0;
  std::vector<char> letters(static_cast<size_t>(bottom - top + 1), 0);
  const unsigned char* page = SCR;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right && c <= 80; ++c) {
      // Rows and columns count from 1 and a cell takes two bytes, character first. The first
      // capital in a row becomes its hot key; a row without one keeps 0.
      const char ch = static_cast<char>(page[(r - 1) * 160 + (c - 1) * 2]);
      if (ch >= 'A' && ch <= 'Z') {
        letters[static_cast<size_t>(r - top)] = ch;
        break;
      }
    }
  if (row < top || row > bottom) row = top;
  for (;;) {
    // The highlight recolours the row and keeps its text.
    dset_attr_with_char(SCR, row, left, row, right, 0x30);
    if (!ifsmth(-1, " ")) return 0;
    const int c = CL, s = CH;
    int next = row;
    // While the printing command runs, space and the left arrow accept the row as well.
    if (c == key::kEnter || (c == 0 && s == key::kIns) || (MET == Cmd::printing && (c == ' ' || (c == 0 && s == key::kLeft)))) return row;
    if (c == 0 && (s == key::kHome || s == key::kPgUp)) next = top;
    else if (c == 0 && (s == key::kEnd || s == key::kPgDn)) next = bottom;
    else if (c == 0 && s == key::kUp) next = row > top ? row - 1 : bottom;
    else if (c == 0 && s == key::kDown) next = row < bottom ? row + 1 : top;
    else if (c > 0) {
      // Letters match in either case and choose at once; if two rows share a capital, the upper
      // one wins.
      const int up = (c >= 'a' && c <= 'z') ? c - 32 : c;
      for (int r = top; r <= bottom; ++r)
        if (letters[static_cast<size_t>(r - top)] && letters[static_cast<size_t>(r - top)] == up) {
          dset_attr_with_char(SCR, row, left, row, right, 0x17);
          return r;
        }
    }
    if (next != row) {
      dset_attr_with_char(SCR, row, left, row, right, 0x17);
      row = next;
    }
  }
}

// Returns 1 for the first line, 0 for the second or for Esc; IND4 tells these last two apart.
int confirm(const char* first, const char* second) {
  const int width = static_cast<int>(std::max(std::strlen(first), std::strlen(second)));
  const int w = std::min(width, 76);
  // Centres the text: w = 20 gives e = 30, so text fills columns 30 to 49 inside a frame at 29 and
  // 50.
  const int e = 40 - w / 2;
  SavedRect saved(10, e - 2, 15, e + w + 1);
  set_window_attr(11, e - 1, 14, e + w, 7, 1, 0);
  clear_text_window(SCR, 11, e - 1, 14, e + w);
  frame(11, e - 1, 14, e + w);
  fastText(std::string(first).substr(0, static_cast<size_t>(w)).c_str(), 12, e);
  fastText(std::string(second).substr(0, static_cast<size_t>(w)).c_str(), 13, e);
  wt();
  online_help(lex(Lx::up_down_choose_esc_back));
  int r = 0;
  // A 0 from select without Esc asks again, starting from the first line.
  do {
    r = select(0, 12, e, 13, e + w - 1, 12);
  } while (r == 0 && !IND4);
  return r == 12 ? 1 : 0;
}
