// Text: the stroked-font file loader and registry, the 8x8 bitmap font,
// text style, justification, directions, scaling and text metrics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/bgi/bgi_internal.h"
#include "platform/dos.h"

namespace bgi {

namespace {

// Draws and measures text in two ways: with stroked fonts, parsed from font images into a registry
// indexed by font number, and with an 8x8 bitmap font when the chosen number has no stroked font.
// An image is parsed completely before it is stored; settextstyle then selects by number, and
// drawing and metrics look the number up again through font_for. Style, justification and scale
// live in the shared State, so set them before measuring or drawing. Both renderers plot through a
// Plotter and then report to record_text.
constexpr int kMaxFonts = 21;  // 1-10 by header name, 11-20 user fonts
constexpr size_t kMaxStrokes = 4096;  // per glyph; more means a broken file
// Indexed by font number; a null entry is free, and entry 0 stays empty because 0 is the bitmap
// font. Storing into a used slot destroys the old font, so do not keep pointers from font_for
// across a registration.
std::unique_ptr<StrokedFont> g_fonts[kMaxFonts];
std::string g_user_names[kMaxFonts];

const char* const kNames[11] = {"", "TRIP", "LITT", "SANS", "GOTH", "SCRI",
                                "SIMP", "TSCR", "LCOM", "EURO", "BOLD"};

// Scale of stroked text for sizes 1-10 (size 4 is the font's own size).
const int kMul[11] = {1, 3, 2, 3, 1, 4, 5, 2, 5, 3, 4};
const int kDiv[11] = {1, 5, 3, 4, 1, 3, 3, 1, 2, 1, 1};

int rd16(const uint8_t* p) { return p[0] | p[1] << 8; }
// Sign-extends the low seven bits and ignores bit 7, which carries half of the opcode: 0x3F gives
// 63, 0x40 gives -64 and 0x7F gives -1.
int sx7(uint8_t b) { return (b & 0x40) ? int(b & 0x7F) - 128 : int(b & 0x7F); }

// Parses a font file image of `len` bytes; every offset is checked against
// the image, so a damaged file gives a code and never a bad read.
int parse_font(const uint8_t* d, size_t len, StrokedFont& f) {
  if (len < 4 || std::memcmp(d, "PK\b\b", 4) != 0) return grInvalidFont;
  size_t p = 4;
  while (p < len && p < 512 && d[p] != 0x1A) ++p;
  if (p >= len || d[p] != 0x1A) return grInvalidFont;
  ++p;
  if (p + 12 > len) return grInvalidFont;
  size_t hs = size_t(rd16(d + p));
  std::memcpy(f.name, d + p + 2, 4);
  f.name[4] = 0;
  size_t ds = size_t(rd16(d + p + 6));
  int major = d[p + 8];
  if (major < 1 || major > 2) return grInvalidVersion;
  if (hs < p + 12 || hs + 16 > len) return grInvalidFont;
  size_t end = std::min(len, hs + ds);
  if (end < hs + 16 || d[hs] != '+') return grInvalidFont;
  int n = rd16(d + hs + 1);
  f.first = d[hs + 4];
  size_t so = size_t(rd16(d + hs + 5));
  f.org_to_cap = int(int8_t(d[hs + 8]));
  f.org_to_base = int(int8_t(d[hs + 9]));
  f.org_to_dec = int(int8_t(d[hs + 10]));
  if (n < 1 || f.first + n > 256) return grInvalidFont;
  // Two tables follow the 16-byte data header: n two-byte stroke offsets, then n one-byte widths.
  // With hs = 128 and n = 100 they start at 144 and 344, and the widths end at 444.
  size_t offs = hs + 16, widths = offs + 2 * size_t(n);
  if (widths + size_t(n) > end || hs + so > end) return grInvalidFont;
  f.glyphs.assign(size_t(n), Glyph{});
  bool any = false;
  for (int i = 0; i < n; ++i) {
    Glyph& g = f.glyphs[size_t(i)];
    g.width = d[widths + size_t(i)];
    size_t q = hs + so + size_t(rd16(d + offs + 2 * size_t(i)));
    for (;;) {
      // Checked before each pair, since a glyph ends only at opcode 0 and a damaged one might
      // never reach it.
      if (q + 2 > end || g.strokes.size() >= kMaxStrokes) return grInvalidFont;
      // The two top bits form the opcode, x's bit first: bytes 0x85 0x03 give op 2, a move to (5,
      // 3); bytes 0x85 0x83 give op 3, a draw to the same point.
      int op = (d[q] >> 7) << 1 | (d[q + 1] >> 7);
      int x = sx7(d[q]), y = sx7(d[q + 1]);
      q += 2;
      if (op == 0) break;
      if (op == 1) continue;  // scan marker: no pen action
      g.strokes.push_back({int8_t(op), int8_t(x), int8_t(y)});
      if (!any) { f.minx = f.maxx = x; f.miny = f.maxy = y; any = true; }
      f.minx = std::min(f.minx, x); f.maxx = std::max(f.maxx, x);
      f.miny = std::min(f.miny, y); f.maxy = std::max(f.maxy, y);
    }
  }
  return grOk;
}

// 0 can mean "unknown name" because it is never a stroked font's number.
int number_for_name(const char* name) {
  for (int i = 1; i <= 10; ++i)
    if (std::strncmp(name, kNames[i], 4) == 0) return i;
  return 0;
}

int free_user_slot() {
  for (int i = 11; i < kMaxFonts; ++i)
    if (!g_fonts[i]) return i;
  return 0;
}

struct Scale { int mx, dx, my, dy; };

Scale text_scale() {
  const State& s = st();
  int size = s.text.charsize;
  if (size == USER_CHAR_SIZE) return {s.multx, s.divx, s.multy, s.divy};
  if (size > 10) size = 10;
  return {kMul[size], kDiv[size], kMul[size], kDiv[size]};
}

// Goes through double so the product cannot overflow an int, and rounds to nearest: 7 units at 3/5
// make 4.2, giving 4; 8 units make 4.8, giving 5.
int scaled(int v, int mul, int div) {
  return int(std::lround(double(v) * mul / div));
}

// Adds the widths in font units and scales the sum once, dropping the fraction. Characters the
// font lacks add nothing, matching draw_stroked, which skips them.
int stroked_width(const StrokedFont& f, const char* text, const Scale& sc) {
  long sum = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    if (const Glyph* g = f.glyph(*c)) sum += g->width;
  return int(sum * sc.mx / sc.dx);
}

int bitmap_size() {
  int size = st().text.charsize;
  return size < 1 ? 1 : size > 10 ? 10 : size;
}

void draw_stroked(const StrokedFont& f, int x, int y, const char* text) {
  State& s = st();
  Scale sc = text_scale();
  int w = stroked_width(f, text, sc);
  int cap = scaled(f.org_to_cap, sc.my, sc.dy), dec = scaled(f.org_to_dec, sc.my, sc.dy);
  // Offset from anchor to baseline for vertical text, where a glyph's up points to smaller x. With
  // cap 20 and dec -7, LEFT_TEXT puts the baseline 20 right of the anchor, RIGHT_TEXT 7 left of
  // it, and centring 6 right.
  auto cross = [&](int j) { return j == LEFT_TEXT ? cap : j == RIGHT_TEXT ? dec : (cap + dec) / 2; };
  bool vert = s.text.direction == VERT_DIR;
  int ax = clamp_coord(int64_t(x) + s.vp.left), ay = clamp_coord(int64_t(y) + s.vp.top);
  int start, base;
  if (!vert) {
    start = ax - (s.text.horiz == CENTER_TEXT ? w / 2 : s.text.horiz == RIGHT_TEXT ? w : 0);
    int vj = s.text.vert;  // TOP_TEXT puts the capitals' top at y
    base = ay + (vj == TOP_TEXT ? cap : vj == BOTTOM_TEXT ? dec : (cap + dec) / 2);
  } else {
    // Vertical text runs upward, toward smaller y, so TOP_TEXT starts a full width below the
    // anchor.
    start = ay + (s.text.vert == TOP_TEXT ? w : s.text.vert == CENTER_TEXT ? w / 2 : 0);
    base = ax + cross(s.text.horiz);
  }
  std::vector<uint32_t> pixels;
  std::vector<TextChar> chars;
  {
    // The block ends the Plotter's life before record_text runs, so exclusive-or pixels have
    // reached the framebuffer by then.
    Plotter p(s.color, s.writemode);
    p.record = &pixels;
    long cum = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
      const Glyph* g = f.glyph(*c);
      if (!g) continue;
      // Scaling running totals rather than single widths keeps rounding errors from adding up: two
      // widths of 7 at 3/5 give edges 0, 4 and 8, so the horizontal boxes cover offsets 0-3 and
      // 4-7.
      const int a0 = scaled(int(cum), sc.mx, sc.dx), a1 = scaled(int(cum + g->width), sc.mx, sc.dx);
      if (vert) chars.push_back({*c, start - a1 + 1, start - a0});
      else chars.push_back({*c, start + a0, start + a1 - 1});
      int px = 0, py = 0;
      for (const Stroke& k : g->strokes) {
        int along = scaled(int(cum + k.x), sc.mx, sc.dx), up = scaled(k.y, sc.my, sc.dy);
        int nx = vert ? base - up : start + along;
        int ny = vert ? start - along : base - up;
        if (k.op == 3) draw_line_abs(p, px, py, nx, ny, 0xFFFF, 1);
        px = nx;
        py = ny;
      }
      cum += g->width;
    }
  }
  // Capitals' top to the descenders' bottom, across the text.
  if (vert) record_text(chars, base - cap, base - dec, true, ax, ay, pixels);
  else record_text(chars, base - cap, base - dec, false, ax, ay, pixels);
}

void draw_bitmap(int x, int y, const char* text) {
  State& s = st();
  int n = bitmap_size();
  int len = int(std::strlen(text));
  int w = 8 * n * len, h = 8 * n;
  int ax = clamp_coord(int64_t(x) + s.vp.left), ay = clamp_coord(int64_t(y) + s.vp.top);
  bool vert = s.text.direction == VERT_DIR;
  int x0, y0;  // top-left of the first cell (horizontal) / bottom-left (vertical)
  if (!vert) {
    x0 = ax - (s.text.horiz == CENTER_TEXT ? w / 2 : s.text.horiz == RIGHT_TEXT ? w : 0);
    // BOTTOM_TEXT subtracts h - 1, not h, so that the last row falls exactly on the anchor: at
    // size 1, an anchor at 50 gives rows 43 to 50.
    y0 = ay - (s.text.vert == TOP_TEXT ? 0 : s.text.vert == CENTER_TEXT ? h / 2 : h - 1);
  } else {
    x0 = ax - (s.text.horiz == LEFT_TEXT ? 0 : s.text.horiz == CENTER_TEXT ? h / 2 : h - 1);
    y0 = ay + (s.text.vert == TOP_TEXT ? w - 1 : s.text.vert == CENTER_TEXT ? w / 2 : 0);
  }
  std::vector<uint32_t> pixels;
  std::vector<TextChar> chars;
  {
    Plotter p(s.color, s.writemode);
    p.record = &pixels;
    for (int k = 0; k < len; ++k) {
      const unsigned char ch = static_cast<unsigned char>(text[k]);
      if (!vert) chars.push_back({ch, x0 + 8 * n * k, x0 + 8 * n * (k + 1) - 1});
      else chars.push_back({ch, y0 - 8 * n * (k + 1) + 1, y0 - 8 * n * k});
      const unsigned char* rows = font8x8[ch];
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          if (!(rows[r] & (0x80 >> c))) continue;
          for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
              // A font dot becomes an n by n square. At n = 2, the dot in column 3 of the second
              // character (k = 1) covers u = 22 and 23.
              int u = (8 * k + c) * n + j, v = r * n + i;  // along the text, down the glyph
              if (!vert) p.plot(x0 + u, y0 + v);
              else p.plot(x0 + v, y0 - u);
            }
        }
    }
  }
  if (!vert) record_text(chars, y0, y0 + h - 1, false, ax, ay, pixels);
  else record_text(chars, x0, x0 + h - 1, true, ax, ay, pixels);
}

}  // namespace

