// Any bytes as pth.tvo: paths stay within their fields and the printer
// number within the models.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "shell/globals.h"
#include "shell/re_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_pth_mem(reinterpret_cast<const char*>(data), size);
  for (const char* p : {PATHSD, PATHIMP, PATHTAB, PATHSAVE})
    if (strnlen(p, 80) > kPathMax) __builtin_trap();
  if (PRINTER_NUM < 0 || PRINTER_NUM > kPrinterMax) __builtin_trap();
  return 0;
}
