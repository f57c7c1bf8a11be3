// The printer and output settings dialogue: its rows, the bar, the model
// list, the print file question and the ways out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "database/globals.h"
#include "printing/environ.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;

// BIOS key codes: the scan code is in the high byte and the character in the low byte, so Space is
// 0x39 with 0x20, while Ins has no character and ends in 00.
constexpr uint16_t kSpace = 0x3920, kIns = 0x5200;

// The tests search the drawn screens and the message boxes for these words, so changing one here
// means changing the expectations below.
uitest::LexEntries entries() {
  uitest::LexEntries e = default_entries();
  e[Lx::sounds] = "Sounds:";
  e[Lx::file_cannot_be_opened] = "CANNOT OPEN";
  e[Lx::please_wait] = "Please wait";
  e[Lx::printer] = "Printer";
  e[Lx::file] = "File: ";
  e[Lx::choose_file_tab_edit_path] = "FILE HINT";
  e[Lx::settings] = "Settings";
  e[Lx::printer_model] = "Printer model";
  e[Lx::output] = "Output:";
  e[Lx::data_on_disk] = "Data on disk:";
  e[Lx::high_resolution] = "High resolution:";
  return e;
}

class Settings : public UiTest {
 protected:
  FakeLexicon settings_lexicon{entries()};
  std::string dir;
  char saved_path[80] = {};

  void SetUp() override {
    UiTest::SetUp();
    // envir() hands this number back after Enter or Esc, so 42 in the tests means a return to the
    // calling command; F10 gives 0 instead.
    MET = 42;
    PRINTER_NUM = 0;
    PRINTER_TYPE = 0;
    DUMP = 0;
    H_RES = 0;
    IND3 = 0;
    EACHREAD = 0;
    NV = 0;
    NEW = 0;
    std::snprintf(PATHSAVE, sizeof PATHSAVE, "print.txt");
    // mkdtemp writes the final name into this array, so it can't be a literal. The name has 13
    // characters, and "/out.txt" adds 8, which just fills the 21.
    char tmpl[] = "/tmp/tvXXXXXX";  // short: the field holds 21 characters
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::system(("rm -rf " + dir).c_str());
    // These are program globals, so a switch left on would carry over into the next test.
    EACHREAD = DUMP = IND3 = H_RES = 0;
    UiTest::TearDown();
  }
  // Appends to the same key queue as script(), so calls must stand in the order the keys are to be
  // read.
  void type(const std::string& s) {
    for (char c : s) fe.keys.push_back(ch(c));
  }
  // Row 7 to 11 of the first screen the dialogue showed: the value.
  static std::string value(const std::vector<unsigned char>& screen, int row) {
    std::string s = text_of(screen, row, 29, 48);
    // On a blank field nothing is found, npos + 1 wraps to 0 and the result is empty.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(Settings, RowsShowTheSettingsAndTheBarMarksTheCurrentOne) {
  DUMP = 1;
  IND3 = 1;
  PRINTER_NUM = 7;
  script({kDown, kEnter});
  EXPECT_EQ(envir(), 42);
  ASSERT_GE(fe.screens.size(), 2u);
  const auto& first = fe.screens[0];
  // The inside is 39 columns wide and the title has 8 letters: (39 - 8) / 2 = 15.
  EXPECT_EQ(text_of(first, 5, 11, 49).find("Settings"), 15u) << "title centred";
  EXPECT_EQ(text_of(first, 7, 12, 18), "Output:");
  EXPECT_EQ(value(first, 7), "print.txt");
  EXPECT_EQ(value(first, 8), "HP LaserJet II/III P");
  EXPECT_EQ(value(first, 9), "No");
  EXPECT_EQ(value(first, 10), "No");
  EXPECT_EQ(value(first, 11), "Yes");
  EXPECT_EQ(attr_of(first, 7, 12), 0x31);
  EXPECT_EQ(attr_of(first, 7, 29), 0x30);
  EXPECT_EQ(attr_of(first, 8, 12), 0x17);
  EXPECT_EQ(attr_of(first, 8, 29), 0x1E);
  // On the model row the list is shown beside the box, current model marked.
  const auto& second = fe.screens[1];
  EXPECT_EQ(attr_of(second, 8, 12), 0x31);
  EXPECT_EQ(text_of(second, 5, 53, 65), "Printer model");
  EXPECT_EQ(text_of(second, 13, 53, 72), "HP LaserJet II/III P");
  EXPECT_EQ(text_of(first, 13, 53, 72), std::string(20, ' ')) << "no list on the other rows";
}

// Space, Ins and Right each switch a value. The bar goes from row 7 up to 11, Home returns it to
// 7, two Downs reach 9, and PgDn with Up lands on 10, so three different switches end at 1.
TEST_F(Settings, BarMovesAndWraps) {
  // Up from the first row wraps to the sounds row; Home goes back.
  script({kUp, kSpace, kHome, kDown, kDown, kIns, kPgDn, kUp, uitest::kRight, kEnter});
  EXPECT_EQ(envir(), 42);
  EXPECT_EQ(IND3, 1);
  EXPECT_EQ(H_RES, 1);
  EXPECT_EQ(EACHREAD, 1) << "data storage toggled through the disk switch";
}

TEST_F(Settings, ModelChoiceSetsNumberAndClass) {
  struct Case {
    int start;
    // The list only refers to its key codes. Brace-initialising the local array keeps them alive
    // as long as the cases; a list copied out of it would not.
    std::initializer_list<uint16_t> keys;
    int num, type;
  };
  const Case cases[] = {
      {0, {kDown, kDown, kEnter}, 2, 0},
      {0, {kDown, kDown, kDown, kDown, kDown, kDown, kEnter}, 6, 2},
      {7, {kDown, kEnter}, 8, 1},
      {9, {kDown, kDown, kEnter}, 0, 0},       // wraps past the last model
      {0, {kUp, kEnter}, 10, 0},               // and before the first
      {3, {kEnd, kEnter}, 10, 0},
      {5, {kDown, kEsc}, 5, 0},                // Esc keeps the model
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.num);
    PRINTER_NUM = c.start;
    PRINTER_TYPE = printer_type_of(c.start);
    // Keys left unread by one case would otherwise steer the next.
    fe.keys.clear();
    script({kDown, kSpace});
    script(c.keys);
    // The case's own last key closes the model list; this Enter leaves the dialogue.
    script({kEnter});
    EXPECT_EQ(envir(), 42);
    EXPECT_EQ(PRINTER_NUM, c.num);
    EXPECT_EQ(PRINTER_TYPE, c.type);
  }
}

