// Graphics library state: modes, detection, the framebuffer, settings,
// viewport, palette and result codes.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bgi/bgi_internal.h"
#include "platform/env.h"
#include "platform/video.h"

namespace bgi {

namespace {

// Every mode the library offers. Video-mode values: those of the BIOS,
// except that CGA 320x200 uses 5 (mode 4 is the splash picture's memory,
// which front ends show from its own buffer) and Hercules 0x87 (7 is the
// monochrome text mode).
const ModeInfo kModes[] = {
    {CGA, CGAC0, 320, 200, 4, 8333, 10000, 0x05, 4},
    {CGA, CGAC1, 320, 200, 4, 8333, 10000, 0x05, 4},
    {CGA, CGAC2, 320, 200, 4, 8333, 10000, 0x05, 4},
    {CGA, CGAC3, 320, 200, 4, 8333, 10000, 0x05, 4},
    {CGA, CGAHI, 640, 200, 2, 4167, 10000, 0x06, 6},
    {EGA, EGALO, 640, 200, 16, 4500, 10000, 0x0E, 0x0E},
    {EGA, EGAHI, 640, 350, 16, 7750, 10000, 0x10, 0x10},
    {HERCMONO, HERCMONOHI, 720, 348, 2, 7500, 10000, 0x87, 7},
    {VGA, VGALO, 640, 200, 16, 4500, 10000, 0x0E, 0x0E},
    {VGA, VGAMED, 640, 350, 16, 7750, 10000, 0x10, 0x10},
    {VGA, VGAHI, 640, 480, 16, 10000, 10000, 0x12, 0x12},
};

const ModeInfo* find_mode(int driver, int mode) {
  for (const ModeInfo& m : kModes)
    if (m.driver == driver && m.mode == mode) return &m;
  return nullptr;
}

// Lets initgraph tell an unknown driver from a known driver with a wrong mode.
bool driver_known(int driver) {
  for (const ModeInfo& m : kModes)
    if (m.driver == driver) return true;
  return false;
}

// EGA 6-bit colour code (bits: b g r B G R) to 0xRRGGBB.
uint32_t ega_rgb(int code) {
  // A channel adds 0xAA for its strong bit and 0x55 for its weak one, giving four levels from 0 to
  // 0xFF.
  auto ch = [code](int hi, int lo) {
    return uint32_t(((code >> hi) & 1) ? 0x55 : 0) + uint32_t(((code >> lo) & 1) ? 0xAA : 0);
  };
  // Bits 5 and 2 make red, 4 and 1 green, 3 and 0 blue: code 20 sets bits 4 and 2, giving
  // 0xAA5500.
  return ch(5, 2) << 16 | ch(4, 1) << 8 | ch(3, 0);
}

// Colour 6 maps to code 20, a brown, where code 6 would give the dark yellow 0xAAAA00.
const signed char kEgaDefault[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
// CGA 320x200 palettes 0-3, as EGA codes: black + three colours.
const signed char kCgaPalettes[4][4] = {
    {0, 58, 60, 62}, {0, 59, 61, 63}, {0, 2, 4, 20}, {0, 3, 5, 7}};

State g_state;

// Handed to the video layer as a callback. Pixels are lent, not copied, and the palette is rebuilt
// at each call, so palette changes show without redrawing. Null when no mode is active.
const pc::GraphicsFrame* frame_source() {
  State& s = g_state;
  if (!s.initialized) return nullptr;
  s.frame.width = s.info.width;
  s.frame.height = s.info.height;
  s.frame.pixels = s.fb.data();
  for (int i = 0; i < 16; ++i) s.frame.palette[i] = 0;
  for (int i = 0; i < s.palette.size && i < 16; ++i) s.frame.palette[i] = ega_rgb(s.palette.colors[i]);
  return &s.frame;
}

// Clears the struct first, so entries past `size` are zero. Two-colour modes get black and code
// 63, which ega_rgb turns into 0xFFFFFF.
void default_palette(const ModeInfo& m, palettetype& p) {
  std::memset(&p, 0, sizeof p);
  if (m.colors == 16) {
    p.size = 16;
    std::memcpy(p.colors, kEgaDefault, 16);
  } else if (m.colors == 4) {
    p.size = 4;
    std::memcpy(p.colors, kCgaPalettes[m.mode & 3], 4);
  } else {
    p.size = 2;
    p.colors[0] = 0;
    p.colors[1] = 63;
  }
}

// The buffer is allocated first, so a failure leaves info and the flags as they were. After that,
// graphdefaults needs the new info, and the frame source is set before the video mode changes,
// when frame_source can already describe the new screen.
bool enter_mode(const ModeInfo& m) {
  State& s = g_state;
  try {
    s.fb.assign(size_t(m.width) * size_t(m.height), 0);
  } catch (...) {
    s.error = grNoLoadMem;
    return false;
  }
  s.info = m;
  forget_text();
  s.initialized = true;
  s.in_graphics = true;
  graphdefaults();
  pc::set_graphics_frame_source(&frame_source);
  pc::set_video_mode(m.video_mode);
  return true;
}

// The adapter the environment names (asked at every detection, as the
// hardware would be probed); the monochrome adapter has Hercules graphics.
bool detect(int& driver, int& mode) {
  std::string v = pc::graph_adapter();
  // No name in the environment means Hercules on a monochrome adapter and VGA otherwise; an
  // unknown name makes detection fail.
  if (v.empty()) v = pc::mono_adapter() ? "herc" : "vga";
  if (v == "vga") { driver = VGA; mode = VGAHI; }
  else if (v == "ega") { driver = EGA; mode = EGAHI; }
  else if (v == "cga") { driver = CGA; mode = CGAHI; }
  else if (v == "cgalo") { driver = CGA; mode = CGAC1; }
  else if (v == "herc") { driver = HERCMONO; mode = HERCMONOHI; }
  else return false;
  return true;
}

}  // namespace

State& st() { return g_state; }
// Serves as a bit mask too, since the modes have 2, 4 or 16 colours: 1, 3 or 15.
int maxcolor() { return g_state.info.colors - 1; }

void clip_rect(int& x1, int& y1, int& x2, int& y2) {
  const State& s = g_state;
  x1 = 0; y1 = 0; x2 = s.info.width - 1; y2 = s.info.height - 1;
  // Bounds are inclusive. With clipping off, a viewport still shifts coordinates but does not
  // limit them.
  if (s.vp.clip) {
    if (s.vp.left > x1) x1 = s.vp.left;
    if (s.vp.top > y1) y1 = s.vp.top;
    if (s.vp.right < x2) x2 = s.vp.right;
    if (s.vp.bottom < y2) y2 = s.vp.bottom;
  }
}

// Takes the framebuffer pointer and clip rectangle once, so a Plotter must not live across a mode
// change or a new viewport.
Plotter::Plotter(int color, int mode) {
  State& s = g_state;
  fb_ = s.fb.data();
  w_ = s.info.width;
  clip_rect(cx1_, cy1_, cx2_, cy2_);
  // An empty x range makes plot and hspan reject everything.
  if (!s.initialized) { cx1_ = 1; cx2_ = 0; }  // nothing to draw on
  c_ = uint8_t(color & maxcolor());
  xor_ = mode == XOR_PUT;
}

Plotter::~Plotter() {
  if (!xor_ || pending_.empty()) return;
  // Sorting puts repeats side by side so each pixel is toggled once; toggled twice, it would
  // return to its old value. Indices 9, 5, 9 become 5, 9, 9 and toggle 5 and 9. UINT32_MAX is no
  // real index, as the largest screen has 307200 pixels.
  std::sort(pending_.begin(), pending_.end());
  uint32_t last = UINT32_MAX;
  for (uint32_t i : pending_) {
    if (i == last) continue;
    last = i;
    fb_[i] ^= c_;
  }
}

void Plotter::hspan(int x1, int x2, int y) {
  if (y < cy1_ || y > cy2_) return;
  if (x1 < cx1_) x1 = cx1_;
  if (x2 > cx2_) x2 = cx2_;
  // Covers spans wholly outside the clip and reversed ones; the memset length below relies on it.
  if (x1 > x2) return;
  size_t row = size_t(y) * size_t(w_);
  if (record)
    for (int x = x1; x <= x2; ++x) record->push_back(uint32_t(row + size_t(x)));
  if (xor_) {
    for (int x = x1; x <= x2; ++x) pending_.push_back(uint32_t(row + size_t(x)));
  } else {
    std::memset(fb_ + row + size_t(x1), c_, size_t(x2 - x1 + 1));
  }
}

}  // namespace bgi

using bgi::st;

// Failures go to both graphresult and *graphdriver, and an unknown driver or mode leaves a running
// mode untouched. With DETECT the given mode is ignored and both chosen values are written back.
// Either pointer may be null.
void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver*/) {
  bgi::State& s = st();
  int driver = graphdriver ? *graphdriver : DETECT;
  int mode = graphmode ? *graphmode : 0;
  if (driver == DETECT) {
    if (!bgi::detect(driver, mode)) {
      s.error = grNotDetected;
      if (graphdriver) *graphdriver = grNotDetected;
      return;
    }
  } else if (!bgi::driver_known(driver)) {
    s.error = grInvalidDriver;
    if (graphdriver) *graphdriver = grInvalidDriver;
    return;
  }
  const bgi::ModeInfo* m = bgi::find_mode(driver, mode);
  if (!m) {
    s.error = grInvalidMode;
    if (graphdriver) *graphdriver = grInvalidMode;
    return;
  }
  if (!bgi::enter_mode(*m)) {
    if (graphdriver) *graphdriver = s.error;
    return;
  }
  s.error = grOk;
  if (graphdriver) *graphdriver = driver;
  if (graphmode) *graphmode = mode;
}

