// The information screens: F2 shows the description of chosen variables
// (kind, counts, statistics or the table of categories), F3 the values of
// chosen variables for objects whose numbers the user types. Each keeps
// its own copy of the screen, so dialogues underneath keep theirs.
#include "database/ref.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "tables/tprint.h"
#include "ui/global_keys.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Set by f2 to 1 while more chosen variables follow the one on show. ref reads it only to add the
// next-variable part to its hint.
int several = 0;
constexpr int kTableRows = 7;

// Text is cut to 80 characters first, so the computed column never drops below 1. Ten characters
// give (80 - 10) / 2 + 1 = column 36.
void centred(const std::string& text, int row) {
  std::string t = text.substr(0, 80);
  fastText(t.c_str(), row, (80 - int(t.size())) / 2 + 1);
}

// Hides the cursor, keeps the screen, and draws the common frame rows.
std::unique_ptr<SavedRect> layout() {
  // The copy is made before any attribute changes, so it holds the caller's screen and not this
  // frame.
  hide_cursor();
  auto saved = std::make_unique<SavedRect>(1, 1, 25, 80);
  set_window_attr(1, 1, 1, 80, 7, 1, 0);
  set_window_attr(2, 1, 24, 80, 0, 7, 0);
  set_window_attr(25, 1, 25, 80, 7, 1, 0);
  centred(lex(Lx::information), 1);
  return saved;
}

const char* kind_text(const VARREF* v) {
  switch (v->scale[0]) {
    case 'c': return lex(Lx::continuous);
    case 'n': return lex(Lx::nominal);
    default: return lex(Lx::ordinal);  // ordinal, and "int" made by categorisation
  }
}

std::string number(double x, int width) {
  char buf[96];
  ftoa(x, width, buf);
  return buf;
}

// One line of the category table: the name right-aligned in 16 columns,
// dashes, the count in 6 columns, dashes, the relative frequency.
std::string category_line(const VARREF* v, int k) {
  // The count is rebuilt from the relative frequency, whose base is the non-missing objects. With
  // nval 33, nmis 3 and freq 0.3333, 30 * 0.3333 + 0.5 = 10.499 is cut to 10. Without the 0.5, the
  // product 9.999 would show as 9.
  int counted = int(v->nval) - v->nmis;
  int n = int(v->U.Q.freq[k] * counted + 0.5);
  char name[13];
  std::snprintf(name, sizeof name, "%s", v->U.Q.cnm + 13 * k);
  char line[96];
  std::snprintf(line, sizeof line, "%16s ----------- %6d ------------ %s", name, n,
                number(v->U.Q.freq[k], 6).c_str());
  return line;
}

// With DUMP set the printer is not asked for, since the hint then offers printing to a file.
void print_screen() {
  if (DUMP || is_printer()) {
    prscr(0);
    ref_warn(lex(Lx::done), 2);
  } else {
    ref_warn(lex(Lx::printer_is_not_ready), 2);
  }
}

}  // namespace

// Row 25 is split into a label in columns 1-7 and the text centred from column 8. Text is cut to
// 72 characters, which then fill columns 8-79; null gives an empty bar.
void ref_help(const char* text) {
  set_window_attr(25, 1, 25, 7, 12, 1, 0);
  fastText(lex(Lx::hint), 25, 1);
  set_window_attr(25, 8, 25, 80, 7, 1, 0);
  std::string t = std::string(text ? text : "").substr(0, 72);
  fastText(t.c_str(), 25, (72 - int(t.size())) / 2 + 8);
}

