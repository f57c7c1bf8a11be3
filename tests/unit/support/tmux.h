// A private tmux server running TAVO in one pane, for the tests of the
// terminal front end: a copy of the installation tree in a temporary
// directory, the pane's text, and waiting for a text to appear.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace tmuxtest {

// What a shell command prints on its standard output.
inline std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

// `s` as one word of a shell command line.
inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Skips the test when tmux is missing; `tree` is the copied installation.
class Pane : public ::testing::Test {
 protected:
  explicit Pane(const std::string& name) : session("tavo_" + name + "_" + std::to_string(getpid())) {}
  std::string session;
  std::string sock;
  std::filesystem::path dir, tree;

  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux not installed";
    char tmpl[] = "/tmp/tavo_tmux_XXXXXX";
    dir = mkdtemp(tmpl);
    sock = (dir / "sock").string();
    tree = dir / "tree";
    std::filesystem::copy(TAVO_INSTALL_TREE, tree, std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    if (!sock.empty()) std::system(("tmux -S " + sock + " kill-server >/dev/null 2>&1").c_str());
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  // The command line that starts TAVO in the terminal on the copied tree.
  std::string tavo_command() const { return std::string(TAVO_EXE) + " --terminal --dir " + tree.string(); }
  // Starts `command` (a shell command line) in a pane of cols x rows.
  void start_pane(const std::string& command, int cols = 80, int rows = 25) {
    const std::string cmd = "tmux -S " + sock + " new-session -d -s " + session + " -x " + std::to_string(cols) +
                            " -y " + std::to_string(rows) + " " + quoted("TERM=xterm-256color " + command);
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string pane() { return run("tmux -S " + sock + " capture-pane -p -t " + session); }
  // Waits until the pane shows `text` (at most ms).
  bool wait_for(const std::string& text, int ms = 5000) {
    for (int t = 0; t < ms; t += 50) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

}  // namespace tmuxtest
