// Columns of a foreign data file on their way into a database: what the
// reader found (texts, numbers, value labels, the source's hints), and the
// rules that make each column a category or a continuous variable with a
// valid name, within the database's limits. Readers of CSV, SPSS, Stata
// and SAS files fill a SourceTable; the database writer takes DataColumns.
#pragma once
#include <map>
#include <string>
#include <vector>

// The kind a column is asked to have.
enum ColumnKind { kKindAuto = 0, kKindCategories = 1, kKindContinuous = 2, kKindDrop = 3 };

// Integer-coded numeric columns with at most this many distinct codes are
// offered as categories; more make a continuous variable.
constexpr int kFewCodes = 10;

struct SourceColumn {
  std::string header;              // name in the file (code-page bytes)
  std::string label;               // variable label of the source, if any
  // A text column: its distinct texts in order of first appearance, and
  // per row the index of its text. A numeric column (every value a
  // number): its distinct numbers ascending, and per row the index of its
  // number. -1 is a missing value.
  std::vector<std::string> texts;
  std::vector<int> index;
  bool numeric = true;
  std::vector<double> number;
  // Value labels of a numeric column (value -> label), from a statistics file.
  std::map<double, std::string> value_labels;
  // Measurement level of the source: 0 unknown, 1 nominal, 2 ordinal, 3 scale.
  int measure = 0;
};

struct SourceTable {
  std::vector<SourceColumn> cols;
  int rows = 0;
  char delimiter = ',';
  bool header = true;
  bool latin1 = false;  // decoded as Latin-1 (the file was not UTF-8)
};

// One variable as it will be written.
struct DataColumn {
  std::string source;  // the column's name in the file
  std::string name;    // TAVO name: upper case, <= 8 characters, unique
  std::string note;
  bool continuous = false;
  bool ordinal = false;
  std::vector<std::string> labels;  // category names (<= 12 bytes, distinct)
  std::vector<int> codes;           // category codes
  std::vector<int> ival;            // per object: category index or IMISVAL
  std::vector<double> dval;         // per object: value or DMISVAL
  int nmis = 0;
};

// Numbers the numeric values of a column read by a file reader: `values`
// holds, in row order, the value of every row whose index is -2; on return
// c.number holds the distinct values ascending and each such index is the
// position of its value there.
void number_column(SourceColumn& c, const std::vector<double>& values);

// A valid variable name made from `source`: letters upper-cased, only A-Z,
// 0-9 and "_" kept, a leading letter, at most 8 characters, and distinct
// (without regard to case) from every name in `taken`, to which it is added.
std::string make_name(const std::string& source, std::vector<std::string>& taken);

// Whether the column may become categories / a continuous variable, and
// the kind chosen when nothing is asked.
bool can_be_categories(const SourceColumn& c, std::string* why = nullptr);
bool can_be_continuous(const SourceColumn& c);
ColumnKind automatic_kind(const SourceColumn& c);

// Index of the frequency column: `wanted` when given (case-insensitive),
// else a column named Freq, Count or n; -1 when none. With a wanted name
// that is absent or not a column of non-negative whole numbers, -2 and
// `error` says why. An automatic candidate that is not such a column is
// not taken.
int find_freq_column(const SourceTable& t, const std::string& wanted, std::string& error);

// Builds the variables: one per column whose kind (kinds[i], kKindAuto
// when kinds is shorter) is not kKindDrop, rows expanded by the frequency
// column `freq` (-1 none; that column is not a variable). `taken` holds
// names already in the database. Empty error on success; otherwise the
// error names the column and the limit, and `out` is left empty.
std::string build_columns(const SourceTable& t, const std::vector<ColumnKind>& kinds, int freq,
                          std::vector<std::string> taken, std::vector<DataColumn>& out,
                          int& objects);

// Counts of each category (index order) and of missing values.
std::vector<int> category_counts(const DataColumn& c);

// One line describing a built variable: name, kind, categories with
// counts (or range), missing values.
std::string describe_column(const DataColumn& c);
