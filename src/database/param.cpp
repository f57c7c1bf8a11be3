// Data-on-disk access: the on-disk records of the active variables, the
// buffered value readers, and command 47, the switch between data in
// memory and data read from the variable files. Also command 44, the
// settings screen of the iterative methods.
#include "database/param.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/_alloc.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "database/varfile.h"
#include "platform/dos.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/readstr.h"
#include "ui/screen.h"

FileVar** FV = nullptr;

namespace {

int g_failed = 0;

// One warning for the first failed read; later reads stay silent until
// the flag is cleared, so a long scan shows one message, not thousands.
void read_failure(int var, int obj) {
  if (g_failed) return;
  g_failed = 1;
  std::string t = std::string(lex(Lx::disk_file_error)) + " " + lex(Lx::variable) + V[var]->name + "\" " + lex(Lx::object) +
                  std::to_string(obj + 1);
  warn1(t.c_str(), 3);
}

// Refill the buffer so that it holds object obj: the whole variable in one
// read when the buffer has room for it (a pass over the variable then opens
// and reads its file once), else a block from obj on. The values are held
// converted: doubles (grd 0) or ints, a category index outside 0..grd-1
// becoming IMISVAL. false on a failed open or read, or when the file ends
// before obj.
bool refill(FileVar* f, int obj, int grd, int nval) {
  const bool cont = grd == 0;
  const size_t width = cont ? 8 : 2;
  const int fd = ::open(f->path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const int start = f->capacity >= nval ? 0 : obj;
  int want = f->capacity;
  if (want > nval - start) want = nval - start;
  const size_t bytes = static_cast<size_t>(want) * width;
  // Category codes are read behind the ints (the buffer has room for both).
  auto* raw = static_cast<unsigned char*>(f->buffer) + (cont ? 0 : static_cast<size_t>(f->capacity) * sizeof(int));
  const off_t at = static_cast<off_t>(f->offset + static_cast<long>(start) * static_cast<long>(width));
  size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::pread(fd, raw + got, bytes - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  f->first = start;
  f->count = static_cast<int>(got / width);
  if (cont) {
    // In place: the same width. Little-endian bytes assembled into each
    // double (nothing changes on a little-endian machine).
    auto* d = static_cast<double*>(f->buffer);
    for (int i = 0; i < f->count; ++i) {
      const unsigned char* p = raw + static_cast<size_t>(i) * 8;
      uint64_t u = 0;
      for (int b = 7; b >= 0; --b) u = (u << 8) | p[b];
      std::memcpy(d + i, &u, 8);
    }
  } else {
    int* __restrict x = static_cast<int*>(f->buffer);
    const unsigned char* __restrict b = raw;
    for (int i = 0; i < f->count; ++i) {
      const int c = static_cast<int16_t>(static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8)));
      x[i] = c != IMISVAL && (c < 0 || c >= grd) ? IMISVAL : c;
    }
  }
  return obj < f->first + f->count;
}

std::string native_path(const std::string& dos) {
  std::string n;
  if (!pc::map_path(dos, n)) return dos;
  return pc::resolve_ci(n);
}

}  // namespace

int disk_read_failed() { return g_failed; }
// A new pass: the buffered values are read again from the files, once per
// variable, so a pass sees the files as they are now.
void clear_disk_failure() {
  g_failed = 0;
  if (!FV) return;
  for (int i = 0; i < NV; ++i)
    if (FV[i]) FV[i]->count = 0;
}

int get_ival_full(int var, int obj) {
  if (var < 0 || var >= NV) return IMISVAL;
  VARREF* v = V[var];
  if (obj < 0 || obj >= static_cast<int>(v->nval)) return IMISVAL;
  if (v->U.Q.ptr) return v->U.Q.ptr[obj];
  FileVar* f = FV ? FV[var] : nullptr;
  if (!f) {
    read_failure(var, obj);
    return IMISVAL;
  }
  if (obj < f->first || obj >= f->first + f->count) {
    if (v->U.Q.grd < 1 || !refill(f, obj, v->U.Q.grd, static_cast<int>(v->nval))) {
      f->count = 0;
      read_failure(var, obj);
      return IMISVAL;
    }
  }
  return static_cast<const int*>(f->buffer)[obj - f->first];
}

double get_dval_full(int var, int obj) {
  if (var < 0 || var >= NV) return DMISVAL;
  VARREF* v = V[var];
  if (obj < 0 || obj >= static_cast<int>(v->nval)) return DMISVAL;
  if (v->U.C.ptr) return v->U.C.ptr[obj];
  FileVar* f = FV ? FV[var] : nullptr;
  if (!f) {
    read_failure(var, obj);
    return DMISVAL;
  }
  if (obj < f->first || obj >= f->first + f->count) {
    if (!refill(f, obj, 0, static_cast<int>(v->nval))) {
      f->count = 0;
      read_failure(var, obj);
      return DMISVAL;
    }
  }
  return static_cast<const double*>(f->buffer)[obj - f->first];
}

