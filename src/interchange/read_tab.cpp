// Command 46, reading a frequency table from a table file into the
// ready-made table, and the writer of table files.
#include "interchange/read_tab.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/common6.h"
#include "database/globals.h"
#include "database/varfile.h"
#include "interchange/pickfile.h"
#include "platform/dos.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// The text of the last number finp read: up to 31 characters and the terminator. Each call of finp
// overwrites it.
char g_num[32];

// The comma separates numbers and is no decimal sign: "1,5" is read as 1 and then 5.
bool separator(int c) { return c == ' ' || c == '\n' || c == ',' || c == '\r' || c == '\t'; }

// A table being read; moved into the ready-made table only when whole.
struct Table {
  // Row by row: the cell in row i and column j, both from 0, is at i * cols + j.
  TrackedArray<double> m;
  // Names lie in slots of 13 bytes, 12 characters and the terminator, so name i starts at 13 * i.
  TrackedArray<char> rn, cn;
  int rows = 0, cols = 0;
};

// The limits are tested before the product, so huge sizes from a file cannot overflow it. 178 by
// 179 gives 31862 and passes; 179 by 179 gives 32041 and does not.
bool sizes_ok(long r, long c) { return r >= 2 && c >= 2 && r <= 319 && c <= 319 && r * c < 32000; }

bool alloc_table(Table& t, int r, int c) {
  t.m = TrackedArray<double>(static_cast<size_t>(r) * static_cast<size_t>(c), "read_tab", 60);
  t.rn = TrackedArray<char>(static_cast<size_t>(13 * r), "read_tab", 61);
  t.cn = TrackedArray<char>(static_cast<size_t>(13 * c), "read_tab", 62);
  t.rows = r;
  t.cols = c;
  return t.m && t.rn && t.cn;
}

// Everything that can fail is done before this call, so the old table is given up only for a
// complete new one. Setting IND5 lets matred open the table without asking for its size.
void install(Table& t) {
  _free(MATR, "read_tab", 0);
  _free(RNAMES, "read_tab", 0);
  _free(CNAMES, "read_tab", 0);
  MATR = t.m.release();
  RNAMES = t.rn.release();
  CNAMES = t.cn.release();
  ROWS = t.rows;
  COLUMNS = t.cols;
  IND5 = 1;
}

// A line of at most 12 kept characters; false at end of file.
bool name_line(FILE* f, char* out) {
  std::string s;
  int c = std::getc(f);
  // Only an end of file before the first character fails; an empty line is a valid empty name.
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    // Thirteen are kept, one more than a name holds, so that the carriage return after a full
    // 12-character name is still seen and dropped below.
    if (s.size() < 13) s += static_cast<char>(c);
    c = std::getc(f);
  }
  if (!s.empty() && s.back() == '\r') s.pop_back();
  if (s.size() > 12) s.resize(12);
  std::snprintf(out, 13, "%s", s.c_str());
  return true;
}

// Values row by row: 1 read, 0 a fault already reported.
int read_values(FILE* f, Table& t) {
  const long total = static_cast<long>(t.rows) * t.cols;
  for (long i = 0; i < total; ++i) {
    const int r = finp(f);
    if (r == 0) return 0;
    // finp also returns -1 when the file ends right after a number. That is good only for the last
    // value and only with text in g_num: in a 2 by 2 table, at i = 3.
    if (r == -2 || (r == -1 && (i != total - 1 || !*g_num))) {
      warn(lex(Lx::wrong_character_or_too_few));
      ifsmth(-1, " ");
      return 0;
    }
    char* end = nullptr;
    const double x = std::strtod(g_num, &end);
    // finp checks single characters, not their order, so "1-2" or "1.2.3" gets this far and is
    // refused because strtod stops early.
    if (end == g_num || *end) {
      warn(lex(Lx::wrong_character_or_too_few));
      ifsmth(-1, " ");
      return 0;
    }
    t.m[static_cast<size_t>(i)] = x;
  }
  return 1;
}

