// Key names and BIOS key codes of the US PC keyboard.
#include "platform/keynames.h"

#include <cctype>
#include <cstdio>

#include "platform/keyboard.h"

namespace pc {
namespace {

// Translates between key names, modifier flags and 16-bit BIOS key codes in both directions, from
// constant tables. parse_key_name strips the modifier prefixes, then sends a single character
// through char_key_code and char_scan, and a longer name through find_named_key and
// named_key_code. key_name goes the other way and tries this table before it decodes the two bytes
// itself. A code of 0 means that there is no key, so it is tested for before a result is used.
constexpr NamedKey kNamed[] = {
    // name        plain   shift   ctrl    alt
    {"Enter",      0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {"Esc",        0x011B, 0x011B, 0x011B, 0x0100},
    {"Tab",        0x0F09, 0x0F00, 0x9400, 0xA500},
    {"Backspace",  0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {"Space",      0x3920, 0x3920, 0x3920, 0x3920},
    {"Up",         0x4800, 0x4800, 0x8D00, 0x9800},
    {"Down",       0x5000, 0x5000, 0x9100, 0xA000},
    {"Left",       0x4B00, 0x4B00, 0x7300, 0x9B00},
    {"Right",      0x4D00, 0x4D00, 0x7400, 0x9D00},
    {"Home",       0x4700, 0x4700, 0x7700, 0x9700},
    {"End",        0x4F00, 0x4F00, 0x7500, 0x9F00},
    {"PgUp",       0x4900, 0x4900, 0x8400, 0x9900},
    {"PgDn",       0x5100, 0x5100, 0x7600, 0xA100},
    {"Ins",        0x5200, 0x5200, 0x9200, 0xA200},
    {"Del",        0x5300, 0x5300, 0x9300, 0xA300},
    {"F1",         0x3B00, 0x5400, 0x5E00, 0x6800},
    {"F2",         0x3C00, 0x5500, 0x5F00, 0x6900},
    {"F3",         0x3D00, 0x5600, 0x6000, 0x6A00},
    {"F4",         0x3E00, 0x5700, 0x6100, 0x6B00},
    {"F5",         0x3F00, 0x5800, 0x6200, 0x6C00},
    {"F6",         0x4000, 0x5900, 0x6300, 0x6D00},
    {"F7",         0x4100, 0x5A00, 0x6400, 0x6E00},
    {"F8",         0x4200, 0x5B00, 0x6500, 0x6F00},
    {"F9",         0x4300, 0x5C00, 0x6600, 0x7000},
    {"F10",        0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11",        0x8500, 0x8700, 0x8900, 0x8B00},
    {"F12",        0x8600, 0x8800, 0x8A00, 0x8C00},
};

// Scan code of each printable ASCII character (0x20-0x7E), US layout, and
// whether it needs Shift.
struct CharScan {
  uint8_t scan;
  bool shifted;
};

// The two row arrays run in step: index i is the same key plain and shifted, with scan code
// first[r] + i. Each pair must keep equal lengths, since only the plain row's end stops the loop.
// 'x' is at index 2 of the last row, so 0x2B + 2 = 0x2D. Scan 0 means no key types the character.
constexpr CharScan char_scan(char c) {
  const char* rows[] = {
      // scan 0x02.. : digits row
      "1234567890-=",
      // 0x10.. : qwerty row
      "qwertyuiop[]",
      // 0x1E.. : home row
      "asdfghjkl;'`",
      // 0x2B.. : bottom row (backslash first)
      "\\zxcvbnm,./",
  };
  const char* shifted_rows[] = {
      "!@#$%^&*()_+",
      "QWERTYUIOP{}",
      "ASDFGHJKL:\"~",
      "|ZXCVBNM<>?",
  };
  constexpr uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
  if (c == ' ') return {0x39, false};
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; rows[r][i]; ++i) {
      if (rows[r][i] == c) return {uint8_t(first[r] + i), false};
      if (shifted_rows[r][i] == c) return {uint8_t(first[r] + i), true};
    }
  }
  return {0, false};
}

// The casts to uint8_t matter: std::tolower is undefined for most negative values, and a plain
// char above 0x7F may be negative.
bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

}  // namespace

const NamedKey* find_named_key(std::string_view name) {
  for (const NamedKey& k : kNamed)
    if (iequal(name, k.name)) return &k;
  // An alias is resolved by one more call, so its target must be a name in kNamed.
  if (iequal(name, "Escape")) return find_named_key("Esc");
  if (iequal(name, "Return")) return find_named_key("Enter");
  if (iequal(name, "Insert")) return find_named_key("Ins");
  if (iequal(name, "Delete")) return find_named_key("Del");
  if (iequal(name, "PageUp")) return find_named_key("PgUp");
  if (iequal(name, "PageDown")) return find_named_key("PgDn");
  return nullptr;
}

uint16_t named_key_code(const NamedKey& k, int mods) {
  if (mods & kModAlt) return k.alt;
  if (mods & kModCtrl) return k.ctrl;
  if (mods & kModShift) return k.shift;
  return k.plain;
}

uint16_t char_key_code(uint8_t ch, int mods) {
  if (ch >= 0x80) return mods & (kModAlt | kModCtrl) ? 0 : ch;
  if (ch < 0x20 || ch == 0x7F) return 0;
  CharScan cs = char_scan(char(ch));
  if (cs.scan == 0) return 0;
  uint16_t scan = cs.scan;
  if (mods & kModAlt) {
    // '1' with scan 0x02 gives 120 << 8 = 0x7800, and '0' with scan 0x0B gives 129 << 8 = 0x8100.
    if (cs.scan >= 0x02 && cs.scan <= 0x0D) return uint16_t((cs.scan - 0x02 + 120) << 8);
    return uint16_t(scan << 8);
  }
  if (mods & kModCtrl) {
    int lower = std::tolower(ch);
    if (lower >= 'a' && lower <= 'z') return uint16_t(scan << 8 | (lower - 'a' + 1));
    switch (ch) {
      case '[': case '{': return 0x1A1B;
      case ']': case '}': return 0x1B1D;
      case '\\': case '|': return 0x2B1C;
      case '-': case '_': return 0x0C1F;
      case '2': case '@': return 0x0300;
      case '6': case '^': return 0x071E;
      case ' ': return 0x3920;
      default: return 0;
    }
  }
  if ((mods & kModShift) && !cs.shifted) {
    // Shift with a character given unshifted: the shifted character.
    for (int c = 0x21; c < 0x7F; ++c) {
      // Shift with 'a' (scan 0x1E) finds 'A' on the same key and returns 0x1E41. Space has no
      // shifted partner, so it leaves the loop and keeps 0x3920.
      CharScan o = char_scan(char(c));
      if (o.scan == cs.scan && o.shifted) return uint16_t(scan << 8 | c);
    }
  }
  return uint16_t(scan << 8 | ch);
}

// The two flag sets overlap in value, so mods cannot be passed on as they are: kModAlt is 2, which
// is kShiftLeft among the BIOS bits.
int shift_bits(int mods) {
  int s = 0;
  if (mods & kModShift) s |= kShiftLeft;
  if (mods & kModCtrl) s |= kCtrl;
  if (mods & kModAlt) s |= kAlt;
  return s;
}

bool parse_key_name(std::string_view text, uint16_t& code, int& shift) {
  int mods = 0;
  for (;;) {
    // The strict size test leaves at least one character after the prefix, so "Ctrl--" is Ctrl
    // with '-' and gives 0x0C1F. Prefixes may come in any order.
    if (text.size() > 6 && iequal(text.substr(0, 6), "Shift-")) {
      mods |= kModShift;
      text.remove_prefix(6);
    } else if (text.size() > 5 && iequal(text.substr(0, 5), "Ctrl-")) {
      mods |= kModCtrl;
      text.remove_prefix(5);
    } else if (text.size() > 4 && iequal(text.substr(0, 4), "Alt-")) {
      mods |= kModAlt;
      text.remove_prefix(4);
    } else {
      break;
    }
  }
  uint16_t c = 0;
  if (text.size() == 1) {
    c = char_key_code(uint8_t(text[0]), mods);
    // A shifted character carries the shift state it was typed with.
    if (c && !(mods & (kModAlt | kModCtrl)) && char_scan(text[0]).shifted) mods |= kModShift;
  } else if (const NamedKey* k = find_named_key(text)) {
    c = named_key_code(*k, mods);
  }
  // On failure code and shift keep the caller's values.
  if (c == 0) return false;
  code = c;
  shift = shift_bits(mods);
  return true;
}

std::string key_name(uint16_t code) {
  static const char* const prefixes[4] = {"", "Shift-", "Ctrl-", "Alt-"};
  // The first match wins, so 0x1C0D is "Enter" and not "Shift-Enter". The table must come before
  // the control range below, where the low byte 0x0D would read as Ctrl-M.
  for (const NamedKey& k : kNamed) {
    const uint16_t codes[4] = {k.plain, k.shift, k.ctrl, k.alt};
    for (int i = 0; i < 4; ++i)
      if (codes[i] == code) return std::string(prefixes[i]) + k.name;
  }
  uint8_t ch = code & 0xFF, scan = code >> 8;
  if (ch >= 0x20 && ch < 0x7F) return std::string(1, char(ch));
  if (ch >= 1 && ch <= 26) return std::string("Ctrl-") + char('A' + ch - 1);
  if (ch == 0 && scan >= 120 && scan <= 129) return std::string("Alt-") + "1234567890"[scan - 120];
  if (ch == 0) {
    // With a zero character byte only the scan code tells the letter: 0x2D00 matches 'x' and gives
    // "Alt-X".
    for (int c = 'a'; c <= 'z'; ++c)
      if (char_scan(char(c)).scan == scan) return std::string("Alt-") + char(std::toupper(c));
  }
  if (ch >= 0x80 && scan == 0) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", ch);
    return buf;
  }
  return "";
}

}  // namespace pc
