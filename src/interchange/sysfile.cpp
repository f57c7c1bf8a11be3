// Segmented-record layout of SPSS/PC+ system files.
#include "interchange/sysfile.h"

#include <cctype>
#include <cstring>

namespace {

// Parses and builds the byte layout of system files without doing any file access itself. The
// header reader walks length-framed records and yields the variable counts, the value width and
// the offset of the first case; the case decoder needs these, with the offset carried from case to
// case. Size calculation, decoding and encoding all ask sys_split_after where markers stand, so a
// change to that rule moves the reader and the writer together. A payload holds the numeric values
// first and the strings after them.
constexpr size_t kSegment = 128;

unsigned get16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
void put16(std::string& out, unsigned v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}

int start_marker(size_t remaining) { return remaining < 122 ? int(remaining) : 129; }

// Takes off whole segments until at most 129 is left: 300 becomes 172 and then 44, while 128 stays
// 128.
int end_marker(size_t length) {
  while (length > 129) length -= kSegment;
  return int(length);
}

}  // namespace

std::string sys_field_name(const unsigned char* field) {
  int i = 0;
  while (i < kSysNameField && field[i] == ' ') ++i;
  std::string name;
  while (i < kSysNameField && name.size() < 8 && field[i] != ' ' && field[i] != '$' && field[i] != 0)
    name += char(field[i++]);
  return name;
}

int sys_read_header(const unsigned char* data, size_t size, SysHeader& h) {
  h = SysHeader{};
  if (size < 1) return kSysShort;
  if (data[0] != 'K') return kSysBadSignature;
  size_t p = 1;
  if (size < p + 8) return kSysShort;
  h.ver = int(get16(data + 2));
  h.rel = int(get16(data + 4));
  h.modify = int(get16(data + 6));
  p = 9;
  // Comment records up to and including the one that starts with "$";
  // records beyond the tenth are skipped.
  for (;;) {
    if (size < p + 74) return kSysShort;
    std::string text(reinterpret_cast<const char*>(data + p + 1), 72);
    p += 74;
    if (h.comments.size() < size_t(kSysMaxComments)) h.comments.push_back(text);
    if (text[0] == '$') break;
  }
  if (size < p + 8) return kSysShort;
  h.nv = int(get16(data + p + 1));
  h.mtype = int(get16(data + p + 3));
  h.ntype = int(get16(data + p + 5));
  p += 8;
  // nv bounds the loop below and ntype sets the width of each numeric value, so both are checked
  // before either is used.
  if (h.nv < 1 || h.nv > kSysMaxVars || (h.ntype != 1 && h.ntype != 2)) return kSysBadCounts;
  if (size < p + size_t(h.nv) * 14) return kSysShort;
  for (int i = 0; i < h.nv; ++i) {
    SysVarInfo v;
    std::memcpy(v.field, data + p + 1, kSysNameField);
    p += 14;
    v.name = sys_field_name(v.field);
    v.is_string = v.field[8] == '$';
    v.index = v.is_string ? h.nk++ : h.nd++;
    h.vars.push_back(v);
  }
  h.data_start = p;
  return kSysOk;
}

size_t sys_case_payload(int nd, int nk, int ntype) {
  return size_t(nd) * size_t(ntype) * 4 + size_t(nk) * kSysStringBytes;
}

bool sys_split_after(size_t pos, int nd, int nk, int ntype) {
  size_t total = sys_case_payload(nd, nk, ntype);
  size_t numeric = size_t(nd) * size_t(ntype) * 4;
  // With nd 16, nk 2 and ntype 2, position 128 is where the numeric values end, so no markers
  // stand there; with nd 20 and nk 0 a split does follow it.
  return pos % kSegment == 0 && pos > 0 && pos < total && pos != numeric;
}

