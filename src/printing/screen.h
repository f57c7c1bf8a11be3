// Reading the graphics screen for the printer: the table of supported
// video modes, the pixel reader, the colour patterns, and the generator of
// scaled printer dot lines.
#pragma once
#include <cstdint>

// One row of the screen table.
struct DisplayInfo {
  int mode;       // BIOS video mode
  int supported;  // 0 supported, 255 not
  int maxx, maxy; // largest pixel coordinates
  int width;      // screen size in 1/1000 inch (9000 x 7000)
  int height;
  int aspect;     // pixel width / height * 10000
  int colors;     // 2, 4 or 16
};

// The current BIOS video mode and its screen-table row; returns the row's
// supported flag (0 supported, 255 not).
int getDisplayInfo(DisplayInfo* info);

// Colour index of the screen pixel (x, y) in the mode getDisplayInfo
// reported last; 0 outside the screen.
int readScreenPixel(int x, int y);

// How the bit-line generator maps the screen to printer dots.
struct BitMapLayout {
  int x1, y1, x2, y2;         // screen rectangle (inclusive)
  int upright;                // 1: screen rows are printer lines; 0: columns
  int h, v;                   // dots across per pixel, dot lines per screen line
  int left, top, right, bottom;  // the picture in printer dots (inclusive)
  int line_bytes;             // bytes of one dot line (page edge to right edge)
};

// Set up the generator; 1, or 0 when its buffers cannot be had (then
// nothing stays allocated).
int setBitMap(const BitMapLayout& layout);
// The next printer dot line from the page top on (line_bytes bytes), or
// null for a dot line above or below the picture.
const uint8_t* getLine();
// Release the generator's buffers.
void clearBitMap();

// Colour patterns: 8 rows of 8 dots, most significant bit leftmost.
// Pattern numbers are the graphics library's fill styles 0-11; 12 takes
// the caller's own pattern. A colour the mode lacks is ignored.
void SetColorFill(int color, int pattern, const uint8_t* own);
// One pattern per colour of the mode.
void SetAllFill(const uint8_t (*table)[8]);
// The default patterns for a mode of `colors` colours.
void resetColorFills(int colors);
// The pattern a colour prints with.
const uint8_t* colorFill(int color);
