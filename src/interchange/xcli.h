// The command-line data exchange: `--import FILE --into DIR` and
// `--export DIR --to FILE`, without the screen and without questions.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "interchange/dataset.h"

struct ExchangeOptions {
  std::string import_file, into, freq;
  std::vector<std::string> categories, continuous;
  std::string export_dir, to;
  std::vector<std::string> vars;
  bool codes = false;  // CSV export: category codes instead of names
};

// Reads a data file by its extension (.csv, .tsv, .txt or a ReadStat
// format). Empty error on success.
std::string read_data_file(const std::string& path, SourceTable& out);

// Splits "A,B" into names (blanks around them dropped).
std::vector<std::string> split_names(const std::string& list);

// Runs the import or the export: a summary on `out`, errors on `err`;
// exit status 0, or 1 after an error (nothing written then).
int exchange_import(const ExchangeOptions& o, FILE* out, FILE* err);
int exchange_export(const ExchangeOptions& o, FILE* out, FILE* err);
