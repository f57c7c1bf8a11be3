// TAVO in a real terminal (tmux): keys sent together are all used, a
// bracketed paste is typed into the field being edited, and a fatal
// start-up message stays readable after the terminal is restored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/tmux.h"

namespace fs = std::filesystem;

namespace {

using tmuxtest::quoted;

class TmuxKeys : public tmuxtest::Pane {
 protected:
  TmuxKeys() : Pane("keys") {}
  // Starts `command` (a shell command line) in an 80 x 25 pane that stays
  // when the command ends.
  void start(const std::string& command) {
    start_pane(command);
    std::system(("tmux -S " + sock + " set-option -t " + session + " remain-on-exit on").c_str());
  }
  // Row r (1-based) of the pane.
  std::string row(int r) {
    const std::string p = pane();
    size_t at = 0;
    for (int i = 1; i < r && at != std::string::npos; ++i) {
      at = p.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return {};
    return p.substr(at, p.find('\n', at) - at);
  }
  // Keys in one tmux command: they reach the program together.
  void keys(const std::string& k) {
    std::system(("tmux -S " + sock + " send-keys -t " + session + " " + k).c_str());
  }
  void settle(int ms = 300) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // Pastes text as the terminal's paste does (bracketed when the program
  // asked for it).
  void paste(const std::string& text) {
    std::system(("tmux -S " + sock + " set-buffer -- " + quoted(text)).c_str());
    std::system(("tmux -S " + sock + " paste-buffer -p -t " + session).c_str());
  }
};

TEST_F(TmuxKeys, KeysSentTogetherAreAllUsed) {
  start(tavo_command());
  ASSERT_TRUE(wait_for("\u2580")) << pane();  // the splash picture
  keys("Enter");
  ASSERT_TRUE(wait_for("Settings")) << pane();
  // Three arrows and Enter in one write: the fourth item, the matrix editor.
  keys("Down Down Down Enter");
  ASSERT_TRUE(wait_for("Rows:")) << pane();
  EXPECT_EQ(row(7), "                         \u2502 Rows:                     \u2502") << pane();
}

// The title picture's line that says how to go on is 8 x 8 pixels, too
// small for half blocks: it shows as characters on its row.
TEST_F(TmuxKeys, TitlePictureSaysPressAnyKeyAsText) {
  start(tavo_command());
  ASSERT_TRUE(wait_for("Press any key")) << pane();
  EXPECT_NE(row(24).find("\u2580Press any key\u2580"), std::string::npos) << pane();
  keys("Enter");
  ASSERT_TRUE(wait_for("Settings")) << pane();
}

TEST_F(TmuxKeys, PasteIsTypedIntoTheField) {
  start(tavo_command());
  ASSERT_TRUE(wait_for("\u2580")) << pane();
  keys("Enter");
  ASSERT_TRUE(wait_for("Settings")) << pane();
  keys("M-l");
  ASSERT_TRUE(wait_for("Path: data/titanic")) << pane();
  // The line end of the paste does not accept the field.
  paste("data/mobility\n");
  ASSERT_TRUE(wait_for("Path: data/mobility")) << pane();
  settle();
  EXPECT_EQ(pane().find("FATHER"), std::string::npos) << pane();
  keys("Enter");
  ASSERT_TRUE(wait_for("FATHER")) << pane();
  EXPECT_NE(row(5).find("\u2502 FATHER    3498\u2502"), std::string::npos) << pane();
}

// A start-up that fails shows why once the terminal is back.
TEST_F(TmuxKeys, FatalStartupMessageIsShownAfterTheScreen) {
  struct Case {
    const char* file;
    const char* content;  // nullptr: the file is removed
    const char* message;
  } cases[] = {
      {"small.chr", "PK\b\bdamaged", "small.chr: Invalid font file"},
      {"config.tvo", nullptr, "CONFIG.TVO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TearDown();
    SetUp();
    if (c.content) std::ofstream(tree / c.file) << c.content;
    else fs::remove(tree / c.file);
    start(tavo_command() + "; echo status $?; sleep 60");
    ASSERT_TRUE(wait_for("status 1")) << pane();
    const std::string p = pane();
    EXPECT_NE(p.find(c.message), std::string::npos) << p;
    EXPECT_LT(p.find(c.message), p.find("status 1")) << p;
  }
}

// The command shell says how to come back, on the terminal's own screen,
// and TAVO is back after "exit".
TEST_F(TmuxKeys, CommandShellSaysHowToReturn) {
  start("SHELL=/bin/sh PS1='$ ' " + tavo_command());
  ASSERT_TRUE(wait_for("\u2580")) << pane();
  keys("Enter");
  ASSERT_TRUE(wait_for("Settings")) << pane();
  // The eighth item of the Data menu.
  keys("Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(wait_for("Type \"exit\" to return to TAVO")) << pane();
  EXPECT_EQ(pane().find("Settings"), std::string::npos) << "the shell runs on the terminal's screen";
  keys("exit Enter");
  ASSERT_TRUE(wait_for("Settings")) << pane();
  EXPECT_NE(row(3).find("Files"), std::string::npos) << pane();
}

// Ctrl-Z gives the terminal back to the shell (TAVO stops) and fg brings
// TAVO back, drawn whole.
TEST_F(TmuxKeys, CtrlZStopsAndFgRedraws) {
  start("PS1='shell> ' bash --norc --noprofile -i");
  ASSERT_TRUE(wait_for("shell>")) << pane();
  keys(quoted(tavo_command()) + " Enter");
  ASSERT_TRUE(wait_for("\u2580")) << pane();
  keys("Enter");
  ASSERT_TRUE(wait_for("Settings")) << pane();
  keys("C-z");
  ASSERT_TRUE(wait_for("Stopped")) << pane();
  EXPECT_EQ(pane().find("Settings"), std::string::npos) << pane();
  keys("fg Enter");
  ASSERT_TRUE(wait_for("Settings")) << pane();
  // The whole screen is back, the status line too, and keys work again.
  EXPECT_NE(row(25).find("F1 Help  F2 Variables  F3 Catalog"), std::string::npos) << pane();
  keys("Down Down Down Enter");
  ASSERT_TRUE(wait_for("Rows:")) << pane();
}

}  // namespace