const StrokedFont* font_for(int number) {
  if (number < 1 || number >= kMaxFonts) return nullptr;
  return g_fonts[number].get();
}

}  // namespace bgi

using bgi::st;

// A font whose header name is in kNames goes to that fixed number and replaces what was there;
// others take a free user slot. Returns the font number, or an error code that is also left for
// graphresult.
int registerbgifont_sized(const void* font, size_t length) {
  bgi::State& s = st();
  if (!font) { s.error = grInvalidFont; return grInvalidFont; }
  auto f = std::make_unique<bgi::StrokedFont>();
  int rc = bgi::parse_font(static_cast<const uint8_t*>(font), length, *f);
  if (rc != grOk) { s.error = rc; return rc; }
  int num = bgi::number_for_name(f->name);
  if (!num) num = bgi::free_user_slot();
  if (!num) { s.error = grNoFontMem; return grNoFontMem; }
  bgi::g_fonts[num] = std::move(f);
  return num;
}

// The image's length comes from its own header (the signature text, then
// the header size and the size of the font data that follows it).
int registerbgifont(const void* font) {
  const auto* d = static_cast<const uint8_t*>(font);
  if (!d || std::memcmp(d, "PK\b\b", 4) != 0) { st().error = grInvalidFont; return grInvalidFont; }
  size_t p = 4;
  while (p < 512 && d[p] != 0x1A) ++p;
  if (p >= 512) { st().error = grInvalidFont; return grInvalidFont; }
  size_t hs = size_t(bgi::rd16(d + p + 1)), ds = size_t(bgi::rd16(d + p + 7));
  return registerbgifont_sized(font, hs + ds);
}

