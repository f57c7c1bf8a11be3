// se_supp: the one-cell line editor of the spreadsheets, the number check
// and the number display.
#include "interchange/se_supp.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interchange/se.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/primit1.h"
#include "ui/screen.h"

namespace {

// Reset to 0 when a caller sets *clear, otherwise the cursor column of the last edit carries over.
// Cells and names share it, so a narrower field may find it out of range.
int edit_pos = 0;  // kept from one call to the next

// The range test has to come first: isdigit needs a value that fits an unsigned char, and strchr
// would match a 0 against the end of its own string.
bool accepts(int c, int type) {
  if (c < 32 || c > 255) return false;
  switch (type) {
    case 2: return std::isdigit(c) || std::strchr(" +-.Ee", c) != nullptr;
    case 3: return std::isdigit(c) || c == '-' || c == ' ';
    default: return true;
  }
}

}  // namespace

int cut_string(char* text) {
  const int n = static_cast<int>(std::strlen(text));
  int k = n;
  while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\n' || text[k - 1] == '\r')) --k;
  // A text of blanks alone becomes empty.
  text[k] = '\0';
  return n;
}

void d_putch(unsigned char* screen, int character, int row, int column) {
  if (!screen || row < 1 || row > 25 || column < 1 || column > 80) return;
  // A row takes 160 bytes, two for each column, and the attribute byte after the character is left
  // alone. Row 4, column 19 is offset 3 * 160 + 18 * 2 = 516.
  screen[(row - 1) * 160 + (column - 1) * 2] = static_cast<unsigned char>(character);
}

int me_weditor(char* text, int row, int start, int end, int* insert, int type, int* ascii, int* scan,
               int* clear) {
  const int width = end - start + 1;
  std::string field(text);
  field.resize(static_cast<size_t>(width), ' ');
  // Taken after the padding, so the added blanks do not count as a change.
  const std::string before = field;
  if (*clear) {
    edit_pos = 0;
    *clear = 0;
  }
  if (edit_pos >= width) edit_pos = width - 1;
  // Set once a character went into the last position: further characters
  // would overwrite it, so they are refused.
  bool at_end = false;
  unsigned char* page = visible_page();
  auto show = [&] {
    for (int i = 0; i < width; ++i) d_putch(page, static_cast<unsigned char>(field[static_cast<size_t>(i)]), row, start + i);
    set_cursor(row, start + edit_pos);
    if (*insert) set_big_cursor(); else restore_cursor();
  };
  for (;;) {
    show();
    const int key = agetch();
    const int c = key & 0xFF, s = (key >> 8) & 0xFF;
    if (c == 0 || c == 0xE0) {
      // Ins does not move the cursor, so the refusal at the last position stays in force; the
      // other extended keys lift it.
      if (s != key::kIns) at_end = false;
      if (s == key::kLeft) {
        if (edit_pos == 0) { *ascii = 0; *scan = key::kShiftTab; break; }
        --edit_pos;
      } else if (s == key::kRight) {
        if (edit_pos == width - 1) { *ascii = key::kTab; *scan = 15; break; }
        ++edit_pos;
      } else if (s == key::kIns) {
        *insert = !*insert;
        set_insert_state(*insert);
      } else if (s == key::kDel) {
        // Each removal is paired with a blank at the end, because show and the final memcpy rely
        // on field having exactly width characters.
        field.erase(static_cast<size_t>(edit_pos), 1);
        field += ' ';
      } else {
        *ascii = 0;
        *scan = s;
        break;
      }
    } else if (c == key::kBackspace) {
      at_end = false;
      if (edit_pos > 0) {
        field.erase(static_cast<size_t>(--edit_pos), 1);
        field += ' ';
      }
    } else if (accepts(c, type)) {
      // A full field takes no more: in insert mode the last character would
      // be pushed out, past the end it would be overwritten.
      if (at_end || (*insert && field.back() != ' ')) {
        beepa();
        continue;
      }
      // Tested before the cursor advances: at the last position it cannot move on, and at_end is
      // what tells "just filled" from "just arrived".
      if (edit_pos == width - 1) at_end = true;
      if (*insert) {
        field.insert(static_cast<size_t>(edit_pos), 1, static_cast<char>(c));
        // Drops the character pushed past the end, which is a blank because a field with a used
        // last position was refused above.
        field.resize(static_cast<size_t>(width));
      } else {
        field[static_cast<size_t>(edit_pos)] = static_cast<char>(c);
      }
      if (edit_pos < width - 1) ++edit_pos;
    } else if (type == 2 && c >= 32 && c != 127) {
      // A character no number holds: the refusal sound and what a number
      // cell takes; the edit goes on.
      blah();
      online_help(lex(Lx::number_cell_takes));
      set_insert_state(*insert);  // the hint line holds the insert mode too
    } else {
      *ascii = c;
      *scan = s;
      break;
    }
  }
  show();
  std::memcpy(text, field.data(), static_cast<size_t>(width));
  // The text comes back padded with blanks to the full width; callers trim it with cut_string.
  text[width] = '\0';
  return field != before;
}

