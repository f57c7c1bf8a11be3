// Graphics frames of the key-script runs as PNG files.
#include <cstdio>

#include "frontends/script/script.h"
#include "platform/bgi/bgi_internal.h"
#include "platform/cga.h"
#include "platform/video.h"

#ifdef TAVO_HAVE_PNG
#include <png.h>
#endif

namespace script {

// Turns the current screen into 0xRRGGBB pixels and writes such pixels as a PNG file. Both
// snapshot functions size the buffer themselves and fill it row by row from the top, so write_png
// need not know which one made it. graphics_snapshot leaves its arguments alone when it returns
// false, and the caller can then use text_snapshot. Built without TAVO_HAVE_PNG, write_png does
// nothing but return false.
bool graphics_snapshot(int& width, int& height, std::vector<uint32_t>& rgb) {
  if (pc::is_text_mode()) return false;
  if (pc::video_mode() == 4) {
    width = pc::kCgaWidth;
    height = pc::kCgaHeight;
    rgb.resize(size_t(width) * height);
    const uint8_t* mem = pc::cga_memory();
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        rgb[size_t(y) * width + x] = pc::kCgaPalette[pc::cga_pixel(mem, x, y)];
    return true;
  }
  const pc::GraphicsFrame* f = pc::graphics_frame();
  if (!f || !f->pixels || f->width <= 0 || f->height <= 0) return false;
  width = f->width;
  height = f->height;
  rgb.resize(size_t(width) * height);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = f->palette[f->pixels[i] & 15];
  return true;
}

void text_snapshot(int& width, int& height, std::vector<uint32_t>& rgb) {
  static const uint32_t kColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  width = pc::kCols * 8;
  height = pc::kRows * 16;
  rgb.assign(size_t(width) * height, 0);
  const uint8_t* page = pc::text_page();
  for (int r = 0; r < pc::kRows; ++r)
    for (int c = 0; c < pc::kCols; ++c) {
      const uint8_t ch = page[r * 160 + c * 2], at = page[r * 160 + c * 2 + 1];
      // Attribute 0x9E gives foreground 14 and background 1 + 8 = 9, the bright form of 1.
      const uint32_t fg = kColours[at & 15], bg = kColours[((at >> 4) & 7) | (at & 0x80 ? 8 : 0)];
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = bgi::font8x8[ch][y / 2];
        uint32_t* dst = &rgb[size_t(r * 16 + y) * width + size_t(c) * 8];
        for (int x = 0; x < 8; ++x) dst[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
}

#ifdef TAVO_HAVE_PNG
bool write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * height) return false;
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Built before setjmp, so that a jump back from libpng does not skip the vector's destructor.
  std::vector<png_byte> row(size_t(width) * 3);
  bool ok = png && info;
  // libpng reports an error by jumping back here with a nonzero value; ok turns false and control
  // goes on to the cleanup.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, fp);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint32_t c = rgb[size_t(y) * width + x];
        row[x * 3] = png_byte(c >> 16);
        row[x * 3 + 1] = png_byte(c >> 8);
        row[x * 3 + 2] = png_byte(c);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Closing writes out buffered data and can fail too. A failed file is removed, so no partial
  // image stays behind.
  if (std::fclose(fp) != 0) ok = false;
  if (!ok) std::remove(path.c_str());
  return ok;
}
#else
bool write_png(const std::string&, int, int, const std::vector<uint32_t>&) { return false; }
#endif

}  // namespace script