// Returns 1 to go on to the next variable (Enter, or a name no longer found) and 0 to end the
// whole series. Esc also sets IND4, which f2 uses to tell it from F10.
int ref(const char* name) {
  int idx = searchname(name);
  if (idx < 0) return 1;
  const VARREF* v = V[idx];
  auto saved = layout();
  centred(v->name, 2);
  // The note, broken after the last blank of each full line, 4 lines.
  std::string note = v->inf ? v->inf : "";
  // Rows 4-7 only, as row 8 holds the kind; the rest of a longer note is not shown. A
  // 100-character note with its last early blank at index 75 gives 76 characters, then 24. A full
  // line without a usable blank is cut at 80, so each turn removes something and the loop
  // advances.
  for (int row = 4; row < 8 && !note.empty(); ++row) {
    std::string line = note.substr(0, 80);
    if (note.size() > 80) {
      size_t b = line.find_last_of(' ');
      if (b != std::string::npos && b > 0) line = line.substr(0, b + 1);
    }
    note.erase(0, line.size());
    fastText(line.c_str(), row, 1);
  }
  std::string kind = std::string(lex(Lx::kind)) + ": " + kind_text(v);
  fastText(kind.c_str(), 8, 5);
  fastText((std::string(lex(Lx::number_of_objects)) + std::to_string(v->nval)).c_str(), 9, 5);
  fastText((std::string(lex(Lx::missing_values)) + std::to_string(v->nmis)).c_str(), 10, 5);
  std::vector<std::string> table;
  if (is_continuous(v)) {
    fastText((std::string(lex(Lx::maximum)) + number(v->U.C.max, 6)).c_str(), 12, 30);
    fastText((std::string(lex(Lx::minimum)) + number(v->U.C.min, 6)).c_str(), 13, 30);
    fastText((std::string(lex(Lx::mean)) + number(v->U.C.mean, 6)).c_str(), 14, 30);
    fastText((std::string(lex(Lx::standard_deviation)) + number(v->U.C.stdev, 6)).c_str(), 15, 30);
  } else {
    fastText((std::string(lex(Lx::number_of_categories)) + std::to_string(v->U.Q.grd)).c_str(), 11, 5);
    // The lists run to column 80 and no further: a longer one would wrap
    // over the next row's label.
    const auto to_80 = [](const char* text) { return std::string(text, strnlen(text, 51)); };
    fastText(lex(Lx::dependent_on), 13, 5);
    fastText(to_80(v->U.Q.dep).c_str(), 13, 30);
    fastText(lex(Lx::independent_of), 14, 5);
    fastText(to_80(v->U.Q.indep).c_str(), 14, 30);
    fastText(lex(Lx::category_table_heading), 16, 5);
    for (int k = 0; k < v->U.Q.grd; ++k) table.push_back(category_line(v, k));
  }
  const int count = int(table.size());
  // Highest first row for scrolling: 10 categories give 3, so the last page shows entries 3-9. It
  // is 0 when all fit or the table is empty, and the scroll keys then change nothing.
  const int last = std::max(0, count - kTableRows);
  std::string hint = std::string(lex(Lx::esc_return)) + (count > kTableRows ? lex(Lx::pgup_pgdn_categories) : "") + ", F9-" +
                     (DUMP ? lex(Lx::print_to_file) : lex(Lx::print)) + (several ? lex(Lx::enter_next_variable) : "");
  ref_help(hint.c_str());
  int s = 0;
  for (;;) {
    // Rows 18-24 are wiped on each turn, or a longer line from the previous position would leave
    // its tail behind.
    clear_text_window(SCR ? SCR : pc::text_page(), 18, 1, 24, 71);
    for (int i = 0; i < kTableRows && s + i < count; ++i)
      fastText(table[size_t(s + i)].substr(0, 71).c_str(), 18 + i, 1);
    int c = 0, k = 0;
    keycode(&c, &k);
    if (c == key::kEnter) return 1;
    if (c == key::kEsc) {
      IND4 = 1;
      return 0;
    }
    // Extended keys arrive with c 0 and their code in k; other characters are ignored.
    if (c != 0) continue;
    switch (k) {
      case key::kF10:
        CL = CH = 0;
        return 0;
      case key::kUp: s = std::max(0, s - 1); break;
      case key::kDown: s = std::min(last, s + 1); break;
      case key::kPgUp: s = std::max(0, s - kTableRows); break;
      case key::kPgDn: s = std::min(last, s + kTableRows); break;
      case key::kF9: print_screen(); break;
      // The caller's screen is put back first, so quit_key starts from it and not from this one.
      case key::kAltX:
        saved->restore();
        quit_key();
        return 0;
      default:
        // hot_key_command takes no arguments, so the key is handed over in CL and CH. A negative
        // result leaves this screen open.
        CL = c;
        CH = k;
        if (hot_key_command() >= 0) return 0;
        break;
    }
  }
}

int f2() {
  // A second F2 or F3 pressed while either screen is open returns here at once. Clear is declared
  // after this test, so that inner call leaves the outer call's flag set, while every later return
  // resets it.
  if (IND1) return 1;
  IND1 = 1;
  struct Clear {
    ~Clear() { IND1 = 0; }
  } clear;
  int chosen = 0;
  TrackedArray<char[9]> names;
  {
    auto saved = layout();
    if (NV == 0) {
      ref_warn(lex(Lx::not_enough_suitable_variables), 4);
      return 1;
    }
    // One slot per active variable, enough when all are marked.
    names = TrackedArray<char[9]>(size_t(NV), "ref", __LINE__);
    if (!names) {
      ref_warn(lex(Lx::no_memory), 4);
      return 1;
    }
    ref_help(lex(Lx::ins_mark_variable_enter_accept));
    chosen = catal(1, names.get(), 2001, 'g');
    if (chosen == 0) return 0;
    if (chosen < 0) return 1;
  }
  for (int i = 0; i < chosen; ++i) {
    several = i + 1 < chosen ? 1 : 0;
    if (ref(names[size_t(i)]) == 0) {
      // The flag outlives the call, so it is reset on the early exit too.
      several = 0;
      return IND4 ? 1 : 0;
    }
  }
  several = 0;
  return 1;
}

