// The terminal front end on a real pseudo-terminal: the alternate screen is
// entered and left, keys arrive decoded, and the terminal's modes come back
// after a normal exit and after SIGTERM.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <sstream>
#include <iterator>
#include <fstream>
#include <chrono>

#include "frontends/terminal/terminal.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "support/pty.h"

namespace fs = std::filesystem;

namespace {

using ptytest::Child;
using ptytest::raw_mode;
using ptytest::read_until;

// In the child: show a page and exit with the scan code of the first key.
[[noreturn]] void child_reads_one_key() {
  pc::FrontEnd* fe = make_terminal_frontend();
  if (!fe) _exit(100);
  pc::set_frontend(fe);
  const char* text = "HELLO";
  for (int i = 0; text[i]; ++i) pc::text_page()[160 * 3 + 10 + i * 2] = uint8_t(text[i]);
  uint16_t key = pc::read_key();
  std::exit(key >> 8);  // exit handlers restore the terminal
}

Child start_child(int rows, int cols) { return ptytest::start_on_pty(rows, cols, child_reads_one_key); }

TEST(TerminalPty, ShowsThePageDecodesAKeyAndRestoresOnExit) {
  Child c = start_child(30, 100);
  ASSERT_GT(c.pid, 0);
  std::string got;
  ASSERT_TRUE(read_until(c.master, got, "HELLO")) << got;
  EXPECT_NE(got.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(got.find("\x1b[>1u"), std::string::npos);
  // The page is centred: its row 4 is terminal row 2 + 4, from column 11.
  EXPECT_NE(got.find("\x1b[6;11H     HELLO"), std::string::npos) << got;
  EXPECT_TRUE(raw_mode(c.master));
  ASSERT_EQ(write(c.master, "\x1b[1;5A", 6), 6);  // Ctrl-Up
  int st = c.wait_status();
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0x8D);
  read_until(c.master, got, "\x1b[?1049l", 2000);
  EXPECT_NE(got.find("\x1b[<u"), std::string::npos);
  EXPECT_NE(got.find("\x1b[?1049l"), std::string::npos);
  EXPECT_FALSE(raw_mode(c.master));
}

// In the child: a message on standard error while the screen is up, as
// the printer layer writes them, then one key.
[[noreturn]] void child_complains_then_reads() {
  pc::FrontEnd* fe = make_terminal_frontend();
  if (!fe) _exit(100);
  pc::set_frontend(fe);
  const char* text = "HELLO";
  for (int i = 0; text[i]; ++i) pc::text_page()[160 * 3 + 10 + i * 2] = uint8_t(text[i]);
  std::fputs("Printer not ready\n", stderr);
  std::fflush(stderr);
  pc::read_key();
  std::exit(0);
}

TEST(TerminalPty, StandardErrorIsShownAfterTheScreenIsRestored) {
  Child c = ptytest::start_on_pty(25, 80, child_complains_then_reads);
  ASSERT_GT(c.pid, 0);
  std::string got;
  ASSERT_TRUE(read_until(c.master, got, "HELLO")) << got;
  read_until(c.master, got, "Printer", 300);
  EXPECT_EQ(got.find("Printer not ready"), std::string::npos) << "message written over the screen";
  ASSERT_EQ(write(c.master, "x", 1), 1);
  c.wait_status();
  read_until(c.master, got, "Printer not ready", 2000);
  size_t left = got.find("\x1b[?1049l"), msg = got.find("Printer not ready");
  ASSERT_NE(msg, std::string::npos);
  ASSERT_NE(left, std::string::npos);
  EXPECT_GT(msg, left);
}

TEST(TerminalPty, LoneEscIsTheEscKey) {
  Child c = start_child(25, 80);
  std::string got;
  ASSERT_TRUE(read_until(c.master, got, "HELLO"));
  ASSERT_EQ(write(c.master, "\x1b", 1), 1);
  int st = c.wait_status();
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0x01);
}

TEST(TerminalPty, SigtermRestoresTheTerminal) {
  Child c = start_child(25, 80);
  std::string got;
  ASSERT_TRUE(read_until(c.master, got, "HELLO"));
  EXPECT_TRUE(raw_mode(c.master));
  kill(c.pid, SIGTERM);
  int st = c.wait_status();
  EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM);
  read_until(c.master, got, "\x1b[?1049l", 2000);
  EXPECT_NE(got.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(got.find("\x1b[?25h"), std::string::npos);
  EXPECT_FALSE(raw_mode(c.master));
}

TEST(TerminalPty, TooSmallTerminalAsksToBeEnlarged) {
  Child c = start_child(20, 70);
  std::string got;
  EXPECT_TRUE(read_until(c.master, got, "Please enlarge the terminal to at least 80x25")) << got;
  EXPECT_EQ(got.find("HELLO"), std::string::npos);
  // Enlarged, the page appears.
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ioctl(c.master, TIOCSWINSZ, &ws);
  kill(c.pid, SIGWINCH);
  EXPECT_TRUE(read_until(c.master, got, "HELLO")) << got;
}

