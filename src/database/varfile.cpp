// The database directory: the catalog CAT.CAT and the variable files
// NAME.TVD. A variable file is a text header read with formatted input
// followed directly by the values, little-endian, 2 bytes a category index
// or 8 bytes a real.
#include "database/varfile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/common1.h"
#include "database/param.h"
#include "platform/dos.h"
#include "shell/globals.h"
#include "ui/messages.h"

namespace {

// Formatted reads of the header, with the limits of the fields they fill.
class HeaderReader {
 public:
  // Borrows f and does not close it. Look-ahead is pushed back into the stream, so ftell stays
  // exact between calls.
  explicit HeaderReader(FILE* f) : f_(f) {}

  // A line up to its line end (consumed); keeps `keep` characters, drops a
  // trailing carriage return. false at end of file before any byte.
  bool line(std::string& out, size_t keep) {
    out.clear();
    int c = std::getc(f_);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
      // One character beyond keep is stored, so that a carriage return after a line of full length
      // can still be recognised and dropped before the cut.
      if (out.size() < keep + 1) out += static_cast<char>(c);
      c = std::getc(f_);
    }
    if (!out.empty() && out.back() == '\r') out.pop_back();
    if (out.size() > keep) out.resize(keep);
    return true;
  }

  // A blank-delimited word of at most max characters.
  bool word(std::string& out, size_t max) {
    out.clear();
    int c = skip_space();
    while (c != EOF && !is_space(c)) {
      out += static_cast<char>(c);
      // A word that is too long is an error and is not cut.
      if (out.size() > max) return false;
      c = std::getc(f_);
    }
    if (c != EOF) std::ungetc(c, f_);
    return !out.empty();
  }

  // The whole token must convert and lie within lo to hi; "12-3" is refused because strtoll stops
  // at the second sign. v is left alone on failure.
  bool integer(long& v, long lo, long hi) {
    std::string t;
    if (!token(t, "+-0123456789")) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success.
    errno = 0;
    long long x = std::strtoll(t.c_str(), &end, 10);
    if (*end || end == t.c_str() || errno == ERANGE || x < lo || x > hi) return false;
    v = static_cast<long>(x);
    return true;
  }

  bool real(double& v) {
    std::string t;
    if (!token(t, "+-0123456789.eE")) return false;
    char* end = nullptr;
    double x = std::strtod(t.c_str(), &end);
    // An exponent too large, as in 1e999, converts to infinity and is refused here.
    if (*end || end == t.c_str() || !std::isfinite(x)) return false;
    v = x;
    return true;
  }

