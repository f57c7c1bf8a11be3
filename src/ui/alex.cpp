// Rectangles of cells on the text screen: colour blanking, characters
// without colour, colours without characters, packed save blocks, scrolling,
// merging single-line frames and the monochrome attribute translation.
// Every rectangle is clipped to the 25 x 80 screen; packed blocks keep the
// layout of the whole rectangle, so a save and its restore always agree.
#include <algorithm>
#include <cstring>
#include <new>

#include "base/screen_state.h"
#include "platform/video.h"
#include "ui/screen.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

// Attribute as stored on this adapter.
int adapter_attr(int attr) {
  // Only adapter 2 needs translation; elsewhere the attribute byte is stored as given.
  return ADAPTER == 2 ? trcolor_ega_herc1(attr & 0xFF) : (attr & 0xFF);
}

// The part of a rectangle that lies on the screen; false when none does.
struct Clip {
  // Rows and columns count from 1 and both ends belong to the rectangle.
  int top, left, bottom, right;
};
// Rows -2 to 3 become 1 to 3. A rectangle wholly off the screen, or with its ends reversed, yields
// false and its bounds must not be used.
bool clip(int top, int left, int bottom, int right, Clip& c) {
  c.top = std::max(top, 1);
  c.left = std::max(left, 1);
  c.bottom = std::min(bottom, kRows);
  c.right = std::min(right, kCols);
  return c.top <= c.bottom && c.left <= c.right;
}

// A cell is two bytes, character then attribute, and a row is 160 bytes: row 2, column 3 lies at
// offset 164. There is no range check, so callers must clip or test first.
inline unsigned char* cell(unsigned char* screen, int row, int col) {
  return screen + (row - 1) * 160 + (col - 1) * 2;
}

// Fill a clipped rectangle with blanks of one ready attribute.
void blank(unsigned char* screen, const Clip& c, int attr) {
  for (int r = c.top; r <= c.bottom; ++r) {
    unsigned char* p = cell(screen, r, c.left);
    for (int col = c.left; col <= c.right; ++col, p += 2) {
      p[0] = ' ';
      p[1] = static_cast<unsigned char>(attr);
    }
  }
}

// Scroll a clipped rectangle by `lines` rows (positive up, negative down).
void scroll(const Clip& c, int lines, int attr) {
  unsigned char* screen = visible_page();
  const int height = c.bottom - c.top + 1;
  const int width = (c.right - c.left + 1) * 2;
  const int n = lines < 0 ? -lines : lines;
  // A count of 0, or one that covers the height, leaves no row to move, so the whole rectangle is
  // blanked.
  if (n == 0 || n >= height) {
    blank(screen, c, attr);
    return;
  }
  if (lines > 0) {
    // Going up, rows are copied from the top down so that each is read before it is overwritten.
    // Rows 5 to 10 by 2: 7 to 10 move to 5 to 8, then 9 and 10 are blanked.
    for (int r = c.top; r + n <= c.bottom; ++r)
      std::memmove(cell(screen, r, c.left), cell(screen, r + n, c.left), width);
    blank(screen, Clip{c.bottom - n + 1, c.left, c.bottom, c.right}, attr);
  } else {
    // Going down, the order is reversed for the same reason. Rows 5 to 10 by 2: 8 moves to 10
    // first, 5 to 7 last, then 5 and 6 are blanked.
    for (int r = c.bottom; r - n >= c.top; --r)
      std::memmove(cell(screen, r, c.left), cell(screen, r - n, c.left), width);
    blank(screen, Clip{c.top, c.left, c.top + n - 1, c.right}, attr);
  }
}

// Character at a cell of the visible page; 0 off the screen.
int char_at(int row, int col) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return 0;
  return *cell(visible_page(), row, col);
}
void put_char(int row, int col, int ch) {
  // Cells off the screen are skipped, so a frame that sticks out is drawn in part.
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  *cell(visible_page(), row, col) = static_cast<unsigned char>(ch);
}

bool is_one_of(int ch, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), ch) != set.end();
}

// Monochrome attributes by background (rows) and foreground (columns).
constexpr unsigned char kMono[8][16] = {
    {0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F},
    {0x70, 0x01, 0x01, 0x07, 0x0F, 0x07, 0x07, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x07, 0x0F, 0x0F, 0x0F},
    {0x07, 0x70, 0x01, 0x07, 0x70, 0x70, 0x07, 0x07, 0x70, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F},
    {0x70, 0x07, 0x70, 0x01, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70},
    {0x07, 0x07, 0x07, 0x07, 0x01, 0x07, 0x07, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
    {0x07, 0x07, 0x07, 0x07, 0x07, 0x70, 0x07, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F},
    {0x09, 0x70, 0x70, 0x70, 0x01, 0x70, 0x01, 0x70, 0x70, 0x70, 0x70, 0x70, 0x09, 0x70, 0x01, 0x01},
    {0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x77, 0x70, 0x70, 0x70, 0x07, 0x70, 0x70, 0x70, 0x70},
};

}  // namespace

