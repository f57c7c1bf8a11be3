// Fuzz target: the help file reader over arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/helpfile.h"

// Opens the input as a file in memory, reads up to eight of the topics it lists, then asks for one
// fixed topic even when the listing failed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  std::vector<std::string> names, lines;
  if (help_topics(f, names)) {
    for (size_t i = 0; i < names.size() && i < 8; ++i) help_read(f, names[i].c_str(), lines);
  }
  help_read(f, "general", lines);
  std::fclose(f);
  return 0;
}
