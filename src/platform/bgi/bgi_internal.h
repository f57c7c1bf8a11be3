// State shared by the files of the graphics library (not for callers).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/bgi/graphics.h"
#include "platform/video.h"

namespace bgi {

struct ModeInfo {
  int driver, mode;
  int width, height, colors;  // colors: 2, 4 or 16
  int xasp, yasp;             // getaspectratio
  int video_mode;             // value given to pc::set_video_mode
  int bios_mode;              // what the printer layer reads it as
};

struct Stroke { int8_t op, x, y; };  // op 2 move, 3 draw
struct Glyph { std::vector<Stroke> strokes; int width = 0; };
struct StrokedFont {
  char name[5] = {};
  int first = 0;
  int org_to_cap = 0, org_to_base = 0, org_to_dec = 0;
  std::vector<Glyph> glyphs;
  int minx = 0, miny = 0, maxx = 0, maxy = 0;
  const Glyph* glyph(unsigned char c) const {
    int i = int(c) - first;
    return i >= 0 && i < int(glyphs.size()) ? &glyphs[size_t(i)] : nullptr;
  }
};

struct State {
  bool initialized = false;  // initgraph succeeded and closegraph not yet called
  bool in_graphics = false;  // the screen shows the framebuffer
  ModeInfo info{};
  std::vector<uint8_t> fb;
  pc::GraphicsFrame frame;
  int error = grOk;

  viewporttype vp{};
  int color = 15, bkcolor = 0;
  int cpx = 0, cpy = 0;
  int linestyle = SOLID_LINE, thickness = 1;
  unsigned upattern = 0xFFFF, linepattern = 0xFFFF;
  int fillpattern = SOLID_FILL, fillcolor = 15;
  uint8_t userfill[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  int writemode = COPY_PUT;
  textsettingstype text{DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
  int multx = 1, divx = 1, multy = 1, divy = 1;
  palettetype palette{};
};

State& st();
int maxcolor();

// Pixel output of one figure. In copy mode pixels are written at once; in
// exclusive-or mode they are gathered and each distinct pixel is toggled
// once when the figure ends, so that corners, crossing strokes and thick
// lines vanish exactly when the figure is drawn a second time.
class Plotter {
 public:
  explicit Plotter(int color, int mode);
  ~Plotter();
  Plotter(const Plotter&) = delete;
  Plotter& operator=(const Plotter&) = delete;
  // Absolute screen coordinates; clipped to the clip rectangle.
  void plot(int x, int y) {
    if (x < cx1_ || x > cx2_ || y < cy1_ || y > cy2_) return;
    size_t i = size_t(y) * size_t(w_) + size_t(x);
    if (xor_) pending_.push_back(uint32_t(i)); else fb_[i] = c_;
    if (record) record->push_back(uint32_t(i));
  }
  void hspan(int x1, int x2, int y);
  // When set, every pixel index plotted (after clipping) is appended here.
  std::vector<uint32_t>* record = nullptr;

 private:
  uint8_t* fb_;
  int w_, cx1_, cy1_, cx2_, cy2_;
  uint8_t c_;
  bool xor_;
  std::vector<uint32_t> pending_;
};

// Coordinates far outside any screen are held to +-2^30, so sums of
// coordinates and offsets never overflow.
inline int clamp_coord(int64_t v) {
  return int(v < -(int64_t(1) << 30) ? -(1 << 30) : v > (int64_t(1) << 30) ? (1 << 30) : v);
}

// The clip rectangle in absolute coordinates (viewport when clipping, else
// the screen), intersected with the screen.
void clip_rect(int& x1, int& y1, int& x2, int& y2);

// A line between absolute points with the current style and thickness.
void draw_line_abs(Plotter& p, int x1, int y1, int x2, int y2, unsigned pattern, int thickness);

// Fill pattern row for absolute y (bit 0x80 is the leftmost pixel of x%8==0).
uint8_t fill_row(int pattern, int y);
// Fill a horizontal span [x1, x2] at absolute y with the fill settings,
// already clipped.
void fill_span(int x1, int x2, int y);

const StrokedFont* font_for(int number);

// The text layer. `record_text` is told of every text drawn: the
// characters and their absolute boxes along the text (from, to: x of a
// horizontal text, y of a vertical one, each character's own span), the
// cross extent, the anchor outtextxy was given, and the pixels plotted.
struct TextChar { unsigned char ch; int from, to; };
void record_text(const std::vector<TextChar>& chars, int cross1, int cross2, bool vertical,
                 int anchor_x, int anchor_y, std::vector<uint32_t>& pixels);
// The screen was cleared or left: no text any more.
void forget_text();
extern const unsigned char font8x8[256][8];

}  // namespace bgi
