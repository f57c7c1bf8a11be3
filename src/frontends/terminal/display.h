// The terminal's display buffer: the cells wanted on screen, a copy of what
// was last sent, and per row the range of columns touched since the last
// flush. A flush walks only the touched ranges, skips cells equal to the
// copy, and moves the cursor only when the next cell is not adjacent; the
// bytes are made by an output strategy.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace term {

// A colour is a PC palette index 0-15, or kRgb | 0xRRGGBB.
constexpr uint32_t kRgb = 0x1000000;
enum : uint8_t { kUnderline = 1, kBlink = 2 };

struct Cell {
  char32_t ch = U' ';
  uint32_t fg = 7;
  uint32_t bg = 0;
  uint8_t style = 0;
  bool operator==(const Cell& o) const {
    return ch == o.ch && fg == o.fg && bg == o.bg && style == o.style;
  }
  bool operator!=(const Cell& o) const { return !(*this == o); }
};

class OutputStrategy {
 public:
  virtual ~OutputStrategy() = default;
  virtual void move(int row, int col) = 0;  // from 0
  virtual void put(const Cell& cell) = 0;   // at the cursor, which advances
  virtual void flush() = 0;
};

class DisplayBuffer {
 public:
  void resize(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  void set(int row, int col, const Cell& cell);
  const Cell& get(int row, int col) const { return want_[size_t(row) * cols_ + col]; }
  void fill(const Cell& cell);
  // The screen was cleared or is unknown: send every cell at the next flush.
  void invalidate();
  // Send what changed; returns the number of cells sent.
  int flush(OutputStrategy& out);

 private:
  int rows_ = 0, cols_ = 0;
  std::vector<Cell> want_, sent_;
  std::vector<int> lo_, hi_;
};

}  // namespace term
