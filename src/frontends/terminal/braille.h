// Pictures as characters: the framebuffer drawn with Braille patterns (2x4
// dots a cell, each cell in its dominant colour, filled cells as blocks or
// shades), and the text layer of the graphics library written on top as
// real characters in the cells nearest to where the text was drawn.
#pragma once
#include <cstdint>
#include <vector>

#include "frontends/terminal/display.h"
#include "platform/bgi/graphics.h"

namespace term {

// The cells a picture takes on the display: rows x cols from (row0, col0).
struct CellGrid {
  int row0 = 0, col0 = 0, rows = 0, cols = 0;
};

// The grid of a Braille picture on a display of rows x cols: all of an
// 80x25 screen (the charts' text is laid out in 80 columns), and in a larger
// one the 4:3 shape of the PC screen (cells twice as tall as wide), never
// smaller than 80x25, centred.
CellGrid braille_grid(int rows, int cols);

// Draws the width x height frame of palette indices (masked to 0-15) into
// `grid` of `d` with Braille dots; index 0 is the background. Cells outside
// the grid are blanked. Colours are 24-bit when `truecolor`, else the
// nearest of the PC's 16. `hide`, when not empty, lists pixels (y * width +
// x) to treat as background: the pixels of text that is shown as characters.
void draw_braille(DisplayBuffer& d, const CellGrid& grid, const uint8_t* pixels, int width,
                  int height, const uint32_t palette[16], bool truecolor,
                  const std::vector<uint32_t>& hide = {});

// Writes the texts on top of the grid: a horizontal text on the row nearest
// its middle, from the column nearest its anchored end; a vertical one
// upwards in one column. Characters beyond the display are left out; blanks
// before and after the text leave the cell beneath. Where texts would share
// a cell the newest is kept whole and the older one left out, so no text is
// ever mixed with another. `codepage` maps the bytes to characters.
void draw_text_layer(DisplayBuffer& d, const CellGrid& grid, int width, int height,
                     const std::vector<BgiText>& texts, const uint32_t palette[16], bool truecolor,
                     const char32_t* codepage);

}  // namespace term
