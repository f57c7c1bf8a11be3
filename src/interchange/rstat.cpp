// Statistics-package files through ReadStat. Reading collects per
// variable the distinct values (texts of string variables, numbers of
// numeric ones) with the per-row index, the value labels and the source's
// measurement level; missing values of every sort (system, user-defined,
// tagged) become missing. Writing makes one numeric variable per TAVO
// variable, category codes with the category names as value labels.
#include "interchange/rstat.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "database/globals.h"
#include "interchange/csvin.h"
#include "platform/codepage.h"
#include "platform/dos.h"

#ifdef TAVO_HAVE_READSTAT
#include <readstat.h>
#endif

namespace {

// Compares the tail of the path without regard to case, so "DATA.SAV" matches ".sav". The path
// must be longer than the extension: a bare ".sav" does not match.
bool has_ext(const std::string& path, const char* ext) {
  const size_t n = std::strlen(ext);
  return path.size() > n && strcasecmp(path.c_str() + path.size() - n, ext) == 0;
}

// A null pointer gives an empty string. Pure ASCII is copied as it stands; only text with a byte
// of 0x80 or above goes through to_codepage, which is also told whether the bytes are UTF-8.
std::string from_utf8(const char* s) {
  if (!s) return {};
  const size_t n = std::strlen(s);
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  if (i == n) return std::string(s, n);
  return to_codepage(s, n, is_utf8(s, n));
}

std::string to_utf8(const std::string& s) {
  return pc::cp_to_utf8(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

#ifdef TAVO_HAVE_READSTAT

// State shared by the ReadStat handlers during one parse, passed to them as the void pointer. The
// vectors are indexed by ReadStat's variable index and grow together with t->cols in on_variable,
// so an index valid for cols is valid for them too.
struct ReadContext {
  SourceTable* t = nullptr;
  std::vector<std::string> set_of;  // per variable: its value-label set
  std::vector<std::vector<std::pair<double, double>>> missing;  // user-missing ranges
  std::vector<char> string_missing;  // a string variable with user-missing values
  // Set name to value to label. Sets are matched to variables by name only after the parse, so it
  // does not matter whether labels or variables arrive first, and several variables can share a
  // set.
  std::unordered_map<std::string, std::map<double, std::string>> sets;
  // An entry counts only where the column's index holds -2 for that row; elsewhere it is filler.
  std::vector<std::vector<double>> values;  // per numeric variable and row
  // For string variables, the position of each distinct text in the column's texts.
  std::vector<std::unordered_map<std::string, int>> texts;
  // The first is set by our own handlers when they abort on a limit, the second holds ReadStat's
  // message. The first wins when both are there.
  std::string error, library_error;
  int rows_expected = 0;  // from the header, when it says
};

// Checks the announced sizes before on_variable allocates a row vector per variable, so an
// oversized header stops the parse early.
int on_metadata(readstat_metadata_t* m, void* p) {
  auto* c = static_cast<ReadContext*>(p);
  const int vars = readstat_get_var_count(m);
  const int rows = readstat_get_row_count(m);
  if (vars > kMaxVars) {
    c->error = "the file has " + std::to_string(vars) + " variables; a database holds at most " +
               std::to_string(kMaxActive);
    return READSTAT_HANDLER_ABORT;
  }
  if (rows > kMaxObjects) {
    c->error = "the file has " + std::to_string(rows) + " cases; a database holds at most " +
               std::to_string(kMaxObjects) + " objects";
    return READSTAT_HANDLER_ABORT;
  }
  // A count of zero or below becomes 0; the row vectors then start empty and on_value extends them
  // as rows come.
  c->rows_expected = rows > 0 ? rows : 0;
  return READSTAT_HANDLER_OK;
}

int on_variable(int index, readstat_variable_t* v, const char* val_labels, void* p) {
  auto* c = static_cast<ReadContext*>(p);
  if (index >= kMaxVars) {
    c->error = "the file has more than " + std::to_string(kMaxActive) + " variables, the most a database holds";
    return READSTAT_HANDLER_ABORT;
  }
  // All per-variable vectors are resized in one place; a new one in ReadContext must be added
  // here, or on_value would index past its end.
  if (static_cast<size_t>(index) >= c->t->cols.size()) {
    c->t->cols.resize(static_cast<size_t>(index) + 1);
    c->set_of.resize(static_cast<size_t>(index) + 1);
    c->values.resize(static_cast<size_t>(index) + 1);
    c->texts.resize(static_cast<size_t>(index) + 1);
    c->missing.resize(static_cast<size_t>(index) + 1);
    c->string_missing.resize(static_cast<size_t>(index) + 1);
  }
  for (int k = 0; k < readstat_variable_get_missing_ranges_count(v); ++k) {
    const readstat_value_t lo = readstat_variable_get_missing_range_lo(v, k);
    const readstat_value_t hi = readstat_variable_get_missing_range_hi(v, k);
    // Numeric ranges are kept for comparing in on_value. For strings only a flag is kept, and the
    // library is asked about each value later.
    if (readstat_value_type_class(lo) == READSTAT_TYPE_CLASS_NUMERIC)
      c->missing[static_cast<size_t>(index)].emplace_back(readstat_double_value(lo), readstat_double_value(hi));
    else
      c->string_missing[static_cast<size_t>(index)] = 1;
  }
  SourceColumn& col = c->t->cols[static_cast<size_t>(index)];
  // Each row starts as missing (-1), so on_value can simply return for a missing value without
  // writing anything.
  col.index.assign(static_cast<size_t>(c->rows_expected), -1);
  c->values[static_cast<size_t>(index)].assign(static_cast<size_t>(c->rows_expected), 0.0);
  col.header = from_utf8(readstat_variable_get_name(v));
  col.label = from_utf8(readstat_variable_get_label(v));
  col.numeric = readstat_variable_get_type_class(v) == READSTAT_TYPE_CLASS_NUMERIC;
  // Measurement level as a number: 1 nominal, 2 ordinal, 3 scale, 0 when the file does not say.
  switch (readstat_variable_get_measure(v)) {
    case READSTAT_MEASURE_NOMINAL: col.measure = 1; break;
    case READSTAT_MEASURE_ORDINAL: col.measure = 2; break;
    case READSTAT_MEASURE_SCALE: col.measure = 3; break;
    default: col.measure = 0;
  }
  // An empty name means the variable has no label set; rstat_read_bytes skips the lookup for it.
  c->set_of[static_cast<size_t>(index)] = val_labels ? val_labels : "";
  return READSTAT_HANDLER_OK;
}

// Keeps labels of plain numbers only. Labels on strings and on tagged missing values are passed
// over, and parsing goes on. A repeated value in a set takes the later label.
int on_value_label(const char* set, readstat_value_t value, const char* label, void* p) {
  auto* c = static_cast<ReadContext*>(p);
  if (readstat_value_type_class(value) != READSTAT_TYPE_CLASS_NUMERIC || readstat_value_is_tagged_missing(value))
    return READSTAT_HANDLER_OK;
  c->sets[set ? set : ""][readstat_double_value(value)] = from_utf8(label);
  return READSTAT_HANDLER_OK;
}

// The number of a numeric value, read from the value itself.
double number_of(const readstat_value_t& value) {
  // Strings must be sorted out before the call, since every type not listed is read as a double.
  switch (value.type) {
    case READSTAT_TYPE_INT8: return value.v.i8_value;
    case READSTAT_TYPE_INT16: return value.v.i16_value;
    case READSTAT_TYPE_INT32: return value.v.i32_value;
    case READSTAT_TYPE_FLOAT: return value.v.float_value;
    default: return value.v.double_value;
  }
}

// Stores one cell. Texts get their final index at once; numbers are parked in values with the
// marker -2, because their ascending order is known only after the last row.
int on_value(int obs, readstat_variable_t* v, readstat_value_t value, void* p) {
  auto* c = static_cast<ReadContext*>(p);
  if (obs >= kMaxObjects) {
    c->error = "the file has more than " + std::to_string(kMaxObjects) + " cases, the most objects a database holds";
    return READSTAT_HANDLER_ABORT;
  }
  const int vi = readstat_variable_get_index(v);
  // Values of a variable that on_variable has not registered are ignored rather than indexed out
  // of range.
  if (vi < 0 || static_cast<size_t>(vi) >= c->t->cols.size()) return READSTAT_HANDLER_OK;
  const auto k = static_cast<size_t>(vi);
  const auto row = static_cast<size_t>(obs);
  SourceColumn& col = c->t->cols[k];
  if (col.index.size() <= row) col.index.resize(row + 1, -1);
  // Rows are counted from 0, so obs 4 makes 5 rows. This stands before the tests for missing
  // values, so a row with nothing but missing values still counts.
  if (obs + 1 > c->t->rows) c->t->rows = obs + 1;
  if (value.is_system_missing || value.is_tagged_missing) return READSTAT_HANDLER_OK;
  if (value.type == READSTAT_TYPE_STRING || value.type == READSTAT_TYPE_STRING_REF) {
    // The flag spares the library call for variables without user-missing strings.
    if (c->string_missing[k] && readstat_value_is_defined_missing(value, v)) return READSTAT_HANDLER_OK;
    const char* s = value.v.string_value;
    if (!s) return READSTAT_HANDLER_OK;
    // Trailing blanks are padding: "A" and "A  " become one category, and a text of blanks alone
    // stays missing.
    size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ') --n;
    if (n == 0) return READSTAT_HANDLER_OK;
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(s[i]) < 0x80;
    // Must live as long as text, which is a view into it when the value is not plain ASCII.
    std::string recoded;
    if (!ascii) recoded = to_codepage(s, n, is_utf8(s, n));
    const std::string_view text = ascii ? std::string_view(s, n) : std::string_view(recoded);
    col.numeric = false;
    // A few categories are found faster by comparing than by hashing.
    if (col.texts.size() <= 16)
      for (size_t i = 0; i < col.texts.size(); ++i)
        if (col.texts[i] == text) {
          col.index[row] = static_cast<int>(i);
          return READSTAT_HANDLER_OK;
        }
    // New texts enter the map from the first one on, even while the short search above is in use.
    // So when the 17th distinct text ends that search, the map already knows the earlier ones.
    auto& m = c->texts[k];
    auto it = m.find(std::string(text));
    if (it == m.end()) {
      it = m.emplace(std::string(text), static_cast<int>(col.texts.size())).first;
      col.texts.emplace_back(text);
    }
    col.index[row] = it->second;
    return READSTAT_HANDLER_OK;
  }
  const double x = number_of(value);
  // Both ends belong to the range, so a range with equal ends matches a single code. The row keeps
  // its -1.
  for (const auto& [lo, hi] : c->missing[k])
    if (x >= lo && x <= hi) return READSTAT_HANDLER_OK;  // user-missing
  // Numbered once the distinct values are known.
  auto& values = c->values[k];
  if (values.size() <= row) values.resize(row + 1);
  values[row] = x;
  // Marks a number waiting for its index; rstat_read_bytes collects exactly these rows.
  col.index[row] = -2;
  return READSTAT_HANDLER_OK;
}

// Keeps the first message only, so later ones cannot cover the original cause.
void on_error(const char* message, void* p) {
  auto* c = static_cast<ReadContext*>(p);
  if (c->library_error.empty() && message) c->library_error = message;
}

// The file is read whole into memory and the parser reads from there:
// ReadStat's own reads come in small pieces, one system call each.
struct MemoryFile {
  std::string data;
  size_t pos = 0;
};

// The bytes are in place before the parse starts.
int mem_open(const char*, void* io) {
  static_cast<MemoryFile*>(io)->pos = 0;
  return 0;
}

int mem_close(void*) { return 0; }

// Moves within 0 to the data size, the end itself included. With 100 bytes and pos 90, a step of
// 20 from the current place gives 110, so -1 is returned and pos stays 90.
readstat_off_t mem_seek(readstat_off_t offset, readstat_io_flags_t whence, void* io) {
  auto* m = static_cast<MemoryFile*>(io);
  long long base = whence == READSTAT_SEEK_SET ? 0 : whence == READSTAT_SEEK_CUR ? static_cast<long long>(m->pos)
                                                                                 : static_cast<long long>(m->data.size());
  const long long to = base + offset;
  if (to < 0 || to > static_cast<long long>(m->data.size())) return -1;
  m->pos = static_cast<size_t>(to);
  return static_cast<readstat_off_t>(to);
}

ssize_t mem_read(void* buf, size_t nbyte, void* io) {
  auto* m = static_cast<MemoryFile*>(io);
  // pos never exceeds the data size, because mem_seek refuses such targets; the unsigned
  // subtraction therefore cannot wrap. Near the end the read is short, at the end it returns 0.
  const size_t n = std::min(nbyte, m->data.size() - m->pos);
  if (n == 0) return 0;  // the parser may ask for nothing, into no buffer
  std::memcpy(buf, m->data.data() + m->pos, n);
  m->pos += n;
  return static_cast<ssize_t>(n);
}

// Progress is not reported; returning READSTAT_OK lets the parse continue.
readstat_error_t mem_update(long, readstat_progress_handler, void*, void*) { return READSTAT_OK; }

// A partial write counts as failure: the result is either the full length or -1.
ssize_t write_bytes(const void* data, size_t len, void* ctx) {
  return std::fwrite(data, 1, len, static_cast<FILE*>(ctx)) == len ? static_cast<ssize_t>(len) : -1;
}

#endif

}  // namespace

// Judged by the extension alone; the contents are first looked at by the parser.
bool rstat_readable(const std::string& path) {
  for (const char* e : {".sav", ".zsav", ".por", ".dta", ".sas7bdat", ".xpt"})
    if (has_ext(path, e)) return true;
  return false;
}

bool rstat_writable(const std::string& path) { return has_ext(path, ".sav") || has_ext(path, ".dta"); }

#ifdef TAVO_HAVE_READSTAT

// Returns an empty string on success and the message otherwise, as do the other functions here
// that read or write. The parsing itself is left to rstat_read_bytes, which gets the extension
// from the last dot on.
std::string rstat_read_file(const std::string& path, SourceTable& out) {
  out = SourceTable{};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::string("the file cannot be read: ") + std::strerror(errno);
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  // The error flag has to be taken before fclose ends the stream's life.
  const bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) return "the file cannot be read";
  const char* ext = std::strrchr(path.c_str(), '.');
  return rstat_read_bytes(std::move(data), ext ? ext : "", out);
}

std::string rstat_read_bytes(std::string data, const std::string& ext, SourceTable& out) {
  out = SourceTable{};
  // has_ext needs something in front of the extension, hence the made-up stem. No such file is
  // opened, as mem_open ignores the name.
  const std::string path = "file" + ext;
  ReadContext c;
  c.t = &out;
  readstat_parser_t* parser = readstat_parser_init();
  if (!parser) return "no memory to read the file";
  readstat_set_metadata_handler(parser, on_metadata);
  readstat_set_variable_handler(parser, on_variable);
  readstat_set_value_label_handler(parser, on_value_label);
  readstat_set_value_handler(parser, on_value);
  readstat_set_error_handler(parser, on_error);
  // Like c, this is handed to the parser by address and has to outlive the parse call.
  MemoryFile memory;
  memory.data = std::move(data);
  readstat_set_open_handler(parser, mem_open);
  readstat_set_close_handler(parser, mem_close);
  readstat_set_seek_handler(parser, mem_seek);
  readstat_set_read_handler(parser, mem_read);
  readstat_set_update_handler(parser, mem_update);
  readstat_set_io_ctx(parser, &memory);
  readstat_error_t e;
  // The extension picks the parser; .sav, .zsav and anything unlisted go to the last one.
  if (has_ext(path, ".dta")) e = readstat_parse_dta(parser, path.c_str(), &c);
  else if (has_ext(path, ".por")) e = readstat_parse_por(parser, path.c_str(), &c);
  else if (has_ext(path, ".sas7bdat")) e = readstat_parse_sas7bdat(parser, path.c_str(), &c);
  else if (has_ext(path, ".xpt")) e = readstat_parse_xport(parser, path.c_str(), &c);
  else e = readstat_parse_sav(parser, path.c_str(), &c);
  readstat_parser_free(parser);
  // Tested before e, because a handler's abort also makes the parse return an error, and the
  // handler's own message says more. Both error paths empty the table, so no half-read columns
  // reach the caller.
  if (!c.error.empty()) {
    out = SourceTable{};
    return c.error;
  }
  if (e != READSTAT_OK) {
    out = SourceTable{};
    return "the file is damaged or not of the kind its name says (" +
           (c.library_error.empty() ? std::string(readstat_error_message(e)) : c.library_error) + ")";
  }
  if (out.cols.empty()) return "the file holds no variables";
  if (out.rows == 0) return "the file holds no cases";
  for (size_t i = 0; i < out.cols.size(); ++i) {
    SourceColumn& col = out.cols[i];
    // Brings every column to the same length: short ones are padded with missing, and rows the
    // header announced beyond the last one delivered are cut.
    col.index.resize(static_cast<size_t>(out.rows), -1);
    if (col.header.empty()) col.header = "V" + std::to_string(i + 1);
    if (!col.numeric) continue;
    // The distinct numbers ascending, and each row's index among them.
    std::vector<double> present;
    // Only rows marked -2 are taken, in row order. For cells 3, missing, 1, 3 the index holds -2,
    // -1, -2, -2 and present becomes 3, 1, 3.
    present.reserve(c.values[i].size());
    // Rows announced by the header but never given are missing.
    for (size_t r = 0; r < c.values[i].size() && r < col.index.size(); ++r)
      if (col.index[r] == -2) present.push_back(c.values[i][r]);
    number_column(col, present);
    auto it = c.sets.find(c.set_of[i]);
    if (!c.set_of[i].empty() && it != c.sets.end())
      for (const auto& [value, label] : it->second) {
        // Labels of user-missing codes name no category.
        bool missing = false;
        for (const auto& [lo, hi] : c.missing[i]) missing = missing || (value >= lo && value <= hi);
        if (!missing) col.value_labels[value] = label;
      }
  }
  return {};
}

// Declares all variables and label sets first, as ReadStat needs them before writing begins, then
// writes the rows, and commits the file only when everything succeeded.
std::string rstat_write_file(const std::string& path, const std::vector<DataColumn>& cols, int objects) {
  const bool dta = has_ext(path, ".dta"), por = has_ext(path, ".por"), xpt = has_ext(path, ".xpt");
  // Counted in bytes of the UTF-8 text, not in characters.
  const size_t label_max = dta ? 80 : xpt ? 40 : 255;
  pc::AtomicFile af;
  FILE* f = af.open(path, true);
  if (!f) return "cannot create " + path + ": " + std::strerror(errno);
  readstat_writer_t* w = readstat_writer_init();
  if (!w) return "no memory to write " + path;
  readstat_set_data_writer(w, write_bytes);
  std::vector<readstat_variable_t*> vars;
  std::vector<bool> coded;  // category codes are distinct 32-bit numbers
  for (const DataColumn& c : cols) {
    readstat_variable_t* v = readstat_add_variable(w, c.name.c_str(), dta && !c.continuous ? READSTAT_TYPE_INT32 : READSTAT_TYPE_DOUBLE, 0);
    std::string label = to_utf8(c.note);
    if (label.size() > label_max) label.resize(label_max);
    while (!label.empty() && (static_cast<unsigned char>(label.back()) & 0xC0) == 0x80) label.pop_back();
    if (!label.empty() && static_cast<unsigned char>(label.back()) >= 0xC0) label.pop_back();
    readstat_variable_set_label(v, label.c_str());
    readstat_variable_set_measure(v, c.continuous ? READSTAT_MEASURE_SCALE : c.ordinal ? READSTAT_MEASURE_ORDINAL : READSTAT_MEASURE_NOMINAL);
    bool distinct = true;
    // Compares each pair of codes. If two categories share a code, the codes cannot tell them
    // apart, and the whole variable is numbered 1, 2, 3 and so on instead: codes 1, 2, 2 are
    // written as 1, 2, 3.
    for (size_t i = 0; i < c.codes.size() && distinct; ++i)
      for (size_t j = 0; j < i; ++j) distinct = distinct && c.codes[i] != c.codes[j];
    coded.push_back(distinct);
    if (!c.continuous && !xpt) {  // a transport file keeps no value labels
      // One set per variable, named after it. Its type has to agree with the type given to
      // readstat_add_variable above: 32-bit integers for .dta, doubles otherwise.
      readstat_label_set_t* ls = readstat_add_label_set(w, dta ? READSTAT_TYPE_INT32 : READSTAT_TYPE_DOUBLE, ("L" + c.name).c_str());
      for (size_t i = 0; i < c.labels.size(); ++i) {
        // Must follow the same rule as the row loop below, or labels and data would drift apart.
        // Distinct codes also require codes to be at least as long as labels.
        const int code = distinct ? c.codes[i] : static_cast<int>(i + 1);
        const std::string l = to_utf8(c.labels[i]);
        if (dta) readstat_label_int32_value(ls, code, l.c_str());
        else readstat_label_double_value(ls, code, l.c_str());
      }
      readstat_variable_set_label_set(v, ls);
    }
    vars.push_back(v);
  }
  readstat_error_t e = dta ? readstat_begin_writing_dta(w, f, objects)
                      : por ? readstat_begin_writing_por(w, f, objects)
                      : xpt ? readstat_begin_writing_xport(w, f, objects)
                            : readstat_begin_writing_sav(w, f, objects);
  // Every step runs only while e is still READSTAT_OK, so the first failure ends both loops, skips
  // the closing calls and is the one reported.
  for (int o = 0; e == READSTAT_OK && o < objects; ++o) {
    e = readstat_begin_row(w);
    for (size_t k = 0; e == READSTAT_OK && k < cols.size(); ++k) {
      const DataColumn& c = cols[k];
      if (c.continuous) {
        const double x = c.dval[static_cast<size_t>(o)];
        e = x == DMISVAL ? readstat_insert_missing_value(w, vars[k]) : readstat_insert_double_value(w, vars[k], x);
      } else {
        const int x = c.ival[static_cast<size_t>(o)];
        // ival holds a category's position from 0, not its code. The missing marker and any
        // position without a code are written as missing.
        if (x == IMISVAL || x < 0 || static_cast<size_t>(x) >= c.codes.size()) {
          e = readstat_insert_missing_value(w, vars[k]);
        } else {
          // Position 2 with codes 10, 20, 30 writes 30; with codes 1, 2, 2 it writes 3.
          const int code = coded[k] ? c.codes[static_cast<size_t>(x)] : x + 1;
          e = dta ? readstat_insert_int32_value(w, vars[k], code) : readstat_insert_double_value(w, vars[k], code);
        }
      }
    }
    if (e == READSTAT_OK) e = readstat_end_row(w);
  }
  // Finishing the output can fail too, so its result is checked before the commit.
  if (e == READSTAT_OK) e = readstat_end_writing(w);
  readstat_writer_free(w);
  if (e != READSTAT_OK) return "cannot write " + path + ": " + readstat_error_message(e);
  if (!af.commit()) return "cannot write " + path;
  return {};
}

#else

// Built without the library, the functions keep their signatures and always return a message; the
// readers also empty the table, so callers need no conditional code.
std::string rstat_read_file(const std::string& path, SourceTable& out) {
  out = SourceTable{};
  return "this tavo is built without ReadStat, which reads " + path;
}

std::string rstat_read_bytes(std::string, const std::string& ext, SourceTable& out) {
  out = SourceTable{};
  return "this tavo is built without ReadStat, which reads " + ext + " files";
}

std::string rstat_write_file(const std::string& path, const std::vector<DataColumn>&, int) {
  return "cannot write " + path + ": this tavo is built without ReadStat";
}

#endif
