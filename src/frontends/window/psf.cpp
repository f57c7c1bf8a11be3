// PSF console font reader.
#include "frontends/window/psf.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace pc {
namespace {

// Turns PSF console fonts into the 8x16 glyph table of a code page. Loading decompresses a file
// into memory, the magic bytes choose the PSF1 or PSF2 parser, and the parser copies the bitmaps
// and fills the map from code points to glyphs. The code page builder goes through a fixed list of
// fonts in order, looks up each byte still without a glyph, then draws some of the remaining
// characters itself and gives the others the question mark.
uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Decode one UTF-8 sequence at p (bounded by end); 0 on a malformed byte.
char32_t utf8_next(const uint8_t*& p, const uint8_t* end) {
  uint8_t c = *p++;
  if (c < 0x80) return c;
  int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : (c >= 0xC0) ? 1 : -1;
  if (extra < 0) return 0;
  // Keeps the payload bits of the lead byte: for E2 96 88, extra is 2 and the mask 0x0F leaves 2,
  // and the loop then gives 0x96 and 0x2588.
  char32_t u = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (p >= end || (*p & 0xC0) != 0x80) return 0;
    u = (u << 6) | (*p++ & 0x3F);
  }
  return u;
}

// Reads d[2] and d[3] unchecked, so the caller must have made sure of four bytes.
bool parse_psf1(const std::vector<uint8_t>& d, PsfFont& f) {
  int mode = d[2];
  f.height = d[3];
  f.width = 8;
  f.bytes_per_row = 1;
  f.count = (mode & 0x01) ? 512 : 256;
  size_t glyph_bytes = static_cast<size_t>(f.count) * f.height;
  if (f.height == 0 || d.size() < 4 + glyph_bytes) return false;
  f.glyphs.assign(d.begin() + 4, d.begin() + 4 + glyph_bytes);
  if (mode & 0x02) {  // Unicode table: uint16 entries, 0xFFFF ends a glyph
    size_t p = 4 + glyph_bytes;
    for (int g = 0; g < f.count && p + 1 < d.size(); ++g) {
      bool in_seq = false;
      while (p + 1 < d.size()) {
        uint16_t u = d[p] | (d[p + 1] << 8);
        p += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) { in_seq = true; continue; }
        // Code points after 0xFFFE belong to combining sequences, which a single-character lookup
        // cannot use. emplace keeps the first glyph when a code point is listed twice.
        if (!in_seq) f.by_unicode.emplace(u, g);
      }
    }
  }
  return true;
}

bool parse_psf2(const std::vector<uint8_t>& d, PsfFont& f) {
  if (d.size() < 32) return false;
  uint32_t header = le32(&d[8]), flags = le32(&d[12]), count = le32(&d[16]),
           charsize = le32(&d[20]), height = le32(&d[24]), width = le32(&d[28]);
  // These limits also keep the 32-bit products below small: a row is at most 8 bytes and a glyph
  // at most 512.
  if (width == 0 || height == 0 || width > 64 || height > 64 || count == 0 || count > 65536)
    return false;
  uint32_t bpr = (width + 7) / 8;
  if (charsize != bpr * height) return false;
  size_t glyph_bytes = static_cast<size_t>(count) * charsize;
  // The header test comes first because the unsigned subtraction would wrap if header exceeded the
  // size.
  if (header > d.size() || d.size() - header < glyph_bytes) return false;
  f.width = static_cast<int>(width);
  f.height = static_cast<int>(height);
  f.bytes_per_row = static_cast<int>(bpr);
  f.count = static_cast<int>(count);
  f.glyphs.assign(d.begin() + header, d.begin() + header + glyph_bytes);
  if (flags & 1) {  // UTF-8 table: 0xFE starts a sequence, 0xFF ends a glyph
    const uint8_t* p = d.data() + header + glyph_bytes;
    const uint8_t* end = d.data() + d.size();
    for (uint32_t g = 0; g < count && p < end; ++g) {
      bool in_seq = false;
      while (p < end) {
        // 0xFF and 0xFE never occur in valid UTF-8, so both markers can be tested before decoding.
        if (*p == 0xFF) { ++p; break; }
        if (*p == 0xFE) { in_seq = true; ++p; continue; }
        char32_t u = utf8_next(p, end);
        if (!in_seq && u) f.by_unicode.emplace(u, static_cast<int>(g));
      }
    }
  }
  return true;
}

}  // namespace