int oref() {
  if (IND1) return 1;
  IND1 = 1;
  struct Clear {
    ~Clear() { IND1 = 0; }
  } clear;
  auto saved = layout();
  set_window_attr(2, 1, 2, 80, 7, 1, 0);
  centred(lex(Lx::object_values), 2);
  if (NV == 0) {
    ref_warn(lex(Lx::not_enough_suitable_variables), 4);
    return 0;
  }
  TrackedArray<char[9]> names(5, "ref", __LINE__);
  if (!names) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, " ") || IND4 ? 1 : 0;
  }
  for (;;) {
    set_window_attr(3, 1, 24, 80, 0, 7, 0);
    ref_help(lex(Lx::choose_up_to_5_variables_enter));
    int k = catal(1, names.get(), 1005, 'g');
    if (k == 0) return IND4 ? 1 : 0;
    if (k < 0) return 1;
    std::vector<int> vars;
    for (int i = 0; i < k; ++i) {
      int v = searchname(names[size_t(i)]);
      if (v >= 0) vars.push_back(v);
    }
    if (vars.empty()) continue;
    bool same = true;
    // Typed numbers are checked against NO alone, so every chosen variable must have exactly NO
    // objects.
    for (int v : vars) same = same && int(V[v]->nval) == NO;
    if (!same) {
      ref_warn(lex(Lx::variables_differ_in_number), 4);
      continue;
    }
    const int n = int(vars.size());
    // Centres a 7-column number box plus 13 columns per variable. Two variables give f = 23 and a
    // right edge at 56; five give 4 and 76.
    const int f = (73 - 13 * n) / 2;
    set_window_attr(3, 1, 24, 80, 0, 7, 0);
    frame(3, f, 5, f + 7 + 13 * n);
    frame(5, f, 24, f + 7);
    for (int i = 0; i < n; ++i) {
      frame(5, f + 7 + 13 * i, 24, f + 7 + 13 * (i + 1));
      fastText(V[vars[size_t(i)]]->name, 4, f + 9 + 13 * i);
    }
    ref_help(lex(Lx::type_object_number_enter_show));
    // One object per row, 18 in all; after the last row the user chooses variables again.
    for (int row = 6; row <= 23; ++row) {
      std::string typed;
      for (;;) {
        std::string shown = typed;
        // Padding to five cells erases a digit removed by Backspace.
        shown.resize(5, ' ');
        fastText(shown.c_str(), row, f + 1);
        // With five digits typed the cursor stays on the last cell instead of moving onto the
        // frame.
        set_cursor(row, f + 1 + int(std::min<size_t>(typed.size(), 4)));
        int c = 0, s = 0;
        keycode(&c, &s);
        if (c == key::kEsc) return 1;
        if (c == 0 && s == key::kF10) {
          CL = CH = 0;
          return 0;
        }
        if (c == 0 && s == key::kF9) {
          print_screen();
          continue;
        }
        if (c == key::kBackspace) {
          if (!typed.empty()) typed.pop_back();
          continue;
        }
        if (c >= '0' && c <= '9' && typed.size() < 5) {
          typed += char(c);
          continue;
        }
        if (c != key::kEnter || typed.empty()) continue;
        long obj = std::strtol(typed.c_str(), nullptr, 10);
        if (obj > 32767) {
          ref_warn(lex(Lx::invalid_number), 2);
          typed.clear();
          continue;
        }
        if (obj < 1 || obj > NO) {
          ref_warn(lex(Lx::invalid_number), 4);
          typed.clear();
          continue;
        }
        for (int i = 0; i < n; ++i) {
          int var = vars[size_t(i)];
          const VARREF* v = V[var];
          std::string text;
          if (is_continuous(v)) {
            // Users count objects from 1, the readers from 0. A failed disk read also returns the
            // missing code and is shown as missing.
            double x = get_dval(var, int(obj - 1));
            text = x == DMISVAL ? lex(Lx::missing) : number(x, 8);
          } else {
            int x = get_ival(var, int(obj - 1));
            // The index is checked before it selects a 13-byte name, as one outside 0..grd-1 would
            // read beyond the name table.
            if (x == IMISVAL || x < 0 || x >= v->U.Q.grd) text = lex(Lx::missing);
            else text = std::string(v->U.Q.cnm + 13 * x, strnlen(v->U.Q.cnm + 13 * x, 12));
          }
          text.resize(12, ' ');
          fastText(text.c_str(), row, f + 8 + 13 * i);
        }
        break;
      }
    }
    hide_cursor();
  }
}