// The whole program in a terminal: the splash, then the menu, and the
// terminal back as it was after SIGTERM.
TEST(TerminalPty, ProgramRunsInATerminal) {
  if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
  char tmpl[] = "/tmp/tavo_pty_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  fs::copy(TAVO_INSTALL_TREE, dir, fs::copy_options::recursive);
  Child c = ptytest::start_program(dir);
  std::string got;
  EXPECT_TRUE(read_until(c.master, got, "\xe2\x96\x80")) << "no splash picture";  // ▀
  ASSERT_EQ(write(c.master, "\r", 1), 1);
  EXPECT_TRUE(read_until(c.master, got, "Data")) << got.substr(got.size() > 2000 ? got.size() - 2000 : 0);
  EXPECT_TRUE(raw_mode(c.master));
  kill(c.pid, SIGTERM);
  c.wait_status();
  read_until(c.master, got, "\x1b[?1049l", 2000);
  EXPECT_NE(got.find("\x1b[?1049l"), std::string::npos);
  EXPECT_FALSE(raw_mode(c.master));
  fs::remove_all(dir);
}

// CPU time (user + system) of a running process, in clock ticks.
long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = stat.rfind(')');
  if (at == std::string::npos) return -1;
  std::istringstream fields(stat.substr(at + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return utime + stime;
}

// TAVO in a pseudo-terminal at the menu with the Titanic sample loaded;
// SIGHUP blocked when asked (the hang-up of a closed terminal then never
// comes, only failing reads). `env` is put into its environment.
Child start_idle(const std::string& dir, bool block_hangup, const char* env = nullptr) {
  Child c;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    if (block_hangup) {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGHUP);
      sigprocmask(SIG_BLOCK, &set, nullptr);
    }
    setenv("TERM", "xterm-256color", 1);
    if (env) putenv(const_cast<char*>(env));
    execl(TAVO_EXE, TAVO_EXE, "--terminal", "--dir", dir.c_str(), "--load", "data/titanic",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return c;
}

// Closes the terminal; true when the program ended within 3 seconds.
bool ends_when_closed(Child& c) {
  close(c.master);
  c.master = -1;
  int st = 0;
  for (int i = 0; i < 300; ++i) {
    if (waitpid(c.pid, &st, WNOHANG) == c.pid) {
      c.pid = -1;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// An idle TAVO blocks (it uses next to no CPU at the menu), and when its
// terminal goes away it ends, whether the hang-up signal comes or not.
TEST(TerminalPty, IdleProgramBlocksAndEndsWhenItsTerminalCloses) {
  if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
  for (bool block_hangup : {false, true}) {
    SCOPED_TRACE(block_hangup ? "hang-up blocked" : "hang-up delivered");
    char tmpl[] = "/tmp/tavo_pty_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    fs::copy(TAVO_INSTALL_TREE, dir, fs::copy_options::recursive);
    Child c = start_idle(dir, block_hangup);
    std::string got;
    ASSERT_TRUE(read_until(c.master, got, "\xe2\x96\x80")) << "no splash picture";
    ASSERT_EQ(write(c.master, "\r", 1), 1);
    ASSERT_TRUE(read_until(c.master, got, "Settings"));
    read_until(c.master, got, "never shown", 300);  // let it settle at the menu
    const long before = cpu_ticks(c.pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long idle = cpu_ticks(c.pid) - before;
    EXPECT_LT(idle, sysconf(_SC_CLK_TCK) / 10) << "CPU ticks used in 1.5 s at the menu";
    EXPECT_TRUE(ends_when_closed(c)) << "still running 3 s after its terminal closed";
    fs::remove_all(dir);
  }
}

// The terminal closes while the command shell has it: TAVO cannot take it
// back and ends instead of waiting for keys that cannot come.
TEST(TerminalPty, TerminalClosedDuringTheCommandShellEndsTheProgram) {
  if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
  char tmpl[] = "/tmp/tavo_pty_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  fs::copy(TAVO_INSTALL_TREE, dir, fs::copy_options::recursive);
  const std::string shell = dir + "/slowshell";
  std::ofstream(shell) << "#!/bin/sh\nsleep 1\n";
  fs::permissions(shell, fs::perms::owner_all);
  static std::string env;
  env = "SHELL=" + shell;
  Child c = start_idle(dir, true, env.c_str());
  std::string got;
  ASSERT_TRUE(read_until(c.master, got, "\xe2\x96\x80")) << "no splash picture";
  ASSERT_EQ(write(c.master, "\r", 1), 1);
  ASSERT_TRUE(read_until(c.master, got, "Settings"));
  // The eighth item of the Data menu, the command shell.
  std::string keys;
  for (int i = 0; i < 7; ++i) keys += "\x1b[B";
  keys += "\r";
  ASSERT_EQ(write(c.master, keys.data(), keys.size()), ssize_t(keys.size()));
  ASSERT_TRUE(read_until(c.master, got, "to return to TAVO"));
  EXPECT_TRUE(ends_when_closed(c)) << "still running 3 s after its terminal closed";
  fs::remove_all(dir);
}

}  // namespace