// Models run from 0 to 10, so 11 is the first number too high. The type starts at 2 to show that
// it is reset together with the number.
TEST_F(Settings, ModelNumberOutsideTheListIsReset) {
  for (int bad : {11, 42, -3}) {
    PRINTER_NUM = bad;
    PRINTER_TYPE = 2;
    fe.keys.clear();
    script({kDown, kEnter});
    EXPECT_EQ(envir(), 42);
    EXPECT_EQ(PRINTER_NUM, 0);
    EXPECT_EQ(PRINTER_TYPE, 0);
  }
}

TEST_F(Settings, PrintFileIsAskedAndTestedWithoutTruncating) {
  const std::string file = dir + "/out.txt";
  {
    // The inner block closes the stream, so the text is on disk before the dialogue tests the
    // file.
    std::ofstream f(file);
    f << "EARLIER REPORT\n";
  }
  ASSERT_LE(file.size(), 21u);
  script({kSpace});
  type(file);
  script({kEnter, kEnter});
  EXPECT_EQ(envir(), 42);
  EXPECT_EQ(DUMP, 1);
  EXPECT_STREQ(PATHSAVE, file.c_str());
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "EARLIER REPORT\n");
  // Turning it off shows the printer again.
  fe.screens.clear();
  script({kSpace, kEnter});
  EXPECT_EQ(envir(), 42);
  EXPECT_EQ(DUMP, 0);
  EXPECT_EQ(value(fe.screens.back(), 7), "Printer");
}

TEST_F(Settings, NewPrintFileIsNotLeftBehindByTheTest) {
  const std::string file = dir + "/new.txt";
  script({kSpace});
  type(file);
  script({kEnter, kEnter});
  EXPECT_EQ(envir(), 42);
  EXPECT_EQ(DUMP, 1);
  EXPECT_NE(::access(file.c_str(), F_OK), 0);
}

// The directory does not exist, so the file can't be created. The refused name must not replace
// the stored one.
TEST_F(Settings, UnusablePrintFileIsRefusedAndAskedAgain) {
  script({kSpace});
  type("/nonexistent/x.txt");
  script({kEnter});
  // Asked again: Esc gives up, output stays on the printer.
  script({kEsc, kEnter});
  EXPECT_EQ(envir(), 42);
  EXPECT_EQ(DUMP, 0);
  EXPECT_STREQ(PATHSAVE, "print.txt");
  bool refused = false;
  // The message box puts a blank after each letter, so the single blank between the words becomes
  // three.
  for (const std::string& w : fe.waits) refused |= w.find("C A N N O T   O P E N") != std::string::npos;
  EXPECT_TRUE(refused);
}

TEST_F(Settings, LongStoredPrintFileIsOfferedWholeInTheScrollingField) {
  std::snprintf(PATHSAVE, sizeof PATHSAVE, "/a/rather/long/path/to/the/print/file.txt");
  script({kSpace, kEsc, kEnter});
  EXPECT_EQ(envir(), 42);
  // Without this flag the test would pass even if the question never appeared, as the check inside
  // the loop would not run.
  bool seen_field = false;
  for (const auto& s : fe.screens)
    if (text_of(s, 7, 12, 17) == "File: ") {
      seen_field = true;
      // The path has 41 characters; the field shows the first 21, columns 29 to 49.
      EXPECT_EQ(text_of(s, 7, 29, 49), "/a/rather/long/path/t");
    }
  EXPECT_TRUE(seen_field);
  EXPECT_STREQ(PATHSAVE, "/a/rather/long/path/to/the/print/file.txt");
}

TEST_F(Settings, WaysOutAndTheScreenUnderTheBox) {
  struct Case {
    std::initializer_list<uint16_t> keys;
    int result;
  };
  // The last case presses F10 while the model list is open, which must leave the whole dialogue
  // and not just the list.
  const Case cases[] = {{{kEnter}, 42}, {{kEsc}, 42}, {{kF10}, 0}, {{kDown, kSpace, kF10}, 0}};
  for (const Case& c : cases) {
    // Written where the box will cover it, so the comparison after envir() fails unless the screen
    // underneath is put back.
    put(6, 30, "UNDER THE BOX");
    const auto before = snapshot();
    fe.keys.clear();
    script(c.keys);
    EXPECT_EQ(envir(), c.result);
    EXPECT_EQ(first_difference(snapshot(), before), "");
  }
}

}  // namespace
