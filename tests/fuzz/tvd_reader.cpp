// Any bytes as a variable file: the header reader and the loader must
// refuse or load, never misbehave.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "database/delvar.h"
#include "database/globals.h"
#include "database/varfile.h"
#include "interchange/rsf.h"
#include "shell/globals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("tavo_fuzz_tvd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  std::snprintf(PATHSD, sizeof PATHSD, "%s", dir.c_str());
  const std::string path = dir + "/F.TVD";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  load_var("F");
  while (NV > 0) delete_var(NV - 1);
  NO = 0;
  return 0;
}
