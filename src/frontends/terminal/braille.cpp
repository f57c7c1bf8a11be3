// Braille rendering of pictures and the text layer on top.
#include "frontends/terminal/braille.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frontends/terminal/ansi.h"

namespace term {
namespace {

// A source pixel of text shown as characters (no palette index is 255).
constexpr uint8_t kHidden = 255;
// Bit of the Braille dot in column c (0-1), row r (0-3) of a cell.
constexpr uint8_t kDot[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

uint32_t colour(uint32_t rgb, bool truecolor) {
  return truecolor ? (kRgb | rgb) : uint32_t(nearest_pc_colour(rgb));
}

// In a cell mostly of one colour, another colour that covers at least
// 1/kMinorShare of it is drawn as dots on the first.
constexpr int kMinorShare = 20;

}  // namespace

CellGrid braille_grid(int rows, int cols) {
  CellGrid g;
  if (rows <= 0 || cols <= 0) return g;
  if (rows < 25 || cols < 80) {
    g.rows = rows;
    g.cols = cols;
    return g;
  }
  // A cell is about twice as tall as wide: 4:3 is 8 columns for 3 rows.
  int c = std::min(cols, std::max(80, rows * 8 / 3));
  int r = std::min(rows, std::max(25, c * 3 / 8));
  g.rows = r;
  g.cols = c;
  g.row0 = (rows - r) / 2;
  g.col0 = (cols - c) / 2;
  return g;
}

void draw_braille(DisplayBuffer& d, const CellGrid& g, const uint8_t* pixels, int width,
                  int height, const uint32_t palette[16], bool truecolor,
                  const std::vector<uint32_t>& hide) {
  Cell blank;
  blank.fg = 7;
  blank.bg = colour(palette[0], truecolor);
  const int rows = d.rows(), cols = d.cols();
  // Outside the grid.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (r < g.row0 || r >= g.row0 + g.rows || c < g.col0 || c >= g.col0 + g.cols) d.set(r, c, blank);
  if (!pixels || width <= 0 || height <= 0 || g.rows <= 0 || g.cols <= 0) {
    for (int r = 0; r < g.rows; ++r)
      for (int c = 0; c < g.cols; ++c) d.set(g.row0 + r, g.col0 + c, blank);
    return;
  }
  const int dots_w = 2 * g.cols, dots_h = 4 * g.rows;
  const size_t ncells = size_t(g.rows) * size_t(g.cols);
  // Per source column: the cell column and the dot column; per source row
  // the cell row and dot row; and how many source pixels each cell holds.
  std::vector<int> xcell(static_cast<size_t>(width)), ycell(static_cast<size_t>(height));
  std::vector<uint8_t> xbit(static_cast<size_t>(width)), yrow(static_cast<size_t>(height));
  std::vector<int> colw(size_t(g.cols), 0), rowh(size_t(g.rows), 0);
  std::vector<int> colx(size_t(g.cols), 0), rowy(size_t(g.rows), 0);  // first source pixel
  for (int x = width - 1; x >= 0; --x) {
    const int dx = int(long(x) * dots_w / width);
    xcell[size_t(x)] = dx >> 1;
    xbit[size_t(x)] = uint8_t(dx & 1);
    ++colw[size_t(dx >> 1)];
    colx[size_t(dx >> 1)] = x;
  }
  for (int y = height - 1; y >= 0; --y) {
    const int dy = int(long(y) * dots_h / height);
    ycell[size_t(y)] = dy >> 2;
    yrow[size_t(y)] = uint8_t(dy & 3);
    ++rowh[size_t(dy >> 2)];
    rowy[size_t(dy >> 2)] = y;
  }
  std::vector<uint8_t> bits(ncells, 0);
  std::vector<uint16_t> count(ncells * 16, 0);
  // Text shown as characters is taken out of the picture: its pixels count
  // for no colour, so a cell keeps the colour of what lies around the
  // glyphs (the fill of a dialogue stays a fill, not a pattern of holes).
  const uint8_t* src = pixels;
  std::vector<uint8_t> copy;
  std::vector<uint16_t> hidden;
  if (!hide.empty()) {
    copy.assign(pixels, pixels + size_t(width) * size_t(height));
    for (uint32_t i : hide)
      if (i < copy.size()) copy[i] = kHidden;
    src = copy.data();
    hidden.assign(ncells, 0);
  }
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = src + size_t(y) * size_t(width);
    const size_t cell_row = size_t(ycell[size_t(y)]) * size_t(g.cols);
    const int dr = yrow[size_t(y)];
    for (int x = 0; x < width; ++x) {
      if (row[x] == kHidden) {
        ++hidden[cell_row + size_t(xcell[size_t(x)])];
        continue;
      }
      const int p = row[x] & 15;
      if (p == 0) continue;
      const size_t cell = cell_row + size_t(xcell[size_t(x)]);
      bits[cell] |= kDot[xbit[size_t(x)]][dr];
      ++count[cell * 16 + size_t(p)];
    }
  }
  for (int r = 0; r < g.rows; ++r)
    for (int c = 0; c < g.cols; ++c) {
      const size_t cell = size_t(r) * size_t(g.cols) + size_t(c);
      Cell out = blank;
      if (bits[cell]) {
        const uint16_t* n = &count[cell * 16];
        int best = 1, total = 0;
        for (int k = 1; k < 16; ++k) {
          total += n[k];
          if (n[k] > n[best]) best = k;
        }
        out.fg = colour(palette[best], truecolor);
        const int area = colw[size_t(c)] * rowh[size_t(r)] - (hidden.empty() ? 0 : hidden[cell]);
        const int dots = __builtin_popcount(bits[cell]);
        if (n[best] * 2 > area) {
          // Mostly one colour: a block of it, and what else is drawn there
          // (a line on a wall, the edge of a bar) as dots on that colour.
          int second = 0, second_n = area - total;
          for (int k = 1; k < 16; ++k)
            if (k != best && n[k] > second_n) {
              second = k;
              second_n = n[k];
            }
          out.ch = U'\u2588';
          if (second_n >= 2 && second_n * kMinorShare >= area) {
            uint8_t minor = 0;
            for (int y = rowy[size_t(r)], ye = y + rowh[size_t(r)]; y < ye; ++y) {
              const uint8_t* row = src + size_t(y) * size_t(width);
              for (int x = colx[size_t(c)], xe = x + colw[size_t(c)]; x < xe; ++x)
                if (row[x] != kHidden && (row[x] & 15) == second) minor |= kDot[xbit[size_t(x)]][yrow[size_t(y)]];
            }
            if (minor) {
              out.ch = char32_t(0x2800 + minor);
              out.fg = colour(palette[second], truecolor);
              out.bg = colour(palette[best], truecolor);
            }
          }
        } else if (dots == 8) {
          // A fill pattern: an even shade rather than a jumble of dots.
          out.ch = U'\u2592';
        } else if (dots == 7) {
          out.ch = U'\u2591';
        } else {
          out.ch = char32_t(0x2800 + bits[cell]);
        }
      }
      d.set(g.row0 + r, g.col0 + c, out);
    }
}

void draw_text_layer(DisplayBuffer& d, const CellGrid& g, int width, int height,
                     const std::vector<BgiText>& texts, const uint32_t palette[16], bool truecolor,
                     const char32_t* codepage) {
  if (width <= 0 || height <= 0 || g.rows <= 0 || g.cols <= 0) return;
  const uint32_t back = colour(palette[0], truecolor);
  // The cell of a picture coordinate, as a real number of cells.
  auto col_of = [&](double x) { return g.col0 + x * g.cols / width; };
  auto row_of = [&](double y) { return g.row0 + y * g.rows / height; };
  // Cells that hold a character of a text already: a text that would fall
  // on one is left out rather than mixed with it. The newest text comes
  // first, so a message stays whole over older labels.
  std::vector<uint8_t> taken(size_t(d.rows()) * size_t(d.cols()), 0);
  auto on_screen = [&](int r, int c) { return r >= 0 && r < d.rows() && c >= 0 && c < d.cols(); };
  auto free_cell = [&](int r, int c) {
    return !on_screen(r, c) || !taken[size_t(r) * size_t(d.cols()) + size_t(c)];
  };
  auto put = [&](int r, int c, unsigned char ch, uint32_t fg) {
    if (!on_screen(r, c)) return;
    taken[size_t(r) * size_t(d.cols()) + size_t(c)] = 1;
    Cell cell;
    cell.ch = codepage ? codepage[ch] : char32_t(ch);
    cell.fg = fg;
    // On a filled cell the text takes the fill's colour as its background.
    const Cell& under = d.get(r, c);
    const uint32_t fill = under.bg != back ? under.bg : under.ch == U'\u2588' ? under.fg : back;
    cell.bg = fill != fg ? fill : back;
    d.set(r, c, cell);
  };
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
    const BgiText& t = *it;
    const int len = int(t.text.size());
    if (len == 0) continue;
    const uint32_t fg = colour(palette[t.color & 15], truecolor);
    // Blanks before and after the text leave the cells beneath; blanks
    // between words are written.
    const size_t first = t.text.find_first_not_of(' '), last = t.text.find_last_not_of(' ');
    if (first == std::string::npos) continue;
    auto inside = [&](int k) { return size_t(k) >= first && size_t(k) <= last; };
    if (!t.vertical) {
      const int row = int(std::floor(row_of((t.y1 + t.y2 + 1) / 2.0)));
      int start;
      if (t.anchor == RIGHT_TEXT) start = int(std::floor(col_of(t.x2 + 1) - 0.5)) - len + 1;
      else if (t.anchor == CENTER_TEXT)
        start = int(std::floor(col_of((t.x1 + t.x2 + 1) / 2.0) - len / 2.0 + 0.5));
      else start = int(std::floor(col_of(t.x1) + 0.5));
      bool clear = true;
      for (int k = 0; k < len; ++k) clear = clear && (!inside(k) || free_cell(row, start + k));
      if (!clear) continue;
      for (int k = 0; k < len; ++k)
        if (inside(k)) put(row, start + k, uint8_t(t.text[size_t(k)]), fg);
    } else {
      const int col = int(std::floor(col_of((t.x1 + t.x2 + 1) / 2.0)));
      // The first character at the bottom.
      int bottom;
      if (t.anchor == RIGHT_TEXT) bottom = int(std::floor(row_of(t.y1) + 0.5)) + len - 1;
      else if (t.anchor == CENTER_TEXT)
        bottom = int(std::floor(row_of((t.y1 + t.y2 + 1) / 2.0) + len / 2.0 - 0.5));
      else bottom = int(std::floor(row_of(t.y2 + 1) - 0.5));
      bool clear = true;
      for (int k = 0; k < len; ++k) clear = clear && (!inside(k) || free_cell(bottom - k, col));
      if (!clear) continue;
      for (int k = 0; k < len; ++k)
        if (inside(k)) put(bottom - k, col, uint8_t(t.text[size_t(k)]), fg);
    }
  }
}

}  // namespace term
