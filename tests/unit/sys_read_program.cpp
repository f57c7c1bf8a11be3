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

namespace fs = std::filesystem;

namespace {

// The 25 rows of each screen the run printed.
std::vector<std::vector<std::string>> screens_of(const std::string& out) {
  std::vector<std::vector<std::string>> screens(1);
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "----") {
      screens.emplace_back();
    } else {
      screens.back().push_back(line);
    }
  }
  screens.pop_back();
  return screens;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b);
}

TEST(SysReadProgram, VariablesNamedV1AndV2KeepTheirOwnData) {
  if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
  char tmpl[] = "/tmp/tavo_sysread_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  fs::copy(TAVO_INSTALL_TREE, dir, fs::copy_options::recursive);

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
  std::ofstream(dir + "/in.sys", std::ios::binary) << bytes;

  // Read both variables into the empty active set, then look at each one's
  // information screen (F2, first and second in the list).
  std::ofstream(dir + "/s.keys") << "Enter\nAlt-E\nEsc\nR\n"
                                    "Backspace\nBackspace\nBackspace\nBackspace\n"
                                    "type in.sys\nEnter\n+\nEnter\nscreen\n"
                                    "F2\nEnter\nscreen\nEsc\nF2\nDown\nEnter\nscreen\n";
  const std::string cmd = "cd " + dir + " && timeout 30 " + TAVO_EXE + " --dir " + dir +
                          " --keys s.keys --out " + dir + " 2>&1 </dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  fs::remove_all(dir);

  const auto screens = screens_of(out);
  ASSERT_EQ(screens.size(), 4u) << out;  // the last one: the keys ran out
  const struct { const char* name; const char* kind; } shown[] = {{"V1", "Kind: continuous"},
                                                                  {"V2", "Kind: nominal"}};
  for (size_t i = 0; i < 2; ++i) {
    const auto& s = screens[1 + i];
    ASSERT_EQ(s.size(), 25u) << out;
    EXPECT_EQ(trimmed(s[1]), shown[i].name) << out;  // row 2: the variable's name
    EXPECT_EQ(trimmed(s[7]), shown[i].kind) << out;  // row 8: its kind
  }
}

}  // namespace
