// Any bytes as a table file: the at-sign form is read into the ready-made
// table or refused, a plain stream is split into numbers.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "database/globals.h"
#include "interchange/read_tab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  const double* before = MATR;
  const int rows = ROWS, cols = COLUMNS;
  const int r = read_tab_file(f);
  if (r == 1) {
    if (!IND5 || ROWS < 2 || COLUMNS < 2 || ROWS * COLUMNS >= 32000) __builtin_trap();
    for (int i = 0; i < ROWS; ++i)
      if (strnlen(RNAMES + 13 * i, 13) > 12) __builtin_trap();
    for (int j = 0; j < COLUMNS; ++j)
      if (strnlen(CNAMES + 13 * j, 13) > 12) __builtin_trap();
    volatile double sum = 0;
    for (int k = 0; k < ROWS * COLUMNS; ++k) sum = sum + MATR[k];
  } else if (r == 0 && (MATR != before || ROWS != rows || COLUMNS != cols)) {
    __builtin_trap();  // a refused file leaves the former table as it was
  } else if (r == -1) {
    for (int i = 0; i < 100000; ++i) {
      const int n = finp(f);
      if (std::strlen(finp_buffer()) > 31) __builtin_trap();
      if (n != 1) break;
    }
  }
  std::fclose(f);
  return 0;
}