void free_filevar(FileVar* f) {
  if (!f) return;
  _free(f->buffer, "param", 720);
  f->~FileVar();
  _free(f, "param", 714);
}

int over_struct(int var) {
  VARREF* v = V[var];
  auto* rec = static_cast<FileVar*>(_calloc(1, sizeof(FileVar), "param", 714));
  if (!rec) {
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  new (rec) FileVar{native_path(var_path(v->name)), 0, 0, nullptr, 0, 0};
  FILE* f = pc::safe_name(v->name) ? std::fopen(rec->path.c_str(), "rb") : nullptr;
  if (!f) {
    free_filevar(rec);
    warn1(lex(Lx::disk_file_error), 3);
    return 0;
  }
  // Values held converted: doubles, or ints with room behind them for the
  // 2-byte codes as read.
  const size_t width = is_continuous(v) ? sizeof(double) : sizeof(int) + 2;
  // Room for the whole variable when memory allows, else blocks of at
  // least 4 values.
  for (int cap = std::max(static_cast<int>(v->nval), 4); cap >= 4 && !rec->buffer; cap /= 2) {
    rec->buffer = _malloc(static_cast<size_t>(cap) * width, "param", 720);
    if (rec->buffer) rec->capacity = cap;
  }
  if (!rec->buffer) {
    std::fclose(f);
    free_filevar(rec);
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  // The file must still hold this variable: same kind, length and codes
  // (the database directory may have changed since it was loaded).
  TvdHeader h;
  bool ok = tvd_read_header(f, h) == 1 && h.continuous() == is_continuous(v) &&
            h.nval == static_cast<int>(v->nval);
  if (ok && !h.continuous()) {
    ok = h.grd == v->U.Q.grd;
    for (int i = 0; ok && i < h.grd; ++i) ok = h.z[static_cast<size_t>(i)] == v->U.Q.z[i];
  }
  if (ok) {
    std::fseek(f, 0, SEEK_END);
    const long file_width = h.continuous() ? 8 : 2;
    ok = std::ftell(f) >= h.offset + static_cast<long>(h.nval) * file_width;
  }
  std::fclose(f);
  if (!ok) {
    free_filevar(rec);
    warn1(lex(Lx::disk_file_error), 4);
    return 0;
  }
  rec->offset = h.offset;
  FV[var] = rec;
  return 1;
}

int prep_read() {
  if (NV == 0) return 1;
  auto** table = static_cast<FileVar**>(_calloc(static_cast<size_t>(NV), sizeof(FileVar*), "param", 690));
  if (!table) {
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  FileVar** old = FV;
  FV = table;
  for (int i = 0; i < NV; ++i) {
    if (!over_struct(i)) {
      for (int j = 0; j < i; ++j) free_filevar(FV[j]);
      _free(FV, "param", 690);
      FV = old;
      return 0;
    }
  }
  _free(old, "param", 690);
  return 1;
}

int varread(int var) {
  VARREF* v = V[var];
  const bool cont = is_continuous(v);
  if (cont ? v->U.C.ptr != nullptr : v->U.Q.ptr != nullptr) return static_cast<int>(v->nval);
  TrackedArray<double> values;
  TrackedArray<int> codes;
  if (cont)
    values = TrackedArray<double>(v->nval, "param", 587);
  else
    codes = TrackedArray<int>(v->nval, "param", 602);
  if (cont ? !values : !codes) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, " ") ? -1 : 0;
  }
  clear_disk_failure();
  for (unsigned o = 0; o < v->nval && !disk_read_failed(); ++o) {
    if (cont)
      values[o] = get_dval(var, static_cast<int>(o));
    else
      codes[o] = get_ival(var, static_cast<int>(o));
  }
  if (disk_read_failed()) {
    clear_disk_failure();
    return 0;
  }
  if (cont)
    v->U.C.ptr = values.release();
  else
    v->U.Q.ptr = codes.release();
  if (FV) {
    free_filevar(FV[var]);
    FV[var] = nullptr;
  }
  return static_cast<int>(v->nval);
}

// Frees the in-memory values of the variables that can be read back from
// their files. A variable whose on-disk record is gone (a disk-to-memory
// switch left early) keeps its values: they are its only copy.
void frmem() {
  for (int i = 0; i < NV; ++i) {
    VARREF* v = V[i];
    if (!FV || !FV[i]) continue;
    if (is_continuous(v)) {
      _free(v->U.C.ptr, "rsf", 465);
      v->U.C.ptr = nullptr;
    } else {
      _free(v->U.Q.ptr, "rsf", 417);
      v->U.Q.ptr = nullptr;
    }
  }
}

int doverlay() {
  if (EACHREAD) {
    for (int i = 0; i < NV;) {
      process();
      online_help(lex(Lx::reading_variables_into_memory));
      const int r = varread(i);
      if (r <= 0) {
        const std::string quoted = std::string(lex(Lx::variable_padded)) + " \"" + V[i]->name + "\" ";
        for (Lx k : {Lx::cannot_be_read_into_memory, Lx::is_removed_from_active}) {
          warn((quoted + lex(k)).c_str());
          if (!ifsmth(-1, " ")) return IND4 ? MET : 0;
        }
        delete_var(i);
        continue;
      }
      if (r != static_cast<int>(V[i]->nval)) {
        warn((std::string(lex(Lx::fewer_values_than_expected_in)) + V[i]->name).c_str());
        ifsmth(-1, " ");
        return 0;
      }
      ++i;
    }
    if (FV) {
      for (int i = 0; i < NV; ++i) free_filevar(FV[i]);
      _free(FV, "param", 690);
      FV = nullptr;
    }
    EACHREAD = 0;
    wt();
    return MET;
  }
  if (NEW > 0) {
    warn1(lex(Lx::save_new_variables_first), 4);
    return MET;
  }
  if (prep_read()) {
    frmem();
    EACHREAD = 1;
  }
  wt();
  return MET;
}

// ---------------------------------------------------------------------------
// Command 44: the settings screen of the iteration limits and tolerances.

namespace {

constexpr int kFirstRow = 6;
constexpr int kRows = 9;
constexpr int kTolCol = 47, kTolLen = 9;
constexpr int kIterCol = 59, kIterLen = 5;
constexpr int kFieldAttr = 0x17, kCurrentAttr = 0x30;
constexpr int kMaxIter = 32000;

// Which setting each row shows: index into the copies of EPS1-EPS4 and
// ITER1-ITER4, -1 for no field.
constexpr int kRowEps[kRows] = {2, -1, 3, 0, 0, 1, 3, -1, 0};
constexpr int kRowIter[kRows] = {2, 0, 2, 0, 0, 2, 2, 0, 2};

struct Field {
  int row;   // 0..kRows-1
  bool tol;  // tolerance column, else iteration column
};

constexpr int kFields = 16;

// Fields in reading order.
constexpr std::array<Field, kFields> param_fields() {
  std::array<Field, kFields> f{};
  int n = 0;
  for (int r = 0; r < kRows; ++r) {
    if (kRowEps[r] >= 0) f[static_cast<size_t>(n++)] = {r, true};
    if (kRowIter[r] >= 0) f[static_cast<size_t>(n++)] = {r, false};
  }
  return f;
}
constexpr std::array<Field, kFields> kFieldList = param_fields();

// The shortest fixed form that reads back as x and fits the field; the
// general form when none does.
std::string tol_text(double x) {
  char buf[64];
  for (int p = 1; p <= kTolLen - 2; ++p) {
    std::snprintf(buf, sizeof buf, "%.*f", p, x);
    if (std::strlen(buf) <= static_cast<size_t>(kTolLen) && std::strtod(buf, nullptr) == x) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.3g", x);
  return buf;
}

struct Settings {
  double eps[4];
  int iter[4];
};

std::string field_text(const Settings& s, const Field& f) {
  if (f.tol) return tol_text(s.eps[kRowEps[f.row]]);
  return std::to_string(s.iter[kRowIter[f.row]]);
}

void show_field(const Settings& s, const Field& f, int attr) {
  const int len = f.tol ? kTolLen : kIterLen;
  const int col = f.tol ? kTolCol : kIterCol;
  std::string t = field_text(s, f);
  t.resize(static_cast<size_t>(len), ' ');
  fastWrite(t.c_str(), kFirstRow + f.row, col, attr);
}

void show_all(const Settings& s, const std::array<Field, kFields>& fields, size_t cur) {
  for (size_t i = 0; i < fields.size(); ++i) show_field(s, fields[i], i == cur ? kCurrentAttr : kFieldAttr);
}

void draw_screen() {
  workarea_set();
  const std::string title = lex(Lx::iterative_methods);
  fastText(title.c_str(), 3, std::max(1, 41 - static_cast<int>(title.size()) / 2));
  fastText(lex(Lx::method), 4, 5);
  fastText(lex(Lx::tolerance_iterations), 4, kTolCol);
  frame(kFirstRow - 1, 3, kFirstRow + kRows, 45);
  frame(kFirstRow - 1, 45, kFirstRow + kRows, 57);
  frame(kFirstRow - 1, 57, kFirstRow + kRows, 65);
  for (int r = 0; r < kRows; ++r) {
    std::string label = std::string(lex(Lx::correspondence_analysis, r)).substr(0, 39);
    fastText(label.c_str(), kFirstRow + r, 5);
  }
  online_help(lex(Lx::tab_next_field_enter_store_esc));
}

// Parse the edited text of a field. true and the value when the whole
// text is a number within the field's range.
bool parse_field(const char* text, bool tol, double& eps, int& iter) {
  char* end = nullptr;
  errno = 0;
  if (tol) {
    const double x = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno == ERANGE || !std::isfinite(x) || x <= 0.0 || x > 1.0)
      return false;
    eps = x;
    return true;
  }
  const long x = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno == ERANGE || x < 1 || x > kMaxIter) return false;
  iter = static_cast<int>(x);
  return true;
}

// How an edit ended: Tab, Enter, Esc (leave without storing), or F10 or a
// hot key at the out-of-range warning (leave the command).
enum class EditEnd { tab, enter, esc, out };

// Edit field f starting with the key waiting to be read again. A value out
// of range shows entry 485 and the field is edited again.
EditEnd edit_field(Settings& s, const Field& f) {
  const int len = f.tol ? kTolLen : kIterLen;
  const int col = f.tol ? kTolCol : kIterCol;
  std::string initial = field_text(s, f);
  char buf[kTolLen + 1] = {};
  std::memcpy(buf, initial.c_str(), std::min(initial.size(), static_cast<size_t>(len)));
  int first = 1;
  int cursor = static_cast<int>(std::strlen(buf));
  for (;;) {
    int cancelled = 0;
    short_str_edit("", buf, &cancelled, len, 1, kFirstRow + f.row, col - 1, cursor,
                   kCurrentAttr, first, f.tol ? is_double : is_int);
    hide_cursor();
    if (cancelled) return EditEnd::esc;
    const bool enter = (short_str_key() & 0xFF) == key::kEnter;
    if (initial == buf) return enter ? EditEnd::enter : EditEnd::tab;
    double eps = 0;
    int iter = 0;
    if (parse_field(buf, f.tol, eps, iter)) {
      if (f.tol)
        s.eps[kRowEps[f.row]] = eps;
      else
        s.iter[kRowIter[f.row]] = iter;
      return enter ? EditEnd::enter : EditEnd::tab;
    }
    // Any key, Esc too, takes the warning away and goes back to the field.
    warn(lex(Lx::value_out_of_range));
    if (!ifsmth(-1, " ") && !IND4) return EditEnd::out;
    first = 0;
    cursor = static_cast<int>(std::strlen(buf));
  }
}

// Next field of the same column after (step 1) or before (step -1) the
// current one, wrapping between the first and last rows.
size_t same_column(const std::array<Field, kFields>& fields, size_t cur, int step) {
  const bool tol = fields[cur].tol;
  const int n = static_cast<int>(fields.size());
  int i = static_cast<int>(cur);
  for (int k = 0; k < n; ++k) {
    i = (i + step + n) % n;
    if (fields[static_cast<size_t>(i)].tol == tol) return static_cast<size_t>(i);
  }
  return cur;
}

}  // namespace

