// Reader of the help file's directory and topic texts.
#include "ui/helpfile.h"

#include <cstdint>
#include <cstring>

#include "base/_alloc.h"

namespace {

// Looks up a topic in a directory of fixed 48-byte records and cuts its NUL-separated text into
// lines. Both public functions load the whole directory through read_directory; help_read then
// seeks to the text its record points at. Numbers are stored low byte first and assembled
// bytewise, so bytes 34 12 (hex) give 0x1234 on any host.
unsigned get16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
uint32_t get32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The topic name of a record: up to its first NUL within 40 bytes.
std::string record_name(const unsigned char* rec) {
  // A name filling all 40 bytes has no NUL, so the count ends the scan before the offset field.
  size_t n = 0;
  while (n < size_t(kHelpNameBytes) && rec[n]) ++n;
  return std::string(reinterpret_cast<const char*>(rec), n);
}

// Reads the count and the directory; 0, -2 or -3.
int read_directory(FILE* file, TrackedArray<unsigned char>& dir, unsigned& count) {
  unsigned char head[2];
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(head, 1, 2, file) != 2) return -2;
  count = get16(head);
  if (count == 0) return -2;
  // The count has 16 bits, which bounds this request at 65535 * 48 = 3145680 bytes.
  dir = TrackedArray<unsigned char>(size_t(count) * kHelpRecordBytes, "showhelp", __LINE__);
  if (!dir) return -3;
  if (std::fread(dir.get(), kHelpRecordBytes, count, file) != count) return -2;
  return 0;
}

}  // namespace

int help_read(FILE* file, const char* topic, std::vector<std::string>& lines) {
  lines.clear();
  if (!file || !topic) return -2;
  TrackedArray<unsigned char> dir;
  unsigned count = 0;
  if (int rc = read_directory(file, dir, count); rc != 0) return rc;
  const unsigned char* rec = nullptr;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char* r = dir.get() + size_t(i) * kHelpRecordBytes;
    // The comparison is exact, case included, and the first of several equal names wins.
    if (record_name(r) == topic) {
      rec = r;
      break;
    }
  }
  if (!rec) return -2;
  // After the name come the text's offset from the start of the file (4 bytes), its length in
  // bytes and its number of lines (2 bytes each).
  uint32_t offset = get32(rec + 40);
  unsigned length = get16(rec + 44);
  unsigned nlines = get16(rec + 46);
  if (nlines == 0) return -3;
  TrackedArray<char> text(length + 1, "showhelp", __LINE__);
  if (!text) return -3;
  if (std::fseek(file, long(offset), SEEK_SET) != 0) return -3;
  if (length && std::fread(text.get(), 1, length, file) != length) return -3;
  text[length] = '\0';
  try {
    lines.reserve(nlines);
    size_t pos = 0;
    for (unsigned i = 0; i < nlines; ++i) {
      std::string line;
      // With the text "ab", NUL, "cd" (length 5) and nlines 3, pos goes 0, 3, 6, giving "ab", "cd"
      // and an empty line.
      if (pos < length) {
        size_t n = std::strlen(text.get() + pos);  // stops at the added NUL at worst
        line.assign(text.get() + pos, n < size_t(kHelpLineMax) ? n : size_t(kHelpLineMax));
        // Advances by the uncut length, so the tail of a long line is dropped instead of becoming
        // the next line.
        pos += n + 1;
      }
      lines.push_back(std::move(line));
    }
  } catch (...) {
    // Running out of memory midway must not leave the caller a partial text.
    lines.clear();
    return -3;
  }
  return 0;
}

bool help_topics(FILE* file, std::vector<std::string>& names) {
  names.clear();
  TrackedArray<unsigned char> dir;
  unsigned count = 0;
  if (!file || read_directory(file, dir, count) != 0) return false;
  for (unsigned i = 0; i < count; ++i) names.push_back(record_name(dir.get() + size_t(i) * kHelpRecordBytes));
  return true;
}
