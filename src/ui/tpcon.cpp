// The framed-window kit used by the log-linear workbench.
#include "ui/tpcon.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/screen_state.h"
#include "base/_alloc.h"
#include "platform/video.h"
#include "ui/screen.h"

// Draws framed windows straight into the 80x25 text page and keeps the cells each one covers.
// set_window allocates the window and its save buffer, init_window saves the background and draws,
// restore_window puts the background back, and del_window restores and frees. Overlapping windows
// must be closed in the reverse order of opening, because each buffer holds what lay beneath at
// that moment. Positions inside a window count from 1 within its frame, and the frame flag is set
// by init_window, so the same position shifts if it is used earlier. The constant lists the frame
// characters in the order DrawFrame reads them.
const char kSingleFrame[9] = {char(218), char(191), char(196), char(192),
                              char(217), char(196), char(179), char(179), 0};

int VIDEOSEGMENT = 0xB800, CURRENTWIDTH = 80, MAPCOLORS = 1, CURRENTMODE = 2, DIRECTVIDEO = 1,
    CHECKSNOW = 0;

namespace {

// Shadows stop at row 24, so row 25 keeps its colours.
constexpr int kLastShadowRow = 24;

// A row is 80 cells of two bytes, character then attribute: row 2, column 3 lies at 160 + 4 = 164.
unsigned char* cell(int row, int col) { return pc::text_page() + (row - 1) * 160 + (col - 1) * 2; }
bool on_screen(int row, int col) { return row >= 1 && row <= 25 && col >= 1 && col <= 80; }

int out_attr(int attr) { return ADAPTER == 2 ? trcolor_ega_herc1(attr) : attr; }

// A negative attr keeps the colour already on the screen. Cells off the screen are skipped, so
// callers may pass positions beyond the edges.
void put(int row, int col, int ch, int attr) {
  if (!on_screen(row, col)) return;
  unsigned char* c = cell(row, col);
  c[0] = static_cast<unsigned char>(ch);
  if (attr >= 0) c[1] = static_cast<unsigned char>(out_attr(attr));
}
int get_ch(int row, int col) { return on_screen(row, col) ? cell(row, col)[0] : 0; }

// Shadow strips of a window: right strip and bottom row, clipped.
struct Strips {
  int rx1, rx2, ry1, ry2;  // right strip (empty when rx1 > rx2)
  int bx1, bx2, by;        // bottom row (empty when bx1 > bx2)
};
// For columns 10-20 and rows 5-8 the right strip is columns 21-22, rows 6-9, and the bottom row is
// row 9, columns 12-20. The corner belongs to the right strip alone, so no cell is saved twice.
Strips strips(const TextWindow* w) {
  Strips s;
  s.rx1 = w->x2 + 1;
  // With x2 = 80 the strip would start at 81 and end at 80, which counts as empty.
  s.rx2 = std::min(w->x2 + 2, 80);
  s.ry1 = w->y1 + 1;
  s.ry2 = std::min(w->y2 + 1, kLastShadowRow);
  s.by = w->y2 + 1;
  s.bx1 = w->x1 + 2;
  // An end column of 0 makes the bottom row empty when it would fall below the last shadow row.
  s.bx2 = s.by <= kLastShadowRow ? w->x2 : 0;
  return s;
}
size_t rect_cells(int x1, int y1, int x2, int y2) {
  return x1 > x2 || y1 > y2 ? 0 : size_t(x2 - x1 + 1) * size_t(y2 - y1 + 1);
}
// Must count the same cells that save_window writes. The window in the example above has 44 cells,
// 8 in the right strip and 9 in the bottom row: 61 cells, or 122 bytes.
size_t buffer_bytes(const TextWindow* w, bool shadow) {
  size_t n = rect_cells(w->x1, w->y1, w->x2, w->y2);
  if (shadow) {
    Strips s = strips(w);
    n += rect_cells(s.rx1, s.ry1, s.rx2, s.ry2) + rect_cells(s.bx1, s.by, s.bx2, s.by);
  }
  return 2 * n;
}

int framed(const TextWindow* w) { return (w->flags & kFramed) ? 1 : 0; }

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(8)); }

}  // namespace

void alik_text_init() {
  VIDEOSEGMENT = ADAPTER == 2 ? 0xB000 : 0xB800;
  CURRENTWIDTH = 80;
  MAPCOLORS = 1;
  CURRENTMODE = 2;
  DIRECTVIDEO = 1;
  CHECKSNOW = 0;
}

