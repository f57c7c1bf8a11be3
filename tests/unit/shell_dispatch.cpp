// The command loop: dispatch of codes without a command, pending hot keys,
// the menu bar marker, quitting, and the stand-in of commands not built.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/globals.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/re_data.h"
#include "shell/tavo.h"
#include "shell/vers0.h"
#include "ui_fixture.h"

namespace fs = std::filesystem;

namespace {

using namespace uitest;

// A missing file gives an empty string, which read_config_mem refuses, so the failure shows up in
// load().
std::string installed_config() {
  std::ifstream f(std::string(TAVO_INSTALL_TREE) + "/config.tvo", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A tree whose hot keys lead to submenus only, so that no command runs:
// Alt+F gives node 6, which opens a box with node 7.
const char* kSubmenuConfig =
    "2 8 0\n"
    "3 2 4 20 7 1 0\n"
    "3 22 3 40 7 1 0\n"
    "\n"
    "Data\nDesc\nModels\nSettings\n"
    "Spare\n"
    "Files   F)\n"
    "Tiny\n"
    "0 0 -1 -1 4 1 2 3 4\n"
    "0 0 0 0 1 6\n"
    "0 0 -1 0 1 6\n"
    "0 0 -1 0 1 6\n"
    "0 0 -1 0 1 6\n"
    "0 0 -1 -1 0\n"
    "0 0 1 1 1 7\n"
    "0 0 -1 6 0\n"
    "218 191 192 217 194 193 195 180 197 196 179\n"
    "  Data\n";

class Loop : public UiTest {
 protected:
  // make_table has to follow the read, because it builds the hot key table from the letters of the
  // nodes just loaded.
  void load(const std::string& bytes) {
    ASSERT_GT(read_config_mem(bytes.data(), bytes.size()), 0);
    make_table(NODES);
  }
};

// MET is both the input and the output of dispatch(). A node with a box gives its first child: 1
// gives 6, and 6 gives 5. Unused, too large and negative codes give 0, so the next pass starts at
// the root.
TEST_F(Loop, CodesWithoutACommandOpenTheirFirstItemOrRestart) {
  load(installed_config());
  struct Case {
    int code, next;
  };
  for (const Case& c : {Case{0, 1}, Case{1, 6}, Case{2, 16}, Case{4, 42}, Case{6, 5}, Case{27, 30}, Case{29, 34},
                        Case{49, 26}, Case{59, 0}, Case{61, 0}, Case{64, 0},
                        Case{1000, 0}, Case{-3, 0}}) {
    MET = c.code;
    dispatch();
    EXPECT_EQ(MET, c.next) << "code " << c.code;
  }
}

TEST_F(Loop, PendingHotKeyRunsWithoutTheMenu) {
  load(kSubmenuConfig);
  MET = 0;
  CL = 0;
  // A pending key is held as two bytes: CL the character, 0 for an Alt key, and CH the scan code.
  // The pass has to clear CH, or the same key would be acted on again.
  CH = 33;  // Alt+F
  command_pass();
  EXPECT_EQ(MET, 7) << "node 6 chosen by its hot key opens on its first item";
  EXPECT_EQ(CH, 0);
  EXPECT_TRUE(fe.screens.empty()) << "no key was read";
}

TEST_F(Loop, PendingKeyThatIsNoHotKeyRestartsTheMenu) {
  load(kSubmenuConfig);
  // The two keys fail differently in what_comm(): F1 is no Alt key, while Alt+T is one without a
  // node. Both leave code 0, whose first item is heading 1.
  for (int scan : {59, 20}) {  // F1; Alt+T, which no node carries
    MET = 0;
    CL = 0;
    CH = scan;
    command_pass();
    EXPECT_EQ(MET, 1) << "scan " << scan;
  }
}

TEST_F(Loop, MenuKeyHandedBackBecomesZero) {
  load(kSubmenuConfig);
  MET = 7;
  script({kF10});
  command_pass();
  EXPECT_EQ(MET, 1) << "F10: code 0, which opens the first heading";
}

TEST_F(Loop, BarMarksTheHeadingOfTheCommand) {
  load(installed_config());
  for (int level = 1; level <= 4; ++level) {
    menu(level);
    for (int c = 1; c <= 80; ++c) {
      // Level 2, for example, marks columns 21 to 39; column 40 keeps the plain colour and
      // separates it from the next heading.
      bool marked = c >= (level - 1) * 20 + 1 && c <= level * 20 - 1;
      ASSERT_EQ(attr(1, c), marked ? 0x30 : 0x17) << "level " << level << " column " << c;
    }
    EXPECT_EQ(text(1), std::string(head, 80));
  }
  put(1, 1, "x");
  menu(0);
  menu(5);
  EXPECT_EQ(chr(1, 1), 'x') << "levels outside 1 to 4 draw nothing";
}

// Quitting, in a directory of its own (pth.tvo is written there).
class Quit : public Loop {
 protected:
  fs::path old_, dir_;
  void SetUp() override {
    UiTest::SetUp();
    load(installed_config());
    old_ = fs::current_path();
    // Process number and test name keep tests that run at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("tavo_quit_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    strcpy(PATHSD, "data/titanic");
    strcpy(PATHIMP, "data");
    strcpy(PATHTAB, "data/tables");
    strcpy(PATHSAVE, "print.txt");
    PRINTER_NUM = 2;
    // Deliberately above 1: the expected file shows 1 in this place, because the writer limits the
    // value.
    DUMP = 5;
    IND3 = 0;
    NEW = 0;
  }
  void TearDown() override {
    NEW = 0;
    // Leave the directory before removing it, so that the process does not stay in a deleted one.
    fs::current_path(old_);
    fs::remove_all(dir_);
    UiTest::TearDown();
  }
  std::string pth() {
    std::ifstream f(dir_ / "pth.tvo", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

TEST_F(Quit, YesWritesThePathsAndEndsWithStatusZero) {
  script({kEnter});
  // EXPECT_EXIT runs quit() in a child process, since it ends the program. The file it writes is
  // on disk, so the parent can read it afterwards.
  EXPECT_EXIT(quit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(pth(), "data/titanic\ndata\ndata/tables\nprint.txt\n2\n1\n0\n");
}

TEST_F(Quit, UnsavedVariablesAnsweredNoStillQuit) {
  NEW = 2;
  // With NEW set there are two questions: Enter accepts quitting, and 'n' answers the one about
  // saving. An 'n' at the first question would decline instead.
  script({kEnter, ch('n')});
  EXPECT_EXIT(quit(), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(pth().empty());
}

TEST_F(Quit, PathsThatCannotBeWrittenAreReportedAndTheProgramStillEnds) {
  fs::create_directory(dir_ / "pth.tvo");
  script({kEnter});
  EXPECT_EXIT(quit(), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::is_directory(dir_ / "pth.tvo"));
}

// A front end that shows row 13 on the error stream at every timed wait,
// so that a death test can see the warning box of the ending program.
struct WarningToStderr : ScriptFrontEnd {
  bool wait_input(int timeout_ms) override {
    if (timeout_ms >= 0) {
      std::string row;
      // A row takes 160 bytes, a character and an attribute for each of 80 cells. Row 13 therefore
      // starts at 12 * 160, and the step of 2 picks the characters.
      for (int c = 0; c < 80; ++c) row += static_cast<char>(SCR[12 * 160 + c * 2]);
      fprintf(stderr, "[%s]\n", row.c_str());
    }
    return ScriptFrontEnd::wait_input(timeout_ms);
  }
};

TEST_F(Quit, WarningShownWhenThePathsCannotBeWritten) {
  fs::create_directory(dir_ / "pth.tvo");
  WarningToStderr spy;
  spy.keys = {kEnter};
  // Set before the child process starts, so that the child inherits it, and put back afterwards
  // because spy ends with this test.
  pc::set_frontend(&spy);
  EXPECT_EXIT(quit(), ::testing::ExitedWithCode(0), "P T H \\. T V O");
  pc::set_frontend(&fe);
}

struct DeclineCase {
  const char* name;
  int unsaved;
  std::vector<uint16_t> keys;
};

class QuitDeclined : public Quit, public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(QuitDeclined, ReturnsOneAndWritesNothing) {
  NEW = GetParam().unsaved;
  fe.keys.assign(GetParam().keys.begin(), GetParam().keys.end());
  // Called directly, without a child process: a declined quit returns 1, whereas an exit here
  // would end the whole test program.
  EXPECT_EQ(quit(), 1);
  EXPECT_FALSE(fs::exists(dir_ / "pth.tvo"));
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitDeclined,
                         ::testing::Values(DeclineCase{"No", 0, {ch('n')}}, DeclineCase{"Esc", 0, {kEsc}},
                                           DeclineCase{"EscAtTheSaveQuestion", 1, {kEnter, kEsc}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Quit, DeclinedQuitReopensOnTheQuitItem) {
  script({ch('n')});
  MET = 56;
  dispatch();
  EXPECT_EQ(MET, 56);
  // The first dispatch used up the key, so the second question needs a new one.
  script({ch('n')});
  MET = 60;
  dispatch();
  EXPECT_EQ(MET, 0) << "code 60 has no node: the menu restarts";
}

}  // namespace
