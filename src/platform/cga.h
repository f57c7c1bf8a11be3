// Pixels of the CGA mode-4 memory: 320x200, two bits a pixel, the most
// significant pair first; even rows in the bank at 0, odd rows at 0x2000.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/bgi/graphics.h"

namespace pc {

constexpr int kCgaWidth = 320;
constexpr int kCgaHeight = 200;

inline int cga_pixel(const uint8_t* mem, int x, int y) {
  const uint8_t b = mem[(y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 2)];
  return (b >> (6 - 2 * (x & 3))) & 3;
}

inline void set_cga_pixel(uint8_t* mem, int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kCgaWidth || y >= kCgaHeight) return;
  uint8_t& b = mem[(y & 1) * 0x2000 + (y >> 1) * 80 + (x >> 2)];
  const int shift = 6 - 2 * (x & 3);
  b = uint8_t((b & ~(3 << shift)) | ((colour & 3) << shift));
}

// Text in the 8x8 characters of the graphics library: each character cell
// from (x, y) on is drawn in `colour` on colour 0; clipped to the screen.
void cga_text(uint8_t* mem, int x, int y, const char* text, int colour);
// The texts cga_text wrote since the last mode set, so that a front end
// whose pixels are too coarse for 8x8 characters can show them as text.
const std::vector<BgiText>& cga_text_layer();

}  // namespace pc
