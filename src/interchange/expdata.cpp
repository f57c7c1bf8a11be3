// Command 57: writes chosen active variables to a data file of another
// program: CSV (names in the header; category names or codes, as the user
// chooses), SPSS .sav or Stata .dta (category codes with their names as
// value labels). The file is replaced atomically.
#include "interchange/expdata.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "interchange/csvout.h"
#include "interchange/dataset.h"
#include "interchange/export.h"
#include "interchange/pickfile.h"
#include "interchange/rstat.h"
#include "platform/dos.h"
#include "shell/globals.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

constexpr Lx kLexExtension = Lx::file_name_must_end_in_csv_sav;

// Compares the tail of the path without regard to case, so DATA.CSV passes for ".csv". The path
// must be longer than the ending, so a bare ".csv" with no name before it is refused.
bool has_ext(const std::string& path, const char* ext) {
  const size_t n = std::strlen(ext);
  return path.size() > n && strcasecmp(path.c_str() + path.size() - n, ext) == 0;
}

// A path that cannot be mapped is passed on as it was typed.
std::string native(const std::string& path) {
  std::string n;
  if (!pc::map_path(path, n)) return path;
  return pc::resolve_ci(n);
}

// One active variable with its values (from memory or from disk).
DataColumn column_of(int index) {
  const VARREF* v = V[index];
  DataColumn c;
  c.name = v->name;
  c.source = v->name;
  c.note = v->inf ? v->inf : "";
  c.continuous = is_continuous(v);
  c.ordinal = v->scale[0] == 'o';
  c.nmis = v->nmis;
  const int n = static_cast<int>(v->nval);
  if (c.continuous) {
    c.dval.resize(static_cast<size_t>(n));
    // A null pointer means the values are not in memory, and each is then fetched by get_dval. A
    // failed read is not noticed here: export_data asks disk_read_failed once all columns are
    // built.
    for (int o = 0; o < n; ++o) c.dval[static_cast<size_t>(o)] = v->U.C.ptr ? v->U.C.ptr[o] : get_dval(index, o);
  } else {
    for (int i = 0; i < v->U.Q.grd; ++i) {
      // Names lie in slots of 13 bytes, so category 2 starts at byte 26. The length is bounded at
      // 12, so a name that fills its slot is never read into the next one.
      c.labels.emplace_back(v->U.Q.cnm + 13 * i, strnlen(v->U.Q.cnm + 13 * i, 12));
      c.codes.push_back(v->U.Q.z[i]);
    }
    c.ival.resize(static_cast<size_t>(n));
    for (int o = 0; o < n; ++o) c.ival[static_cast<size_t>(o)] = v->U.Q.ptr ? v->U.Q.ptr[o] : get_ival(index, o);
  }
  return c;
}

int export_data(int code) {
  std::vector<int> chosen;
  const int chose = choose_export_variables(code, &chosen);
  if (chose != -1) return chose;
  std::vector<DataColumn> cols;
  int objects = -1;
  bool any_category = false;
  for (int v : chosen) {
    // objects is -1 until the first variable sets it. With 100, 100 and 98 values the third one
    // stops the export before its values are copied.
    if (objects >= 0 && static_cast<int>(V[v]->nval) != objects) {
      warn(lex(Lx::variables_differ_in_number));
      return ifsmth(-1, " ") ? code : 0;
    }
    objects = static_cast<int>(V[v]->nval);
    cols.push_back(column_of(v));
    any_category = any_category || !cols.back().continuous;
  }
  if (disk_read_failed()) {
    clear_disk_failure();
    return code;
  }
  // The choice can succeed and still give no indices, when none of the chosen names is found any
  // more.
  if (cols.empty()) return code;
  std::string file;
  for (;;) {
    const int r = pick_file("*.csv;*.sav;*.dta", file);
    if (r != 1) return r == 0 ? 0 : code;
    if (!has_ext(file, ".csv") && !has_ext(file, ".sav") && !has_ext(file, ".dta")) {
      warn(lex(kLexExtension));
      if (!ifsmth(-1, "57")) return IND4 ? code : 0;
      continue;
    }
    if (confirm_replace(file) == 1) break;
  }
  const bool csv = has_ext(file, ".csv");
  bool codes = false;
  if (csv && any_category) {
    // Category codes or names, as the text export asks.
    workarea_set();
    // The frame is centred on the longer label: with 14 characters left is 32 and right is 49, the
    // text starting in column 34.
    const int w = static_cast<int>(std::max(std::strlen(lex(Lx::category_codes)), std::strlen(lex(Lx::category_names))));
    const int left = (80 - w) / 2 - 1, right = left + w + 3;
    set_window_attr(7, left, 10, right, 0, 7, 0);
    frame(7, left, 10, right);
    fastText(lex(Lx::category_codes), 8, left + 2);
    fastText(lex(Lx::category_names), 9, left + 2);
    online_help(lex(Lx::up_down_choose_esc_back));
    const int row = select(1, 8, left + 1, 9, right - 1, 9);
    if (row == 0) return IND4 ? code : 0;
    // Row 8 holds the codes and row 9 the names, which is where the bar starts.
    codes = row == 8;
  }
  workarea_set();
  online_help(lex(Lx::writing_file_esc_stop));
  // The choice between codes and names reaches only the CSV writer; the other one takes the
  // columns with both.
  const std::string error = csv ? csv_write_file(native(file), cols, objects, codes)
                                : rstat_write_file(native(file), cols, objects);
  if (!error.empty()) {
    warn((std::string(lex(Lx::write_error_output)) + ": " + error).c_str());
    return ifsmth(-1, "57") ? code : 0;
  }
  warn1(lex(Lx::done), 2);
  return code;
}

}  // namespace

int expdata() {
  const int code = MET;
  try {
    return export_data(code);
  } catch (const std::bad_alloc&) {
    workarea_set();
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return code;
  }
}