// The name lists of a plain file: a character key edits the name under
// the cursor; Esc goes on.
void edit_names(char* names, int n, int col, const char* label) {
  const int top = 12, vis = n < 10 ? n : 10;
  fastText(label, top - 1, col);
  int cur = 0, first = 0;
  for (;;) {
    for (int i = 0; i < vis; ++i) {
      char buf[14];
      std::snprintf(buf, sizeof buf, "%-12s", names + 13 * (first + i));
      fastWrite(buf, top + i, col, first + i == cur ? 0x30 : 0x17);
    }
    // Leaving here keeps the names already edited; the list has no way to cancel them.
    if (!ifsmth(-1, " ")) return;
    if (CL == key::kEnter) return;
    if (CL == 0) {
      if (CH == key::kUp && cur > 0) --cur;
      else if (CH == key::kDown && cur < n - 1) ++cur;
      else if (CH == key::kPgUp) cur = cur > vis ? cur - vis : 0;
      else if (CH == key::kPgDn) cur = cur + vis < n - 1 ? cur + vis : n - 1;
      else if (CH == key::kHome) cur = 0;
      else if (CH == key::kEnd) cur = n - 1;
    } else if (CL >= 32) {
      // The edit works on a copy, so a name changes only when readwd returns 1.
      char buf[13];
      std::snprintf(buf, sizeof buf, "%s", names + 13 * cur);
      if (readwd(buf, top + (cur - first), col, 12) == 1) std::snprintf(names + 13 * cur, 13, "%s", buf);
    }
    // Scrolls just enough to keep the cursor visible: with 10 lines shown, moving to entry 10
    // makes first 1.
    if (cur < first) first = cur;
    if (cur >= first + vis) first = cur - vis + 1;
  }
}

}  // namespace

const char* finp_buffer() { return g_num; }

int finp(FILE* f) {
  // Cleared first, so that -1 with an empty buffer means no number was left.
  g_num[0] = '\0';
  int c = std::getc(f);
  while (c != EOF && separator(c)) c = std::getc(f);
  if (c == EOF) return -1;
  size_t n = 0;
  while (c != EOF && !separator(c)) {
    // Codes 45 to 57 without the slash are the minus sign, the point and the digits. A plus sign
    // or an exponent is refused: "1e5" gives -2.
    if (c < 45 || c > 57 || c == 47) {
      g_num[n] = '\0';
      return -2;
    }
    if (n >= 31) {
      g_num[n] = '\0';
      warn(lex(Lx::number_is_too_long));
      ifsmth(-1, " ");
      return 0;
    }
    g_num[n++] = static_cast<char>(c);
    c = std::getc(f);
  }
  g_num[n] = '\0';
  return c == EOF ? -1 : 1;
}

int wrttab(const char* path) {
  if (!MATR || ROWS <= 0 || COLUMNS <= 0) return 27;
  if (pc::exists_dos(path)) {
    if (yes_no(lex(Lx::file_exists_replace_it)) != 1) return 2;  // declined: the old file stays
  }
  pc::AtomicFile af;
  FILE* f = af.open(path, true);
  if (!f) {
    warn1(lex(Lx::file_cannot_be_written), 3);
    return 27;
  }
  bool ok = std::fprintf(f, "@ %d %d\n", ROWS, COLUMNS) > 0;
  // Missing names are written as empty lines, because read_tab_file counts on one line for each
  // row and column.
  for (int i = 0; ok && i < ROWS; ++i) ok = std::fprintf(f, "%s\n", RNAMES ? RNAMES + 13 * i : "") >= 0;
  for (int j = 0; ok && j < COLUMNS; ++j) ok = std::fprintf(f, "%s\n", CNAMES ? CNAMES + 13 * j : "") >= 0;
  for (int i = 0; ok && i < ROWS; ++i) {
    // The line break comes before each row, which leaves a blank line after the names; finp skips
    // it as a separator.
    ok = std::fputc('\n', f) != EOF;
    // The double as it is: no rounding through single precision.
    for (int j = 0; ok && j < COLUMNS; ++j) ok = std::fprintf(f, "%f ", MATR[i * COLUMNS + j]) > 0;
  }
  // After a failed write the file is not committed.
  if (!ok || !af.commit()) {
    // Never 1: the caller would report the table as written.
    warn(lex(Lx::write_error_output));
    return ifsmth(-1, " ") ? 93 : 0;
  }
  return 1;
}

