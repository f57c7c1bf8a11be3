// PNG frames in tests: the pixels of an image as 0xRRGGBB, read from a file
// or from memory, and the pixel count of each colour. Without libpng every
// read fails (the tests that need it skip).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef TAVO_HAVE_PNG
#include <png.h>
#endif

namespace pngread {

// An image pixel by pixel.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // row by row
  uint32_t at(int x, int y) const {
    return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// A frame as the count of pixels of each colour.
struct Frame {
  int width = 0, height = 0;
  std::map<uint32_t, long> colours;
  long of(uint32_t rgb) const {
    auto it = colours.find(rgb);
    return it == colours.end() ? 0 : it->second;
  }
};

#ifdef TAVO_HAVE_PNG
namespace detail {
inline bool finish(png_image& image, Image& im) {
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> px(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return false;
  im.width = static_cast<int>(image.width);
  im.height = static_cast<int>(image.height);
  im.rgb.clear();
  im.rgb.reserve(px.size() / 3);
  for (size_t i = 0; i + 2 < px.size(); i += 3)
    im.rgb.push_back(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
  return true;
}
}  // namespace detail
#endif

inline bool read_file(const std::filesystem::path& path, Image& im) {
#ifdef TAVO_HAVE_PNG
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  return detail::finish(image, im);
#else
  (void)path;
  (void)im;
  return false;
#endif
}

inline bool read_memory(const std::string& data, Image& im) {
#ifdef TAVO_HAVE_PNG
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
  return detail::finish(image, im);
#else
  (void)data;
  (void)im;
  return false;
#endif
}

inline Frame colours_of(const Image& im) {
  Frame f;
  f.width = im.width;
  f.height = im.height;
  for (uint32_t c : im.rgb) ++f.colours[c];
  return f;
}

inline bool read_file(const std::filesystem::path& path, Frame& f) {
  Image im;
  if (!read_file(path, im)) return false;
  f = colours_of(im);
  return true;
}

// Base64 text (the PNG data of a kitty image command) decoded; characters
// outside the alphabet, padding among them, are skipped.
inline std::string unbase64(const std::string& s) {
  std::string out;
  uint32_t v = 0;
  int bits = 0;
  for (char c : s) {
    const int d = c >= 'A' && c <= 'Z'   ? c - 'A'
                  : c >= 'a' && c <= 'z' ? c - 'a' + 26
                  : c >= '0' && c <= '9' ? c - '0' + 52
                  : c == '+'             ? 62
                  : c == '/'             ? 63
                                         : -1;
    if (d < 0) continue;
    v = v << 6 | uint32_t(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((v >> bits) & 255);
    }
  }
  return out;
}

}  // namespace pngread