int registerfarbgifont(const void* font) { return registerbgifont(font); }

int installuserfont(const char* name) {
  bgi::State& s = st();
  if (!name || !*name) { s.error = grFontNotFound; return grFontNotFound; }
  for (int i = 11; i < bgi::kMaxFonts; ++i)
    if (bgi::g_fonts[i] && bgi::g_user_names[i] == name) return i;
  FILE* fp = pc::fopen_dos(name, "rb");
  if (!fp) { s.error = grFontNotFound; return grFontNotFound; }
  std::vector<uint8_t> data;
  uint8_t buf[4096];
  size_t got;
  bool io_error = false;
  while ((got = std::fread(buf, 1, sizeof buf, fp)) > 0) {
    // Files above 1 MiB are refused, which bounds memory use; this is reported as an I/O error,
    // like a failed read.
    if (data.size() + got > (1u << 20)) { io_error = true; break; }
    data.insert(data.end(), buf, buf + got);
  }
  if (std::ferror(fp)) io_error = true;
  std::fclose(fp);
  if (io_error) { s.error = grIOerror; return grIOerror; }
  auto f = std::make_unique<bgi::StrokedFont>();
  int rc = bgi::parse_font(data.data(), data.size(), *f);
  if (rc != grOk) { s.error = rc; return rc; }
  // A slot is sought after parsing, so a bad file takes none. The header name is ignored here:
  // even a font named TRIP gets a number from 11 up.
  int num = bgi::free_user_slot();
  if (!num) { s.error = grNoFontMem; return grNoFontMem; }
  bgi::g_fonts[num] = std::move(f);
  bgi::g_user_names[num] = name;
  return num;
}