void closegraph() {
  bgi::State& s = st();
  if (!s.initialized) return;
  // Cleared before the buffer is freed, so frame_source returns null instead of a pointer to freed
  // memory.
  s.initialized = false;
  s.in_graphics = false;
  bgi::forget_text();
  s.fb.clear();
  s.fb.shrink_to_fit();
  pc::set_graphics_frame_source(nullptr);
  pc::set_video_mode(pc::mono_adapter() ? 7 : 3);
}

// Shows text mode but keeps the framebuffer and `initialized`, so drawing still works out of
// sight; setgraphmode returns to graphics with a cleared screen.
void restorecrtmode() {
  bgi::State& s = st();
  if (!s.initialized) { s.error = grNoInitGraph; return; }
  s.in_graphics = false;
  pc::set_video_mode(pc::mono_adapter() ? 7 : 3);
}

// Takes modes of the current driver only. Even the same mode again resets the settings and clears
// the screen, through enter_mode.
void setgraphmode(int mode) {
  bgi::State& s = st();
  if (!s.initialized) { s.error = grNoInitGraph; return; }
  const bgi::ModeInfo* m = bgi::find_mode(s.info.driver, mode);
  if (!m) { s.error = grInvalidMode; return; }
  bgi::enter_mode(*m);
}

int getgraphmode() {
  bgi::State& s = st();
  if (!s.initialized) { s.error = grNoInitGraph; return grNoInitGraph; }
  return s.info.mode;
}

