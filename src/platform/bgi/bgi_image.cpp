// Saved screen rectangles: imagesize, getimage, putimage.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/bgi/bgi_internal.h"

namespace {

// Copies screen rectangles to and from a caller's buffer in a planar layout: width - 1 and height
// - 1 as 16-bit little-endian values, then for each row one packed bit row per plane, lowest
// colour bit first, and two closing zero bytes. The plane count follows the current mode, so an
// image must be put back in a mode with as many colours as when it was taken. imagesize gives the
// number of bytes getimage fills.
int planes() {
  int c = bgi::st().info.colors;
  return c == 16 ? 4 : c == 4 ? 2 : 1;
}

void normalize(int& left, int& top, int& right, int& bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

}  // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
  normalize(left, top, right, bottom);
  uint64_t w = uint64_t(int64_t(right) - left + 1), h = uint64_t(int64_t(bottom) - top + 1);
  if (w > 0xFFFF || h > 0xFFFF) return 0;  // the header cannot describe it
  // Four header bytes and two closing ones make the 6. A 10 by 8 image in 16 colours needs 6 + 2 *
  // 4 * 8 = 70 bytes.
  return unsigned(6 + (w + 7) / 8 * uint64_t(planes()) * h);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  bgi::State& s = bgi::st();
  if (!bitmap) return;
  normalize(left, top, right, bottom);
  int64_t w64 = int64_t(right) - left + 1, h64 = int64_t(bottom) - top + 1;
  if (w64 > 0xFFFF || h64 > 0xFFFF) { s.error = grError; return; }
  int w = int(w64), h = int(h64);
  auto* out = static_cast<uint8_t*>(bitmap);
  out[0] = uint8_t((w - 1) & 0xFF); out[1] = uint8_t((w - 1) >> 8);
  out[2] = uint8_t((h - 1) & 0xFF); out[3] = uint8_t((h - 1) >> 8);
  int np = planes();
  size_t bpr = size_t(w + 7) / 8;
  uint8_t* p = out + 4;
  int ax = bgi::clamp_coord(int64_t(left) + s.vp.left), ay = bgi::clamp_coord(int64_t(top) + s.vp.top);
  for (int y = 0; y < h; ++y) {
    for (int pl = 0; pl < np; ++pl) {
      std::memset(p, 0, bpr);
      // bgi_screen_pixel gives 0 off the screen, so such parts are stored as colour 0.
      for (int x = 0; x < w; ++x)
        if ((bgi_screen_pixel(bgi::clamp_coord(int64_t(ax) + x), bgi::clamp_coord(int64_t(ay) + y)) >> pl) & 1) p[x >> 3] |= uint8_t(0x80 >> (x & 7));
      p += bpr;
    }
  }
  p[0] = p[1] = 0;
}

// The image goes to (left, top) of the viewport; pixels outside the clip
// rectangle are left out.
void putimage(int left, int top, const void* bitmap, int op) {
  bgi::State& s = bgi::st();
  if (!bitmap || !s.initialized) return;
  if (op < COPY_PUT || op > NOT_PUT) { s.error = grError; return; }
  const auto* in = static_cast<const uint8_t*>(bitmap);
  int w = (in[0] | in[1] << 8) + 1, h = (in[2] | in[3] << 8) + 1;
  int np = planes();
  size_t bpr = size_t(w + 7) / 8;
  int cx1, cy1, cx2, cy2;
  bgi::clip_rect(cx1, cy1, cx2, cy2);
  int64_t ax = int64_t(left) + s.vp.left, ay = int64_t(top) + s.vp.top;
  uint8_t mc = uint8_t(bgi::maxcolor());
  const uint8_t* row = in + 4;
  for (int y = 0; y < h; ++y, row += bpr * size_t(np)) {
    int64_t sy = ay + y;
    // Skipped rows still advance `row` in the loop header, keeping the data in step with y.
    if (sy < cy1 || sy > cy2) continue;
    uint8_t* dst = s.fb.data() + size_t(sy) * size_t(s.info.width);
    for (int x = 0; x < w; ++x) {
      int64_t sx = ax + x;
      if (sx < cx1 || sx > cx2) continue;
      uint8_t c = 0;
      for (int pl = 0; pl < np; ++pl)
        if (row[size_t(pl) * bpr + size_t(x >> 3)] & (0x80 >> (x & 7))) c |= uint8_t(1 << pl);
      uint8_t& d = dst[sx];
      switch (op) {
        case COPY_PUT: d = c; break;
        case XOR_PUT: d ^= c; break;
        case OR_PUT: d |= c; break;
        case AND_PUT: d &= c; break;
        // Masked to the mode's colour bits: in 16 colours, ~5 & 15 is 10.
        case NOT_PUT: d = uint8_t(~c) & mc; break;
      }
    }
  }
}
