// The command-line import and export: the same rules as the menu command
// with every column taken and the automatic kinds unless the options say
// otherwise.
#include "interchange/xcli.h"

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <new>

#include "interchange/csvin.h"
#include "interchange/csvout.h"
#include "interchange/dbio.h"
#include "interchange/rstat.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

bool has_ext(const std::string& path, const char* ext) {
  // The path must be longer than the extension, so a bare ".csv" does not count as a CSV file.
  const size_t n = std::strlen(ext);
  return path.size() > n && strcasecmp(path.c_str() + path.size() - n, ext) == 0;
}

std::string utf8(const std::string& cp) {
  return pc::cp_to_utf8(reinterpret_cast<const uint8_t*>(cp.data()), cp.size());
}

int fail(FILE* err, const std::string& msg) {
  std::fprintf(err, "tavo: %s\n", utf8(msg).c_str());
  return 1;
}

// The column a name given on the command line means: its name in the file
// or the variable name made from it.
int column_named(const SourceTable& t, const std::string& name) {
  // Headers are compared first over all columns, so a header match in a late column wins over a
  // made name in an early one. Case is ignored, the first match counts, and -1 means that neither
  // pass found the name.
  std::vector<std::string> taken;
  for (size_t i = 0; i < t.cols.size(); ++i) {
    const std::string& h = t.cols[i].header;
    if (strcasecmp(h.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  }
  for (size_t i = 0; i < t.cols.size(); ++i)
    if (strcasecmp(make_name(t.cols[i].header, taken).c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

// Declared ahead because the public functions below call them, while their bodies follow further
// down.
int run_import(const ExchangeOptions& o, FILE* out, FILE* err);
int run_export(const ExchangeOptions& o, FILE* out, FILE* err);

}  // namespace

std::string read_data_file(const std::string& path, SourceTable& out) {
  // Files that rstat does not claim go to the CSV reader, whatever their extension.
  if (rstat_readable(path)) return rstat_read_file(path, out);
  return csv_read_file(path, out);
}

std::vector<std::string> split_names(const std::string& list) {
  std::vector<std::string> v;
  size_t start = 0;
  // The bound includes list.size(), so an empty list makes one harmless round and a trailing comma
  // ends cleanly. "A, B,,C" gives A, B and C, since empty pieces are dropped.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string n = list.substr(start, end - start);
    while (!n.empty() && n.front() == ' ') n.erase(n.begin());
    while (!n.empty() && n.back() == ' ') n.pop_back();
    if (!n.empty()) v.push_back(n);
    start = end + 1;
  }
  return v;
}

int exchange_import(const ExchangeOptions& o, FILE* out, FILE* err) {
  // Running out of memory anywhere in the import becomes a message and exit status 1; other
  // exceptions pass through to the caller.
  try {
    return run_import(o, out, err);
  } catch (const std::bad_alloc&) {
    return fail(err, o.import_file + ": not enough memory");
  }
}

int exchange_export(const ExchangeOptions& o, FILE* out, FILE* err) {
  try {
    return run_export(o, out, err);
  } catch (const std::bad_alloc&) {
    return fail(err, o.export_dir + ": not enough memory");
  }
}

namespace {

int run_import(const ExchangeOptions& o, FILE* out, FILE* err) {
  // Steps that can refuse the input come before db_write: reading, column names, frequency column,
  // inspection of the target and building of the columns. An error in one of them returns before
  // the write is attempted.
  SourceTable t;
  std::string error = read_data_file(o.import_file, t);
  if (!error.empty()) return fail(err, o.import_file + ": " + error);
  std::vector<ColumnKind> kinds(t.cols.size(), kKindAuto);
  // The first pass sets the categories and the second the continuous columns, so a column named in
  // both lists ends up continuous. A name that matches no column stops the import.
  for (int pass = 0; pass < 2; ++pass)
    for (const std::string& n : pass ? o.continuous : o.categories) {
      const int c = column_named(t, n);
      if (c < 0) return fail(err, o.import_file + ": no column named \"" + n + "\"");
      kinds[static_cast<size_t>(c)] = pass ? kKindContinuous : kKindCategories;
    }
  // "--freq -": no frequency column, even one named Freq, Count or n.
  const int freq = o.freq == "-" ? -1 : find_freq_column(t, o.freq, error);
  // -2 reports an error whose text is in `error`, while -1 just means that the rows are not
  // weighted.
  if (freq == -2) return fail(err, o.import_file + ": " + error);
  std::string into = o.into;
  // Without a target the file name minus directory and extension is used: "data/survey.csv" goes
  // into "survey".
  if (into.empty()) into = fs::path(o.import_file).stem().string();
  DbInfo info;
  // The target is inspected before the columns are built because build_columns takes the names
  // found there.
  error = db_inspect(into, info);
  if (!error.empty()) return fail(err, error);
  std::vector<DataColumn> cols;
  int objects = 0;
  error = build_columns(t, kinds, freq, info.names, cols, objects);
  if (!error.empty()) return fail(err, o.import_file + ": " + error);
  error = db_write(into, cols, objects);
  if (!error.empty()) return fail(err, error);
  std::fprintf(out, "%s: %d objects, %zu variables into %s%s\n", o.import_file.c_str(), objects, cols.size(),
               into.c_str(), freq >= 0 ? (" (rows weighted by \"" + utf8(t.cols[static_cast<size_t>(freq)].header) + "\")").c_str() : "");
  for (const DataColumn& c : cols) std::fprintf(out, "%s\n", utf8(describe_column(c)).c_str());
  return 0;
}

int run_export(const ExchangeOptions& o, FILE* out, FILE* err) {
  if (o.to.empty()) return fail(err, "--export needs --to FILE.csv, FILE.sav or FILE.dta");
  // The output name is checked before the database is read, so an unsupported extension fails
  // early.
  const bool csv = has_ext(o.to, ".csv");
  if (!csv && !rstat_writable(o.to)) return fail(err, o.to + ": the export writes .csv, .sav or .dta files");
  std::vector<DataColumn> cols;
  int objects = 0;
  std::string error = db_read(o.export_dir, o.vars, cols, objects);
  if (!error.empty()) return fail(err, error);
  // The option for category codes reaches only the CSV writer; the other formats do not receive
  // it.
  error = csv ? csv_write_file(o.to, cols, objects, o.codes) : rstat_write_file(o.to, cols, objects);
  if (!error.empty()) return fail(err, error);
  std::fprintf(out, "%s: %d objects, %zu variables from %s\n", o.to.c_str(), objects, cols.size(), o.export_dir.c_str());
  for (const DataColumn& c : cols) std::fprintf(out, "%s\n", utf8(describe_column(c)).c_str());
  return 0;
}

}  // namespace
