// Command 50: a data file of another program (CSV, TSV, SPSS, Stata, SAS)
// into new variables of a database. The file's columns are shown first,
// each with the variable it will make (name, kind, categories with their
// counts, missing values); the user switches columns between categories
// and continuous values, drops columns, and confirms; then the database
// directory is asked and the variables are written there.
#include "interchange/impdata.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "database/globals.h"
#include "database/varfile.h"
#include "interchange/dataset.h"
#include "interchange/dbio.h"
#include "interchange/pickfile.h"
#include "interchange/xcli.h"
#include "platform/dos.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

constexpr char kMask[] = "*.csv;*.tsv;*.txt;*.sav;*.zsav;*.por;*.dta;*.sas7bdat;*.xpt";
constexpr int kTop = 4;       // first row of the column list
constexpr int kRows = 12;     // rows of the list
constexpr int kDetail = 18;   // first row of the current column's details
constexpr int kDetailRows = 4;

// Lexicon entries of this command.
constexpr Lx kLexHeader = Lx::import_columns_heading;
constexpr Lx kLexCategories = Lx::categories_lower;
constexpr Lx kLexContinuous = Lx::continuous_lower;
constexpr Lx kLexDropped = Lx::dropped;
constexpr Lx kLexHint = Lx::space_category_continuous_del;
constexpr Lx kLexCannotRead = Lx::file_cannot_be_imported;
constexpr Lx kLexOnlyNumbers = Lx::only_column_of_numbers;
constexpr Lx kLexFix = Lx::every_column_import_or_drop;
constexpr Lx kLexWritten = Lx::variables_written;
constexpr Lx kLexFrequencies = Lx::frequencies;

std::string native(const std::string& path) {
  std::string n;
  if (!pc::map_path(path, n)) return path;
  return pc::resolve_ci(n);
}

// One column of the file with the variable it makes (or why it cannot).
struct Preview {
  ColumnKind kind = kKindAuto;
  DataColumn var;
  std::string error;
};

// The variables of every column, named against `taken`, one build per
// column so that a column that cannot be taken as it is shows its reason
// while the others are shown.
void make_previews(const SourceTable& t, int freq, const std::vector<std::string>& taken, std::vector<Preview>& p) {
  std::vector<std::string> names = taken;
  for (size_t j = 0; j < t.cols.size(); ++j) {
    Preview& c = p[j];
    c.var = DataColumn{};
    c.error.clear();
    if (static_cast<int>(j) == freq || c.kind == kKindDrop) continue;
    std::vector<ColumnKind> kinds(t.cols.size(), kKindDrop);
    kinds[j] = c.kind == kKindAuto ? automatic_kind(t.cols[j]) : c.kind;
    std::vector<DataColumn> out;
    int objects = 0;
    c.error = build_columns(t, kinds, freq, names, out, objects);
    if (c.error.empty() && out.size() == 1) {
      c.var = std::move(out[0]);
      names.push_back(c.var.name);
    }
  }
}

std::string categories_text(const DataColumn& v) {
  std::string s;
  if (v.continuous) {
    double lo = 0, hi = 0;
    bool any = false;
    for (double x : v.dval) {
      if (x == DMISVAL) continue;
      if (!any || x < lo) lo = x;
      if (!any || x > hi) hi = x;
      any = true;
    }
    char b[64];
    std::snprintf(b, sizeof b, "%.6g .. %.6g", lo, hi);
    return b;
  }
  const std::vector<int> n = category_counts(v);
  for (size_t i = 0; i < n.size(); ++i) {
    if (i) s += ", ";
    s += v.labels[i] + " " + std::to_string(n[i]);
  }
  return s;
}

