// Terminal input sequences to BIOS key codes.
#include "frontends/terminal/keydecode.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "platform/keyboard.h"
#include "platform/keynames.h"

namespace term {
namespace {

// kDone means that the bytes in `used` are dealt with, not that they made a key; Result::key tells
// that. With kNeedMore the caller keeps the bytes and tries again when more have come.
enum class Parse { kDone, kNeedMore };

struct Result {
  size_t used = 0;  // bytes consumed (0 with kNeedMore)
  bool key = false;
  DecodedKey k{0, 0};
};

// Leaves `r` untouched when the name is unknown or the key has no code with these modifiers. The
// parsers ignore the returned false, so such a sequence is still consumed but gives no key.
bool named(const char* name, int mods, Result& r) {
  const pc::NamedKey* nk = pc::find_named_key(name);
  if (!nk) return false;
  uint16_t code = pc::named_key_code(*nk, mods);
  if (!code) return false;
  r.key = true;
  r.k = {code, pc::shift_bits(mods)};
  return true;
}

// Characters from 0x80 up go through the code page; one that has no place there gives no key.
bool character(uint32_t u, int mods, Result& r) {
  int byte = u < 0x80 ? int(u) : pc::unicode_to_cp(char32_t(u));
  if (byte < 0) return false;
  uint16_t code = pc::char_key_code(uint8_t(byte), mods);
  if (!code) return false;
  // Upper-case letters and shifted symbols are typed with Shift.
  static const char kShifted[] = "!@#$%^&*()_+{}:\"~|<>?";
  // The test for byte > 0 matters because strchr also finds the string's closing zero. Shift is
  // added after the key code was looked up, so it changes only the reported shift state.
  if ((byte >= 'A' && byte <= 'Z') || (byte < 0x80 && byte > 0 && std::strchr(kShifted, byte)))
    mods |= pc::kModShift;
  r.key = true;
  r.k = {code, pc::shift_bits(mods)};
  return true;
}

// A control byte (0x00-0x1F, 0x7F) typed with `mods` (Alt when Esc-prefixed).
bool control(uint8_t b, int mods, Result& r) {
  switch (b) {
    case 0x0D: case 0x0A: return named("Enter", mods, r);
    case 0x09: return named("Tab", mods, r);
    case 0x08: case 0x7F: return named("Backspace", mods, r);
    case 0x1B: return named("Esc", mods, r);
    case 0x00: return character('2', mods | pc::kModCtrl, r);
    case 0x1C: return character('\\', mods | pc::kModCtrl, r);
    case 0x1D: return character(']', mods | pc::kModCtrl, r);
    case 0x1E: return character('6', mods | pc::kModCtrl, r);
    case 0x1F: return character('-', mods | pc::kModCtrl, r);
    default:
      // Byte 0x03 becomes 'c' with Ctrl. Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M never get here, since
      // their bytes are taken above as Backspace, Tab and Enter.
      if (b >= 1 && b <= 26) return character(uint32_t('a' + b - 1), mods | pc::kModCtrl, r);
      return false;
  }
}

// Length of the UTF-8 sequence led by b (0 when b cannot lead one).
size_t utf8_len(uint8_t b) {
  // Continuation bytes 0x80-0xBF fall through to 0, and the callers skip them one at a time.
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 0;
}

// Needs n from 2 to 4 and at least n bytes in `s`. For C3 A9 the lead gives 3, and 3 << 6 | 0x29
// is 0xE9.
uint32_t utf8_decode(std::string_view s, size_t n) {
  uint32_t u = uint8_t(s[0]) & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < n; ++i) u = (u << 6) | (uint8_t(s[i]) & 0x3F);
  return u;
}

// Modifier parameter of xterm and kitty: 1 + bits (1 Shift, 2 Alt, 4 Ctrl).
int mods_of(const std::vector<std::vector<long>>& f, size_t i) {
  if (i >= f.size() || f[i].empty() || f[i][0] < 1) return 0;
  // A parameter of 5 gives 4, which is Ctrl. The bits are used directly as pc::kMod flags, so both
  // layouts must agree; higher bits, such as kitty's lock keys, are masked off.
  return int((f[i][0] - 1) & 7);
}

long field(const std::vector<std::vector<long>>& f, size_t i, long dflt) {
  if (i >= f.size() || f[i].empty()) return dflt;
  return f[i][0];
}

// Kitty's codes of the keypad and other functional keys.
bool kitty_functional(long code, int mods, Result& r) {
  struct Map { long code; const char* name; char ch; };
  static const Map kMap[] = {
      {57399, nullptr, '0'}, {57400, nullptr, '1'}, {57401, nullptr, '2'},
      {57402, nullptr, '3'}, {57403, nullptr, '4'}, {57404, nullptr, '5'},
      {57405, nullptr, '6'}, {57406, nullptr, '7'}, {57407, nullptr, '8'},
      {57408, nullptr, '9'}, {57409, nullptr, '.'}, {57410, nullptr, '/'},
      {57411, nullptr, '*'}, {57412, nullptr, '-'}, {57413, nullptr, '+'},
      {57414, "Enter", 0},   {57415, nullptr, '='}, {57417, "Left", 0},
      {57418, "Right", 0},   {57419, "Up", 0},      {57420, "Down", 0},
      {57421, "PgUp", 0},    {57422, "PgDn", 0},    {57423, "Home", 0},
      {57424, "End", 0},     {57425, "Ins", 0},     {57426, "Del", 0},
  };
  // An entry with a name is a named key; the others are typed as their character.
  for (const Map& m : kMap)
    if (m.code == code) return m.name ? named(m.name, mods, r) : character(uint32_t(m.ch), mods, r);
  return false;
}

void csi_key(std::string_view params, char final_byte, int extra_mods, Result& r) {
  if (!params.empty() && (params[0] == '?' || params[0] == '<' || params[0] == '>' ||
                          params[0] == '='))
    return;  // replies and mouse reports: not keys
  // Fields are split at ';' and their parts at ':', so "97:65;5:3" becomes {{97,65},{5,3}}. There
  // is always a first field, which lets the code below use f[0] unchecked. A field without digits
  // stays empty and takes the default in field(); a part without digits after ':' is -1.
  std::vector<std::vector<long>> f(1);
  for (size_t i = 0; i < params.size(); ++i) {
    char c = params[i];
    if (c == ';') {
      f.emplace_back();
    } else if (c == ':') {
      if (f.back().empty()) f.back().push_back(0);
      f.back().push_back(-1);
    } else if (c >= '0' && c <= '9') {
      if (f.back().empty()) f.back().push_back(0);
      long& v = f.back().back();
      if (v < 0) v = 0;
      // Digits beyond this limit are ignored, so a long run of them cannot overflow.
      if (v < 10000000) v = v * 10 + (c - '0');
    }
  }
  // In "CSI 1;5 A" the second field, 5, makes the key Ctrl+Up. `extra_mods` brings the Alt of an
  // Esc put before the sequence.
  const int mods = mods_of(f, 1) | extra_mods;
  switch (final_byte) {
    case 'A': named("Up", mods, r); return;
    case 'B': named("Down", mods, r); return;
    case 'C': named("Right", mods, r); return;
    case 'D': named("Left", mods, r); return;
    case 'H': named("Home", mods, r); return;
    case 'F': named("End", mods, r); return;
    case 'Z': named("Tab", mods | pc::kModShift, r); return;
    case 'P': named("F1", mods, r); return;
    case 'Q': named("F2", mods, r); return;
    // The same final byte ends a cursor position report, so a first number other than 1, as in
    // "CSI 24;80 R", is not taken as F3.
    case 'R': if (field(f, 0, 1) == 1) named("F3", mods, r); return;
    case 'S': named("F4", mods, r); return;
    case '~': {
      // Indexed by the first parameter: 15 is F5 and 17 is F6, with null where a number has no
      // key.
      static const char* const kTilde[35] = {
          nullptr, "Home", "Ins", "Del", "End", "PgUp", "PgDn", "Home", "End", nullptr,
          nullptr, "F1",   "F2",  "F3",  "F4",  "F5",   nullptr, "F6",  "F7",  "F8",
          "F9",    "F10",  nullptr, "F11", "F12"};
      long n = field(f, 0, 0);
      // For example "CSI 27;5;99~" is Ctrl with character 99, 'c'.
      if (n == 27) {  // xterm modifyOtherKeys: CSI 27 ; mods ; char ~
        long ch = field(f, 2, 0);
        if (ch < 0x20 || ch == 0x7F) control(uint8_t(ch), mods, r);
        else character(uint32_t(ch), mods, r);
        return;
      }
      if (n > 0 && n < 25 && kTilde[n]) named(kTilde[n], mods, r);
      return;
    }
    case 'u': {
      // Kitty: CSI code[:shifted[:base]] ; mods[:event] [; text] u
      if (f[0].size() > 0 && f.size() > 1 && f[1].size() > 1 && f[1][1] == 3) return;  // release
      long code = field(f, 0, 0);
      if (code == 27 || code == 13 || code == 9 || code == 127 || code == 8) {
        control(uint8_t(code), mods, r);
      } else if (code >= 57344) {
        kitty_functional(code, mods, r);
      } else if (code >= 0x20) {
        character(uint32_t(code), mods, r);
      } else {
        control(uint8_t(code), mods, r);
      }
      return;
    }
    default:
      return;
  }
}

void ss3_key(char c, int mods, Result& r) {
  switch (c) {
    case 'A': named("Up", mods, r); return;
    case 'B': named("Down", mods, r); return;
    case 'C': named("Right", mods, r); return;
    case 'D': named("Left", mods, r); return;
    case 'H': named("Home", mods, r); return;
    case 'F': named("End", mods, r); return;
    case 'P': named("F1", mods, r); return;
    case 'Q': named("F2", mods, r); return;
    case 'R': named("F3", mods, r); return;
    case 'S': named("F4", mods, r); return;
    case 'M': named("Enter", mods, r); return;
    default: break;
  }
  // The keypad in application mode: ESC O j..y and ESC O X.
  static const char kPad[] = "*+,-./0123456789";
  // 'p' is six after 'j', so it picks kPad[6], '0'.
  if (c >= 'j' && c <= 'y') character(uint32_t(kPad[c - 'j']), mods, r);
  else if (c == 'X') character('=', mods, r);
}

// Declared early because the two parsers call each other: parse_one passes an Esc to parse_escape,
// which passes what follows back with Alt set. That Alt bit ends the recursion at a second Esc.
Parse parse_one(std::string_view s, int mods, Result& r);

Parse parse_escape(std::string_view s, int mods, Result& r) {
  // s[0] is ESC.
  if (s.size() < 2) return Parse::kNeedMore;
  char c1 = s[1];
  if (c1 == '[') {
    if (s.size() < 3) return Parse::kNeedMore;
    if (s[2] == '[') {  // Linux console: ESC [ [ A..E = F1..F5
      if (s.size() < 4) return Parse::kNeedMore;
      if (s[3] >= 'A' && s[3] <= 'E') {
        // "ESC [ [ C" gives '1' + 2, thus "F3".
        const char name[3] = {'F', char('1' + (s[3] - 'A')), 0};
        named(name, mods, r);
      }
      r.used = 4;
      return Parse::kDone;
    }
    size_t i = 2;
    while (i < s.size() && uint8_t(s[i]) >= 0x20 && uint8_t(s[i]) <= 0x3F) ++i;
    // More than 64 bytes without a final byte are dropped, or the decoder would wait on them and
    // hold back every later key.
    if (i >= s.size()) return s.size() > 64 ? (r.used = s.size(), Parse::kDone) : Parse::kNeedMore;
    uint8_t fin = uint8_t(s[i]);
    r.used = i + 1;
    if (fin < 0x40 || fin > 0x7E) return Parse::kDone;  // malformed: dropped
    csi_key(s.substr(2, i - 2), char(fin), mods, r);
    return Parse::kDone;
  }
  if (c1 == '_') {
    // A late reply to the kitty graphics query (ESC _ G ... ESC \\) is no key.
    if (s.size() < 3) return Parse::kNeedMore;
    // Any other byte after "ESC _" falls through to the end, where it is read as Alt+_.
    if (s[2] == 'G') {
      const size_t end = s.find("\x1b\\", 3);
      if (end == std::string_view::npos) {
        if (s.size() <= 256) return Parse::kNeedMore;
        r.used = s.size();  // not a reply after all: dropped
        return Parse::kDone;
      }
      r.used = end + 2;
      return Parse::kDone;
    }
  }
  if (c1 == 'O') {
    if (s.size() < 3) return Parse::kNeedMore;
    size_t i = 2;
    int m = mods;
    // Some terminals put a modifier digit after ESC O.
    if (s[i] >= '1' && s[i] <= '9') {
      if (s.size() < 4) return Parse::kNeedMore;
      // The digit counts like the xterm parameter: '5' gives 4, Ctrl.
      m |= (s[i] - '1') & 7;
      ++i;
    }
    ss3_key(s[i], m, r);
    r.used = i + 1;
    return Parse::kDone;
  }
  // ESC + key: the key with Alt.
  Result inner;
  Parse p = parse_one(s.substr(1), mods | pc::kModAlt, inner);
  if (p == Parse::kNeedMore) return p;
  r = inner;
  // One more for the Esc itself. "ESC ESC [ A" uses three bytes inside and four here, and gives
  // Alt+Up.
  r.used = inner.used + 1;
  return Parse::kDone;
}

Parse parse_one(std::string_view s, int mods, Result& r) {
  uint8_t b = uint8_t(s[0]);
  if (b == 0x1B) {
    if (mods & pc::kModAlt) {
      // ESC ESC ...: Alt with an escape sequence, or Alt+Esc.
      if (s.size() >= 2 && (s[1] == '[' || s[1] == 'O')) return parse_escape(s, mods, r);
      named("Esc", mods, r);
      r.used = 1;
      return Parse::kDone;
    }
    return parse_escape(s, mods, r);
  }
  if (b < 0x20 || b == 0x7F) {
    control(b, mods, r);
    r.used = 1;
    return Parse::kDone;
  }
  size_t n = utf8_len(b);
  if (n == 0) {
    r.used = 1;
    return Parse::kDone;
  }
  if (s.size() < n) return Parse::kNeedMore;
  // Alt is kept only for ASCII; a longer character after an Esc is typed plain.
  character(n == 1 ? b : utf8_decode(s, n), n == 1 ? mods : mods & ~pc::kModAlt, r);
  r.used = n;
  return Parse::kDone;
}

}  // namespace