 private:
  static bool is_space(int c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f'; }
  int skip_space() {
    int c = std::getc(f_);
    while (c != EOF && is_space(c)) c = std::getc(f_);
    return c;
  }
  // Collects at most 64 characters out of chars and pushes back the first one that does not
  // belong. The header reader depends on this: the byte after a number is still unread.
  bool token(std::string& t, const char* chars) {
    int c = skip_space();
    while (c != EOF && std::strchr(chars, c) && t.size() < 64) {
      t += static_cast<char>(c);
      c = std::getc(f_);
    }
    if (c != EOF) std::ungetc(c, f_);
    return !t.empty();
  }
  FILE* f_;
};

// Text written into a header line: no line ends inside, at most max bytes.
std::string header_text(const char* s, size_t max) {
  // A null text is written as an empty line, which keeps the line count of the header.
  std::string t(s ? s : "");
  if (t.size() > max) t.resize(max);
  // A line break inside a text would shift every header line after it.
  for (char& c : t)
    if (c == '\n' || c == '\r') c = ' ';
  return t;
}

// Low byte first: 300 becomes 2C 01 and -2 becomes FE FF in hexadecimal.
void put_le16(unsigned char* p, int v) {
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
  p[0] = static_cast<unsigned char>(u & 0xFF);
  p[1] = static_cast<unsigned char>(u >> 8);
}

// Shifting the bit pattern gives the same file bytes whatever the byte order of the machine.
void put_le64(unsigned char* p, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

}  // namespace

// Reads the fields in exactly the order tvd_write puts them, so a change to one needs the same
// change in the other. On failure h can be partly filled.
int tvd_read_header(FILE* f, TvdHeader& h) {
  h = TvdHeader{};
  HeaderReader r(f);
  if (!r.line(h.inf, kNoteMax)) return 0;
  if (!r.word(h.name, 8) || !r.word(h.scale, 3) || !r.word(h.miss, 8)) return 0;
  long nmis = 0, nval = 0;
  if (!r.integer(nmis, 0, kMaxObjects) || !r.integer(nval, 1, kMaxObjects)) return 0;
  // There cannot be more missing values than values.
  if (nmis > nval) return 0;
  h.nmis = static_cast<int>(nmis);
  h.nval = static_cast<int>(nval);
  if (h.continuous()) {
    if (!r.real(h.mean) || !r.real(h.stdev) || !r.real(h.max) || !r.real(h.min)) return 0;
    // Exactly one byte is taken. Skipping all white space would be wrong, since the first value
    // may itself begin with a byte such as 0x20 or 0x0A.
    if (std::getc(f) == EOF) return 0;  // the separator after the minimum
  } else {
    long grd = 0;
    if (!r.integer(grd, 1, kMaxCats)) return 0;
    h.grd = static_cast<int>(grd);
    for (int i = 0; i < h.grd; ++i) {
      // The 14 bytes after the previous number: its line end, then the
      // category name (up to 12 characters) and the name's line end.
      const long start = std::ftell(f);
      unsigned char b[14];
      const size_t got = std::fread(b, 1, sizeof b, f);
      size_t end = 0;
      // The search starts at 1 because b[0] is the line end left over from the previous number.
      // For "\nmale\n1" end is 5, the name is the 4 bytes from b[1], and reading resumes at start
      // + 6, on the digit.
      for (size_t j = 1; j < got; ++j)
        if (b[j] == '\n') {
          end = j;
          break;
        }
      // A name of 12 characters puts its line end at b[13], the last byte read; a longer one has
      // none in the window and the header is refused.
      if (start < 0 || got < 2 || end == 0) return 0;
      std::string name(reinterpret_cast<char*>(b + 1), end - 1);
      if (!name.empty() && name.back() == '\r') name.pop_back();
      // The read has usually run into the code and frequency, so the position goes back to just
      // after the name.
      if (std::fseek(f, start + static_cast<long>(end) + 1, SEEK_SET) != 0) return 0;
      long code = 0;
      double fr = 0;
      // Codes are held to the 16-bit range.
      if (!r.integer(code, INT16_MIN, INT16_MAX) || !r.real(fr)) return 0;
      h.cnm.push_back(name);
      h.z.push_back(static_cast<int>(code));
      h.freq.push_back(fr);
    }
    // The last number leaves its line end unread; this first line call uses it up, so that dep and
    // indep start on their own lines.
    std::string rest;
    if (!r.line(rest, kDepMax) || !r.line(h.dep, kDepMax) || !r.line(h.indep, kDepMax)) return 0;
  }
  h.offset = std::ftell(f);
  return h.offset > 0 ? 1 : 0;
}

int tvd_decode_values(const unsigned char* __restrict src, size_t bytes, bool continuous, void* __restrict dst,
                      int n) {
  if (n <= 0) return 0;
  const size_t width = continuous ? 8 : 2;
  // Limited by both the source and n, and an incomplete last value is dropped: 7 bytes of category
  // data give 3 values.
  const int count = static_cast<int>(std::min(bytes / width, static_cast<size_t>(n)));
  // Little-endian in the file; assembled from bytes, which the compiler
  // turns into plain loads on a little-endian machine.
  if (continuous) {
    auto* __restrict d = static_cast<double*>(dst);
    for (int i = 0; i < count; ++i) {
      const unsigned char* p = src + static_cast<size_t>(i) * 8;
      uint64_t u = 0;
      // Starts at the highest byte, so p[0] ends up lowest.
      for (int b = 7; b >= 0; --b) u = (u << 8) | p[b];
      std::memcpy(d + i, &u, 8);
    }
  } else {
    auto* __restrict d = static_cast<int*>(dst);
    for (int i = 0; i < count; ++i) {
      const unsigned char* p = src + static_cast<size_t>(i) * 2;
      // The cast through int16_t brings back the sign: bytes FE FF form 65534, which becomes -2.
      d[i] = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    }
  }
  return count;
}

// Works through a buffer because a category value takes 2 bytes in the file but a whole int in
// dst. f must already stand at the data offset.
int tvd_read_values(FILE* f, bool continuous, void* dst, int n) {
  if (n <= 0) return 0;
  const size_t width = continuous ? 8 : 2;
  constexpr int kChunk = 4096;
  unsigned char buf[kChunk * 8];
  int done = 0;
  while (done < n) {
    const int want = n - done < kChunk ? n - done : kChunk;
    const size_t got = std::fread(buf, width, static_cast<size_t>(want), f);
    // done counts values, so the step has to be taken in the element type of dst.
    void* at = continuous ? static_cast<void*>(static_cast<double*>(dst) + done)
                          : static_cast<void*>(static_cast<int*>(dst) + done);
    tvd_decode_values(buf, got * width, continuous, at, static_cast<int>(got));
    done += static_cast<int>(got);
    // A short read means end of file or an error; the caller sees it as a result below n.
    if (static_cast<int>(got) < want) break;
  }
  return done;
}

// Writes the header as text and the values straight after it. Each header step runs only if the
// ones before it succeeded.
bool tvd_write(FILE* f, const VARREF* v, const void* values, long* offset) {
  const bool cont = is_continuous(v);
  bool ok = std::fprintf(f, "%s", header_text(v->inf, kNoteMax).c_str()) >= 0;
  ok = ok && std::fprintf(f, "\n%s\n", v->name) >= 0;
  ok = ok && std::fprintf(f, "%s\n", v->scale) >= 0;
  ok = ok && std::fprintf(f, "%s\n", v->miss) >= 0;
  ok = ok && std::fprintf(f, "%d\n", v->nmis) >= 0;
  ok = ok && std::fprintf(f, "%d\n", static_cast<int>(v->nval)) >= 0;
  if (cont) {
    // The blank after the minimum is the single separator byte that tvd_read_header consumes. %lf
    // keeps six decimals, so 0.12345678 is stored as 0.123457 here, while the values themselves
    // keep all 64 bits.
    ok = ok && std::fprintf(f, "%lf\n%lf\n%lf\n%lf ", v->U.C.mean, v->U.C.stdev, v->U.C.max, v->U.C.min) >= 0;
  } else {
    ok = ok && std::fprintf(f, "%d\n", v->U.Q.grd) >= 0;
    for (int i = 0; ok && i < v->U.Q.grd; ++i) {
      // Names sit in slots of 13 bytes. The limit of 12 characters is what the 14-byte window of
      // the reader can take.
      std::string nm = header_text(v->U.Q.cnm + 13 * i, 12);
      ok = std::fprintf(f, "%s\n%d\n%lf\n", nm.c_str(), v->U.Q.z[i], v->U.Q.freq[i]) >= 0;
    }
    ok = ok && std::fprintf(f, "%s\n", header_text(v->U.Q.dep, kDepMax).c_str()) >= 0;
    ok = ok && std::fprintf(f, "%s\n", header_text(v->U.Q.indep, kDepMax).c_str()) >= 0;
  }
  if (!ok) return false;
  // Taken between header and values, as the header length varies with its texts and numbers.
  if (offset) *offset = std::ftell(f);
  if (!values) values = cont ? static_cast<const void*>(v->U.C.ptr) : static_cast<const void*>(v->U.Q.ptr);
  // With neither values nor a pointer in v the write fails, though the header has gone out
  // already; callers then leave without committing.
  if (!values) return false;
  const int n = static_cast<int>(v->nval);
  const size_t width = cont ? 8 : 2;
  constexpr int kChunk = 4096;
  unsigned char buf[kChunk * 8];
  for (int done = 0; done < n;) {
    const int m = n - done < kChunk ? n - done : kChunk;
    for (int i = 0; i < m; ++i) {
      if (cont)
        put_le64(buf + i * width, static_cast<const double*>(values)[done + i]);
      else
        put_le16(buf + i * width, static_cast<const int*>(values)[done + i]);
    }
    if (std::fwrite(buf, width, static_cast<size_t>(m), f) != static_cast<size_t>(m)) return false;
    done += m;
  }
  return true;
}

std::string cat_path() { return pc::join(PATHSD, "CAT.CAT"); }

// The name becomes part of a path, so fstore, newvar_in_overlay and changevar_in_overlay test it
// with pc::safe_name beforehand.
std::string var_path(const char* name) { return pc::join(PATHSD, std::string(name) + ".TVD"); }

// The number is right-aligned to end at column 14: "age" with 1309 objects gives the name, 7
// blanks and the number from offset 10.
void cat_line(char* out, const char* name, unsigned nval) {
  char buf[21];
  std::memset(buf, ' ', 20);
  buf[20] = '\0';
  const size_t n = strnlen(name, 8);
  std::memcpy(buf, name, n);
  char num[12];
  const int len = std::snprintf(num, sizeof num, "%u", nval);
  int start = 14 - len;
  // Keeps a blank after the name, where catread ends it. A name of 8 characters leaves room for
  // five digits.
  if (start < static_cast<int>(n) + 1) start = static_cast<int>(n) + 1;
  if (start + len > 14) start = 14 - len;
  std::memcpy(buf + start, num, static_cast<size_t>(len));
  std::memcpy(out, buf, 14);
  out[14] = '\0';
}

int catread(char (*slots)[kCatSlot]) {
  FILE* f = pc::fopen_dos(cat_path(), "rb");
  if (!f) return -1;
  int n = 0;
  std::string line;
  HeaderReader r(f);
  bool damaged = false;  // a line cut to its slot, or lines past the last slot
  // Asks for 15 characters, one more than a slot holds, so that an overlong line can be told from
  // a full one.
  while (r.line(line, 15)) {
    // Tested before storing, so the last slot may be filled without a warning; only a further line
    // counts as damage.
    if (n == kMaxVars) {
      damaged = true;
      break;
    }
    if (line.size() > 14) {
      damaged = true;
      line.resize(14);
    }
    // The name is the text before the first blank.
    std::string name = line.substr(0, line.find(' '));
    // Lines without a usable name are passed over and take no slot.
    if (name.empty() || name.size() > 8) continue;
    if (MET == Cmd::load_variables && searchname(name.c_str()) >= 0) continue;
    std::snprintf(slots[n], kCatSlot, "%s", line.c_str());
    ++n;
  }
  std::fclose(f);
  if (damaged) warn1((std::string(lex(Lx::disk_file_error)) + " \"CAT.CAT\"").c_str(), 3);
  return n;
}

bool catalog_append(const char* name, unsigned nval) {
  FILE* f = pc::fopen_dos(cat_path(), "ab");
  if (!f) return false;
  char line[kCatSlot];
  cat_line(line, name, nval);
  // 14 characters and the line end make 15.
  bool ok = std::fprintf(f, "%s\n", line) == 15;
  // fclose stands first so that the file is closed even after a failed write; buffered data may
  // also fail only here.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool catalog_rewrite(const std::vector<std::string>& lines) {
  if (lines.empty()) {
    std::string native;
    if (!pc::map_path(cat_path(), native)) return false;
    native = pc::resolve_ci(native);
    // A catalog that is already gone counts as deleted.
    return std::remove(native.c_str()) == 0 || errno == ENOENT;
  }
  pc::AtomicFile af;
  FILE* f = af.open(cat_path(), true);
  if (!f) return false;
  for (const std::string& l : lines)
    if (std::fprintf(f, "%s\n", l.c_str()) < 0) return false;
  // Reached only when every line has been written.
  return af.commit();
}

// The steps run in a fixed order: collect the values, write and commit the file, update the record
// in FV, then append the catalog line. A result of -3 therefore means the variable file itself is
// already in place.
int fstore(const char* name, int catalog_line) {
  const int idx = searchname(name);
  if (idx < 0 || !pc::safe_name(V[idx]->name)) return -4;
  VARREF* v = V[idx];
  // Values from memory, or read back from the file while data are on disk.
  const bool cont = is_continuous(v);
  const void* values = cont ? static_cast<const void*>(v->U.C.ptr) : static_cast<const void*>(v->U.Q.ptr);
  TrackedArray<double> dv;
  TrackedArray<int> iv;
  // A null pointer means the values are on disk. They are all fetched before the file is opened
  // for writing, because the target can be the very file they come from.
  if (!values) {
    if (cont) {
      dv = TrackedArray<double>(v->nval, "common1", 640);
      if (!dv) return -2;
      for (unsigned o = 0; o < v->nval; ++o) dv[o] = get_dval(idx, static_cast<int>(o));
      values = dv.get();
    } else {
      iv = TrackedArray<int>(v->nval, "common1", 644);
      if (!iv) return -2;
      for (unsigned o = 0; o < v->nval; ++o) iv[o] = get_ival(idx, static_cast<int>(o));
      values = iv.get();
    }
    if (disk_read_failed()) return -2;
  }
  pc::AtomicFile af;
  FILE* f = af.open(var_path(v->name), true);
  if (!f) return -1;
  long offset = 0;
  if (!tvd_write(f, v, values, &offset)) return -2;
  if (!af.commit()) return -2;
  // The new header may differ in length, so the old offset could point into the wrong place.
  if (EACHREAD && FV && FV[idx]) {
    FV[idx]->offset = offset;
    FV[idx]->count = 0;
  }
  if (catalog_line && !catalog_append(v->name, v->nval)) return -3;
  return static_cast<int>(v->nval);
}

// Expects the new variable in V[NV] with its values in memory, and leaves NV itself unchanged.
// Returns 1 on success, or at once when data are not read from disk.
int newvar_in_overlay() {
  if (!EACHREAD) return 1;
  VARREF* v = V[NV];
  auto** grown = static_cast<FileVar**>(_realloc(FV, sizeof(FileVar*) * static_cast<size_t>(NV + 1)));
  if (!grown) {
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  // Stored at once, since the old block is no longer valid after a successful _realloc.
  FV = grown;
  // A null entry keeps the table well defined if a later step fails.
  FV[NV] = nullptr;
  if (!pc::safe_name(v->name)) {
    warn1(lex(Lx::disk_file_error), 3);
    return 0;
  }
  pc::AtomicFile af;
  FILE* f = af.open(var_path(v->name), true);
  long offset = 0;
  if (!f || !tvd_write(f, v, nullptr, &offset) || !af.commit()) {
    warn1(lex(Lx::disk_file_error), 3);
    return 0;
  }
  // The record's room; it is constructed in place once the buffer is there.
  TrackedArray<FileVar> rec(1, "param", 714);
  // Room for the whole variable (one read per pass), else blocks of 100.
  const size_t width = is_continuous(v) ? sizeof(double) : sizeof(int) + 2;  // as the records of the switch
  // For 40000 reals this asks for 320000 bytes; if that fails, the second try needs only 800.
  int capacity = std::max(static_cast<int>(v->nval), 100);
  TrackedArray<char> buf;
  if (rec) buf = TrackedArray<char>(static_cast<size_t>(capacity) * width, "param", 720);
  if (rec && !buf) {
    capacity = 100;
    buf = TrackedArray<char>(static_cast<size_t>(capacity) * width, "param", 720);
  }
  if (!rec || !buf) {
    rec.reset();
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  // Both releases pass ownership to FV[NV]; an earlier return would have left the memory with the
  // local arrays.
  FV[NV] = new (rec.release()) FileVar{var_path(v->name), offset, 0, buf.release(), capacity, 0};
  catalog_append(v->name, v->nval);
  return 1;
}

// Rewrites the file from the pointer in V[index], so the values must be in memory during the call,
// as dummycat arranges. The catalog is not touched.
int changevar_in_overlay(int index) {
  if (index < 0 || index >= NV) return 0;
  VARREF* v = V[index];
  if (!pc::safe_name(v->name)) return 0;
  pc::AtomicFile af;
  FILE* f = af.open(var_path(v->name), true);
  long offset = 0;
  if (!f || !tvd_write(f, v, nullptr, &offset) || !af.commit()) {
    warn1(lex(Lx::disk_file_error), 3);
    return 0;
  }
  // Later reads must use the offset of the new header.
  if (FV && FV[index]) {
    FV[index]->offset = offset;
    FV[index]->count = 0;
  }
  return 1;
}
