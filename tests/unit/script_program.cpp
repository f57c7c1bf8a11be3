// The program run from key scripts: exit status when the keys run out, a
// bad script line refused before anything runs, and the options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The exit status is -1 when the command could not be started or did not exit normally; out holds
// standard output and standard error together.
struct Outcome {
  int status;
  std::string out;
};

// Runs the program once in a temporary directory with its own copy of the installation, so that
// runs cannot affect each other. In args, @DIR stands for that copy, @KEYS for the file holding
// the script and @OUT for the temporary directory.
Outcome run(const std::string& args, const std::string& script = "") {
  // mkdtemp writes the final name into this array, so it must be writable.
  char tmpl[] = "/tmp/tavo_prog_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  fs::copy(TAVO_INSTALL_TREE, dir + "/inst", fs::copy_options::recursive);
  // The stream is a temporary that closes at the end of the statement, so the script is complete
  // on disk before the program starts.
  std::ofstream(dir + "/s.keys") << script;
  std::string cmd = std::string(TAVO_EXE) + " " + args;
  for (auto [from, to] : {std::pair<std::string, std::string>{"@DIR", dir + "/inst"},
                          {"@KEYS", dir + "/s.keys"}, {"@OUT", dir}}) {
    for (size_t p; (p = cmd.find(from)) != std::string::npos;) cmd.replace(p, from.size(), to);
  }
  // Input comes from /dev/null, so the program finds no terminal there; the --terminal case below
  // depends on this.
  cmd += " 2>&1 </dev/null";
  Outcome r{-1, ""};
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  fs::remove_all(dir);
  return r;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
  }
};

// Enter is used up, and the next read that has to wait finds the script empty: the screen is
// printed, closed by the ---- line, and the program ends with status 2.
TEST_F(Program, KeysRunningOutPrintTheScreenWithStatus2) {
  Outcome r = run("--dir @DIR --keys @KEYS --out @OUT", "Enter\n");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("----\n"), std::string::npos) << r.out;
}

// --out naming a folder that is not there stops before the run, with a
// message and the status of a wrong command line (pictures are never lost
// without a word).
TEST_F(Program, OutFolderThatIsNotThereIsRefused) {
  Outcome r = run("--dir @DIR --keys @KEYS --out @OUT/missing", "Enter\n");
  EXPECT_EQ(r.status, 64) << r.out;
  EXPECT_NE(r.out.find("tavo: --out: no such directory: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("----"), std::string::npos) << "the run did not start";
}

// Comment lines count, so the bad line is number 3. The valid Enter before it has no effect
// either, since no screen is printed.
TEST_F(Program, UnknownScriptLineStopsBeforeTheRunWithStatus3) {
  Outcome r = run("--dir @DIR --keys @KEYS", "Enter\n# fine\nPress any key\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("s.keys:3: unknown script line: Press any key"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("----"), std::string::npos);
}

// Status 64 marks a wrong command line, 3 an unreadable key script and 1 a missing directory or
// terminal.
TEST_F(Program, OptionsAndTheirErrors) {
  const struct { const char* args; int status; const char* text; } cases[] = {
      {"--version", 0, "tavo "},
      {"--help", 0, "--keys FILE"},
      {"--bogus", 64, "unknown option --bogus"},
      {"--dir", 64, "option --dir needs a value"},
      {"--dir /no/such/dir --keys @KEYS", 1, "no such directory: /no/such/dir"},
      {"--keys /no/such.keys", 3, "cannot read the key script"},
      {"--terminal --window", 64, "either --terminal or --window"},
      {"--load", 64, "option --load needs a value"},
      {"--dir @DIR --keys @KEYS --load data/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 64,
       "the --load path is too long"},
      // No terminal and no key script: a clear word instead of a hang.
      {"--dir @DIR --terminal", 1, "use --keys FILE"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << "\n" << r.out;
  }
}

// run() takes its input from /dev/null, so the pipe is built here. The doubled backslashes leave
// the line breaks to the shell's printf.
TEST_F(Program, ScriptFromStandardInput) {
  char tmpl[] = "/tmp/tavo_stdin_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  fs::copy(TAVO_INSTALL_TREE, dir, fs::copy_options::recursive);
  std::string cmd = "printf 'Enter\\nscreen\\n' | " + std::string(TAVO_EXE) + " --dir " + dir +
                    " --keys - --out " + dir + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  // A shell pipeline ends with the status of its last command, here the program and not printf. It
  // is 2 because the two-line script runs out.
  EXPECT_EQ(WEXITSTATUS(st), 2);
  EXPECT_NE(out.find("----"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
