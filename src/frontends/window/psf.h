// PC console fonts in the PSF1/PSF2 formats (optionally gzip-compressed),
// as Debian's console-setup ships them, with their Unicode tables.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pc {

struct PsfFont {
  int width = 0;
  int height = 0;
  int bytes_per_row = 0;
  std::vector<uint8_t> glyphs;                   // count * height * bytes_per_row
  int count = 0;
  std::unordered_map<char32_t, int> by_unicode;  // code point -> glyph

  // Glyph index of a code point, or -1.
  int glyph_of(char32_t u) const;
  // Row r (0..height-1) of glyph g as bits, most significant pixel first.
  const uint8_t* row(int g, int r) const {
    return glyphs.data() + (static_cast<size_t>(g) * height + r) * bytes_per_row;
  }
};

// Parse a font image (already decompressed). False when it is not a PSF
// font or its sizes do not fit the data.
bool parse_psf(const std::vector<uint8_t>& data, PsfFont& out);
// Read a .psf or .psf.gz file.
bool load_psf(const std::string& path, PsfFont& out);
// 8x16 glyphs of the 256 bytes of a code page, gathered from Debian's
// console fonts (the first font that has a character wins) and, for the
// block and triangle characters none of them has, drawn here.
struct CodePageFont {
  uint8_t rows[256][16] = {};
  int missing = 0;  // bytes shown as '?' for want of a glyph
};
// False when no console font can be read at all.
bool build_codepage_font(const char32_t* codepage, CodePageFont& out);

}  // namespace pc