// SCR takes precedence when it is set; the platform's text page is the fallback.
unsigned char* visible_page() { return SCR ? SCR : pc::text_page(); }

// Foreground in bits 0 to 3, background in bits 4 to 6, blink in bit 7: foreground 7 on background
// 1 gives 0x17.
int comp_attr(int fg, int bg, int blink) { return (fg + 16 * bg + 128 * blink) & 0xFF; }

int trcolor_ega_herc3(int fg, int bg, int blink) {
  // Blink is settled first and hides both colours. A background without a table row gives 0, while
  // the foreground is masked to 16 columns.
  if (blink) return 0x8F;
  if (bg < 0 || bg > 7) return 0;
  return kMono[bg][fg & 15];
}

int trcolor_ega_herc1(int attr) {
  // Takes a packed attribute apart: 0x67 is foreground 7 on background 6 without blink.
  return trcolor_ega_herc3(attr & 15, (attr >> 4) & 7, (attr >> 7) & 1);
}

void d_write(unsigned char* screen, const char* text, int row, int col) {
  if (!screen || !text || row < 1 || row > kRows || col < 1 || col > kCols) return;
  // The text runs on into the next row at column 80 and stops at the end of the screen: from row
  // 25, column 78, three characters fit. Attributes stay as they are.
  int pos = (row - 1) * kCols + (col - 1);
  for (; *text && pos < kRows * kCols; ++text, ++pos) screen[pos * 2] = static_cast<unsigned char>(*text);
}

void set_window_attr(int top, int left, int bottom, int right, int fg, int bg, int blink) {
  Clip c;
  if (!clip(top, left, bottom, right, c)) return;
  int attr = ADAPTER == 2 ? trcolor_ega_herc3(fg, bg, blink) : comp_attr(fg, bg, blink);
  // The characters are blanked along with the colour, so this has to come before any text or frame
  // in the rectangle.
  blank(visible_page(), c, attr);
}

// Like set_window_attr, but with the colours already packed into one attribute.
void aset_window_attr(int top, int left, int bottom, int right, int attr) {
  Clip c;
  if (!clip(top, left, bottom, right, c)) return;
  blank(visible_page(), c, adapter_attr(attr));
}

void dset_attr_with_char(unsigned char* screen, int top, int left, int bottom, int right, int attr) {
  Clip c;
  if (!screen || !clip(top, left, bottom, right, c)) return;
  const auto a = static_cast<unsigned char>(adapter_attr(attr));
  // Only the second byte of each cell is written, so the text under the new colour remains.
  for (int r = c.top; r <= c.bottom; ++r)
    for (int col = c.left; col <= c.right; ++col) cell(screen, r, col)[1] = a;
}

void scroll_window_up(int top, int left, int bottom, int right, int lines, int attr) {
  Clip c;
  if (!clip(top, left, bottom, right, c)) return;
  // A negative count becomes 0, which scroll takes as a request to blank the rectangle.
  scroll(c, lines < 0 ? 0 : lines, adapter_attr(attr));
}

void scroll_window_down(int top, int left, int bottom, int right, int lines, int attr) {
  Clip c;
  if (!clip(top, left, bottom, right, c)) return;
  // scroll takes a negative count as downward, hence the change of sign.
  scroll(c, lines < 0 ? 0 : -lines, adapter_attr(attr));
}

// The block copies walk the whole rectangle so that the block index stays
// that of the unclipped layout; cells off the screen are skipped (reads
// give blanks there).
void read_text_window(unsigned char* screen, int top, int left, int bottom, int right, char* dst) {
  // dst needs one byte per cell of the unclipped rectangle, 30 for 3 rows of 10, even when part of
  // it is off the screen.
  if (!screen || !dst || top > bottom || left > right) return;
  for (int r = top; r <= bottom; ++r)
    for (int col = left; col <= right; ++col, ++dst) {
      bool on = r >= 1 && r <= kRows && col >= 1 && col <= kCols;
      *dst = on ? static_cast<char>(*cell(screen, r, col)) : ' ';
    }
}

void write_text_window(unsigned char* screen, int top, int left, int bottom, int right, const char* src) {
  if (!screen || !src || top > bottom || left > right) return;
  for (int r = top; r <= bottom; ++r)
    for (int col = left; col <= right; ++col, ++src)
      if (r >= 1 && r <= kRows && col >= 1 && col <= kCols)
        *cell(screen, r, col) = static_cast<unsigned char>(*src);
}

void clear_text_window(unsigned char* screen, int top, int left, int bottom, int right) {
  Clip c;
  if (!screen || !clip(top, left, bottom, right, c)) return;
  for (int r = c.top; r <= c.bottom; ++r)
    for (int col = c.left; col <= c.right; ++col) *cell(screen, r, col) = ' ';
}

