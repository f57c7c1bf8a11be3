// Fuzz target: statistics files (SPSS, Stata, SAS) read through ReadStat
// into columns, and the column rules behind them. The first byte chooses
// the format; the rest is the file.
#include <cstdint>
#include <string>
#include <vector>

#include "interchange/dataset.h"
#include "interchange/rstat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kExt[] = {".sav", ".dta", ".por", ".sas7bdat", ".xpt"};
  SourceTable t;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!rstat_read_bytes(bytes, kExt[data[0] % 5], t).empty()) return 0;
  for (const SourceColumn& c : t.cols) {
    if (c.index.size() != static_cast<size_t>(t.rows)) __builtin_trap();
    for (int i : c.index)
      if (i < -1 || i >= static_cast<int>(c.numeric ? c.number.size() : c.texts.size())) __builtin_trap();
  }
  std::string e;
  const int freq = find_freq_column(t, "", e);
  std::vector<DataColumn> cols;
  int objects = 0;
  build_columns(t, {}, freq, {}, cols, objects);
  return 0;
}
