// Token reader, record reader and export fields for text files of numbers.
#include "interchange/txtdata.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "database/globals.h"

namespace {

bool token_char(int c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

// Next byte of the buffered file, or -1 at its end.
int next_byte(char* buffer, int size, int& filled, int& position, FILE* file) {
  if (position >= filled) {
    filled = int(std::fread(buffer, 1, size_t(size), file));
    position = 0;
    if (filled <= 0) {
      filled = 0;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer[position++]);
}

}  // namespace

namespace {

// The token reader; *length receives the token's length.
inline int scan_token(char* buffer, int size, int& filled, int& position, FILE* file, char* word,
                      TokenFlags* flags, int* length) {
  if (flags) *flags = TokenFlags{};
  int n = 0;
  int c;
  while ((c = next_byte(buffer, size, filled, position, file)) >= 0 && !token_char(c)) {
  }
  if (c < 0) {
    word[0] = '\0';
    *length = 0;
    return -1;
  }
  bool cut = false;
  for (;;) {
    if (n < kTokenMax) {
      word[n++] = char(c);
    } else if (!cut) {
      cut = true;
      if (flags) flags->too_long = true;
    }
    c = next_byte(buffer, size, filled, position, file);
    if (c < 0) break;
    if (cut) {
      // The rest of an over-long token is skipped up to a byte of code 44
      // or lower.
      if (c <= 44) break;
      continue;
    }
    if (!token_char(c)) {
      if (flags && (std::isalpha(c) || c == '+')) flags->glued = true;
      break;
    }
  }
  word[n] = '\0';
  *length = n;
  return 1;
}

}  // namespace

int pushword(char* buffer, int size, int& filled, int& position, FILE* file, char* word,
             TokenFlags* flags) {
  int length = 0;
  return scan_token(buffer, size, filled, position, file, word, flags, &length);
}

namespace {

// The longest leading part of word (length characters) that forms a
// decimal number.
double token_double_n(const char* word, size_t length, bool* converted) {
  double v = 0;
  auto r = std::from_chars(word, word + length, v);
  bool ok = r.ec == std::errc() || r.ec == std::errc::result_out_of_range;
  if (r.ec == std::errc::result_out_of_range) v = std::strtod(word, nullptr);
  if (converted) *converted = ok;
  return ok ? v : 0.0;
}

}  // namespace

double token_double(const char* word, bool* converted) { return token_double_n(word, std::strlen(word), converted); }

bool token_long(const char* word, long* value) {
  const char* p = word;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  long v = 0;
  bool any = false;
  while (*p >= '0' && *p <= '9') {
    any = true;
    if (v < 1000000) v = v * 10 + (*p - '0');
    ++p;
  }
  *value = neg ? -v : v;
  return any;
}

namespace {

struct Reader {
  char* buf;
  int size;
  int filled = 0, position = 0;
  FILE* file;
  char word[kTokenMax + 1];
  ImportResult* result;
  int length = 0;

  int next() {
    TokenFlags f;
    int rc = scan_token(buf, size, filled, position, file, word, &f, &length);
    if (rc == 1) {
      if (f.too_long) ++result->long_tokens;
      if (f.glued) ++result->glued_tokens;
    }
    return rc;
  }
};

// Stores token `word` as object `obj` of `col`; false when a category code
// is outside 16 bits.
bool store(ImportColumn& col, const char* word, int length, int obj) {
  // The token against the missing text: lengths first, then the bytes.
  bool missing = col.miss.size() == static_cast<size_t>(length);
  for (int i = 0; missing && i < length; ++i) missing = col.miss[static_cast<size_t>(i)] == word[i];
  if (missing) {
    ++col.nmis;
    if (col.continuous) col.dval[obj] = DMISVAL; else col.ival[obj] = IMISVAL;
    return true;
  }
  if (col.continuous) {
    bool ok = false;
    double v = token_double_n(word, static_cast<size_t>(length), &ok);
    if (!ok) ++col.unconverted;
    if (v == DMISVAL) {
      // A value equal to the missing code is missing; count it as such.
      ++col.nmis;
      ++col.odd_missing;
    }
    col.dval[obj] = v;
    return true;
  }
  long v = 0;
  if (!token_long(word, &v)) ++col.unconverted;
  if (v < -32768 || v > 32767) return false;
  if (v == IMISVAL) {
    ++col.nmis;
    ++col.odd_missing;
  }
  col.ival[obj] = int(v);
  return true;
}

}  // namespace

ImportResult import_read(FILE* file, bool by_objects, int R, int F,
                         std::vector<ImportColumn>& columns, int buffer_size,
                         void (*progress)(int)) {
  ImportResult res;
  std::vector<char> buf;
  try {
    buf.resize(size_t(buffer_size < 4 ? 4 : buffer_size));
  } catch (...) {
    res.status = kImportNoMemory;
    return res;
  }
  Reader rd{buf.data(), int(buf.size()), 0, 0, file, {}, &res};
  const int ncol = int(columns.size());
  if (by_objects) {
    for (int r = 0; r < R; ++r) {
      if (progress) progress(r + 1);
      int t = 0;
      for (int k = 0; k < ncol; ++k) {
        ImportColumn& col = columns[size_t(k)];
        for (; t < col.pos; ++t)
          if (rd.next() < 0) goto short_objects;
        if (rd.next() < 0) goto short_objects;
        ++t;
        if (!store(col, rd.word, rd.length, r)) {
          res.status = kImportCodeRange;
          res.complete = r;
          res.bad_record = r + 1;
          res.bad_field = col.pos + 1;
          return res;
        }
      }
      for (; t < F; ++t)
        if (rd.next() < 0) {
          // The record's last fields are missing from the file.
          if (t < F) goto short_objects;
        }
      res.complete = r + 1;
    }
    return res;
  short_objects:
    res.status = kImportShort;
    return res;
  }
  int r = 0;
  for (int k = 0; k < ncol; ++k) {
    ImportColumn& col = columns[size_t(k)];
    for (; r < col.pos; ++r)
      for (int t = 0; t < F; ++t)
        if (rd.next() < 0) {
          res.status = kImportShort;
          res.short_column = k;
          res.short_values = 0;
          return res;
        }
    if (progress) progress(k + 1);
    for (int t = 0; t < F; ++t) {
      if (rd.next() < 0) {
        res.status = kImportShort;
        res.short_column = k;
        res.short_values = t;
        return res;
      }
      if (!store(col, rd.word, rd.length, t)) {
        res.status = kImportCodeRange;
        res.bad_record = col.pos + 1;
        res.bad_field = t + 1;
        res.short_column = k;
        res.short_values = t;
        return res;
      }
    }
    ++r;
  }
  res.complete = F;
  return res;
}

namespace {

// Appends v as "%10.4f " to out. Values below 1e11 are formatted by exact
// arithmetic: the product |v| * 10000 is split into its rounded value and
// the exact error (fma), so rounding to the fourth decimal is decided as
// printf decides it (half to even on exact ties). Others take printf.
void put_fixed4(std::vector<char>& out, double v) {
  if (std::isfinite(v) && std::fabs(v) < 1e11) {
    // Work on the magnitude: for p >= 0, p - floor(p) is exact.
    const bool neg = std::signbit(v);
    const double m = std::fabs(v);
    const double p = m * 10000.0;
    const double err = std::fma(m, 10000.0, -p);  // exact product = p + err
    const double fl = std::floor(p);
    unsigned long long k = static_cast<unsigned long long>(fl);
    const double frac = p - fl;
    // frac == 0: the exact product is within half an ulp of the integer p
    // and rounds to it.
    if (frac != 0) {
      const double d = frac - 0.5;  // exact
      const bool up = d > 0 || (d == 0 && (err > 0 || (err == 0 && (k & 1))));
      if (up) ++k;
    }
    char digits[32];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
      digits[n++] = char('0' + k % 10);
      k /= 10;
    }
    digits[n++] = '.';
    do {
      digits[n++] = char('0' + k % 10);
      k /= 10;
    } while (k);
    if (neg) digits[n++] = '-';
    for (int i = n; i < 10; ++i) out.push_back(' ');
    while (n) out.push_back(digits[--n]);
    out.push_back(' ');
    return;
  }
  char field[400];  // room for the widest double in fixed notation
  int n = std::snprintf(field, sizeof field, "%10.4f ", v);
  if (n > 0) out.insert(out.end(), field, field + std::min<int>(n, int(sizeof field) - 1));
}

}  // namespace

bool export_write(FILE* file, const std::vector<ExportColumn>& columns, int objects, bool names,
                  void (*progress)(int)) {
  std::vector<char> out;
  out.reserve(1 << 20);
  char field[64];
  for (int o = 0; o < objects; ++o) {
    if (progress) progress(o + 1);
    for (const ExportColumn& c : columns) {
      if (c.continuous) {
        double v = c.dval[o];
        if (v == DMISVAL) v = std::atof(c.miss);
        put_fixed4(out, v);
        continue;
      }
      int k = c.ival[o];
      bool present = k != IMISVAL && k >= 0 && k < c.grd;
      int n;
      if (names) {
        char nm[13] = "";
        if (present) {
          std::memcpy(nm, c.cnm + size_t(k) * 13, 12);
          nm[12] = '\0';
        }
        n = std::snprintf(field, sizeof field, "%12s ", nm);
      } else {
        int code = present ? c.z[k] : std::atoi(c.miss);
        n = std::snprintf(field, sizeof field, "%5d ", code);
      }
      if (n < 0) return false;
      out.insert(out.end(), field, field + std::min<int>(n, int(sizeof field) - 1));
    }
    out.push_back('\n');
    if (out.size() >= (1 << 20) - 4096 || o + 1 == objects) {
      if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) return false;
      out.clear();
    }
  }
  return std::fflush(file) == 0;
}
