// Half-block rendering of pictures.
#include "frontends/terminal/image.h"

#include <algorithm>

#include "frontends/terminal/ansi.h"

namespace term {
namespace {

// Mean colour of the source rectangle [x0,x1) x [y0,y1).
uint32_t mean(const std::vector<uint32_t>& rgb, int width, int x0, int x1, int y0, int y1) {
  // The divisions below round down, and an empty rectangle gives black instead of dividing by
  // zero.
  unsigned long r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint32_t c = rgb[size_t(y) * width + x];
      r += (c >> 16) & 255;
      g += (c >> 8) & 255;
      b += c & 255;
      ++n;
    }
  if (n == 0) return 0;
  return uint32_t((r / n) << 16 | (g / n) << 8 | (b / n));
}

uint32_t colour(uint32_t rgb, bool truecolor) {
  // Without the kRgb flag a dark colour such as 0x000004 would be read as palette index 4.
  return truecolor ? (kRgb | rgb) : uint32_t(nearest_pc_colour(rgb));
}

}  // namespace

CellGrid draw_image(DisplayBuffer& d, int width, int height, const std::vector<uint32_t>& rgb,
                    bool truecolor) {
  const int rows = d.rows(), cols = d.cols();
  Cell blank;
  blank.fg = 0;
  blank.bg = 0;
  if (width <= 0 || height <= 0 || rows <= 0 || cols <= 0 ||
      rgb.size() < size_t(width) * height) {
    // An image with fewer pixels than its size promises is not read at all: the display goes black
    // and the returned grid has no cells.
    d.fill(blank);
    return CellGrid{};
  }
  // Half-block pixels are about square; the picture keeps a 4:3 shape.
  int out_w = std::min(cols, rows * 2 * 4 / 3);
  // On 80x25 cells out_w is min(80, 66) = 66 and out_h is 49, which takes 25 rows from column 7.
  int out_h = out_w * 3 / 4;  // in half-block pixels
  if (out_h > rows * 2) out_h = rows * 2;
  const int out_rows = (out_h + 1) / 2;
  const int r0 = (rows - out_rows) / 2, c0 = (cols - out_w) / 2;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      int ir = r - r0, ic = c - c0;
      if (ir < 0 || ir >= out_rows || ic < 0 || ic >= out_w) {
        d.set(r, c, blank);
        continue;
      }
      // When the picture is enlarged several cells fall on one source pixel, so the range is
      // widened to at least one: with width 10 and out_w 66, cell 0 gets [0,1), not [0,0).
      int x0 = ic * width / out_w, x1 = std::max(x0 + 1, (ic + 1) * width / out_w);
      uint32_t half[2];
      for (int h = 0; h < 2; ++h) {
        int py = ir * 2 + h;
        // An odd out_h leaves the lower half of the last row without picture, so it stays black.
        if (py >= out_h) {
          half[h] = 0;
          continue;
        }
        int y0 = py * height / out_h, y1 = std::max(y0 + 1, (py + 1) * height / out_h);
        half[h] = mean(rgb, width, x0, std::min(x1, width), y0, std::min(y1, height));
      }
      Cell cell;
      cell.ch = U'\u2580';
      cell.fg = colour(half[0], truecolor);
      cell.bg = colour(half[1], truecolor);
      d.set(r, c, cell);
    }
  }
  return CellGrid{r0, c0, out_rows, out_w};
}

}  // namespace term
