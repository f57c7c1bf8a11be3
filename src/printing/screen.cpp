// Reading the graphics screen for the printer: supported video modes,
// pixels, colour patterns, and the dot lines of the scaled picture.
#include "printing/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/_alloc.h"
#include "platform/bgi/graphics.h"
#include "platform/video.h"

namespace {

struct ModeRow {
  int mode, maxx, maxy, colors, aspect;
};

// The graphics modes the printer can read.
constexpr ModeRow kModes[] = {
    {4, 319, 199, 4, 8333},     {5, 319, 199, 4, 8333},     {6, 639, 199, 2, 4167},
    {7, 719, 347, 2, 7500},     {0x0D, 319, 199, 16, 8333}, {0x0E, 639, 199, 16, 4500},
    {0x0F, 639, 349, 4, 7750},  {0x10, 639, 349, 16, 7750}, {0x11, 639, 479, 2, 10000},
    {0x12, 639, 479, 16, 10000}, {0x13, 319, 199, 16, 8333},
};

using Pattern = uint8_t[8];


constexpr Pattern kDefault16[16] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x24, 0x12, 0x09, 0x84, 0x42, 0x21, 0x90, 0x48},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x30, 0x18, 0x0C, 0x06, 0x03, 0x81, 0xC0, 0x60},
    {0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA},
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

constexpr Pattern kDefault4[4] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

constexpr Pattern kDefault2[2] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

Pattern g_fill[16];
int g_colors = 16;
int g_mode = 0;      // mode of the last getDisplayInfo
bool g_graphics = false;  // pixels come from the graphics library

// The bit-line generator.
struct Generator {
  BitMapLayout lay{};
  bool ready = false;
  int next_dot = 0;       // dot line getLine returns next
  int across = 0;         // pixels of one screen line
  uint8_t* colors = nullptr;  // one screen line
  uint8_t* lines = nullptr;   // v dot lines of line_bytes
  int produced_line = -1;     // screen line held in `lines`
};
Generator g_gen;

// Pixel i of screen line s of the rectangle.
int line_pixel(const BitMapLayout& l, int s, int i) {
  if (l.upright) return readScreenPixel(l.x1 + i, l.y1 + s);
  return readScreenPixel(l.x1 + s, l.y2 - i);
}

// Set dots [a, b] of a line to the pattern byte (byte-aligned across the
// page, so adjacent areas of one colour join seamlessly).
void set_run(uint8_t* line, int a, int b, uint8_t pattern) {
  if (pattern == 0 || a > b) return;
  int first = a >> 3, last = b >> 3;
  const uint8_t head = static_cast<uint8_t>(0xFF >> (a & 7));
  const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - (b & 7)));
  if (first == last) {
    line[first] |= pattern & head & tail;
    return;
  }
  line[first] |= pattern & head;
  for (int k = first + 1; k < last; ++k) line[k] |= pattern;
  line[last] |= pattern & tail;
}

void produce(int s) {
  Generator& g = g_gen;
  const BitMapLayout& l = g.lay;
  for (int i = 0; i < g.across; ++i) g.colors[i] = static_cast<uint8_t>(line_pixel(l, s, i));
  const size_t bytes = static_cast<size_t>(l.line_bytes);
  std::memset(g.lines, 0, bytes * static_cast<size_t>(l.v));
  for (int j = 0; j < l.v; ++j) {
    const int dot = l.top + s * l.v + j;
    if (dot > l.bottom) break;
    uint8_t* line = g.lines + bytes * static_cast<size_t>(j);
    int i = 0;
    while (i < g.across) {
      int k = i;
      while (k + 1 < g.across && g.colors[k + 1] == g.colors[i]) ++k;
      const long a = l.left + static_cast<long>(i) * l.h;
      if (a > l.right) break;
      const long b = std::min<long>(l.right, l.left + static_cast<long>(k + 1) * l.h - 1);
      set_run(line, static_cast<int>(a), static_cast<int>(b), g_fill[g.colors[i] & 15][dot & 7]);
      i = k + 1;
    }
  }
  g.produced_line = s;
}

}  // namespace