int param() {
  Settings s{{EPS1, EPS2, EPS3, EPS4}, {ITER1, ITER2, ITER3, ITER4}};
  const auto& fields = kFieldList;
  draw_screen();
  size_t cur = 0;
  auto store = [&]() {
    EPS1 = s.eps[0];
    EPS2 = s.eps[1];
    EPS3 = s.eps[2];
    EPS4 = s.eps[3];
    ITER1 = s.iter[0];
    ITER3 = s.iter[2];
    return MET;
  };
  for (;;) {
    show_all(s, fields, cur);
    if (!ifsmth(-1, " ")) return IND4 ? MET : 0;
    if (CL == key::kEnter) return store();
    if (CL == key::kTab) {
      cur = (cur + 1) % fields.size();
      continue;
    }
    if (CL == 0) {
      if (CH == key::kShiftTab) cur = (cur + fields.size() - 1) % fields.size();  // Shift-Tab
      else if (CH == key::kUp) cur = same_column(fields, cur, -1);
      else if (CH == key::kDown) cur = same_column(fields, cur, 1);
      continue;
    }
    const bool tol = fields[cur].tol;
    if (CL != key::kBackspace && !(tol ? is_double(CL) : is_int(CL))) continue;
    unagetch();
    const EditEnd e = edit_field(s, fields[cur]);
    if (e == EditEnd::esc) return MET;
    if (e == EditEnd::out) return 0;
    if (e == EditEnd::enter) return store();
    cur = (cur + 1) % fields.size();
  }
}
