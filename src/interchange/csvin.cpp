// CSV and TSV reader: RFC 4180 fields (quotes, doubled quotes, line ends
// inside quotes, CRLF or LF), detection of the delimiter and of the header
// row, recoding to the installation's code page, and per column the
// distinct texts in order of first appearance with their numbers.
#include "interchange/csvin.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "database/globals.h"
#include "platform/codepage.h"

namespace {

constexpr int kSampleRecords = 50;
constexpr int kMaxColumns = kMaxVars;  // 319 variables and a frequency column

struct Hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TextMap = std::unordered_map<std::string, int, Hash, std::equal_to<>>;

// Splits records of a buffer with one delimiter. Fields are views into the
// buffer, or into the scratch strings when a quoted field held doubled
// quotes.
class Records {
 public:
  Records(const char* p, const char* end, char delim) : p_(p), end_(end), delim_(delim) {}

  // Next record into fields; false at the end of the buffer. `error` set
  // (and false) when a quote is not closed.
  bool next(std::vector<std::string_view>& fields, std::string& error) {
    fields.clear();
    if (p_ >= end_) return false;
    start_line_ = line_;
    size_t k = 0;
    for (;;) {
      if (scratch_.size() <= k) scratch_.emplace_back();
      std::string_view f;
      bool more = false;
      if (p_ < end_ && *p_ == '"') {
        const int open_line = line_;
        ++p_;
        const char* s = p_;
        bool doubled = false;
        for (;;) {
          if (p_ >= end_) {
            error = "a quote opened on line " + std::to_string(open_line) + " is not closed";
            return false;
          }
          if (*p_ == '"') {
            if (p_ + 1 < end_ && p_[1] == '"') {
              doubled = true;
              p_ += 2;
              continue;
            }
            break;
          }
          if (*p_ == '\n') ++line_;
          ++p_;
        }
        if (doubled) {
          std::string& sc = scratch_[k];
          sc.clear();
          for (const char* q = s; q < p_; ++q) {
            sc += *q;
            if (*q == '"') ++q;
          }
          f = sc;
        } else {
          f = std::string_view(s, static_cast<size_t>(p_ - s));
        }
        ++p_;  // closing quote
        // Anything up to the delimiter after the closing quote is dropped.
        while (p_ < end_ && *p_ != delim_ && *p_ != '\n' && *p_ != '\r') ++p_;
      } else {
        const char* s = p_;
        while (p_ < end_ && *p_ != delim_ && *p_ != '\n' && *p_ != '\r') ++p_;
        f = std::string_view(s, static_cast<size_t>(p_ - s));
      }
      fields.push_back(f);
      ++k;
      if (p_ < end_ && *p_ == delim_) {
        ++p_;
        more = true;
      }
      if (!more) break;
    }
    // The record's line end: CRLF, LF or a lone CR.
    if (p_ < end_ && *p_ == '\r') ++p_;
    if (p_ < end_ && *p_ == '\n') ++p_;
    ++line_;
    return true;
  }
  int line() const { return start_line_; }

