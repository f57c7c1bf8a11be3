// Cell operations of the text screen: attributes and the monochrome table,
// writes that wrap and stop at the last cell, clipping, packed blocks,
// scrolling, merging frames, the cursor and the display page.
#include <gtest/gtest.h>

#include "platform/video.h"
#include "shell/globals.h"
#include "ui/screen.h"
#include "ui_fixture.h"

namespace {

using uitest::UiTest;

// Bytes past the 4000 of the page must never be written.
void expect_spare_untouched(const unsigned char* page) {
  // A page is 25 rows of 80 cells with 2 bytes each, so offsets 4000 to 4095 hold no cell. A
  // failure here ends only this helper; the calling test goes on.
  for (int i = 4000; i < 4096; ++i) ASSERT_EQ(page[i], 0) << "byte " << i;
}

TEST(MonoTranslation, TableSpotChecks) {
  struct Case {
    int fg, bg, blink, expected;
  } cases[] = {
      {1, 7, 0, 0x70},   // work area colours become inverse
      {15, 1, 0, 0x0F},  // highlighted item: bright
      {7, 1, 0, 0x07},
      {0, 6, 0, 0x09},   // bright underline
      {7, 7, 0, 0x77},   // kept as stored
      {3, 3, 0, 0x01},
      {12, 6, 0, 0x09},
      {11, 7, 0, 0x07},
      {4, 0, 1, 0x8F},   // blinking: always 0x8F
      {0, 0, 1, 0x8F},
      {7, 8, 0, 0x00},   // background above 7
      {17, 1, 0, 0x01},  // foreground beyond 15 is masked to 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(trcolor_ega_herc3(c.fg, c.bg, c.blink), c.expected) << c.fg << "/" << c.bg << "/" << c.blink;
  // This form takes the packed attribute: 0x1F is foreground 15 on background 1, the table's 0x0F
  // case, and bit 7 of 0x9F is blinking, hence 0x8F.
  EXPECT_EQ(trcolor_ega_herc1(0x1F), 0x0F);
  EXPECT_EQ(trcolor_ega_herc1(0x9F), 0x8F);
}

TEST(Attributes, Composition) {
  EXPECT_EQ(comp_attr(1, 7, 0), 0x71);
  EXPECT_EQ(comp_attr(7, 1, 1), 0x97);
  // The parts are added and cut to a byte. Background 15 already fills bit 7, so adding the blink
  // bit carries out of it: 15 + 240 + 128 = 383, which leaves 0x7F.
  EXPECT_EQ(comp_attr(15, 15, 1), (15 + 240 + 128) & 0xFF);
}

TEST_F(UiTest, BlankingUsesTheAdapterAttribute) {
  struct Case {
    int adapter, expected_set, expected_dset;
  } cases[] = {{0, 0x71, 0x1F}, {2, 0x70, 0x0F}};
  for (const Case& c : cases) {
    ADAPTER = c.adapter;
    put(2, 1, "X");
    set_window_attr(2, 1, 23, 80, 1, 7, 0);
    EXPECT_EQ(chr(2, 1), ' ');
    EXPECT_EQ(attr(2, 1), c.expected_set);
    EXPECT_EQ(attr(23, 80), c.expected_set);
    EXPECT_EQ(attr(1, 1), 0x07);
    EXPECT_EQ(attr(24, 1), 0x07);
    put(5, 5, "KEEP");
    // Unlike set_window_attr, which blanks the cells, this call changes attributes and leaves the
    // characters. Its packed attribute is still translated for adapter 2.
    dset_attr_with_char(page, 5, 5, 5, 8, 0x1F);
    EXPECT_EQ(text(5, 5, 8), "KEEP");
    EXPECT_EQ(attr(5, 5), c.expected_dset);
    aset_window_attr(6, 1, 6, 1, 0x1F);
    EXPECT_EQ(attr(6, 1), c.expected_dset);
  }
}

TEST_F(UiTest, DWriteWrapsAndStopsAtTheLastCell) {
  d_write(page, "0123456789", 24, 75);
  EXPECT_EQ(text(24, 75, 80), "012345");
  EXPECT_EQ(text(25, 1, 4), "6789");
  EXPECT_EQ(chr(25, 5), ' ');
  // Row 25 has no next row to wrap to: six cells are filled and GHIJ is dropped, since the cell
  // after 25,80 would start at byte 4000.
  d_write(page, "ABCDEFGHIJ", 25, 75);
  EXPECT_EQ(text(25, 75, 80), "ABCDEF");
  expect_spare_untouched(page);
  EXPECT_EQ(attr(25, 80), 0x07);  // characters only
}

TEST_F(UiTest, FastRunsStopAtTheLastCell) {
  fastWrite("ABCDEFG", 25, 78, 0x4E);
  EXPECT_EQ(text(25, 78, 80), "ABC");
  EXPECT_EQ(attr(25, 78), 0x4E);
  EXPECT_EQ(attr(25, 80), 0x4E);
  changeAttribute(500, 25, 1, 0x12);
  EXPECT_EQ(attr(25, 80), 0x12);
  unsigned char cells[40] = {};
  // A first argument of 1 copies from the screen to the buffer, and 0 copies back. Of the 20 cells
  // asked for, only columns 79 and 80 exist, so four bytes are filled.
  moveScreen(1, cells, 25, 79, 20);
  EXPECT_EQ(cells[0], 'B');
  EXPECT_EQ(cells[2], 'C');
  EXPECT_EQ(cells[4], 0);  // nothing read past the screen
  moveScreen(0, cells, 25, 79, 20);
  expect_spare_untouched(page);
  char read[8];
  // fastRead returns characters without attributes and gives spaces for cells past the screen. The
  // explicit length of 5 means the test does not count on a terminating NUL.
  fastRead(5, 25, 79, read);
  EXPECT_EQ(std::string(read, 5), "BC   ");
}

TEST_F(UiTest, FastWriteTranslatesForMono) {
  ADAPTER = 2;
  fastWrite("HI", 3, 1, 0x1F);
  EXPECT_EQ(text(3, 1, 2), "HI");
  EXPECT_EQ(attr(3, 1), 0x0F);
  // write_window copies bytes as they are, even on mono
  unsigned char cell[2] = {'Z', 0x1F};
  write_window(page, 4, 1, 4, 1, cell);
  EXPECT_EQ(attr(4, 1), 0x1F);
}

TEST_F(UiTest, RectanglesAreClippedToTheScreen) {
  set_window_attr(0, -5, 40, 200, 0, 3, 0);
  EXPECT_EQ(attr(1, 1), 0x30);
  EXPECT_EQ(attr(25, 80), 0x30);
  expect_spare_untouched(page);
  // A rectangle with nothing visible must change no cell, rather than being pulled in to an edge
  // row or column.
  auto before = snapshot();
  set_window_attr(5, 10, 4, 20, 0, 5, 0);   // bottom above top: empty
  aset_window_attr(26, 1, 30, 80, 0x55);    // wholly below the screen
  clear_text_window(page, 3, 81, 5, 90);    // wholly right of it
  scroll_window_up(5, 20, 5, 10, 1, 0x55);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(UiTest, TextBlocksWriteExactlyTheirCells) {
  write_text_window(page, 3, 3, 3, 3, "QRS");
  EXPECT_EQ(text(3, 2, 5), " Q  ");
  const char src[] = {'A', '\0', 'C', 'D'};
  // The source holds one byte per cell, row after row: row 4 gets A and the NUL, row 5 gets C and
  // D. The rectangle alone sets the length.
  write_text_window(page, 4, 1, 5, 2, src);
  EXPECT_EQ(chr(4, 1), 'A');
  EXPECT_EQ(chr(4, 2), 0);  // a NUL is written as a character
  EXPECT_EQ(text(5, 1, 2), "CD");
  char back[4];
  read_text_window(page, 4, 1, 5, 2, back);
  EXPECT_EQ(std::memcmp(back, src, 4), 0);
}

// A rectangle hanging off the screen keeps the packed layout of the whole
// rectangle, so saving and restoring it agree.
TEST_F(UiTest, BlocksOverTheEdgeKeepTheirLayout) {
  put(1, 79, "AB");
  put(2, 79, "CD");
  unsigned char block[2 * 4 * 2];
  // Two rows of four cells at 2 bytes each make 16 bytes. Columns 81 and 82 keep their places in
  // the block, so row 2 starts at byte 8, not at byte 4.
  read_window(page, 1, 79, 2, 82, block);
  EXPECT_EQ(block[0], 'A');
  EXPECT_EQ(block[2], 'B');
  EXPECT_EQ(block[4], ' ');  // off-screen cells read as blanks
  EXPECT_EQ(block[8], 'C');
  EXPECT_EQ(block[10], 'D');
  // Both rows are blanked with attribute 0x10 first, so that restored cells differ from untouched
  // ones: column 80 returns to 0x07 and column 78 stays 0x10.
  set_window_attr(1, 1, 2, 80, 0, 1, 0);
  write_window(page, 1, 79, 2, 82, block);
  EXPECT_EQ(text(1, 78, 80), " AB");
  EXPECT_EQ(text(2, 79, 80), "CD");
  EXPECT_EQ(attr(2, 80), 0x07);
  EXPECT_EQ(attr(2, 78), 0x10);
  expect_spare_untouched(page);
}

TEST_F(UiTest, ScrollingMovesRowsAndBlanksTheFreedOnes) {
  struct Case {
    bool up;
    int lines;
    const char* rows[4];
  } cases[] = {
      {true, 1, {"bbb", "ccc", "ddd", "   "}},
      {false, 1, {"   ", "aaa", "bbb", "ccc"}},
      {true, 2, {"ccc", "ddd", "   ", "   "}},
      {false, 3, {"   ", "   ", "   ", "aaa"}},
      {true, 0, {"   ", "   ", "   ", "   "}},
      {false, 9, {"   ", "   ", "   ", "   "}},
  };
  // A count of 0 clears the whole rectangle, as the PC BIOS scroll does, and so does a count above
  // its four rows, such as 9. Up by 2 moves ccc from row 12 to row 10.
  for (const Case& c : cases) {
    put(10, 5, "aaa");
    put(11, 5, "bbb");
    put(12, 5, "ccc");
    put(13, 5, "ddd");
    dset_attr_with_char(page, 10, 5, 13, 7, 0x07);
    if (c.up) scroll_window_up(10, 5, 13, 7, c.lines, 0x4F);
    else scroll_window_down(10, 5, 13, 7, c.lines, 0x4F);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(text(10 + i, 5, 7), c.rows[i]) << (c.up ? "up " : "down ") << c.lines << " row " << i;
      if (std::string(c.rows[i]) == "   ") {
        EXPECT_EQ(attr(10 + i, 5), 0x4F);
      }
    }
    EXPECT_EQ(chr(10, 4), ' ');
    EXPECT_EQ(chr(10, 8), ' ');
  }
}

// Each corner of a new frame merges with the character already under it.
TEST_F(UiTest, FrameCornersMergeWithExistingLines) {
  // The result has the arms of both characters: TL brings right and down, CORNRUP has left and
  // down, and together they make JOINDN. With CORNRDN all four arms are present, which gives
  // CROSS. A character without arms, such as x, gives way to the plain corner.
  enum Corner { TL, TR, BL, BR };
  struct Case {
    Corner corner;
    int existing, expected;
  } cases[] = {
      {TL, ' ', CORNLUP}, {TL, CORNRUP, JOINDN}, {TL, HBAR, JOINDN}, {TL, CORNLDN, JOINRG},
      {TL, VBAR, JOINRG}, {TL, CORNRDN, CROSS}, {TL, JOINUP, CROSS}, {TL, CROSS, CROSS},
      {TR, ' ', CORNRUP}, {TR, CORNLUP, JOINDN}, {TR, JOINDN, JOINDN}, {TR, CORNRDN, JOINLF},
      {TR, VBAR, JOINLF}, {TR, CORNLDN, CROSS}, {TR, JOINUP, CROSS},
      {BL, ' ', CORNLDN}, {BL, CORNRDN, JOINUP}, {BL, HBAR, JOINUP}, {BL, CORNLUP, JOINRG},
      {BL, VBAR, JOINRG}, {BL, CORNRUP, CROSS}, {BL, JOINDN, CROSS},
      {BR, ' ', CORNRDN}, {BR, CORNLDN, JOINUP}, {BR, JOINUP, JOINUP}, {BR, CORNRUP, JOINLF},
      {BR, VBAR, JOINLF}, {BR, CORNLUP, CROSS}, {BR, JOINDN, CROSS}, {BR, 'x', CORNRDN},
  };
  for (const Case& c : cases) {
    set_window_attr(1, 1, 25, 80, 7, 0, 0);
    const int row = (c.corner == TL || c.corner == TR) ? 5 : 9;
    const int col = (c.corner == TL || c.corner == BL) ? 10 : 20;
    // The old character goes straight into the page where frame will draw this corner: row 5,
    // column 10 is byte 4 * 160 + 9 * 2 = 658.
    page[(row - 1) * 160 + (col - 1) * 2] = static_cast<unsigned char>(c.existing);
    frame(5, 10, 9, 20);
    EXPECT_EQ(chr(row, col), c.expected) << "corner " << c.corner << " over " << c.existing;
  }
}

TEST_F(UiTest, FramesSharingABorderJoinWhicheverComesFirst) {
  for (bool left_first : {true, false}) {
    set_window_attr(1, 1, 25, 80, 7, 0, 0);
    if (left_first) {
      frame(5, 10, 10, 30);
      frame(5, 30, 10, 50);
    } else {
      frame(5, 30, 10, 50);
      frame(5, 10, 10, 30);
    }
    EXPECT_EQ(chr(5, 30), JOINDN);
    EXPECT_EQ(chr(10, 30), JOINUP);
    EXPECT_EQ(chr(7, 30), VBAR);
    EXPECT_EQ(chr(5, 10), CORNLUP);
    EXPECT_EQ(chr(10, 50), CORNRDN);
    EXPECT_EQ(chr(5, 20), HBAR);
  }
  // A smaller box whose corners fall on the side of a taller one gets T
  // pieces pointing into it.
  set_window_attr(1, 1, 25, 80, 7, 0, 0);
  frame(3, 30, 15, 50);
  frame(6, 10, 9, 30);
  EXPECT_EQ(chr(6, 30), JOINLF);
  EXPECT_EQ(chr(9, 30), JOINLF);
  // The frame writes characters only.
  EXPECT_EQ(attr(6, 30), 0x07);
}

TEST_F(UiTest, FrameOffTheScreenDrawsOnlyTheVisiblePart) {
  // The right and bottom edges are cut off, not moved in, so column 80 shows the running top edge
  // and row 25 the running side, without corners.
  frame(20, 70, 30, 90);
  EXPECT_EQ(chr(20, 70), CORNLUP);
  EXPECT_EQ(chr(20, 80), HBAR);
  EXPECT_EQ(chr(25, 70), VBAR);
  expect_spare_untouched(page);
}

TEST_F(UiTest, SavedRectRestoresOnceAndNests) {
  put(10, 10, "OUTER");
  {
    SavedRect outer(10, 10, 12, 20);
    set_window_attr(10, 10, 12, 20, 0, 5, 0);
    put(11, 11, "BOX");
    {
      // This rectangle starts left of the outer one and overlaps it. Its destructor runs at the
      // closing brace and must bring back BOX with attribute 0x50, not the older text that outer
      // holds.
      SavedRect inner(11, 8, 11, 14);
      set_window_attr(11, 8, 11, 14, 0, 2, 0);
    }
    EXPECT_EQ(text(11, 11, 13), "BOX");
    EXPECT_EQ(attr(11, 11), 0x50);
    outer.restore();
    EXPECT_EQ(text(10, 10, 14), "OUTER");
    put(10, 10, "LATER");  // not overwritten again on destruction
  }
  EXPECT_EQ(text(10, 10, 14), "LATER");
}

TEST_F(UiTest, CursorShapes) {
  struct Case {
    int adapter, normal_start, normal_end, big_end;
  } cases[] = {{0, 6, 7, 7}, {2, 11, 12, 12}};
  for (const Case& c : cases) {
    ADAPTER = c.adapter;
    int start, end, row, col;
    // set_cursor counts from 1 and pc::get_cursor from 0, so 5,10 reads back as 4,9.
    set_cursor(5, 10);
    pc::get_cursor(row, col);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 9);
    pc::get_cursor_shape(start, end);
    EXPECT_EQ(start, c.normal_start);
    EXPECT_EQ(end, c.normal_end);
    hide_cursor();
    pc::get_cursor_shape(start, end);
    // Bit 0x20 of the start line switches the PC text cursor off.
    EXPECT_TRUE(start & 0x20);
    set_big_cursor();
    pc::get_cursor_shape(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, c.big_end);
    restore_cursor();
    pc::get_cursor_shape(start, end);
    EXPECT_EQ(start, c.normal_start);
  }
}

TEST_F(UiTest, DisplayPageIsZeroOnMono) {
  set_current_page(1);
  EXPECT_EQ(get_current_page(), 1);
  ADAPTER = 2;
  // Only the adapter changes here, not the page set above: with adapter 2 the getter answers 0
  // regardless.
  EXPECT_EQ(get_current_page(), 0);
  set_current_page(0);
}

}  // namespace