bool bgi_font_extent(int font, int* minx, int* miny, int* maxx, int* maxy) {
  const bgi::StrokedFont* f = bgi::font_for(font);
  if (!f) return false;
  if (minx) *minx = f->minx;
  if (miny) *miny = f->miny;
  if (maxx) *maxx = f->maxx;
  if (maxy) *maxy = f->maxy;
  return true;
}

void settextstyle(int font, int direction, int charsize) {
  bgi::State& s = st();
  if (direction != HORIZ_DIR && direction != VERT_DIR) { s.error = grError; return; }
  if (charsize < 0) { s.error = grError; return; }
  if (font < 0 || font >= bgi::kMaxFonts) { s.error = grInvalidFontNum; return; }
  s.text.direction = direction;
  s.text.charsize = charsize > 10 ? 10 : charsize;
  // Falls back to the bitmap font but keeps the new direction and size, which are already stored;
  // the error remains for graphresult.
  if (font != DEFAULT_FONT && !bgi::font_for(font)) {
    s.error = grFontNotFound;
    font = DEFAULT_FONT;
  }
  s.text.font = font;
  // Size 0 selects the user ratios, which apply to stroked text; the bitmap font needs a whole
  // factor of at least 1.
  if (font == DEFAULT_FONT && s.text.charsize == 0) s.text.charsize = 1;
}

