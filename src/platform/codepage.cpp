// Code page tables 437 and 866 and UTF-8 encoding.
#include "platform/codepage.h"

#include "platform/env.h"

namespace pc {
namespace {

// Bytes 0x00-0x1F and 0x7F as the PC's character generator draws them.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by byte minus 0x80. It also supplies the box drawing of page 866, which Tables copies
// from here.
constexpr char32_t kHigh437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Bytes 0xF0-0xFF of page 866, the only stretch there that follows neither Unicode order nor page
// 437.
constexpr char32_t kTail866[16] = {
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// Both pages start out as 437, then the Cyrillic ranges overwrite cp866. Bytes 0xB0-0xDF are left
// alone, which is how 866 gets its box drawing, so the fill has to come first.
struct Tables {
  char32_t cp437[256];
  char32_t cp866[256];
  Tables() {
    for (int b = 0; b < 256; ++b) {
      char32_t u;
      if (b < 32) u = kLow[b];
      else if (b < 127) u = char32_t(b);
      else if (b == 127) u = 0x2302;
      else u = kHigh437[b - 128];
      cp437[b] = u;
      cp866[b] = u;
    }
    // Cyrillic: А-Я а-п at 0x80-0xAF, the box drawing of 437 at 0xB0-0xDF,
    // р-я at 0xE0-0xEF, then Ё ё and the rest.
    for (int i = 0; i < 48; ++i) cp866[0x80 + i] = char32_t(0x0410 + i);
    for (int i = 0; i < 16; ++i) cp866[0xE0 + i] = char32_t(0x0440 + i);
    for (int i = 0; i < 16; ++i) cp866[0xF0 + i] = kTail866[i];
  }
};

// Built on the first call and kept until the program ends, so pointers into it stay valid.
const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

// Any number other than 866 selects page 437.
const char32_t* codepage_table(int codepage) {
  return codepage == 866 ? tables().cp866 : tables().cp437;
}

const char32_t* active_codepage() { return codepage_table(env().codepage); }

char32_t cp_to_unicode(uint8_t byte) { return active_codepage()[byte]; }

// The reverse lookup in the active page, -1 when it has no such character. It never returns 0:
// control codes below 0x20 are not found, and a space is answered as 0x20 before any search.
int unicode_to_cp(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return int(u);
  const char32_t* t = active_codepage();
  for (int b = 0x80; b < 256; ++b)
    if (t[b] == u) return b;
  // Starts at 1 because entry 0 is a second space.
  for (int b = 1; b < 0x20; ++b)
    if (t[b] == u) return b;
  if (u == 0x2302) return 0x7F;
  return -1;
}

// Table entries all lie below 0x10000, so they take at most three bytes: 0x2592 becomes E2 96 92.
void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xF0 | (u >> 18));
    out += char(0x80 | ((u >> 12) & 0x3F));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

// Control bytes come out as their glyphs, not as controls: 0x0A gives U+25D9, not a line break.
std::string cp_to_utf8(const uint8_t* bytes, size_t n) {
  const char32_t* t = active_codepage();
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) append_utf8(out, t[bytes[i]]);
  return out;
}

// Both pages hold the square at 0xFE; '?' would serve a page without it.
uint8_t cp_replacement() {
  const int b = unicode_to_cp(0x25A0);  // black square
  return uint8_t(b >= 0 ? b : '?');
}

// Bytes below 0x80 pass unchanged, so line breaks survive here. D0 96 decodes to 0x416, which is
// 0x86 in page 866 and the replacement in 437.
std::string utf8_to_cp(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const uint8_t bad = cp_replacement();
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = uint8_t(text[i]);
    if (b < 0x80) {
      out += char(b);
      ++i;
      continue;
    }
    // The length of the sequence, its first bits, and the smallest code
    // point it may carry (overlong forms are invalid).
    size_t n = 0;
    char32_t u = 0, least = 0;
    if ((b & 0xE0) == 0xC0) n = 2, u = b & 0x1F, least = 0x80;
    else if ((b & 0xF0) == 0xE0) n = 3, u = b & 0x0F, least = 0x800;
    else if ((b & 0xF8) == 0xF0) n = 4, u = b & 0x07, least = 0x10000;
    // A stray continuation byte leaves n at 0 and fails here. The length test comes before the
    // loop so that a sequence cut off by the end of the text is not read past it.
    bool ok = n > 0 && i + n <= text.size();
    for (size_t k = 1; ok && k < n; ++k) {
      const uint8_t c = uint8_t(text[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      else u = (u << 6) | (c & 0x3F);
    }
    if (!ok || u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
      out += char(bad);
      // Only the lead byte is skipped, so decoding resumes at the next one: E2 82 41 gives two
      // replacements and then 'A', which is not swallowed.
      ++i;
      continue;
    }
    const int cp = unicode_to_cp(u);
    out += char(cp > 0 ? uint8_t(cp) : bad);
    i += n;
  }
  return out;
}

}  // namespace pc