namespace {

// Bracketed paste: the terminal wraps pasted text in these two sequences.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

}  // namespace

// Returns the position up to which buf_ is consumed. pasting_ is cleared only when the whole end
// marker was found; otherwise the bytes from that position on wait for the next feed.
size_t KeyDecoder::feed_paste(size_t pos, std::vector<DecodedKey>& out) {
  while (pos < buf_.size()) {
    std::string_view rest = std::string_view(buf_).substr(pos);
    if (rest.substr(0, kPasteEnd.size()) == kPasteEnd) {
      pasting_ = false;
      return pos + kPasteEnd.size();
    }
    // The buffer may end inside the end marker, as in "ESC [ 2 0": wait, or its first bytes would
    // be typed as text.
    if (rest.size() < kPasteEnd.size() && kPasteEnd.substr(0, rest.size()) == rest) break;
    const uint8_t b = uint8_t(rest[0]);
    // Pasted text is typed: line ends, tabs and other control bytes are
    // not keys, so a newline in a paste does not act as Enter.
    if (b < 0x20 || b == 0x7F) {
      ++pos;
      continue;
    }
    const size_t n = utf8_len(b);
    if (n == 0) {
      ++pos;
      continue;
    }
    if (rest.size() < n) break;  // the rest of the character comes next
    Result r;
    if (character(n == 1 ? b : utf8_decode(rest, n), 0, r)) out.push_back(r.k);
    pos += n;
  }
  return pos;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<DecodedKey>& out) {
  buf_.append(bytes);
  size_t pos = 0;
  while (pos < buf_.size()) {
    if (pasting_) {
      const size_t next = feed_paste(pos, out);
      // Still pasting means that the buffer is used up or ends in an unfinished piece, so looping
      // again would get no further.
      if (pasting_) {
        pos = next;
        break;
      }
      pos = next;
      continue;
    }
    // A start marker cut off by the end of the buffer does not match here, but parse_one then asks
    // for more bytes and it is tried again whole.
    if (std::string_view(buf_).substr(pos, kPasteStart.size()) == kPasteStart) {
      pasting_ = true;
      pos += kPasteStart.size();
      continue;
    }
    Result r;
    if (parse_one(std::string_view(buf_).substr(pos), 0, r) == Parse::kNeedMore) break;
    if (r.key) out.push_back(r.k);
    pos += r.used ? r.used : 1;
  }
  // Only the unfinished tail stays, and the next call appends to it.
  buf_.erase(0, pos);
}

void KeyDecoder::timeout(std::vector<DecodedKey>& out) {
  if (buf_.empty() || pasting_) return;
  std::string rest;
  // buf_ must be empty before feed() is called below, since that appends to it and would decode
  // the old bytes again.
  rest.swap(buf_);
  if (rest[0] == 0x1B) {
    Result r;
    // "ESC [" alone was Alt+[ and "ESC O" Alt+O; a lone ESC is Esc.
    if (rest.size() == 1) {
      named("Esc", 0, r);
      out.push_back(r.k);
      return;
    }
    character(uint8_t(rest[1]), pc::kModAlt, r);
    if (r.key) out.push_back(r.k);
    // After "ESC [ 1 ;" the keys are Alt+[, '1' and ';'.
    if (rest.size() > 2) feed(std::string_view(rest).substr(2), out);
    return;
  }
  // An unfinished UTF-8 character: dropped.
}

}  // namespace term
