// Reading an SPSS/PC+ file through the real program: the file's variable
// names that look like the program's own temporary names (V1, V2) come
// back on the variables that carry their data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interchange/sysfile.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

using progrun::ProgramRun;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b);
}

class SysReadProgram : public ProgramRun {};

TEST_F(SysReadProgram, VariablesNamedV1AndV2KeepTheirOwnData) {
  // V1 numeric (10.5, 11.5, 12.5), V2 string (female, male, female).
  std::string bytes;
  sys_encode_header({"V1"}, {"V2"}, bytes);
  std::vector<unsigned char> payload(sys_case_payload(1, 1, 2));
  const char* texts[] = {"female", "male", "female"};
  for (int o = 0; o < 3; ++o) {
    sys_put_double(payload.data(), 0, 10.5 + o);
    std::memset(payload.data() + 8, ' ', 12);
    std::memcpy(payload.data() + 8, texts[o], std::strlen(texts[o]));
    sys_encode_case(payload.data(), 1, 1, bytes);
  }
  write("in.sys", bytes);

  // Read both variables into the empty active set, then look at each one's
  // information screen (F2, first and second in the list).
  time_limit = 30;
  run("Enter\nAlt-E\nEsc\nR\n"
      "Backspace\nBackspace\nBackspace\nBackspace\n"
      "type in.sys\nEnter\n+\nEnter\nscreen\n"
      "F2\nEnter\nscreen\nEsc\nF2\nDown\nEnter\nscreen\n");
  ASSERT_EQ(screens.size(), 4u) << out;  // the last one: the keys ran out
  const struct { const char* name; const char* kind; } shown[] = {{"V1", "Kind: continuous"},
                                                                  {"V2", "Kind: nominal"}};
  for (size_t i = 0; i < 2; ++i) {
    const auto& s = screens[1 + i];
    EXPECT_EQ(trimmed(s.row(2)), shown[i].name) << out;  // row 2: the variable's name
    EXPECT_EQ(trimmed(s.row(8)), shown[i].kind) << out;  // row 8: its kind
  }
}

}  // namespace
