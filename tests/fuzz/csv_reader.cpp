// Fuzz target: the CSV reader and the column rules behind it. The first
// byte chooses the tab preference and the kinds asked for; the rest is the
// file.
#include <cstdint>
#include <string>
#include <vector>

#include "interchange/csvin.h"
#include "interchange/dataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SourceTable t;
  const std::string error = csv_read(reinterpret_cast<const char*>(data + 1), size - 1, data[0] & 1, t);
  if (!error.empty()) return 0;
  std::vector<ColumnKind> kinds;
  for (size_t i = 0; i < t.cols.size(); ++i) kinds.push_back(static_cast<ColumnKind>((data[0] >> (1 + i % 3)) & 3));
  std::string e;
  const int freq = find_freq_column(t, "", e);
  std::vector<DataColumn> cols;
  int objects = 0;
  if (build_columns(t, kinds, freq, {}, cols, objects).empty())
    for (const DataColumn& c : cols) {
      if ((c.continuous ? c.dval.size() : c.ival.size()) != static_cast<size_t>(objects)) __builtin_trap();
      for (int x : c.ival)
        if (x != -777 && (x < 0 || static_cast<size_t>(x) >= c.labels.size())) __builtin_trap();
      (void)describe_column(c);
    }
  return 0;
}
