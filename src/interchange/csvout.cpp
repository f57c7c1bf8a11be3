// CSV writer for the export of a database's variables.
#include "interchange/csvout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "database/globals.h"
#include "platform/codepage.h"
#include "platform/dos.h"

namespace {

// A field, quoted when it holds the delimiter, a quote, a line end or
// blanks at its ends.
void put_field(std::string& out, const std::string& cp_text) {
  // Recoded first, so that the test below and the output both work on UTF-8 bytes; the ASCII
  // characters looked for cannot occur inside a multibyte sequence.
  const std::string s = pc::cp_to_utf8(reinterpret_cast<const uint8_t*>(cp_text.data()), cp_text.size());
  // An empty text and the text NA are quoted too, which keeps a category named NA apart from the
  // bare NA written for a missing value.
  const bool quote = s.empty() || s.find_first_of(",\"\r\n") != std::string::npos || s.front() == ' ' ||
                     s.back() == ' ' || s == "NA";
  if (!quote) {
    out += s;
    return;
  }
  out += '"';
  for (char c : s) {
    // A quote inside the field is doubled: a"b goes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string csv_write_file(const std::string& path, const std::vector<DataColumn>& cols, int objects, bool codes) {
  pc::AtomicFile af;
  FILE* f = af.open(path, true);
  if (!f) return "cannot create " + path + ": " + std::strerror(errno);
  std::string line;
  for (size_t k = 0; k < cols.size(); ++k) {
    if (k) line += ',';
    put_field(line, cols[k].name);
  }
  line += "\r\n";
  bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  char num[40];
  for (int o = 0; ok && o < objects; ++o) {
    line.clear();
    for (size_t k = 0; k < cols.size(); ++k) {
      const DataColumn& c = cols[k];
      if (k) line += ',';
      if (c.continuous) {
        const double x = c.dval[static_cast<size_t>(o)];
        if (x == DMISVAL) {
          line += "NA";
        } else {
          // Fifteen significant digits keep 0.1 as 0.1, where seventeen would show its binary
          // rounding.
          std::snprintf(num, sizeof num, "%.15g", x);
          line += num;
        }
      } else {
        const int x = c.ival[static_cast<size_t>(o)];
        // The range is tested before codes and labels are indexed; an index without a category is
        // written as missing.
        if (x == IMISVAL || x < 0 || static_cast<size_t>(x) >= c.labels.size()) line += "NA";
        else if (codes) line += std::to_string(c.codes[static_cast<size_t>(x)]);
        else put_field(line, c.labels[static_cast<size_t>(x)]);
      }
    }
    line += "\r\n";
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  }
  // Committed only when every row was written; a short write skips the commit.
  if (!ok || !af.commit()) return "cannot write " + path;
  return {};
}