// Reduces both colours through the table and keeps the blink bit. In mode 2, 0x1E becomes
// foreground 15 on background 1, that is 0x1F.
int MapColor(int attr) {
  static const int table[16] = {0, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 15, 15};
  if (!MAPCOLORS || (CURRENTMODE != 0 && CURRENTMODE != 2 && CURRENTMODE != 7)) return attr;
  int blink = attr & 0x80;
  int fg = table[attr & 15];
  int bg = table[(attr >> 4) & 7];
  if (CURRENTMODE == 7) {
    bg &= 7;
    // Mode 7 keeps either a foreground on black or black on 7: 0x1E gives 0x0F and 0x70 stays
    // 0x70. When both are 0 the attribute is left at 0.
    if (fg || bg) {
      if (fg && bg != 7) bg = 0;
      else { fg = 0; bg = 7; }
    }
  }
  return fg | bg << 4 | blink;
}

// Returns the position after the last cell, so several rectangles can be packed one after another
// in one buffer.
unsigned char* SaveRectangle(int x1, int y1, int x2, int y2, unsigned char* cursor) {
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c) {
      if (on_screen(r, c)) std::memcpy(cursor, cell(r, c), 2);
      // The position advances for cells off the screen too, which keeps the layout equal to the
      // one RestoreRectangle reads.
      cursor += 2;
    }
  return cursor;
}

const unsigned char* RestoreRectangle(int x1, int y1, int x2, int y2, const unsigned char* cursor) {
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c) {
      if (on_screen(r, c)) std::memcpy(cell(r, c), cursor, 2);
      cursor += 2;
    }
  return cursor;
}

TextWindow* set_window(int x1, int y1, int x2, int y2, int background, int foreground, int shadow) {
  // Rejecting bad coordinates here also guarantees that they fit the byte fields of the window.
  if (x1 < 1 || y1 < 1 || x2 > 80 || y2 > 25 || x2 < x1 || y2 < y1) return nullptr;
  TrackedArray<TextWindow> w(1, "tpcon", __LINE__);
  if (!w) return nullptr;
  w[0] = set_boxw(x1, y1, x2, y2, background, foreground);
  if (shadow) w[0].flags |= kShadow;
  // The size is computed from the coordinates, so the window must be filled in first.
  TrackedArray<unsigned char> buffer(buffer_bytes(w.get(), shadow != 0), "tpcon", __LINE__);
  if (!buffer) return nullptr;
  w[0].buffer = buffer.release();
  // Both blocks pass to the caller only after both allocations succeeded; del_window frees them.
  return w.release();
}

// Builds a window by value without a save buffer, so it can be drawn, but save_window and
// restore_window do nothing for it.
TextWindow set_boxw(int x1, int y1, int x2, int y2, int background, int foreground) {
  TextWindow w{};
  w.x1 = uint8_t(x1);
  w.y1 = uint8_t(y1);
  w.x2 = uint8_t(x2);
  w.y2 = uint8_t(y2);
  // Foreground 15 on background 1 gives 0x1F. A background of 8 or more sets the top bit, the one
  // MapColor treats as blink.
  w.attr = uint8_t((foreground & 15) | (background & 15) << 4);
  w.flags = 0;
  w.buffer = nullptr;
  return w;
}

void save_window(TextWindow* w) {
  if (!w || !w->buffer) return;
  // The order is window, right strip, bottom row; restore_window must read the buffer back in the
  // same order.
  unsigned char* p = SaveRectangle(w->x1, w->y1, w->x2, w->y2, w->buffer);
  if (w->flags & kShadow) {
    Strips s = strips(w);
    if (s.rx1 <= s.rx2) p = SaveRectangle(s.rx1, s.ry1, s.rx2, s.ry2, p);
    if (s.bx1 <= s.bx2) SaveRectangle(s.bx1, s.by, s.bx2, s.by, p);
  }
}