void gettextsettings(textsettingstype* ts) {
  if (ts) *ts = st().text;
}

void settextjustify(int horiz, int vert) {
  bgi::State& s = st();
  if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) {
    s.error = grError;
    return;
  }
  s.text.horiz = horiz;
  s.text.vert = vert;
}

// Also switches to user scaling; a later settextstyle with a nonzero size turns that off but keeps
// the ratios. Divisors must be positive because the scaling divides by them.
void setusercharsize(int multx, int divx, int multy, int divy) {
  bgi::State& s = st();
  if (multx <= 0 || divx <= 0 || multy <= 0 || divy <= 0) { s.error = grError; return; }
  s.multx = multx; s.divx = divx; s.multy = multy; s.divy = divy;
  s.text.charsize = USER_CHAR_SIZE;
}

int textwidth(const char* text) {
  if (!text) return 0;
  const bgi::State& s = st();
  if (const bgi::StrokedFont* f = bgi::font_for(s.text.font))
    return bgi::stroked_width(*f, text, bgi::text_scale());
  return int(std::strlen(text)) * 8 * bgi::bitmap_size();
}

int textheight(const char* text) {
  if (!text) return 0;
  const bgi::State& s = st();
  if (const bgi::StrokedFont* f = bgi::font_for(s.text.font)) {
    // Rows from the top of the capitals to the bottom of the descenders,
    // both included, as the renderer places them.
    bgi::Scale sc = bgi::text_scale();
    return bgi::scaled(f->org_to_cap, sc.my, sc.dy) - bgi::scaled(f->org_to_dec, sc.my, sc.dy) + 1;
  }
  return 8 * bgi::bitmap_size();
}

void outtextxy(int x, int y, const char* text) {
  bgi::State& s = st();
  if (!s.initialized) { s.error = grNoInitGraph; return; }
  if (!text || !*text) return;
  if (const bgi::StrokedFont* f = bgi::font_for(s.text.font)) bgi::draw_stroked(*f, x, y, text);
  else bgi::draw_bitmap(x, y, text);
}

void outtext(const char* text) {
  bgi::State& s = st();
  outtextxy(s.cpx, s.cpy, text);
  // The position advances for left-justified horizontal text alone; with other settings the next
  // call starts at the same point.
  if (text && s.text.direction == HORIZ_DIR && s.text.horiz == LEFT_TEXT) s.cpx += textwidth(text);
}