int PsfFont::glyph_of(char32_t u) const {
  auto it = by_unicode.find(u);
  if (it != by_unicode.end()) return it->second;
  // Without a Unicode table the code point itself serves as the glyph index.
  if (by_unicode.empty() && u < static_cast<char32_t>(count)) return static_cast<int>(u);
  return -1;
}

bool parse_psf(const std::vector<uint8_t>& d, PsfFont& out) {
  out = PsfFont{};
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) return parse_psf1(d, out);
  if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86)
    return parse_psf2(d, out);
  return false;
}

bool load_psf(const std::string& path, PsfFont& out) {
  gzFile gz = gzopen(path.c_str(), "rb");  // reads plain files as they are too
  if (!gz) return false;
  std::vector<uint8_t> data;
  uint8_t buf[16384];
  int n;
  while ((n = gzread(gz, buf, sizeof buf)) > 0) {
    data.insert(data.end(), buf, buf + n);
    if (data.size() > (8u << 20)) break;  // no console font is this large
  }
  gzclose(gz);
  // n is 0 at the end of the file and negative on a read error; it is still positive when the size
  // limit stopped the loop, and then the bytes read so far are parsed.
  return n >= 0 && parse_psf(data, out);
}

namespace {

// Glyphs the console fonts lack: shades, half blocks and the triangles.
bool synthesize(char32_t u, uint8_t rows[16]) {
  auto fill = [&](uint8_t even, uint8_t odd) {
    for (int y = 0; y < 16; ++y) rows[y] = (y & 1) ? odd : even;
  };
  switch (u) {
    case U'\u2591': fill(0x22, 0x88); return true;  // light shade
    case U'\u2592': fill(0x55, 0xAA); return true;  // medium shade
    case U'\u2593': fill(0xDD, 0x77); return true;  // dark shade
    case U'\u2588': fill(0xFF, 0xFF); return true;  // full block
    case U'\u258C': fill(0xF0, 0xF0); return true;  // left half
    case U'\u2590': fill(0x0F, 0x0F); return true;  // right half
    case U'\u2580':
    case U'\u2584':
      // The comparison flips the test for the lower half block: rows 0 to 7 are set for U+2580,
      // rows 8 to 15 for U+2584.
      for (int y = 0; y < 16; ++y) rows[y] = ((y < 8) == (u == U'\u2580')) ? 0xFF : 0x00;
      return true;
    case U'\u25BA':  // right-pointing pointer
    case U'\u25C4':  // left-pointing pointer
      for (int y = 0; y < 16; ++y) {
        int width = (y >= 2 && y <= 13) ? std::min(y - 2, 13 - y) + 1 : 0;  // 1..6..1
        // With width 3, 0xFF00 >> 3 is 0x1FE0, whose low byte 0xE0 sets the three left pixels; the
        // mirrored form gives 0x07. Width 0 gives an empty row in both.
        uint8_t bits = static_cast<uint8_t>(0xFF00 >> width);                // left pixels
        rows[y] = u == U'\u25BA' ? bits : static_cast<uint8_t>(0xFF >> (8 - width));
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

bool build_codepage_font(const char32_t* cp, CodePageFont& out) {
  static const char* const kFonts[] = {
      "Uni2-VGA16.psf.gz", "FullCyrSlav-VGA16.psf.gz", "Uni1-VGA16.psf.gz",
      "Lat15-VGA16.psf.gz", "Uni2-Fixed16.psf.gz", "Uni3-Fixed16.psf.gz"};
  out = CodePageFont{};
  bool have[256] = {};
  have[0] = true;  // byte 0 shows as a blank cell
  bool any = false;
  for (const char* name : kFonts) {
    PsfFont f;
    // A font that is absent or unreadable is passed over, so any one usable font is enough.
    if (!load_psf(std::string("/usr/share/consolefonts/") + name, f)) continue;
    if (f.width != 8 || f.height != 16) continue;
    any = true;
    for (int b = 1; b < 256; ++b) {
      if (have[b]) continue;
      int g = f.glyph_of(cp[b]);
      if (g < 0) continue;
      // A glyph 8 pixels wide has one byte per row, hence index 0.
      for (int y = 0; y < 16; ++y) out.rows[b][y] = f.row(g, y)[0];
      have[b] = true;
    }
  }
  if (!any) return false;
  // Runs after all fonts have been tried, so a real glyph wins over a drawn one and the question
  // mark's rows are already in place for copying to lower bytes.
  for (int b = 1; b < 256; ++b) {
    if (have[b]) continue;
    if (synthesize(cp[b], out.rows[b])) continue;
    std::memcpy(out.rows[b], out.rows['?'], 16);
    ++out.missing;
  }
  return true;
}

}  // namespace pc
