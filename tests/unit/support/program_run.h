// Runs the real program on a key script in a fresh copy of the
// installation tree, and gives the screens it printed row by row (as
// screen cells, so a value is checked at its row and column) and the files
// it left behind.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace progrun {

namespace fs = std::filesystem;

// One printed text screen: 25 rows of 80 cells, each cell a UTF-8 character.
struct Screen {
  std::vector<std::vector<std::string>> rows;
  // Columns col .. col + len - 1 (1-based) of a 1-based row.
  std::string at(int row, int col, int len) const {
    std::string s;
    if (row < 1 || row > static_cast<int>(rows.size())) return s;
    const auto& r = rows[static_cast<size_t>(row - 1)];
    for (int c = col; c < col + len && c >= 1 && c <= static_cast<int>(r.size()); ++c) s += r[static_cast<size_t>(c - 1)];
    return s;
  }
  std::string row(int r) const { return at(r, 1, 80); }
};

inline std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < line.size();) {
    const unsigned char b = static_cast<unsigned char>(line[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    cells.push_back(line.substr(i, n));
    i += n;
  }
  // The printed rows leave out trailing blanks.
  if (cells.size() < 80) cells.resize(80, " ");
  return cells;
}

class ProgramRun : public ::testing::Test {
 protected:
  fs::path root, inst;
  int status = -1;
  std::string out;
  std::vector<Screen> screens;
  int time_limit = 0;  // seconds a run may take (0: no limit)

  void SetUp() override {
    if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
    char tmpl[] = "/tmp/tavo_run_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    inst = root / "inst";
    fs::copy(TAVO_INSTALL_TREE, inst, fs::copy_options::recursive);
  }
  void TearDown() override {
    if (!root.empty()) fs::remove_all(root);
  }

  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((inst / name).parent_path());
    std::ofstream(inst / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(inst / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs tests/keys/NAME as its key test does: its write-file lines fill
  // the installation copy first.
  void run_script_file(const std::string& name) {
    std::ifstream in(fs::path(TAVO_SOURCE_DIR) / "tests/keys" / name);
    std::string script, line;
    const std::string tag = "# write-file: ";
    while (std::getline(in, line)) {
      script += line + "\n";
      if (line.rfind(tag, 0) != 0) continue;
      const size_t colon = line.find(": ", tag.size());
      if (colon == std::string::npos) continue;
      std::string text = line.substr(colon + 2), bytes;
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') bytes += '\n', ++i;
        else bytes += text[i];
      }
      write(line.substr(tag.size(), colon - tag.size()), bytes);
    }
    ASSERT_FALSE(script.empty()) << "no key script " << name;
    run(script);
  }

  // Runs the script (one item a line) with the environment assignments
  // given ("VAR=VALUE ..."); the screens it printed go to `screens`.
  void run(const std::string& script, const std::string& env = "") {
    std::ofstream(root / "s.keys") << script;
    const std::string limit = time_limit > 0 ? "timeout " + std::to_string(time_limit) + " " : "";
    const std::string cmd = "cd '" + inst.string() + "' && " + limit + "env " + env + " '" + TAVO_EXE +
                            "' --dir . --keys '" + (root / "s.keys").string() + "' --out '" + root.string() +
                            "' 2>&1 </dev/null";
    out.clear();
    screens.clear();
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      const int st = pclose(p);
      status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::istringstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
      if (l == "----") {
        if (lines.size() >= 25) {
          Screen s;
          for (size_t i = lines.size() - 25; i < lines.size(); ++i) s.rows.push_back(cells_of(lines[i]));
          screens.push_back(s);
        }
        lines.clear();
      } else {
        lines.push_back(l);
      }
    }
  }
};

}  // namespace progrun