void init_window(TextWindow* w, const char* frame_chars, int frame_attr, int animate) {
  if (!w) return;
  // The background must be saved before the first cell is drawn. Calling this again on a shown
  // window would save the window's own cells instead.
  save_window(w);
  bool frame = frame_chars && frame_chars[0];
  if (frame) w->flags |= kFramed;
  int width = w->x2 - w->x1 + 1, height = w->y2 - w->y1 + 1;
  if (animate && (width >= 3 || height >= 3)) {
    w->flags |= kAnimate;
    int hw = width / 2, hh = height / 2;
    int cx = w->x1 + hw, cy = w->y1 + hh;
    // The opening boxes start at about an eighth of the half width and double: a width of 40 gives
    // hw = 20 and steps of 2, 4 and 8 before the full window is drawn.
    int dx = hw >= 72 ? 8 : std::max(1, hw / 8);
    int dy = hh >= 32 ? 3 : std::max(1, hh / 8);
    for (int i = 0; i < 3 && (dx < hw || dy < hh); ++i) {
      // One direction can reach its full size before the other, so each box is held within the
      // window.
      int ax1 = std::max<int>(w->x1, cx - dx), ax2 = std::min<int>(w->x2, cx + dx);
      int ay1 = std::max<int>(w->y1, cy - dy), ay2 = std::min<int>(w->y2, cy + dy);
      DisplayRectangle(ax1, ay1, ax2, ay2, w->attr);
      if (frame) DrawFrame(ax1, ay1, ax2, ay2, frame_attr, frame_chars);
      pause_briefly();
      dx *= 2;
      dy *= 2;
    }
  }
  DisplayRectangle(w->x1, w->y1, w->x2, w->y2, w->attr);
  if (frame) DrawFrame(w->x1, w->y1, w->x2, w->y2, frame_attr, frame_chars);
  if (w->flags & kShadow) {
    Strips s = strips(w);
    // The shadow changes colours only, so the characters beneath it stay visible.
    int a = MapColor(7);
    if (s.rx1 <= s.rx2) SetRectangleAttribute(s.rx1, s.ry1, s.rx2, s.ry2, a);
    if (s.bx1 <= s.bx2) SetRectangleAttribute(s.bx1, s.by, s.bx2, s.by, a);
  }
  w->flags |= kShown;
}

int restore_window(TextWindow* w) {
  // The shown flag stops a second restore from painting an outdated background over newer output.
  if (!w || !(w->flags & kShown) || !w->buffer) return 0;
  const unsigned char* p = RestoreRectangle(w->x1, w->y1, w->x2, w->y2, w->buffer);
  if (w->flags & kShadow) {
    Strips s = strips(w);
    if (s.rx1 <= s.rx2) p = RestoreRectangle(s.rx1, s.ry1, s.rx2, s.ry2, p);
    if (s.bx1 <= s.bx2) RestoreRectangle(s.bx1, s.by, s.bx2, s.by, p);
  }
  w->flags &= uint8_t(~kShown);
  return 1;
}

void del_window(TextWindow* w) {
  if (!w) return;
  // The restore reads the save buffer, so it has to come before the buffer is freed.
  restore_window(w);
  if (w->buffer) _free(w->buffer, "tpcon", __LINE__);
  _free(w, "tpcon", __LINE__);
}

void SetRectangleAttribute(int x1, int y1, int x2, int y2, int attr) {
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c)
      if (on_screen(r, c)) cell(r, c)[1] = static_cast<unsigned char>(out_attr(attr));
}

void DisplayRectangle(int x1, int y1, int x2, int y2, int attr) {
  for (int r = y1; r <= y2; ++r)
    for (int c = x1; c <= x2; ++c) put(r, c, ' ', attr);
}

// Character order: top left, top right, top edge, bottom left, bottom right, bottom edge, left
// side, right side. A rectangle less than two cells wide or high draws nothing.
void DrawFrame(int x1, int y1, int x2, int y2, int attr, const char* f) {
  if (!f || !f[0] || x2 <= x1 || y2 <= y1) return;
  auto ch = [&](int i) { return static_cast<unsigned char>(f[i]); };
  put(y1, x1, ch(0), attr);
  put(y1, x2, ch(1), attr);
  put(y2, x1, ch(3), attr);
  put(y2, x2, ch(4), attr);
  for (int c = x1 + 1; c < x2; ++c) {
    put(y1, c, ch(2), attr);
    put(y2, c, ch(5), attr);
  }
  for (int r = y1 + 1; r < y2; ++r) {
    put(r, x1, ch(6), attr);
    put(r, x2, ch(7), attr);
  }
}

void DrawFrame_in_window(const TextWindow* w, int x1, int y1, int x2, int y2, int attr,
                         const char* frame_chars) {
  // With x1 = 10, inner column 1 is screen column 11 in a framed window and 10 in an unframed one.
  int fx = w->x1 + framed(w) - 1, fy = w->y1 + framed(w) - 1;
  DrawFrame(fx + x1, fy + y1, fx + x2, fy + y2, attr, frame_chars);
}

void clear_window(const TextWindow* w) {
  int f = framed(w);
  // Only the inside is blanked, so the frame stays.
  DisplayRectangle(w->x1 + f, w->y1 + f, w->x2 - f, w->y2 - f, w->attr);
}