// Searches the mode table; 0 if the driver has no entry.
int getmaxmode() {
  bgi::State& s = st();
  int best = 0;
  for (const bgi::ModeInfo& m : bgi::kModes)
    if (m.driver == s.info.driver && m.mode > best) best = m.mode;
  return best;
}

// Relies on info being set, as size and colours come from it. Clears the framebuffer as well as
// the settings, but leaves `error` alone so a pending code survives.
void graphdefaults() {
  bgi::State& s = st();
  int mc = bgi::maxcolor();
  s.vp = {0, 0, s.info.width - 1, s.info.height - 1, 1};
  s.color = mc;
  s.bkcolor = 0;
  s.cpx = s.cpy = 0;
  s.linestyle = SOLID_LINE;
  s.upattern = s.linepattern = 0xFFFF;
  s.thickness = NORM_WIDTH;
  s.fillpattern = SOLID_FILL;
  s.fillcolor = mc;
  std::memset(s.userfill, 0xFF, 8);
  s.writemode = COPY_PUT;
  s.text = {DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
  s.multx = s.divx = s.multy = s.divy = 1;
  bgi::default_palette(s.info, s.palette);
  std::fill(s.fb.begin(), s.fb.end(), uint8_t(0));
}

// Reading clears the code: a second call gives grOk. Later failures overwrite earlier ones, so ask
// after each call of interest.
int graphresult() {
  bgi::State& s = st();
  int e = s.error;
  s.error = grOk;
  return e;
}

const char* grapherrormsg(int errorcode) {
  switch (errorcode) {
    case grOk: return "No error";
    case grNoInitGraph: return "Graphics not initialized (use initgraph)";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver file not found";
    case grInvalidDriver: return "Invalid device driver";
    case grNoLoadMem: return "Not enough memory for the graphics screen";
    case grNoScanMem: return "Out of memory in scan fill";
    case grNoFloodMem: return "Out of memory in flood fill";
    case grFontNotFound: return "Font file not found";
    case grNoFontMem: return "Not enough memory to load font";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics I/O error";
    case grInvalidFont: return "Invalid font file";
    case grInvalidFontNum: return "Invalid font number";
    case grInvalidVersion: return "Invalid font file version";
    default: return "Unknown graphics error";
  }
}

int getmaxx() { return st().initialized ? st().info.width - 1 : 0; }
int getmaxy() { return st().initialized ? st().info.height - 1 : 0; }
int getmaxcolor() { return st().initialized ? bgi::maxcolor() : 0; }

// Ratio of pixel width to height: 7750 / 10000 in 640x350. Without a mode, pixels count as square.
void getaspectratio(int* xasp, int* yasp) {
  if (xasp) *xasp = st().initialized ? st().info.xasp : 10000;
  if (yasp) *yasp = st().initialized ? st().info.yasp : 10000;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  bgi::State& s = st();
  if (!s.initialized) { s.error = grNoInitGraph; return; }
  // Absolute coordinates, inclusive. A bad rectangle is refused, not trimmed, and the old one
  // stays; clearviewport relies on the viewport lying inside the screen.
  if (left < 0 || top < 0 || right >= s.info.width || bottom >= s.info.height || left > right ||
      top > bottom) {
    s.error = grError;
    return;
  }
  s.vp = {left, top, right, bottom, clip ? 1 : 0};
  s.cpx = s.cpy = 0;
}

void getviewsettings(viewporttype* vp) {
  if (vp) *vp = st().vp;
}

void clearviewport() {
  bgi::State& s = st();
  if (!s.initialized) return;
  for (int y = s.vp.top; y <= s.vp.bottom; ++y)
    std::memset(s.fb.data() + size_t(y) * size_t(s.info.width) + size_t(s.vp.left), 0,
                size_t(s.vp.right - s.vp.left + 1));
  s.cpx = s.cpy = 0;
}

void cleardevice() {
  bgi::State& s = st();
  if (!s.initialized) return;
  std::fill(s.fb.begin(), s.fb.end(), uint8_t(0));
  bgi::forget_text();
  // The position is relative to the viewport, which stays as set.
  s.cpx = s.cpy = 0;
}

void setcolor(int color) {
  bgi::State& s = st();
  // Before initgraph no upper limit is known, so a nonnegative value passes; entering a mode
  // resets the colour anyway.
  if (color < 0 || (s.initialized && color > bgi::maxcolor())) { s.error = grError; return; }
  s.color = color;
}
int getcolor() { return st().color; }

void setbkcolor(int color) {
  bgi::State& s = st();
  if (!s.initialized) return;
  if (color < 0 || color > 15) { s.error = grError; return; }
  s.bkcolor = color;
  // Recolours palette entry 0 and no pixels, so what is drawn in colour 0 changes with the next
  // frame: colour 6 puts code 20 there. Two-colour modes just remember the value.
  if (s.info.colors == 16) s.palette.colors[0] = bgi::kEgaDefault[color];
  else if (s.info.colors == 4) s.palette.colors[0] = bgi::kEgaDefault[color];
}
int getbkcolor() { return st().bkcolor; }

// `color` is a 6-bit EGA code, not a colour number.
void setpalette(int colornum, int color) {
  bgi::State& s = st();
  if (!s.initialized) return;
  if (colornum < 0 || colornum >= s.palette.size || color < 0 || color > 63) {
    s.error = grError;
    return;
  }
  s.palette.colors[colornum] = static_cast<signed char>(color);
}

void getpalette(palettetype* palette) {
  if (palette) *palette = st().palette;
}

void getdefaultpalette(palettetype* palette) {
  if (palette) bgi::default_palette(st().info, *palette);
}

void setlinestyle(int linestyle, unsigned upattern, int thickness) {
  bgi::State& s = st();
  // Indexed by line style; USERBIT_LINE lies past the end and is caught before the lookup.
  static const unsigned kPatterns[4] = {0xFFFF, 0xCCCC, 0xF878, 0xF8F8};
  if (linestyle < SOLID_LINE || linestyle > USERBIT_LINE || thickness < 1 || thickness > 3) {
    s.error = grError;
    return;
  }
  s.linestyle = linestyle;
  s.upattern = upattern & 0xFFFF;
  s.linepattern = linestyle == USERBIT_LINE ? s.upattern : kPatterns[linestyle];
  s.thickness = thickness;
}

void getlinesettings(linesettingstype* ls) {
  if (!ls) return;
  const bgi::State& s = st();
  *ls = {s.linestyle, s.upattern, s.thickness};
}

void setfillstyle(int pattern, int color) {
  bgi::State& s = st();
  if (pattern < EMPTY_FILL || pattern > USER_FILL || color < 0 ||
      (s.initialized && color > bgi::maxcolor())) {
    s.error = grError;
    return;
  }
  s.fillpattern = pattern;
  s.fillcolor = color;
}

// Eight bytes, one per row; they are copied, so the caller's array may go away.
void setfillpattern(const char* upattern, int color) {
  bgi::State& s = st();
  if (!upattern || color < 0 || (s.initialized && color > bgi::maxcolor())) {
    s.error = grError;
    return;
  }
  std::memcpy(s.userfill, upattern, 8);
  s.fillpattern = USER_FILL;
  s.fillcolor = color;
}

void getfillsettings(fillsettingstype* fs) {
  if (fs) *fs = {st().fillpattern, st().fillcolor};
}

void getfillpattern(char* pattern) {
  if (pattern) std::memcpy(pattern, st().userfill, 8);
}

void setwritemode(int mode) {
  bgi::State& s = st();
  if (mode != COPY_PUT && mode != XOR_PUT) { s.error = grError; return; }
  s.writemode = mode;
}

int getwritemode() { return st().writemode; }

// Also 0 after restorecrtmode, though the library is still initialized.
int bgi_bios_mode() { return st().in_graphics ? st().info.bios_mode : 0; }

// Absolute coordinates. Outside the screen it gives 0, which getimage relies on.
int bgi_screen_pixel(int x, int y) {
  const bgi::State& s = st();
  if (!s.initialized || x < 0 || y < 0 || x >= s.info.width || y >= s.info.height) return 0;
  return s.fb[size_t(y) * size_t(s.info.width) + size_t(x)];
}
