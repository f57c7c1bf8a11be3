// Fuzz target: the text import's token and record reader. The first bytes
// choose the layout; the rest is the file.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "interchange/txtdata.h"

// Takes four bytes for the layout (orientation, R and F from 1 to 16, one to four columns) and
// gives the rest to import_read as a file in memory. The columns point into vectors that live
// until the read is over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  bool by_objects = data[0] & 1;
  int R = 1 + data[1] % 16, F = 1 + data[2] % 16;
  int ncols = 1 + data[3] % 4;
  FILE* f = fmemopen(const_cast<uint8_t*>(data + 4), size - 4, "rb");
  if (!f) return 0;
  int limit = by_objects ? F : R;
  int objects = by_objects ? R : F;
  // Both sets get one element per object and are not resized later, since each column keeps raw
  // pointers into them.
  std::vector<std::vector<double>> d(static_cast<size_t>(ncols), std::vector<double>(static_cast<size_t>(objects)));
  std::vector<std::vector<int>> iv(static_cast<size_t>(ncols), std::vector<int>(static_cast<size_t>(objects)));
  std::vector<ImportColumn> cols;
  for (int k = 0; k < ncols && k < limit; ++k) {
    ImportColumn c;
    c.pos = k * limit / ncols;
    // Positions must rise strictly: with limit 2 and ncols 4, k = 0 and k = 1 both give position
    // 0, so the second is dropped.
    if (!cols.empty() && c.pos <= cols.back().pos) continue;
    c.continuous = (data[0] >> (k + 1)) & 1;
    c.miss = "9999";
    c.dval = d[size_t(k)].data();
    c.ival = iv[size_t(k)].data();
    cols.push_back(c);
  }
  import_read(f, by_objects, R, F, cols, 1 + data[3] / 4);
  std::fclose(f);
  return 0;
}
