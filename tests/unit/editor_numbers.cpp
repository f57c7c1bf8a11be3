// The spreadsheet's number display, number check and line editor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interchange/se_supp.h"
#include "ui_fixture.h"

namespace {

TEST(EditorNumbers, PrintNumberFitsWidthAndDigits) {
  const struct { double x; int width, digits; const char* want; } cases[] = {
      {0.012345, 12, 5, "0.012345"},
      {12.345678, 12, 5, "12.346"},
      {123456789, 12, 5, "123456789"},
      {0.0012345, 12, 5, "1.2345e-3"},
      {0, 12, 5, "0"},
      {-2.5, 12, 5, "-2.5"},
      {0.5, 12, 5, "0.5"},
      {9.99999, 12, 3, "9.99"},          // all nines kept: never rounded up past the width
      {1.5e20, 12, 5, "1.5e20"},
      {-1.23456e-7, 12, 5, "-1.2346e-7"},
      {123.456, 7, 7, "123.456"},
      {1234.5678, 7, 7, "1234.57"},      // the cut grows so the text fits
  };
  for (const auto& c : cases) {
    char text[40];
    print_number(c.x, text, c.width, c.digits);
    EXPECT_STREQ(text, c.want) << c.x;
    EXPECT_LE(static_cast<int>(std::strlen(text)), c.width) << c.x;
  }
}

TEST(EditorNumbers, LegalInputTakesOnlyWholeNumbers) {
  const struct { const char* text; int ok; } cases[] = {
      {"12", 1}, {" -1.5", 1}, {"1e5", 1}, {"1.5E-3", 1}, {"-1e-3", 1}, {"", 1}, {"   ", 1},
      {"1.2.3", 0}, {"1e5e", 0}, {"e5", 0}, {"+-1", 0}, {"1 2", 0}, {"1e.5", 0},
      // A single sign inside the word, or a lone sign or point, is no number.
      {"1-2", 0}, {"-", 0}, {".", 0}, {"1e400", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(legal_input(c.text, 2), c.ok) << '"' << c.text << '"';
  EXPECT_EQ(legal_input("anything at all", 1), 1);
}

TEST(EditorNumbers, CutStringDropsTrailingBlanksAndLineEnds) {
  char t[] = "abc  \n ";
  EXPECT_EQ(cut_string(t), 7);
  EXPECT_STREQ(t, "abc");
}

class LineEditor : public uitest::UiTest {};

TEST_F(LineEditor, KeysEditTheFieldAndReportTheEndingKey) {
  using namespace uitest;
  const struct { std::initializer_list<uint16_t> keys; const char* start; int type; const char* want; int changed, ascii, scan; } cases[] = {
      {{ch('7'), kEnter}, "5", 2, "7   ", 1, 13, 0x1C},
      {{ch('1'), ch('x'), kEnter}, "", 2, "1   ", 1, 13, 0x1C},      // a letter is refused, the edit goes on
      {{kLeft}, "ab", 1, "ab  ", 0, 0, 15},                           // Left at the start: Shift-Tab
      {{kRight, kRight, kRight, kRight}, "ab", 1, "ab  ", 0, 9, 15},  // Right at the end: Tab
      {{0x5300, kEnter}, "abc", 1, "bc  ", 1, 13, 0x1C},              // Del
      {{kRight, 0x0E08, kEnter}, "abc", 1, "bc  ", 1, 13, 0x1C},      // Backspace
      {{0x5200, ch('z'), kEnter}, "abcd", 1, "abcd", 0, 13, 0x1C},    // a full field refuses an insert
      {{ch('w'), ch('x'), ch('y'), ch('z'), ch('q'), kEnter}, "", 1, "wxyz", 1, 13, 0x1C},  // and keys past its end
      {{ch('-'), ch('a'), kEnter}, "", 3, "-   ", 1, 97, 0x00},
  };
  for (const auto& c : cases) {
    fe.keys.clear();
    fe.keys.insert(fe.keys.end(), c.keys);
    char text[16];
    std::snprintf(text, sizeof text, "%s", c.start);
    int insert = 0, ascii = -1, scan = -1, clear = 1;
    EXPECT_EQ(me_weditor(text, 7, 12, 15, &insert, c.type, &ascii, &scan, &clear), c.changed) << c.start;
    EXPECT_STREQ(text, c.want) << c.start;
    EXPECT_EQ(ascii, c.ascii) << c.start;
    if (c.ascii == 0) {
      EXPECT_EQ(scan, c.scan) << c.start;
    }
    EXPECT_EQ(text_of(snapshot(), 7, 12, 15), c.want);
  }
}

}  // namespace
