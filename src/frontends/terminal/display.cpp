// Diffed redraw of the terminal's cells.
#include "frontends/terminal/display.h"

#include <algorithm>
#include <climits>

namespace term {
namespace {
// A cell no terminal shows, so that every cell differs from it.
const Cell kUnknown{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF};
}  // namespace

void DisplayBuffer::resize(int rows, int cols) {
  rows_ = std::max(rows, 0);
  cols_ = std::max(cols, 0);
  want_.assign(size_t(rows_) * cols_, Cell{});
  sent_.assign(want_.size(), kUnknown);
  lo_.assign(rows_, 0);
  hi_.assign(rows_, cols_ - 1);
}

void DisplayBuffer::set(int row, int col, const Cell& cell) {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  Cell& w = want_[size_t(row) * cols_ + col];
  if (w == cell) return;
  w = cell;
  lo_[row] = std::min(lo_[row], col);
  hi_[row] = std::max(hi_[row], col);
}

void DisplayBuffer::fill(const Cell& cell) {
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c) set(r, c, cell);
}

void DisplayBuffer::invalidate() {
  std::fill(sent_.begin(), sent_.end(), kUnknown);
  std::fill(lo_.begin(), lo_.end(), 0);
  std::fill(hi_.begin(), hi_.end(), cols_ - 1);
}

int DisplayBuffer::flush(OutputStrategy& out) {
  int sent = 0;
  int cur_r = -1, cur_c = -1;  // where the terminal's cursor is, if known
  for (int r = 0; r < rows_; ++r) {
    if (lo_[r] > hi_[r]) continue;
    for (int c = lo_[r]; c <= hi_[r]; ++c) {
      size_t i = size_t(r) * cols_ + c;
      if (want_[i] == sent_[i]) continue;
      if (r != cur_r || c != cur_c) out.move(r, c);
      out.put(want_[i]);
      sent_[i] = want_[i];
      ++sent;
      cur_r = r;
      // After the last column the cursor waits to wrap: its place is unknown.
      cur_c = c + 1 < cols_ ? c + 1 : -1;
    }
    lo_[r] = INT_MAX;
    hi_[r] = -1;
  }
  out.flush();
  return sent;
}

}  // namespace term
