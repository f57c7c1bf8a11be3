// Indexed PNG images through libpng.
#include "platform/png.h"

#include <cstdio>
#include <vector>

#include "platform/dos.h"

#ifdef TAVO_HAVE_PNG
#include <png.h>
#include <zlib.h>
#endif

namespace pc {

#ifdef TAVO_HAVE_PNG

namespace {

// Packs palette-index pixels two to a byte and has libpng compress them into a string in memory.
// This callback collects the output, and encode_png hands it over only once the image is complete.
// write_png_file encodes first and opens its file afterwards, so a build without libpng fails
// before it touches the disk.
void append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Needed although it does nothing: given a null flush function, libpng uses its default, which
// takes the io pointer for a FILE*.
void no_flush(png_structp) {}

}  // namespace

bool png_built() { return true; }

bool encode_png(const uint8_t* pixels, int width, int height, const uint32_t palette[16],
                bool fast, std::string& out) {
  if (!pixels || width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return false;
  std::string data;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(size_t(width + 1) / 2);
  png_color colours[16];
  for (int i = 0; i < 16; ++i)
    colours[i] = {png_byte(palette[i] >> 16), png_byte(palette[i] >> 8), png_byte(palette[i])};
  volatile bool ok = png && info;
  // A libpng error jumps back here with a nonzero value. data and row are built before this point,
  // so the jump skips no destructor.
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_set_write_fn(png, &data, &append, &no_flush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, 16);
    if (fast) {
      png_set_compression_level(png, Z_BEST_SPEED);
      png_set_filter(png, 0, PNG_FILTER_NONE);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      const uint8_t* s = pixels + size_t(y) * size_t(width);
      for (int x = 0; x < width; x += 2) {
        // The left pixel takes the high four bits: 3 and 12 pack to 0x3C. An odd width pads the
        // last byte with 0.
        const int hi = s[x] & 15, lo = x + 1 < width ? s[x + 1] & 15 : 0;
        row[size_t(x / 2)] = png_byte(hi << 4 | lo);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (ok) out += data;
  return ok;
}

#else

bool png_built() { return false; }
bool encode_png(const uint8_t*, int, int, const uint32_t*, bool, std::string&) { return false; }

#endif

bool write_png_file(const std::string& path, const uint8_t* pixels, int width, int height,
                    const uint32_t palette[16]) {
  std::string data;
  if (!encode_png(pixels, width, height, palette, false, data)) return false;
  AtomicFile file;
  FILE* fp = file.open(path, true);
  if (!fp) return false;
  // Returning before commit leaves the file at path as it was.
  if (std::fwrite(data.data(), 1, data.size(), fp) != data.size()) return false;
  return file.commit();
}

}  // namespace pc