int window_width(const TextWindow* w) { return w->x2 - w->x1 + 1 - 2 * framed(w); }
int window_height(const TextWindow* w) { return w->y2 - w->y1 + 1 - 2 * framed(w); }

// Text is cut at the inner right edge and does not wrap. An attr of 0 keeps the existing colours.
void fast_write_window(const TextWindow* w, int row, int col, int attr, const char* text) {
  if (!text || row < 1 || row > window_height(w) || col < 1) return;
  int f = framed(w);
  int r = w->y1 + f + row - 1;
  int right = w->x2 - f;
  for (int c = w->x1 + f + col - 1; *text && c <= right; ++c, ++text)
    put(r, c, static_cast<unsigned char>(*text), attr ? attr : -1);
}

void change_window_attr(const TextWindow* w, int attr) {
  int f = framed(w);
  SetRectangleAttribute(w->x1 + f, w->y1 + f, w->x2 - f, w->y2 - f, attr);
}

void change_in_window_attr(const TextWindow* w, int row, int col, int length, int attr) {
  if (row < 1 || row > window_height(w) || col < 1 || length <= 0) return;
  int f = framed(w);
  int r = w->y1 + f + row - 1;
  int c1 = w->x1 + f + col - 1;
  int c2 = std::min(c1 + length - 1, w->x2 - f);
  SetRectangleAttribute(c1, r, c2, r, attr);
}

// Looks at what each cell already holds: an end on a single or double vertical line becomes a tee,
// and a crossing inside the line becomes a cross (197).
void draw_hline(int row, int x1, int x2, int attr) {
  if (x2 < x1) return;
  for (int c = x1; c <= x2; ++c) {
    int old = get_ch(row, c);
    int ch = 196;
    if (c == x1) ch = old == 179 ? 195 : old == 186 ? 199 : 196;
    else if (c == x2) ch = old == 179 ? 180 : old == 186 ? 182 : 196;
    else ch = (old == 179 || old == 197) ? 197 : 196;
    put(row, c, ch, attr);
  }
}

// Only the ends are joined, to single or double horizontal lines; inner cells are overwritten with
// a plain bar. Where lines should cross, draw the vertical one first and let draw_hline make the
// cross.
void draw_vline(int y1, int y2, int col, int attr) {
  if (y2 < y1) return;
  for (int r = y1; r <= y2; ++r) {
    int old = get_ch(r, col);
    int ch = 179;
    if (r == y1) ch = old == 196 ? 194 : old == 205 ? 209 : 179;
    else if (r == y2) ch = old == 196 ? 193 : old == 205 ? 207 : 179;
    put(r, col, ch, attr);
  }
}

void draw_in_window_hline(const TextWindow* w, int row, int x1, int x2, int attr) {
  // In a framed window position 0 is the frame itself, so a line starting at 0 joins its left
  // side.
  int fx = w->x1 + framed(w) - 1, fy = w->y1 + framed(w) - 1;
  draw_hline(fy + row, fx + x1, fx + x2, attr);
}

void draw_in_window_vline(const TextWindow* w, int y1, int y2, int col, int attr) {
  int fx = w->x1 + framed(w) - 1, fy = w->y1 + framed(w) - 1;
  draw_vline(fy + y1, fy + y2, fx + col, attr);
}

void write_window_title(const TextWindow* w, const char* text, int attr) {
  int len = int(std::strlen(text));
  // In columns 10-29 a title of 6 characters starts at 10 + (19 - 6 + 1) / 2 = 17. A longer title
  // starts left of the window and is cut at both ends by the test below.
  int start = w->x1 + (w->x2 - w->x1 - len + 1) / 2;
  for (int i = 0; i < len; ++i)
    if (start + i >= w->x1 && start + i <= w->x2)
      put(w->y1, start + i, static_cast<unsigned char>(text[i]), attr ? attr : -1);
}

void flow(int total, int current, int y1, int y2, int col, int attr) {
  // An empty list would divide by zero, so it is drawn with the thumb at the top.
  if (total <= 0) {
    total = 1;
    current = 0;
  }
  // Position 1 counts as the start, so the first of a short list still puts the thumb on y1.
  if (current == 1) current = 0;
  current = std::clamp(current, 0, total);
  // For rows 5-15, item 50 of 100 gives 5 + 10 * 50 / 100 = 10. The product is taken in 64 bits so
  // that large lists do not overflow.
  int thumb = y1 + int((long long)(y2 - y1) * current / total);
  for (int r = y1; r <= y2; ++r) put(r, col, r == thumb ? 178 : 177, attr);
}
