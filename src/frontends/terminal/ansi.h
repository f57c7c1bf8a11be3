// ANSI/xterm output: an output strategy that turns cells into escape
// sequences (16 colours with aixterm bright codes, or 24-bit colour), and
// the mapping of PC attribute bytes to cell colours.
#pragma once
#include <cstdint>
#include <string>

#include "frontends/terminal/display.h"

namespace term {

class AnsiWriter : public OutputStrategy {
 public:
  // Bytes are appended to `out`; the owner sends and clears it.
  AnsiWriter(std::string& out, bool truecolor) : out_(out), truecolor_(truecolor) {}
  void move(int row, int col) override;
  void put(const Cell& cell) override;
  void flush() override {}
  // The terminal's colours are unknown (after a reset or clear).
  void forget_colours() { known_ = false; }
  // Origin of the cells on the terminal (for a centred page).
  void set_origin(int row, int col) { row0_ = row; col0_ = col; }

 private:
  void colours(const Cell& cell);
  std::string& out_;
  bool truecolor_;
  bool known_ = false;
  Cell cur_;
  int row0_ = 0, col0_ = 0;
};

// The cell colours of an attribute byte: foreground bits 0-3, background
// bits 4-6, blink (bit 7) shown as a bright background. On the monochrome
// adapter: normal, bright, underline, inverse and blinking as an MDA shows.
Cell attr_cell(char32_t ch, uint8_t attr, bool mono);

// The 16 colours of the PC as 0xRRGGBB, and the nearest of them.
extern const uint32_t kPcRgb[16];
int nearest_pc_colour(uint32_t rgb);

}  // namespace term
