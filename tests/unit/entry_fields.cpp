// Typed values through the real program: a field never changes a value by
// overwriting its last character, the matrix editor shows its cells with
// the chosen number of digits, and file names in UTF-8 are shown in the
// code page and still open the file.
#include <string>

#include "support/program_run.h"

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

TEST_F(Entry, Utf8FileNameIsShownInTheCodePageAndOpened) {
  // The import directory holds "\u00e9 \u00fc.txt" (UTF-8) and a name with a
  // letter code page 437 lacks. The panel shows both decoded; the first
  // is chosen and its numbers are read (the codes 2, 5 and 9 of field 3).
  write("pth.tvo", "data/titanic\nimp\ndata/tables\nprint.txt\n0\n0\n0\n");
  write("imp/\xC3\xA9 \xC3\xBC.txt", "1 2 5\n4 5 2\n7 8 5\n10 11 9\n");
  write("imp/\xD0\xB6.txt", "1\n");
  run("Enter\nAlt-I\nEnter\nCtrl-N\nDown\nscreen\nEnter\nscreen\n"
      "Enter\ntype 4\nEnter\ntype 3\nEnter\nEnter\ntype 3\nEnter\nEnter\nEnter\nEnter\nEnter\n"
      "Enter\ntype 1\nEnter\nDown\nDown\nEnter\nEnter\nEnter\nN\nscreen\n");
  ASSERT_GE(screens.size(), 3u) << out;
  const progrun::Screen& panel = screens[0];
  EXPECT_EQ(panel.at(10, 19, 12), "\u00e9 \u00fc      txt") << panel.row(10);
  EXPECT_EQ(panel.at(11, 19, 12), "\u25a0        txt") << panel.row(11);
  EXPECT_EQ(panel.at(21, 19, 8), "\u00e9 \u00fc.txt ") << panel.row(21);
  std::string field = panel.at(5, 19, 42);
  field.erase(field.find_last_not_of(' ') + 1);
  const std::string tail = "/imp/\u00e9 \u00fc.txt";
  ASSERT_GE(field.size(), tail.size()) << field;
  EXPECT_EQ(field.substr(field.size() - tail.size()), tail) << field;
  EXPECT_EQ(screens[1].at(5, 21, 18), "Path: imp/\u00e9 \u00fc.txt ") << screens[1].row(5);
  const progrun::Screen& codes = screens.back();
  EXPECT_EQ(codes.at(13, 31, 13), "2        M1  ") << codes.row(13);
  EXPECT_EQ(codes.at(15, 31, 13), "9        M3  ") << codes.row(15);
}

}  // namespace