 private:
  const char* p_;
  const char* end_;
  char delim_;
  int line_ = 1, start_line_ = 1;
  // A deque: growing it keeps the earlier strings (and the views into
  // them) in place.
  std::deque<std::string> scratch_;
};

bool blank_record(const std::vector<std::string_view>& f) { return f.size() == 1 && f[0].empty(); }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_missing(std::string_view s) { return s.empty() || s == "NA"; }

bool parse_number(std::string_view s, double& x) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  // Plain decimals of up to 15 digits directly: the digits form an exact
  // integer and one division by an exact power of ten rounds correctly.
  {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t k = s.front() == '-' ? 1 : 0;
    const bool negative = k == 1;
    long long v = 0;
    int digits = 0, decimals = -1;
    for (; k < s.size(); ++k) {
      const char c = s[k];
      if (c >= '0' && c <= '9') {
        if (++digits > 15) break;  // longer numbers: the general reader
        v = v * 10 + (c - '0');
        if (decimals >= 0) ++decimals;
      } else if (c == '.' && decimals < 0) {
        decimals = 0;
      } else {
        break;
      }
    }
    if (k == s.size() && digits > 0 && digits <= 15) {
      double d = static_cast<double>(v);
      if (decimals > 0) d /= kPow10[decimals];
      x = negative ? -d : d;
      return true;
    }
  }
  const char c = s.front();
  if (!((c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), x, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(x);
}

// Field counts of the first records with a delimiter: all equal and above
// one scores the number of fields, else 0.
int delimiter_score(const char* p, const char* end, char delim) {
  Records rec(p, end, delim);
  std::vector<std::string_view> f;
  std::string error;
  int fields = -1, n = 0;
  while (n < kSampleRecords && rec.next(f, error)) {
    if (blank_record(f)) continue;
    if (fields < 0) fields = static_cast<int>(f.size());
    if (static_cast<int>(f.size()) != fields) return 0;
    ++n;
  }
  return fields > 1 ? fields : 0;
}

// Whether the first record is a header, from the first records.
bool detect_header(const std::vector<std::vector<std::string>>& sample) {
  if (sample.size() < 2) return true;
  bool strong = false, against = false, all_text = true;
  for (size_t j = 0; j < sample[0].size(); ++j) {
    const std::string_view first = trim(sample[0][j]);
    double x;
    const bool first_num = parse_number(first, x);
    if (first_num) all_text = false;
    bool rest_num = true, rest_any = false, repeats = false;
    for (size_t r = 1; r < sample.size(); ++r) {
      if (j >= sample[r].size()) continue;
      const std::string_view v = trim(sample[r][j]);
      if (is_missing(v)) continue;
      rest_any = true;
      if (!parse_number(v, x)) rest_num = false;
      if (v == first) repeats = true;
    }
    if (!rest_any) continue;
    if (rest_num && !first_num && !is_missing(first)) strong = true;
    if (rest_num && first_num) against = true;
    if (!rest_num && repeats) against = true;
  }
  return strong || (!against && all_text);
}

std::string hex(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v);
  return b;
}

}  // namespace

bool is_utf8(const char* data, size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  size_t i = 0;
  while (i < size) {
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int n;
    unsigned min;
    if ((c & 0xE0) == 0xC0) n = 1, min = 0x80;
    else if ((c & 0xF0) == 0xE0) n = 2, min = 0x800;
    else if ((c & 0xF8) == 0xF0) n = 3, min = 0x10000;
    else return false;
    if (i + static_cast<size_t>(n) >= size) return false;
    unsigned u = c & (0x3Fu >> n);
    for (int k = 1; k <= n; ++k) {
      const unsigned b = p[i + static_cast<size_t>(k)];
      if ((b & 0xC0) != 0x80) return false;
      u = (u << 6) | (b & 0x3F);
    }
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    i += static_cast<size_t>(n) + 1;
  }
  return true;
}