size_t sys_case_bytes(int nd, int nk, int ntype) {
  size_t total = sys_case_payload(nd, nk, ntype);
  size_t splits = 0;
  for (size_t p = kSegment; p < total; p += kSegment)
    if (sys_split_after(p, nd, nk, ntype)) ++splits;
  return total + 2 + 2 * splits;
}

bool sys_decode_case(const unsigned char* data, size_t size, size_t& pos, int nd, int nk,
                     int ntype, unsigned char* payload) {
  size_t need = sys_case_bytes(nd, nk, ntype);
  // Testing pos first keeps the unsigned subtraction from wrapping. On false neither pos nor
  // payload has been touched.
  if (pos > size || size - pos < need) return false;
  size_t total = sys_case_payload(nd, nk, ntype);
  size_t p = pos + 1;  // start marker
  size_t done = 0;
  while (done < total) {
    size_t chunk = kSegment - done % kSegment;
    if (chunk > total - done) chunk = total - done;
    std::memcpy(payload + done, data + p, chunk);
    p += chunk;
    done += chunk;
    // A segment boundary without a split has no markers in the data, so the two bytes are skipped
    // under the same rule that the writer uses.
    if (done < total && sys_split_after(done, nd, nk, ntype)) p += 2;
  }
  pos = p + 1;  // end marker
  return true;
}

double sys_numeric(const unsigned char* payload, int index, int ntype) {
  if (ntype == 1) {
    float f;
    std::memcpy(&f, payload + size_t(index) * 4, 4);
    return double(f);
  }
  double d;
  std::memcpy(&d, payload + size_t(index) * 8, 8);
  return d;
}

bool sys_is_missing(double value, int ntype) {
  // -1e36 has no exact float form, so both sides are narrowed before the comparison; comparing as
  // doubles would miss it.
  if (ntype == 1) return float(value) == float(kSysMissing);
  return value == kSysMissing;
}

void sys_name_field(const char* name, bool is_string, unsigned char* field) {
  std::memset(field, ' ', kSysNameField);
  size_t n = std::strlen(name);
  if (n > 8) n = 8;
  // Right-justifies the name in the first eight bytes: "age" is stored as five blanks and "AGE".
  // Byte 8 stays free for the "$" of a string.
  for (size_t i = 0; i < n; ++i)
    field[8 - n + i] = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[i])));
  if (is_string) field[8] = '$';
}

void sys_encode_header(const std::vector<std::string>& numeric,
                       const std::vector<std::string>& strings, std::string& out) {
  out += 'K';
  out += char(6);
  put16(out, 30);
  put16(out, 0);
  put16(out, 0);
  out += char(6);
  std::string first = "Data exported from TAVO";
  first.resize(72, ' ');
  out += char(72);
  out += first;
  out += char(72);
  out += char(72);
  out += std::string(72, '$');
  out += char(72);
  out += char(6);
  // The names together must number 1 to 256, or sys_read_header refuses the result.
  put16(out, unsigned(numeric.size() + strings.size()));
  put16(out, 1);
  put16(out, 2);
  out += char(6);
  unsigned char field[kSysNameField];
  // Writes the names in payload order, numeric before string, so that the indices counted by the
  // reader match the values.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& n : pass ? strings : numeric) {
      sys_name_field(n.c_str(), pass == 1, field);
      out += char(12);
      out.append(reinterpret_cast<const char*>(field), kSysNameField);
      out += char(12);
    }
  }
}

void sys_encode_case(const unsigned char* payload, int nd, int nk, std::string& out) {
  size_t total = sys_case_payload(nd, nk, 2);
  out += char(total < 130 ? int(total) : 129);
  for (size_t p = 0; p < total; ++p) {
    out += char(payload[p]);
    size_t at = p + 1;
    if (sys_split_after(at, nd, nk, 2)) {
      out += char(129);
      out += char(start_marker(total - at));
    }
  }
  out += char(end_marker(total));
}

void sys_put_double(unsigned char* payload, int index, double value) {
  std::memcpy(payload + size_t(index) * 8, &value, 8);
}