// Two bytes per cell, so dst must be twice as large as for read_text_window.
void read_window(unsigned char* screen, int top, int left, int bottom, int right, unsigned char* dst) {
  if (!screen || !dst || top > bottom || left > right) return;
  for (int r = top; r <= bottom; ++r)
    for (int col = left; col <= right; ++col, dst += 2) {
      if (r >= 1 && r <= kRows && col >= 1 && col <= kCols) {
        const unsigned char* p = cell(screen, r, col);
        dst[0] = p[0];
        dst[1] = p[1];
      } else {
        // Cells off the screen get a filler so that the block is fully defined; write_window
        // passes over them.
        dst[0] = ' ';
        dst[1] = 0x07;
      }
    }
}

void write_window(unsigned char* screen, int top, int left, int bottom, int right, const unsigned char* src) {
  if (!screen || !src || top > bottom || left > right) return;
  for (int r = top; r <= bottom; ++r)
    for (int col = left; col <= right; ++col, src += 2)
      if (r >= 1 && r <= kRows && col >= 1 && col <= kCols) {
        unsigned char* p = cell(screen, r, col);
        p[0] = src[0];
        p[1] = src[1];
      }
}

// Each corner looks at the character already on the visible page and joins with it. Leftover line
// characters therefore change the result, and a box meant to stand alone needs a cleared area
// first.
void frame(int top, int left, int bottom, int right) {
  if (top > bottom || left > right) return;
  int ch = char_at(top, left);
  // A box set to the right of another, sharing its border, finds CORNRUP here and gets JOINDN; one
  // set below another finds CORNLDN and gets JOINRG. Drawing the same frame twice falls through to
  // CORNLUP and changes nothing.
  if (is_one_of(ch, {CORNRUP, HBAR, JOINDN})) ch = JOINDN;
  else if (is_one_of(ch, {CORNLDN, VBAR})) ch = JOINRG;
  else if (is_one_of(ch, {CORNRDN, JOINUP, CROSS})) ch = CROSS;
  else ch = CORNLUP;
  put_char(top, left, ch);

  // Edges are written without joining and stop short of the corners, which would otherwise lose
  // their merged characters.
  for (int c = left + 1; c <= right - 1; ++c) put_char(top, c, HBAR);

  ch = char_at(top, right);
  if (is_one_of(ch, {CORNLUP, HBAR, JOINDN})) ch = JOINDN;
  else if (is_one_of(ch, {CORNRDN, VBAR})) ch = JOINLF;
  else if (is_one_of(ch, {CORNLDN, JOINUP, CROSS})) ch = CROSS;
  else ch = CORNRUP;
  put_char(top, right, ch);

  for (int r = top + 1; r <= bottom - 1; ++r) {
    put_char(r, left, VBAR);
    put_char(r, right, VBAR);
  }

  ch = char_at(bottom, left);
  // The mirror image of the top: beside a box that shares its border CORNRDN becomes JOINUP, and a
  // junction that already points down becomes CROSS.
  if (is_one_of(ch, {CORNRDN, HBAR, JOINUP})) ch = JOINUP;
  else if (is_one_of(ch, {CORNLUP, VBAR})) ch = JOINRG;
  else if (is_one_of(ch, {CORNRUP, JOINDN, CROSS})) ch = CROSS;
  else ch = CORNLDN;
  put_char(bottom, left, ch);

  for (int c = left + 1; c <= right - 1; ++c) put_char(bottom, c, HBAR);

  ch = char_at(bottom, right);
  if (is_one_of(ch, {CORNLDN, HBAR, JOINUP})) ch = JOINUP;
  else if (is_one_of(ch, {CORNRUP, VBAR})) ch = JOINLF;
  else if (is_one_of(ch, {CORNLUP, JOINDN, CROSS})) ch = CROSS;
  else ch = CORNRDN;
  put_char(bottom, right, ch);
}

SavedRect::SavedRect(int top, int left, int bottom, int right)
    : top_(top), left_(left), bottom_(bottom), right_(right), cells_(nullptr) {
  if (top > bottom || left > right) {
    done_ = true;
    return;
  }
  // Character and attribute for each cell: a box of 8 rows by 16 columns takes 256 bytes.
  const size_t n = static_cast<size_t>(bottom - top + 1) * static_cast<size_t>(right - left + 1) * 2;
  // A refusal of memory gives a null pointer instead of an exception; the box is then still drawn,
  // but what it covered is not brought back.
  cells_ = new (std::nothrow) unsigned char[n];
  if (cells_) read_window(visible_page(), top, left, bottom, right, cells_);
  else done_ = true;  // nothing saved: nothing to restore
}

SavedRect::~SavedRect() {
  // Has no effect after an explicit restore, so whatever was drawn in between is not overwritten
  // when the object goes out of scope.
  restore();
  delete[] cells_;
}

void SavedRect::restore() {
  if (done_) return;
  write_window(visible_page(), top_, left_, bottom_, right_, cells_);
  // Each saved block is written back once at most.
  done_ = true;
}