std::string to_codepage(const char* data, size_t size, bool utf8) {
  std::string out;
  out.reserve(size);
  std::unordered_map<char32_t, char> cache;
  auto put = [&](char32_t u) {
    auto it = cache.find(u);
    if (it == cache.end()) {
      const int b = pc::unicode_to_cp(u);
      it = cache.emplace(u, b < 0 ? '?' : static_cast<char>(b)).first;
    }
    out += it->second;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size;) {
    const unsigned c = p[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else if (!utf8) {
      put(c);
      ++i;
    } else {
      const int n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : 3;
      char32_t u = c & (0x3Fu >> n);
      for (int k = 1; k <= n && i + static_cast<size_t>(k) < size; ++k) u = (u << 6) | (p[i + static_cast<size_t>(k)] & 0x3F);
      put(u);
      i += static_cast<size_t>(n) + 1;
    }
  }
  return out;
}

std::string csv_read(const char* data, size_t size, bool tab_first, SourceTable& out) {
  out = SourceTable{};
  // UTF-16 with its byte order mark (as spreadsheets save "Unicode text")
  // becomes UTF-8 first.
  std::string from16;
  if (size >= 2 && ((data[0] == '\xFF' && data[1] == '\xFE') || (data[0] == '\xFE' && data[1] == '\xFF'))) {
    const bool little = data[0] == '\xFF';
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (size_t i = 2; i + 1 < size; i += 2) {
      char32_t u = little ? (p[i] | (p[i + 1] << 8)) : ((p[i] << 8) | p[i + 1]);
      if (u >= 0xD800 && u <= 0xDBFF && i + 3 < size) {
        const char32_t lo = little ? (p[i + 2] | (p[i + 3] << 8)) : ((p[i + 2] << 8) | p[i + 3]);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      if (u >= 0xD800 && u <= 0xDFFF) u = '?';
      pc::append_utf8(from16, u);
    }
    data = from16.data();
    size = from16.size();
  }
  if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
    data += 3;
    size -= 3;
  }
  // A text file has no control bytes besides tab, line ends and form feed.
  // Eight bytes at a time: a word without high bits and without bytes
  // below 0x20 needs no closer look.
  bool ascii = true;
  for (size_t i = 0; i < size;) {
    if (i + 8 <= size) {
      uint64_t w;
      std::memcpy(&w, data + i, 8);
      constexpr uint64_t kHigh = 0x8080808080808080ull, kSpace = 0x2020202020202020ull;
      if (!(w & kHigh) && !((w - kSpace) & ~w & kHigh)) {
        i += 8;
        continue;
      }
    }
    const size_t stop = i + 8 < size ? i + 8 : size;
    for (; i < stop; ++i) {
      const auto c = static_cast<unsigned char>(data[i]);
      if (c >= 0x20) {
        ascii = ascii && c < 0x80;
        continue;
      }
      if (c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
      int line = 1;
      for (size_t k = 0; k < i; ++k) line += data[k] == '\n';
      return "not a text file: byte " + hex(c) + " on line " + std::to_string(line);
    }
  }
  std::string recoded;
  if (!ascii) {
    const bool utf8 = is_utf8(data, size);
    out.latin1 = !utf8;
    recoded = to_codepage(data, size, utf8);
    data = recoded.data();
    size = recoded.size();
  }
  const char* end = data + size;

  // The delimiter: the candidate giving the same number (above one) of
  // fields in every one of the first records; the most fields wins.
  const char order_csv[] = {',', ';', '\t', '|'};
  const char order_tsv[] = {'\t', ',', ';', '|'};
  const char* order = tab_first ? order_tsv : order_csv;
  char delim = order[0];
  int best = 0;
  for (int k = 0; k < 4; ++k) {
    const int s = delimiter_score(data, end, order[k]);
    if (s > best) best = s, delim = order[k];
  }
  out.delimiter = delim;

  std::vector<std::vector<std::string>> sample;
  std::string error;
  {
    Records rec(data, end, delim);
    std::vector<std::string_view> f;
    while (static_cast<int>(sample.size()) < kSampleRecords && rec.next(f, error)) {
      if (blank_record(f)) continue;
      sample.emplace_back(f.begin(), f.end());
    }
    if (!error.empty()) return error;
  }
  if (sample.empty()) return "the file is empty";
  const size_t ncols = sample[0].size();
  if (ncols > static_cast<size_t>(kMaxColumns))
    return "the file has " + std::to_string(ncols) + " columns; a database holds at most " +
           std::to_string(kMaxActive) + " variables";
  out.header = detect_header(sample);

  out.cols.resize(ncols);
  // Per column: while every value is a number, each row's number (the
  // distinct numbers are found at the end); once a text is not a number,
  // the distinct texts.
  struct ColumnState {
    TextMap texts;
    std::vector<double> values;
  };
  std::vector<ColumnState> state(ncols);
  size_t lines = 1;
  for (const char* q = data; (q = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(end - q)))); ++q) ++lines;
  if (lines > static_cast<size_t>(kMaxObjects) + 2) lines = static_cast<size_t>(kMaxObjects) + 2;
  for (size_t j = 0; j < ncols; ++j) {
    out.cols[j].index.reserve(lines);
    state[j].values.reserve(lines);
  }
  auto add_text = [](SourceColumn& c, ColumnState& st, std::string_view v) {
    // A few categories are found faster by comparing than by hashing.
    if (c.texts.size() <= 16) {
      for (size_t i = 0; i < c.texts.size(); ++i)
        if (c.texts[i].size() == v.size() && std::memcmp(c.texts[i].data(), v.data(), v.size()) == 0)
          return static_cast<int>(i);
    }
    auto it = st.texts.find(v);
    if (it == st.texts.end()) {
      it = st.texts.emplace(std::string(v), static_cast<int>(c.texts.size())).first;
      c.texts.emplace_back(v);
    }
    return it->second;
  };
  Records rec(data, end, delim);
  std::vector<std::string_view> f;
  bool first = true;
  int rows = 0;
  while (rec.next(f, error)) {
    if (blank_record(f) && ncols > 1) continue;
    if (f.size() != ncols)
      return "line " + std::to_string(rec.line()) + " has " + std::to_string(f.size()) + " fields where line " +
             "1 has " + std::to_string(ncols);
    if (first && out.header) {
      first = false;
      for (size_t j = 0; j < ncols; ++j) out.cols[j].header = std::string(trim(f[j]));
      continue;
    }
    first = false;
    if (rows == kMaxObjects)
      return "the file has more than " + std::to_string(kMaxObjects) + " rows; a database holds at most " +
             std::to_string(kMaxObjects) + " objects";
    ++rows;
    for (size_t j = 0; j < ncols; ++j) {
      SourceColumn& c = out.cols[j];
      ColumnState& st = state[j];
      const std::string_view v = trim(f[j]);
      if (is_missing(v)) {
        c.index.push_back(-1);
        continue;
      }
      if (c.numeric) {
        double x = 0;
        if (parse_number(v, x)) {
          st.values.push_back(x);
          c.index.push_back(-2);  // numbered at the end
          continue;
        }
        // The column holds text: the texts of its earlier rows first, read
        // again from the file.
        c.numeric = false;
        Records again(data, end, delim);
        std::vector<std::string_view> g;
        std::string ignored;
        bool skip_header = out.header;
        for (size_t r = 0; r + 1 < static_cast<size_t>(rows) && again.next(g, ignored);) {
          if (blank_record(g) && ncols > 1) continue;
          if (skip_header) {
            skip_header = false;
            continue;
          }
          if (c.index[r] == -2) c.index[r] = add_text(c, st, trim(g[j]));
          ++r;
        }
        st.values = {};
      }
      c.index.push_back(add_text(c, st, v));
    }
  }
  // Numeric columns: the distinct numbers ascending.
  for (size_t j = 0; j < ncols; ++j) {
    SourceColumn& c = out.cols[j];
    if (!c.numeric) continue;
    number_column(c, state[j].values);
  }
  if (!error.empty()) return error;
  if (rows == 0) return "the file has a header row and no data";
  out.rows = rows;
  for (size_t j = 0; j < ncols; ++j) {
    SourceColumn& c = out.cols[j];
    if (c.header.empty()) c.header = "V" + std::to_string(j + 1);
  }
  return {};
}

std::string csv_read_file(const std::string& path, SourceTable& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::string("the file cannot be read: ") + std::strerror(errno);
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    data.append(buf, n);
    if (data.size() > (size_t(1) << 31)) {
      std::fclose(f);
      return "the file is too large to import";
    }
  }
  const bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) return "the file cannot be read";
  const bool tsv = path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".tsv") == 0;
  return csv_read(data.data(), data.size(), tsv, out);
}
