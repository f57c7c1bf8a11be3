// The SPSS/PC+ system file format as both commands use it: header, comment
// records, name records, and cases cut into segments framed by one-byte
// markers. Pure functions over byte buffers, shared by the reader and the
// writer so that both agree on every byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr double kSysMissing = -1.0e36;
constexpr int kSysMaxVars = 256;
constexpr int kSysMaxComments = 10;
constexpr int kSysNameField = 12;
constexpr int kSysStringBytes = 12;

struct SysVarInfo {
  unsigned char field[kSysNameField];  // the name record as stored
  std::string name;                    // the name taken from it (<= 8)
  bool is_string = false;
  int index = 0;  // position among the numeric or among the string variables
};

struct SysHeader {
  int ver = 0, rel = 0, modify = 0;
  int nv = 0, mtype = 0, ntype = 0;
  std::vector<std::string> comments;  // the records read (at most 10 kept)
  std::vector<SysVarInfo> vars;       // in file order
  int nd = 0, nk = 0;                 // numeric and string variables
  size_t data_start = 0;              // offset of the first case
};

// Results of the header reader.
enum SysHeaderError {
  kSysOk = 0,
  kSysBadSignature = -1,  // first byte is not "K"
  kSysShort = -2,         // the file ends inside the header
  kSysBadCounts = -3,     // nv outside 1..256 or ntype not 1 or 2
};

int sys_read_header(const unsigned char* data, size_t size, SysHeader& out);

// The name of a 12-byte name field: from its first non-blank byte up to 8
// characters or the next blank or "$".
std::string sys_field_name(const unsigned char* field);

// Bytes of one case without markers, and with them.
size_t sys_case_payload(int nd, int nk, int ntype);
size_t sys_case_bytes(int nd, int nk, int ntype);

// Whether a split (end marker, start marker) follows the byte at 1-based
// position `pos` of a case of `nd` numeric values of `ntype` * 4 bytes and
// `nk` strings. A split never follows the last numeric value nor the last
// byte of the case.
bool sys_split_after(size_t pos, int nd, int nk, int ntype);

// Copies the payload of the case at `pos` into `payload` (sys_case_payload
// bytes) and advances `pos`. False when the file ends inside the case.
bool sys_decode_case(const unsigned char* data, size_t size, size_t& pos, int nd, int nk,
                     int ntype, unsigned char* payload);

// A numeric value of a payload (index among the numeric variables).
double sys_numeric(const unsigned char* payload, int index, int ntype);
bool sys_is_missing(double value, int ntype);

// Writer side (double precision, ntype 2).
// The 12-byte name field of a variable name.
void sys_name_field(const char* name, bool is_string, unsigned char* field);
// Header, the two comment records, the dictionary and the name records.
void sys_encode_header(const std::vector<std::string>& numeric,
                       const std::vector<std::string>& strings, std::string& out);
// One case from its payload, with its markers appended to `out`.
void sys_encode_case(const unsigned char* payload, int nd, int nk, std::string& out);
// Puts a double into a payload.
void sys_put_double(unsigned char* payload, int index, double value);
