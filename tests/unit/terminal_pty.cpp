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

}  // namespace
