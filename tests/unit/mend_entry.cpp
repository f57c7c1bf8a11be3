// Typed values through the real program: a field never changes a value by
// overwriting its last character, the matrix editor shows its cells with
// the chosen number of digits, and file names in UTF-8 are shown in the
// code page and still open the file.
#include <string>

#include "program_run.h"

using progrun::ProgramRun;

namespace {

constexpr const char* kPth = "data/titanic\ndata\ndata/tables\nprint.txt\n0\n0\n0\n";

class Entry : public ProgramRun {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    if (!root.empty()) write("pth.tvo", kPth);
  }
};

// A 2 x 2 matrix opened from the menu.
const std::string kMatrix = "Enter\nAlt-M\ntype 2\nEnter\ntype 2\nEnter\n";

TEST_F(Entry, MatrixCellRefusesKeysPastItsLastCharacter) {
  // Overwrite mode (the editor's start) and insert mode: the keys past the
  // seventh are refused, never written over the last character.
  run(kMatrix + "type 123456.789\nscreen\nEnter\nscreen\n" +
      "Ins\ntype 7654321\nEnter\nscreen\nEsc\nEsc\n");
  ASSERT_GE(screens.size(), 3u) << out;
  EXPECT_EQ(screens[0].at(4, 19, 7), "123456.");
  EXPECT_EQ(screens[1].at(4, 19, 7), "123456 ");
  EXPECT_EQ(screens[2].at(4, 34, 7), "7654321");
  EXPECT_EQ(out.find("1234569"), std::string::npos) << out;
}

TEST_F(Entry, MatrixCellsShowTheChosenDigits) {
  // 12.345 and 0.5 in the first row, 1234569 and 1e38 in the second.
  run(kMatrix + "type 12.345\nEnter\ntype .5\nEnter\ntype 1234569\nEnter\ntype 1e38\nEnter\n" +
      "Alt-2\nscreen\nAlt-4\nscreen\nAlt-7\nscreen\n");
  ASSERT_GE(screens.size(), 3u) << out;
  const struct { const char* digits; const char *a, *b, *c, *d; } cases[] = {
      {"2", "12     ", ".5     ", "1234569", "1e38   "},
      {"4", "12.35  ", ".5     ", "1234569", "1e38   "},
      {"7", "12.345 ", ".5     ", "1234569", "1e38   "},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].digits);
    const progrun::Screen& s = screens[i];
    EXPECT_EQ(s.at(4, 19, 7), cases[i].a);
    EXPECT_EQ(s.at(4, 34, 7), cases[i].b);
    EXPECT_EQ(s.at(5, 19, 7), cases[i].c);
    EXPECT_EQ(s.at(5, 34, 7), cases[i].d);
  }
}

TEST_F(Entry, DataEditorFieldsRefuseKeysPastTheirLastCharacter) {
  // The iris variables in the data editor: a value of 14 digits in the
  // 12-column cell keeps the 12 that fit, and a new name of 10 letters in
  // the 8-column name field keeps the first 8.
  run("Enter\nAlt-L\ntype data/iris\nEnter\n+\nEnter\nSpace\nAlt-D\nIns\nEnter\n"
      "type 12345678901234\nEnter\nUp\nCtrl-R\ntype ABCDEFGHIJ\nEnter\nscreen\n");
  ASSERT_GE(screens.size(), 1u) << out;
  const progrun::Screen& s = screens.back();
  EXPECT_EQ(s.at(7, 12, 12), "123456789012") << s.row(7);
  EXPECT_EQ(s.at(3, 12, 9), "ABCDEFGH ") << s.row(3);
}

TEST_F(Entry, PrintFileFieldScrollsOverTheWholeName) {
  // A 34-character name in the 21-column field is kept whole.
  const std::string name(33, 'a');
  run("Enter\nAlt-P\nSpace\ntype " + name + "t\nEnter\nscreen\nEnter\nAlt-X\nEnter\n");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(read("pth.tvo").find("data/tables\n" + name + "t\n0\n1\n0\n"), std::string::npos) << read("pth.tvo");
}

TEST_F(Entry, PrintFileFieldRefusesKeysPastTheLongestName) {
  // pth.tvo keeps 78 characters: the 79th and 80th keys are refused.
  const std::string name(78, 'b');
  run("Enter\nAlt-P\nSpace\ntype " + name + "xy\nEnter\nEnter\nAlt-X\nEnter\n");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(read("pth.tvo").find("data/tables\n" + name + "\n0\n1\n0\n"), std::string::npos) << read("pth.tvo");
}

}  // namespace
