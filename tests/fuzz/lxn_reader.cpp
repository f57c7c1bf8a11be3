// Any bytes as lxn.tvo: the reader refuses or builds a lexicon whose
// entries all lie inside the pool.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shell/globals.h"
#include "shell/re_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int n = read_lex_mem(reinterpret_cast<const char*>(data), size);
  if (n > 0) {
    size_t total = 0;
    for (int k = 0; k < n; ++k) total += strlen(lex(k)) + 1;
    if (total > static_cast<size_t>(n) + size) __builtin_trap();
  }
  return 0;
}
