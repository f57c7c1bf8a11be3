// The 3-D bar chart in a real terminal (tmux): drawn with block
// characters, and the table comes back after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

class TmuxChart : public ::testing::Test {
 protected:
  std::string session = "tavo_chart_" + std::to_string(getpid());
  std::string sock;
  fs::path dir;
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux not installed";
    char tmpl[] = "/tmp/tavo_tmux_XXXXXX";
    dir = mkdtemp(tmpl);
    sock = (dir / "sock").string();
    fs::copy(TAVO_INSTALL_TREE, dir / "tree", fs::copy_options::recursive);
    std::ofstream(dir / "tree" / "pth.tvo") << "data/haireye\ndata\ndata/tables\nprint.txt\n0\n0\n0\n";
    const std::string cmd = "tmux -S " + sock + " new-session -d -s " + session +
                            " -x 100 -y 32 'TERM=xterm-256color " + TAVO_EXE + " --terminal --dir " +
                            (dir / "tree").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  void TearDown() override {
    if (!sock.empty()) std::system(("tmux -S " + sock + " kill-server >/dev/null 2>&1").c_str());
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::string pane() { return run("tmux -S " + sock + " capture-pane -p -t " + session); }
  // The pane with its colour escapes: the distinct colour settings in it.
  std::set<std::string> colours() {
    const std::string s = run("tmux -S " + sock + " capture-pane -e -p -t " + session);
    std::set<std::string> found;
    for (size_t at = s.find("\x1b["); at != std::string::npos; at = s.find("\x1b[", at + 2)) {
      const size_t end = s.find('m', at);
      if (end != std::string::npos) found.insert(s.substr(at, end - at));
    }
    return found;
  }
  // Wait until the pane shows `text` (at most ms).
  bool wait_for(const std::string& text, int ms = 5000) {
    for (int t = 0; t < ms; t += 50) {
      if (pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // One key, then time for the program to act on it.
  void key(const std::string& k) {
    std::system(("tmux -S " + sock + " send-keys -t " + session + " " + k).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
  }
};

TEST_F(TmuxChart, BarChartInBlockCharactersThenTheTableAgain) {
  // The splash picture is drawn with half blocks until a key.
  ASSERT_TRUE(wait_for("\u2580")) << pane();
  key("Enter");
  ASSERT_TRUE(wait_for("Settings")) << pane();
  // Load the variables of the database, then the two-way table HAIR x EYE.
  for (const char* k : {"M-l", "Enter", "+", "Enter", "Enter"}) key(k);
  key("M-t");
  for (const char* k : {"IC", "IC", "Enter"}) key(k);
  ASSERT_TRUE(wait_for("Black")) << pane();
  const std::string table = pane();
  key("F6");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string chart = pane();
  // Half blocks in every cell, in the colours of walls, fronts, tops and
  // captions.
  EXPECT_GT(count(chart, "\u2580"), 1000) << chart;
  EXPECT_GE(colours().size(), 5u);
  EXPECT_EQ(chart.find("Black\u2502"), std::string::npos) << "the table shows through the chart";
  key("Escape");
  ASSERT_TRUE(wait_for("Black")) << pane();
  EXPECT_EQ(pane(), table);
}

}  // namespace