int legal_input(const char* text, int type) {
  if (type != 2) return 1;
  int signs = 0, points = 0, exps = 0, last_sign = -1, last_point = -1, last_exp = -1;
  for (int i = 0; text[i]; ++i) {
    const char c = text[i];
    if (c == '+' || c == '-') { ++signs; last_sign = i; }
    else if (c == '.') { ++points; last_point = i; }
    else if (c == 'e' || c == 'E') { ++exps; last_exp = i; }
  }
  if (points > 1 || signs > 2 || exps > 1) return 0;
  if (exps == 1 && points == 1 && last_exp < last_point) return 0;
  // A second sign is allowed only after the exponent letter: "-1e-5" passes, "-1-5" does not.
  if (signs == 2 && (exps == 0 || last_sign < last_exp)) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  if (*p == 'e' || *p == 'E') return 0;
  const char* w = p;
  while (*w && *w != ' ') ++w;
  // Blanks may follow the word but nothing else, so "1 2" is refused.
  for (const char* q = w; *q; ++q)
    if (*q != ' ') return 0;
  if (p == w) return 1;  // blank: missing
  // The whole word must read as one number, so "1-2" or "-" never store a
  // value the user did not type.
  const std::string word(p, w);
  char* stop = nullptr;
  std::strtod(word.c_str(), &stop);
  // A lone "-" converts nothing and leaves stop at the start; "1e999" is read to its end but
  // overflows, which isfinite refuses.
  return stop == word.c_str() + word.size() && std::isfinite(std::strtod(word.c_str(), nullptr)) ? 1 : 0;
}

void cut(char* text, int end, int point, int count) {
  // Copied before text is overwritten, since the exponent moves down within the same buffer.
  const std::string rest = text + end;
  std::string m(text, static_cast<size_t>(end));
  if (count < end) {
    const char dropped = m[static_cast<size_t>(count)];
    m.resize(static_cast<size_t>(count));
    // Nines throughout have no digit that could take the carry: "9.99" would turn into "0.00", so
    // it is kept without rounding.
    bool all_nines = true;
    for (char c : m)
      if (c != '9' && c != '.') all_nines = false;
    if (dropped >= '5' && dropped <= '9' && !all_nines) {
      // The carry runs to the left over the point. "1.996" cut to 4 characters keeps "1.99", turns
      // both nines into 0 and the 1 into 2, and the zeros of "2.00" are then removed, leaving "2".
      for (int i = count - 1; i >= 0; --i) {
        char& c = m[static_cast<size_t>(i)];
        if (c == '.') continue;
        if (c == '9') { c = '0'; continue; }
        if (c >= '0' && c <= '8') { ++c; break; }
        break;
      }
    }
  }
  // Zeros are trimmed only when the point is still in the kept part; otherwise "100" would shrink
  // to "1".
  if (point >= 0 && point < static_cast<int>(m.size())) {
    while (!m.empty() && m.back() == '0' && static_cast<int>(m.size()) > point + 1) m.pop_back();
    if (!m.empty() && m.back() == '.') m.pop_back();
  }
  std::strcpy(text, (m + rest).c_str());
}

void print_number(double value, char* text, int width, int digits) {
  if (value == 0) {
    std::strcpy(text, "0");
    return;
  }
  std::string sign;
  if (value < 0) {
    sign = "-";
    value = -value;
    // The minus sign takes one of the columns.
    --width;
  }
  char buf[400];
  std::string out;
  if (value < std::pow(10.0, width) && value >= 0.01) {
    std::snprintf(buf, sizeof buf, "%.10f", value);
    const int point = static_cast<int>(std::strchr(buf, '.') - buf);
    // Zeros in front of the first significant digit do not count as digits: one more place for
    // "0.5", two more for "0.05". The point takes the extra place in k + 1, and a whole part that
    // already has k digits is kept in full.
    int k = digits + (value >= 0.1 && value < 1 ? 1 : 0) + (value < 0.1 ? 2 : 0);
    int keep = point >= k ? point : k + 1;
    const std::string whole = buf;
    // Each try starts again from the full text, so rounding is not applied to a rounded number.
    // 123.456789 with 7 digits in width 7 gives "123.4568", too long, then "123.457".
    for (;; --keep) {
      std::strcpy(buf, whole.c_str());
      cut(buf, static_cast<int>(whole.size()), point, keep);
      if (static_cast<int>(std::strlen(buf)) <= width || keep <= point) break;
    }
    out = buf;
  } else {
    std::snprintf(buf, sizeof buf, "%.7e", value);
    std::string s = buf;
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e), ex = s.substr(e + 1);
    std::string exs;
    if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
      if (ex[0] == '-') exs = "-";
      ex.erase(0, 1);
    }
    while (ex.size() > 1 && ex[0] == '0') ex.erase(0, 1);
    const std::string tail = "e" + exs + ex;
    // digits + 1 counts the point. 123456789 with 7 digits in width 7 starts from "1.2345679" and
    // loses places until "1.235e8" fits.
    for (int keep = digits + 1; keep >= 1; --keep) {
      std::string t = mant + tail;
      std::strncpy(buf, t.c_str(), sizeof buf - 1);
      buf[sizeof buf - 1] = '\0';
      cut(buf, static_cast<int>(mant.size()), 1, keep);
      out = buf;
      if (static_cast<int>(out.size()) <= width) break;
    }
  }
  std::strcpy(text, (sign + out).c_str());
}
