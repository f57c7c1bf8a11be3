// The terminal's diffed redraw and its escape sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/ansi.h"
#include "frontends/terminal/display.h"

namespace {

using term::Cell;

// Records the strategy calls as text: "m r,c" for a move, the character for
// a put.
class Trace : public term::OutputStrategy {
 public:
  std::string log;
  // The blank after each move keeps it apart from the characters that follow in the log.
  void move(int r, int c) override { log += "m" + std::to_string(r) + "," + std::to_string(c) + " "; }
  void put(const Cell& cell) override { log += char(cell.ch); }
  void flush() override { log += "|"; }
};

// The defaults, 7 on 0, equal those of a blank cell in a fresh buffer; the tests rely on this when
// setting ' ' counts as no change.
Cell ch(char c, uint32_t fg = 7, uint32_t bg = 0) {
  Cell x;
  x.ch = char32_t(c);
  x.fg = fg;
  x.bg = bg;
  return x;
}

TEST(DisplayBuffer, SendsOnlyChangedCellsAndMovesOnlyWhenNotAdjacent) {
  term::DisplayBuffer d;
  d.resize(3, 10);
  Trace first;
  EXPECT_EQ(d.flush(first), 30);  // everything once
  Trace t;
  EXPECT_EQ(d.flush(t), 0);
  // The output is flushed even when no cell was sent.
  EXPECT_EQ(t.log, "|");
  d.set(1, 2, ch('a'));
  d.set(1, 3, ch('b'));
  d.set(1, 6, ch('c'));
  d.set(2, 0, ch('d'));
  d.set(0, 5, ch(' '));  // same as before: nothing to send
  Trace u;
  EXPECT_EQ(d.flush(u), 4);
  // 'b' follows 'a' directly and needs no move; 'c' after a gap and 'd' in another row do.
  EXPECT_EQ(u.log, "m1,2 abm1,6 cm2,0 d|");
}

TEST(DisplayBuffer, ACellChangedAndChangedBackIsNotSent) {
  term::DisplayBuffer d;
  d.resize(2, 4);
  Trace t;
  d.flush(t);
  d.set(0, 1, ch('x'));
  d.set(0, 1, ch(' '));
  Trace u;
  // Cells are compared with what was last sent, so being set twice does not count.
  EXPECT_EQ(d.flush(u), 0);
}

TEST(DisplayBuffer, AfterTheLastColumnTheCursorIsMovedAgain) {
  term::DisplayBuffer d;
  d.resize(2, 3);
  Trace t;
  d.flush(t);
  d.set(0, 2, ch('a'));
  d.set(1, 0, ch('b'));
  Trace u;
  d.flush(u);
  // Terminals differ in where the cursor stands after the last column, so its position is not
  // relied on.
  EXPECT_EQ(u.log, "m0,2 am1,0 b|");
  d.invalidate();
  Trace v;
  // invalidate() makes all 2 * 3 cells count as changed.
  EXPECT_EQ(d.flush(v), 6);
}

TEST(AttrCell, ColourAndMonochromeAttributes) {
  // In colour the high four bits are the background: 0xCE gives 12 and 14. In monochrome 0x01 and
  // 0x09 mean underlined, the 8 adding brightness, and bit 0x80 blinks.
  const struct { uint8_t attr; bool mono; uint32_t fg, bg; uint8_t style; } cases[] = {
      {0x1F, false, 15, 1, 0},  {0x70, false, 0, 7, 0},
      {0xCE, false, 14, 12, 0},  // blink shown as a bright background
      {0x07, true, 7, 0, 0},     {0x0F, true, 15, 0, 0},
      {0x70, true, 0, 7, 0},     {0x01, true, 7, 0, term::kUnderline},
      {0x09, true, 15, 0, term::kUnderline}, {0x77, true, 7, 7, 0},
      {0x8F, true, 15, 0, term::kBlink},     {0x00, true, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Cell x = term::attr_cell(U'A', c.attr, c.mono);
    EXPECT_EQ(x.fg, c.fg) << int(c.attr) << " mono " << c.mono;
    EXPECT_EQ(x.bg, c.bg) << int(c.attr) << " mono " << c.mono;
    EXPECT_EQ(x.style, c.style) << int(c.attr) << " mono " << c.mono;
  }
}

TEST(AnsiWriter, ColoursAreSentOnlyWhenTheyChange) {
  std::string out;
  term::AnsiWriter w(out, false);
  w.set_origin(2, 5);
  w.move(0, 0);
  w.put(term::attr_cell(U'A', 0x1F, false));  // white on blue
  w.put(term::attr_cell(U'B', 0x1F, false));
  w.put(term::attr_cell(U'─', 0x14, false));  // red on blue: only the foreground
  // Terminal positions count from 1, so origin 2,5 becomes 3;6. 24 and 25 switch underline and
  // blink off; the third cell shares the background, so 31 alone is sent.
  EXPECT_EQ(out, "\x1b[3;6H\x1b[24;25;97;44mAB\x1b[31m─");
}

TEST(AnsiWriter, PcColoursInAnsiOrder) {
  // PC colours have blue as 1 and red as 4, ANSI the reverse, so 1 becomes 34 and 4 becomes 31.
  // From 8 on the codes start at 90.
  const char* fg[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                        "90", "94", "92", "96", "91", "95", "93", "97"};
  for (int i = 0; i < 16; ++i) {
    std::string out;
    term::AnsiWriter w(out, false);
    Cell c = ch('x', uint32_t(i), 0);
    w.put(c);
    EXPECT_EQ(out, std::string("\x1b[24;25;") + fg[i] + ";40mx") << i;
  }
}

TEST(AnsiWriter, TrueColourOrNearestOfSixteen) {
  std::string a, b;
  term::AnsiWriter tc(a, true), pal(b, false);
  // kRgb marks a value as red, green and blue rather than an index.
  Cell c = ch('x', term::kRgb | 0x55FFFF, term::kRgb | 0x000000);
  tc.put(c);
  pal.put(c);
  EXPECT_EQ(a, "\x1b[24;25;38;2;85;255;255;48;2;0;0;0mx");
  EXPECT_EQ(b, "\x1b[24;25;96;40mx");  // light cyan
  EXPECT_EQ(term::nearest_pc_colour(0xFF55FF), 13);
  EXPECT_EQ(term::nearest_pc_colour(0x101010), 0);
}

TEST(AnsiWriter, ControlGlyphsNeverReachTheTerminalRaw) {
  std::string out;
  term::AnsiWriter w(out, false);
  w.put(ch('\x1b'));
  // Only the last character is checked, since the colour sequence before it contains escapes of
  // its own.
  EXPECT_EQ(out.back(), ' ');
}

}  // namespace
