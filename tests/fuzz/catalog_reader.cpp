// Any bytes as a catalog.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "database/varfile.h"
#include "shell/globals.h"

// Writes the input bytes to CAT.CAT in a temporary directory of this process, points PATHSD at it
// and traps if catread hands back a slot whose text is longer than 14 characters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("tavo_fuzz_cat_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  std::snprintf(PATHSD, sizeof PATHSD, "%s", dir.c_str());
  if (FILE* f = std::fopen((dir + "/CAT.CAT").c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  static char slots[kMaxVars][kCatSlot];
  const int n = catread(slots);
  // A terminator must lie within bytes 0 to 14 of a slot: a text of 14 characters passes, one of
  // 15 traps.
  for (int i = 0; i < n; ++i)
    if (slots[i][14] != '\0' && std::string(slots[i]).size() > 14) __builtin_trap();
  return 0;
}
