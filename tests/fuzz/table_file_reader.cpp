// Any bytes as the numbers of a table file.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "interchange/read_tab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size ? size : 1, "rb");
  if (!f) return 0;
  for (int i = 0; i < 100000; ++i) {
    const int r = finp(f);
    if (std::strlen(finp_buffer()) > 31) __builtin_trap();
    if (r != 1) break;
  }
  std::fclose(f);
  return 0;
}