void draw(const SourceTable& t, int freq, const std::vector<Preview>& p, int cur, int first) {
  clear_text_window(SCR, 2, 1, 23, 80);
  set_window_attr(2, 1, 23, 80, 7, 1, 0);
  fastText(lex(kLexHeader), kTop - 1, 2);
  for (int i = 0; i < kRows; ++i) {
    const int j = first + i;
    if (j >= static_cast<int>(t.cols.size())) break;
    const Preview& c = p[static_cast<size_t>(j)];
    std::string src = t.cols[static_cast<size_t>(j)].header;
    if (src.size() > 12) src.resize(12);
    std::string kind, name, what, miss;
    if (j == freq) {
      kind = lex(kLexFrequencies);
    } else if (c.kind == kKindDrop) {
      kind = lex(kLexDropped);
    } else if (!c.error.empty()) {
      kind = "!";
      what = c.error;
    } else {
      name = c.var.name;
      kind = lex(c.var.continuous ? kLexContinuous : kLexCategories);
      what = categories_text(c.var);
      miss = std::to_string(c.var.nmis);
    }
    char line[96];
    std::snprintf(line, sizeof line, " %-12.12s %-8.8s %-11.11s %-34.34s %7.7s ", src.c_str(), name.c_str(),
                  kind.c_str(), what.c_str(), miss.c_str());
    const int attr = j == cur ? 0x30 : (!c.error.empty() && c.kind != kKindDrop && j != freq ? 0x1C : 0x17);
    fastWrite(line, kTop + i, 2, attr);
  }
  // The current column in full: its note and every category with its count.
  const Preview& c = p[static_cast<size_t>(cur)];
  std::string detail = c.error.empty() ? c.var.note + ": " + categories_text(c.var) : c.error;
  if (cur == freq || c.kind == kKindDrop) detail = t.cols[static_cast<size_t>(cur)].header;
  for (int r = 0; r < kDetailRows && !detail.empty(); ++r) {
    const std::string part = detail.substr(0, 76);
    detail.erase(0, part.size());
    fastWrite(part.c_str(), kDetail + r, 3, 0x1E);
  }
}

// The preview and its keys: 1 confirmed, 0 left (F10 or a hot key), -1 Esc.
int preview(const SourceTable& t, int& freq, const std::vector<std::string>& taken, std::vector<Preview>& p) {
  int cur = freq == 0 && t.cols.size() > 1 ? 1 : 0, first = 0;
  const int n = static_cast<int>(t.cols.size());
  make_previews(t, freq, taken, p);
  for (;;) {
    if (cur < first) first = cur;
    if (cur >= first + kRows) first = cur - kRows + 1;
    draw(t, freq, p, cur, first);
    online_help(lex(kLexHint));
    if (!ifsmth(-1, "50")) return IND4 ? -1 : 0;
    Preview& c = p[static_cast<size_t>(cur)];
    if (CL == key::kEnter) {
      bool any = false, bad = false;
      for (int j = 0; j < n; ++j) {
        if (j == freq || p[static_cast<size_t>(j)].kind == kKindDrop) continue;
        any = true;
        bad = bad || !p[static_cast<size_t>(j)].error.empty();
      }
      if (bad || !any) {
        warn(lex(kLexFix));
        if (!ifsmth(-1, "50")) return IND4 ? -1 : 0;
        continue;
      }
      return 1;
    }
    if (CL == key::kEsc) return -1;
    if (CL == key::kSpace && cur != freq && c.kind != kKindDrop) {
      // Categories <-> continuous; refused with the reason when the column
      // cannot be the other kind.
      const ColumnKind now = c.kind != kKindAuto ? c.kind : automatic_kind(t.cols[static_cast<size_t>(cur)]);
      const bool now_cont = now == kKindContinuous;
      const ColumnKind old = c.kind;
      c.kind = now_cont ? kKindCategories : kKindContinuous;
      std::string why;
      const SourceColumn& s = t.cols[static_cast<size_t>(cur)];
      if (c.kind == kKindContinuous && !can_be_continuous(s)) why = std::string(lex(kLexOnlyNumbers)) + " " + s.header;
      else if (c.kind == kKindCategories && !can_be_categories(s, &why)) {}
      if (!why.empty()) {
        c.kind = old;
        warn(why.c_str());
        if (!ifsmth(-1, "50")) return IND4 ? -1 : 0;
        continue;
      }
      make_previews(t, freq, taken, p);
      continue;
    }
    if (CL == 0 && CH == key::kDel) {
      // Del on the frequency column makes it an ordinary column.
      if (cur == freq) freq = -1;
      else c.kind = c.kind == kKindDrop ? kKindAuto : kKindDrop;
      make_previews(t, freq, taken, p);
      continue;
    }
    if (CL == 0) {
      if (CH == key::kUp && cur > 0) --cur;
      else if (CH == key::kDown && cur < n - 1) ++cur;
      else if (CH == key::kHome || CH == key::kPgUp) cur = CH == key::kHome ? 0 : (cur > kRows ? cur - kRows : 0);
      else if (CH == key::kEnd || CH == key::kPgDn) cur = CH == key::kEnd ? n - 1 : (cur + kRows < n ? cur + kRows : n - 1);
    }
  }
}

