// Numbers in text files: the token reader of the import, the reading of
// records into variable columns, and the field layout of the export. Pure
// functions over streams and arrays; the dialogues live in import.cpp and
// export.cpp.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

constexpr int kTokenMax = 31;

// Token reader state: a read buffer refilled from the file.
struct TokenFlags {
  bool too_long = false;  // the token had more than 31 characters (cut)
  bool glued = false;     // a letter or "+" followed it directly (1e5, 3+4)
};

// Reads the next token ("-", "." and digits) into `word` (at most 31
// characters). 1 when a token was read, -1 at the end of the file without
// one. `filled` and `position` describe the buffer and are updated.
int pushword(char* buffer, int size, int& filled, int& position, FILE* file, char* word,
             TokenFlags* flags = nullptr);

// Value conversions of a token.
double token_double(const char* word, bool* converted);
// The leading optionally signed digits; false when there are none.
// `value` saturates far outside 16 bits so the range check still fails.
bool token_long(const char* word, long* value);

struct ImportColumn {
  int pos = 0;              // 0-based field (objects by records) or record
  bool continuous = false;
  std::string miss;         // the missing text
  double* dval = nullptr;   // continuous values, one per object
  int* ival = nullptr;      // category codes, one per object
  int nmis = 0;
  int odd_missing = 0;      // tokens equal to a missing code, not to the text
  int unconverted = 0;      // tokens that form no number ("-", ".")
};

enum ImportStatus {
  kImportDone = 0,
  kImportShort = 1,      // the file ended early
  kImportCodeRange = 2,  // a category code outside 16 bits
  kImportNoMemory = 3,   // no read buffer could be had
};

struct ImportResult {
  ImportStatus status = kImportDone;
  // Objects by records: complete records read. Variables by records: the
  // index (into the columns) of the variable being read when the file
  // ended (columns.size() when it ended between variables after all
  // earlier ones were complete) and the number of its values.
  int complete = 0;
  int short_column = -1;
  int short_values = 0;
  int bad_record = 0, bad_field = 0;  // 1-based, for kImportCodeRange
  int long_tokens = 0;
  int glued_tokens = 0;
};

// Reads R records of F tokens. `columns` sorted by position, distinct.
// by_objects: a record is an object (values at columns[i].pos of each
// record); otherwise a record is a variable (record columns[i].pos holds its
// F values). `progress` is called with the 1-based record or column index.
ImportResult import_read(FILE* file, bool by_objects, int R, int F,
                         std::vector<ImportColumn>& columns, int buffer_size,
                         void (*progress)(int) = nullptr);

// One export column.
struct ExportColumn {
  bool continuous = false;
  const double* dval = nullptr;  // continuous values
  const int* ival = nullptr;     // category indices or IMISVAL
  const int* z = nullptr;        // category codes
  const char* cnm = nullptr;     // category names, 13 bytes each
  int grd = 0;
  const char* miss = "";
};

// Writes `objects` lines; false when a write fails.
bool export_write(FILE* file, const std::vector<ExportColumn>& columns, int objects,
                  bool names, void (*progress)(int) = nullptr);
