// Token reader, record reader and export fields for text files of numbers.
#include "interchange/txtdata.h"

#include <cctype>
#include <charconv>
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

int pushword(char* buffer, int size, int& filled, int& position, FILE* file, char* word,
             TokenFlags* flags) {
  if (flags) *flags = TokenFlags{};
  int n = 0;
  int c;
  while ((c = next_byte(buffer, size, filled, position, file)) >= 0 && !token_char(c)) {
  }
  if (c < 0) {
    word[0] = '\0';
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
  return 1;
}

double token_double(const char* word, bool* converted) {
  // The longest leading part that forms a decimal number.
  double v = 0;
  auto r = std::from_chars(word, word + std::strlen(word), v);
  bool ok = r.ec == std::errc() || r.ec == std::errc::result_out_of_range;
  if (r.ec == std::errc::result_out_of_range) v = std::strtod(word, nullptr);
  if (converted) *converted = ok;
  return ok ? v : 0.0;
}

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

  int next() {
    TokenFlags f;
    int rc = pushword(buf, size, filled, position, file, word, &f);
    if (rc == 1) {
      if (f.too_long) ++result->long_tokens;
      if (f.glued) ++result->glued_tokens;
    }
    return rc;
  }
};

// Stores token `word` as object `obj` of `col`; false when a category code
// is outside 16 bits.
bool store(ImportColumn& col, const char* word, int obj) {
  if (col.miss == word) {
    ++col.nmis;
    if (col.continuous) col.dval[obj] = DMISVAL; else col.ival[obj] = IMISVAL;
    return true;
  }
  if (col.continuous) {
    bool ok = false;
    double v = token_double(word, &ok);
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
        if (!store(col, rd.word, r)) {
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
      if (!store(col, rd.word, t)) {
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

bool export_write(FILE* file, const std::vector<ExportColumn>& columns, int objects, bool names,
                  void (*progress)(int)) {
  std::string line;
  char field[512];  // room for the widest double in fixed notation
  for (int o = 0; o < objects; ++o) {
    if (progress) progress(o + 1);
    line.clear();
    for (const ExportColumn& c : columns) {
      int n;
      if (c.continuous) {
        double v = c.dval[o];
        if (v == DMISVAL) v = std::atof(c.miss);
        // "%10.4f ": to_chars rounds exactly as printf does, and faster.
        char num[400];
        auto r = std::to_chars(num, num + sizeof num, v, std::chars_format::fixed, 4);
        if (r.ec != std::errc()) {
          n = std::snprintf(field, sizeof field, "%10.4f ", v);
        } else {
          int len = int(r.ptr - num);
          int pad = len < 10 ? 10 - len : 0;
          if (pad + len + 1 >= int(sizeof field)) {
            n = std::snprintf(field, sizeof field, "%10.4f ", v);
          } else {
            std::memset(field, ' ', size_t(pad));
            std::memcpy(field + pad, num, size_t(len));
            field[pad + len] = ' ';
            n = pad + len + 1;
          }
        }
      } else {
        int k = c.ival[o];
        bool present = k != IMISVAL && k >= 0 && k < c.grd;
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
      }
      if (n < 0) return false;
      line.append(field, size_t(n) < sizeof field ? size_t(n) : sizeof field - 1);
    }
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) return false;
  }
  return true;
}