int import_data(int code);

}  // namespace

int impdata() {
  const int code = MET;
  // The engine's containers report a refused allocation by an exception;
  // it ends here as every refusal does, with lexicon entry 16.
  try {
    return import_data(code);
  } catch (const std::bad_alloc&) {
    workarea_set();
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return code;
  }
}

namespace {

int import_data(int code) {
  for (;;) {
    workarea_set();
    std::string file;
    const int r = pick_file(kMask, file);
    if (r != 1) return r == 0 ? 0 : code;
    SourceTable t;
    std::string error = read_data_file(native(file), t);
    if (!error.empty()) {
      warn((std::string(lex(kLexCannotRead)) + " " + error).c_str());
      if (!ifsmth(-1, "50")) return IND4 ? code : 0;
      continue;
    }
    int freq = find_freq_column(t, "", error);
    DbInfo info;
    db_inspect(native(PATHSD), info);
    std::vector<Preview> p(t.cols.size());
    for (;;) {
      const int answer = preview(t, freq, info.names, p);
      if (answer == 0) return 0;
      if (answer < 0) break;
      // The database: the current one, or another (new) directory.
      workarea_set();
      online_help(lex(Lx::give_path_of_database));
      char path[80];
      std::snprintf(path, sizeof path, "%s", PATHSD);
      int none = 0;
      char sel[1][13] = {};
      if (setpath(path, &none, sel) != 1) {
        if (!IND4) return 0;
        continue;
      }
      size_t len = std::strlen(path);
      while (len > 0 && path[len - 1] == ' ') path[--len] = '\0';
      const std::string dir = native(len ? path : ".");
      db_inspect(dir, info);
      if (info.lines.empty() && yes_no(lex(Lx::no_database_here_create_it)) != 1) continue;
      // Names made against that database.
      make_previews(t, freq, info.names, p);
      std::vector<DataColumn> cols;
      for (Preview& c : p)
        if (c.error.empty() && !c.var.name.empty()) cols.push_back(std::move(c.var));
      const int objects = cols.empty() ? 0
                          : static_cast<int>(cols[0].continuous ? cols[0].dval.size() : cols[0].ival.size());
      error = cols.empty() ? lex(kLexFix) : db_write(dir, cols, objects);
      if (!error.empty()) {
        warn((std::string(lex(kLexCannotRead)) + " " + error).c_str());
        if (!ifsmth(-1, "50")) return IND4 ? code : 0;
        make_previews(t, freq, info.names, p);
        continue;
      }
      std::snprintf(PATHSD, sizeof PATHSD, "%s", path);
      workarea_set();
      std::string done = std::string(lex(kLexWritten)) + " " + std::to_string(cols.size());
      for (size_t i = 0; i < cols.size() && i < 6; ++i) done += " " + cols[i].name;
      if (cols.size() > 6) done += " ...";
      warn(done.c_str());
      ifsmth(-1, "50");
      return code;
    }
  }
}

}  // namespace