int getDisplayInfo(DisplayInfo* info) {
  int mode = bgi_bios_mode();
  g_graphics = mode != 0;
  // With graphics closed only the mode-4 picture page can be read (a text
  // mode is never a picture, even mode 7).
  if (!g_graphics) mode = pc::video_mode();
  DisplayInfo d{mode, 255, 0, 0, 9000, 7000, 10000, 2};
  for (const ModeRow& r : kModes) {
    if (r.mode != mode) continue;
    if (!g_graphics && mode != 4) break;
    d.supported = 0;
    d.maxx = r.maxx;
    d.maxy = r.maxy;
    d.colors = r.colors;
    d.aspect = r.aspect;
    // The graphics library's own size wins where it differs.
    if (g_graphics) {
      d.maxx = getmaxx();
      d.maxy = getmaxy();
    }
  }
  g_mode = mode;
  if (d.supported == 0) g_colors = d.colors;
  if (info) *info = d;
  return d.supported;
}

int readScreenPixel(int x, int y) {
  if (g_graphics) return bgi_screen_pixel(x, y) & (g_colors - 1);
  if (g_mode != 4 || x < 0 || y < 0 || x > 319 || y > 199) return 0;
  // Two interleaved banks of 8192 bytes, 80 bytes a line, 2 bits a pixel.
  const uint8_t* mem = pc::cga_memory();
  const uint8_t b = mem[(y & 1) * 8192 + (y >> 1) * 80 + (x >> 2)];
  return (b >> (6 - 2 * (x & 3))) & 3;
}

void resetColorFills(int colors) {
  if (colors != 2 && colors != 4 && colors != 16) return;
  g_colors = colors;
  std::memset(g_fill, 0, sizeof g_fill);
  const Pattern* table = colors == 16 ? kDefault16 : colors == 4 ? kDefault4 : kDefault2;
  for (int c = 0; c < colors; ++c) std::memcpy(g_fill[c], table[c], 8);
}

void SetColorFill(int color, int pattern, const uint8_t* own) {
  // A chart may name colours a two- or four-colour mode lacks: they never
  // occur on its screen, so they are ignored.
  if (color < 0 || color >= g_colors) return;
  if (const unsigned char* standard = bgi_fill_pattern(pattern)) {
    std::memcpy(g_fill[color], standard, 8);
  } else if (pattern == 12 && own) {
    std::memcpy(g_fill[color], own, 8);
  }
}

void SetAllFill(const uint8_t (*table)[8]) {
  if (!table) return;
  if (g_colors != 2 && g_colors != 4 && g_colors != 16) {
    std::fputs("*** Error number of color in function SetAllFill. \n", stderr);
    return;
  }
  for (int c = 0; c < g_colors; ++c) std::memcpy(g_fill[c], table[c], 8);
}

const uint8_t* colorFill(int color) { return g_fill[color & 15]; }

int setBitMap(const BitMapLayout& layout) {
  clearBitMap();
  Generator& g = g_gen;
  g.lay = layout;
  g.lay.h = std::max(1, layout.h);
  g.lay.v = std::max(1, layout.v);
  g.across = layout.upright ? layout.x2 - layout.x1 + 1 : layout.y2 - layout.y1 + 1;
  if (g.across < 1 || layout.line_bytes < 1) return 0;
  g.colors = static_cast<uint8_t*>(_malloc(static_cast<size_t>(g.across), "screen", 210));
  g.lines = static_cast<uint8_t*>(
      _malloc(static_cast<size_t>(layout.line_bytes) * static_cast<size_t>(g.lay.v), "screen", 211));
  if (!g.colors || !g.lines) {
    clearBitMap();
    return 0;
  }
  g.ready = true;
  g.next_dot = 0;
  g.produced_line = -1;
  return 1;
}

const uint8_t* getLine() {
  Generator& g = g_gen;
  if (!g.ready) return nullptr;
  const int dot = g.next_dot++;
  const BitMapLayout& l = g.lay;
  if (dot < l.top || dot > l.bottom) return nullptr;
  const int s = (dot - l.top) / l.v;
  const int lines = l.upright ? l.y2 - l.y1 + 1 : l.x2 - l.x1 + 1;
  if (s >= lines) return nullptr;
  if (s != g.produced_line) produce(s);
  return g.lines + static_cast<size_t>(l.line_bytes) * static_cast<size_t>((dot - l.top) % l.v);
}

void clearBitMap() {
  Generator& g = g_gen;
  if (g.colors) _free(g.colors, "screen", 210);
  if (g.lines) _free(g.lines, "screen", 211);
  g.colors = nullptr;
  g.lines = nullptr;
  g.ready = false;
  g.produced_line = -1;
}
