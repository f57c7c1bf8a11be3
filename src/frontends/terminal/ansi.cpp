// Escape sequences for cells and colours.
#include "frontends/terminal/ansi.h"

#include <cstdio>

#include "platform/codepage.h"

namespace term {
namespace {
// PC colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Appends cells to a string as escape sequences and turns PC attribute bytes into cells. put sends
// colours before the character, and colours writes just what differs from cur_, the state last
// sent. After a terminal reset forget_colours must be called, or the next cell may be skipped as
// unchanged; known_ = false forces a full sequence.
void append_num(std::string& out, unsigned v) {
  char buf[12];
  int n = std::snprintf(buf, sizeof buf, "%u", v);
  out.append(buf, size_t(n));
}
}  // namespace

const uint32_t kPcRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

int nearest_pc_colour(uint32_t rgb) {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = long((rgb >> 16) & 255) - long((kPcRgb[i] >> 16) & 255);
    long dg = long((rgb >> 8) & 255) - long((kPcRgb[i] >> 8) & 255);
    long db = long(rgb & 255) - long(kPcRgb[i] & 255);
    long d = dr * dr + dg * dg + db * db;
    // On a tie the lower index wins. 0x808080 is 5292 from colour 7 and 5547 from colour 8, so it
    // becomes 7.
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

Cell attr_cell(char32_t ch, uint8_t attr, bool mono) {
  Cell c;
  c.ch = ch;
  if (!mono) {
    c.fg = attr & 15;
    c.bg = (attr >> 4) & 7;
    if (attr & 0x80) c.bg += 8;
    return c;
  }
  // On mono a background other than 7 is drawn black. Attribute 0x09 becomes bright 15 with
  // underline, 0x70 black on 7.
  const int fg = attr & 7, bg = (attr >> 4) & 7;
  const bool bright = attr & 8;
  if (bg == 7 && fg == 7) {
    c.fg = 7;
    c.bg = 7;
  } else if (bg == 7) {
    c.fg = 0;
    c.bg = 7;
  } else if (fg == 0) {
    c.fg = bright ? 8 : 0;
    c.bg = 0;
  } else {
    c.fg = bright ? 15 : 7;
    c.bg = 0;
    if (fg == 1) c.style |= kUnderline;
  }
  if (attr & 0x80) c.style |= kBlink;
  return c;
}

void AnsiWriter::move(int row, int col) {
  out_ += "\x1b[";
  append_num(out_, unsigned(row + row0_ + 1));
  out_ += ';';
  append_num(out_, unsigned(col + col0_ + 1));
  out_ += 'H';
}

void AnsiWriter::colours(const Cell& cell) {
  if (known_ && cell.fg == cur_.fg && cell.bg == cur_.bg && cell.style == cur_.style) return;
  out_ += "\x1b[";
  bool first = true;
  auto sep = [&] {
    if (!first) out_ += ';';
    first = false;
  };
  if (!known_ || cell.style != cur_.style) {
    sep();
    // The off codes 24 and 25 are sent as well, since a style may have just ended; they leave the
    // colours as they are.
    out_ += (cell.style & kUnderline) ? "4" : "24";
    sep();
    out_ += (cell.style & kBlink) ? "5" : "25";
  }
  auto colour = [&](uint32_t c, bool back) {
    if (c & kRgb) {
      if (truecolor_) {
        sep();
        out_ += back ? "48;2;" : "38;2;";
        append_num(out_, (c >> 16) & 255);
        out_ += ';';
        append_num(out_, (c >> 8) & 255);
        out_ += ';';
        append_num(out_, c & 255);
        return;
      }
      // c is now an index from 0 to 15 and goes on to the 16-colour codes.
      c = uint32_t(nearest_pc_colour(c & 0xFFFFFF));
    }
    sep();
    unsigned base = back ? (c < 8 ? 40 : 100) : (c < 8 ? 30 : 90);
    // Foreground 12 gives 90 + kAnsi[4] = 91; background 1 gives 40 + 4 = 44.
    append_num(out_, base + unsigned(kAnsi[c & 7]));
  };
  if (!known_ || cell.fg != cur_.fg) colour(cell.fg, false);
  if (!known_ || cell.bg != cur_.bg) colour(cell.bg, true);
  out_ += 'm';
  cur_ = cell;
  known_ = true;
}

void AnsiWriter::put(const Cell& cell) {
  colours(cell);
  char32_t ch = cell.ch;
  // Control characters would move the terminal's cursor.
  if (ch < 0x20 || ch == 0x7F) ch = U' ';
  pc::append_utf8(out_, ch);
}

}  // namespace term