int read_tab_file(FILE* f) {
  const int first = std::getc(f);
  if (first == EOF) {
    warn1(lex(Lx::error_in_file), 3);
    return 0;
  }
  if (first == '@') {
    Table t;
    long r = 0, c = 0;
    // The sizes are read as long and tested before they are narrowed to int.
    if (std::fscanf(f, "%ld %ld", &r, &c) != 2 || !sizes_ok(r, c)) {
      warn1(lex(Lx::error_in_file), 3);
      return 0;
    }
    int ch;
    // fscanf stops before the end of the header line; without this skip the rest of it would be
    // taken as the first row name.
    while ((ch = std::getc(f)) != EOF && ch != '\n') {
    }
    if (!alloc_table(t, static_cast<int>(r), static_cast<int>(c))) {
      warn1(lex(Lx::no_memory), 3);
      return 0;
    }
    for (int i = 0; i < t.rows; ++i)
      if (!name_line(f, t.rn.get() + 13 * i)) {
        warn1(lex(Lx::error_in_file), 3);
        return 0;
      }
    for (int j = 0; j < t.cols; ++j)
      if (!name_line(f, t.cn.get() + 13 * j)) {
        warn1(lex(Lx::error_in_file), 3);
        return 0;
      }
    if (!read_values(f, t)) return 0;
    install(t);
    warn1(lex(Lx::done), 3);
    return 1;
  }
  // The first character was consumed by the test for the at sign and belongs to the first number
  // here.
  std::rewind(f);
  return -1;
}

int read_table() {
  // A folder (the offered data/tables) opens the file panel on it, as the
  // import does; the chosen file becomes PATHTAB.
  std::string path;
  const int chosen = pick_file("*.*", path, PATHTAB);
  if (chosen != 1) return chosen < 0 ? MET : 0;
  FILE* f = pc::fopen_dos(path.c_str(), "rb");
  if (!f) {
    warn(lex(Lx::file_cannot_be_opened));
    ifsmth(-1, "path");
    return MET;
  }
  // Closes the file on every return below.
  struct Closer {
    FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  // Both 1 and 0 are final, as the message has been shown; only a plain stream of numbers, -1,
  // goes on to the questions about its size.
  if (read_tab_file(f) >= 0) return MET;
  Table t;
  std::rewind(f);
  online_help(lex(Lx::give_number_of_rows));
  int r = 0, c = 0;
  for (;;) {
    fastText(lex(Lx::rows), 8, 20);
    r = readnum(8, 22 + static_cast<int>(std::strlen(lex(Lx::rows))));
    if (r == kReadCancel) return MET;
    fastText(lex(Lx::columns), 9, 20);
    c = readnum(9, 22 + static_cast<int>(std::strlen(lex(Lx::columns))));
    if (c == kReadCancel) return MET;
    if (sizes_ok(r, c)) break;
    warn1(lex(r > 319 || c > 319 ? Lx::invalid_number : Lx::table_is_too_large_at_most), 2);
  }
  if (!alloc_table(t, r, c)) {
    warn1(lex(Lx::no_memory), 3);
    return MET;
  }
  // A plain file holds no names, so rows and columns start as "1", "2" and so on.
  for (int i = 0; i < r; ++i) std::snprintf(t.rn.get() + 13 * i, 13, "%d", i + 1);
  for (int j = 0; j < c; ++j) std::snprintf(t.cn.get() + 13 * j, 13, "%d", j + 1);
  // The values come before the name lists, so a faulty file is refused before any names are typed.
  if (!read_values(f, t)) return MET;
  online_help(lex(Lx::edit_row_names_esc_go));
  edit_names(t.rn.get(), r, 28, lex(Lx::row_names));
  online_help(lex(Lx::edit_column_names_esc_finish));
  edit_names(t.cn.get(), c, 48, lex(Lx::column_names));
  // Until here the old table stays in place, even while the names are edited.
  install(t);
  warn1(lex(Lx::done), 2);
  return MET;
}
