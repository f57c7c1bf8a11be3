// Key scripts: parsing, handing keys to the program, screen dumps.
#include "frontends/script/script.h"

#include <cstdlib>
#include <utility>

#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/keynames.h"
#include "platform/video.h"

namespace script {
namespace {

// Turns a key script into a list of items and plays it back as the keyboard of a running program.
// parse_script tests the keys and typed characters while reading, so playback has no bad key to
// report. wait_input walks the items from next_, carries out screen dumps on the way and returns
// once it has pushed a key. Polls and timed waits take nothing but the pending items standing at
// next_. When an untimed wait finds the list used up, the screen is shown and on_exhausted is
// called, which by default ends the process.
std::string_view trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// Decode one UTF-8 character from the front of s into a code page byte.
// Returns the bytes used (0 when invalid) and -1 in `byte` when the code
// page has no such character.
size_t decode_utf8(std::string_view s, int& byte) {
  // The first byte is read without a length check, so s must not be empty; both callers test that
  // first.
  uint8_t c = uint8_t(s[0]);
  char32_t u;
  size_t n;
  if (c < 0x80) { byte = c; return 1; }
  // The lead byte gives the length and the top bits. For C3 A9, u starts as 3 and n is 2; the loop
  // then makes (3 << 6) | 0x29 = 0xE9.
  if ((c & 0xE0) == 0xC0) { u = c & 0x1F; n = 2; }
  else if ((c & 0xF0) == 0xE0) { u = c & 0x0F; n = 3; }
  else if ((c & 0xF8) == 0xF0) { u = c & 0x07; n = 4; }
  else return 0;
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((uint8_t(s[i]) & 0xC0) != 0x80) return 0;
    u = (u << 6) | (uint8_t(s[i]) & 0x3F);
  }
  byte = pc::unicode_to_cp(u);
  return n;
}

// The key of one typed character (a code page byte).
bool char_key(int byte, uint16_t& code, int& shift) {
  // Bytes from 0x80 up skip the key names: the byte itself is the code, with no shift.
  if (byte >= 0x80) {
    code = uint16_t(byte);
    shift = 0;
    return true;
  }
  char c = char(byte);
  return pc::parse_key_name(std::string_view(&c, 1), code, shift);
}

// Cut a trailing "  # comment" from a line that is not "type".
std::string_view strip_comment(std::string_view s) {
  // A '#' counts only after a blank, so one inside a word stays. "x  # note" is cut at index 3 and
  // trimmed to "x".
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] == '#' && (s[i - 1] == ' ' || s[i - 1] == '\t')) return trim(s.substr(0, i));
  return s;
}

bool parse_key(std::string_view word, uint16_t& code, int& shift) {
  if (pc::parse_key_name(word, code, shift)) return true;
  // A single character beyond ASCII, written in UTF-8.
  int byte = -1;
  // The decoded length must equal the whole word, so a word of two such characters is refused.
  if (!word.empty() && uint8_t(word[0]) >= 0x80 && decode_utf8(word, byte) == word.size() &&
      byte >= 0)
    return char_key(byte, code, shift);
  return false;
}

}  // namespace

bool parse_script(std::istream& in, std::vector<Item>& items, int& error_line,
                  std::string& error) {
  // After a failure, items still holds what was parsed before the bad line.
  items.clear();
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    // getline leaves the '\r' of a CR LF file, which a "type" line would otherwise take as a
    // character to type.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string_view s = trim(raw);
    if (s.empty() || s[0] == '#') continue;
    Item it;
    it.line = line;
    // Tested before strip_comment, so a " #" in typed text is kept. The text is cut from raw, not
    // from the trimmed s, to keep its trailing blanks.
    if (s.substr(0, 5) == "type ") {
      // Everything after "type " is typed, spaces included.
      std::string_view text = std::string_view(raw).substr(raw.find("type ") + 5);
      it.kind = Item::kType;
      for (size_t i = 0; i < text.size();) {
        int byte = -1;
        size_t n = decode_utf8(text.substr(i), byte);
        uint16_t code;
        int shift;
        // The code and shift found here are dropped: the call just proves that the character can
        // be typed. The item keeps code page bytes, and wait_input works out the key again.
        if (n == 0 || byte < 0 || !char_key(byte, code, shift)) {
          error_line = line;
          // Columns are counted in bytes from 1. "type " fills the first five of an unindented
          // line, so i = 0 is column 6.
          error = "cannot type character at column " + std::to_string(i + 6) + ": " + raw;
          return false;
        }
        it.text += char(byte);
        i += n;
      }
      items.push_back(std::move(it));
      continue;
    }
    s = strip_comment(s);
    if (s == "screen") {
      it.kind = Item::kScreen;
    } else if (s == "attrs") {
      it.kind = Item::kAttrs;
    } else if (s == "picture") {
      it.kind = Item::kPicture;
    } else if (s.substr(0, 8) == "pending ") {
      it.kind = Item::kPending;
      if (!parse_key(trim(s.substr(8)), it.code, it.shift)) {
        error_line = line;
        error = "unknown key: " + std::string(trim(s.substr(8)));
        return false;
      }
    } else if (parse_key(s, it.code, it.shift)) {
      it.kind = Item::kKey;
    } else {
      error_line = line;
      error = "unknown script line: " + std::string(s);
      return false;
    }
    items.push_back(std::move(it));
  }
  return true;
}

void print_screen(FILE* out) {
  const uint8_t* page = pc::text_page();
  const char32_t* cp = pc::active_codepage();
  std::string row;
  for (int r = 0; r < pc::kRows; ++r) {
    row.clear();
    size_t keep = 0;
    for (int c = 0; c < pc::kCols; ++c) {
      // A row is 160 bytes, a character and an attribute for each cell: row 2, column 3 has its
      // character at 326 and its attribute at 327.
      char32_t u = cp[page[r * 160 + c * 2]];
      pc::append_utf8(row, u);
      // keep is a length in bytes, not columns, because one character may take several bytes in
      // UTF-8.
      if (u != U' ') keep = row.size();
    }
    row.resize(keep);
    std::fprintf(out, "%s\n", row.c_str());
  }
  std::fputs("----\n", out);
}

void print_attrs(FILE* out) {
  const uint8_t* page = pc::text_page();
  for (int r = 0; r < pc::kRows; ++r) {
    for (int c = 0; c < pc::kCols; ++c) std::fprintf(out, "%02X", page[r * 160 + c * 2 + 1]);
    std::fputc('\n', out);
  }
  std::fputs("----\n", out);
}

ScriptFrontEnd::ScriptFrontEnd(std::vector<Item> items, std::string out_dir, FILE* out)
    : items_(std::move(items)), out_dir_(std::move(out_dir)), out_(out) {
  // The handler is public and may be replaced after construction. This default captures this, so
  // it belongs to this object and not to a copy.
  on_exhausted = [this] {
    std::fflush(out_);
    std::exit(2);
  };
}

void ScriptFrontEnd::show_screen() {
  if (pc::is_text_mode()) {
    print_screen(out_);
    return;
  }
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  // The number is used up even if no image gets written. show_picture draws on the same counter,
  // so the two do not overwrite each other's files within a run.
  std::string path = pc::join(out_dir_.empty() ? "." : out_dir_,
                              "screen" + std::to_string(++shots_) + ".png");
  if (graphics_snapshot(w, h, rgb) && write_png(path, w, h, rgb))
    std::fprintf(out_, "%s\n", path.c_str());
  else
    std::fprintf(out_, "(graphics mode %d: no image written)\n", pc::video_mode());
  std::fputs("----\n", out_);
}

void ScriptFrontEnd::show_picture() {
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  std::string path = pc::join(out_dir_.empty() ? "." : out_dir_,
                              "screen" + std::to_string(++shots_) + ".png");
  // With no graphics frame the text page is drawn instead, so write_png has a picture in either
  // case.
  if (!graphics_snapshot(w, h, rgb)) text_snapshot(w, h, rgb);
  if (write_png(path, w, h, rgb))
    std::fprintf(out_, "%s\n", path.c_str());
  else
    std::fprintf(out_, "(no image written to %s)\n", path.c_str());
  std::fputs("----\n", out_);
}

bool ScriptFrontEnd::take_pending() {
  bool any = false;
  // Stops at the first item of another kind; pending items behind it stay hidden until next_ gets
  // there.
  while (next_ < items_.size() && items_[next_].kind == Item::kPending) {
    pc::push_key(items_[next_].code, items_[next_].shift);
    ++next_;
    any = true;
  }
  return any;
}

void ScriptFrontEnd::poll_input() { take_pending(); }

bool ScriptFrontEnd::wait_input(int timeout_ms) {
  if (take_pending()) return true;
  // A timed wait never consumes the script: the program goes on at once.
  if (timeout_ms >= 0) return false;
  while (next_ < items_.size()) {
    const Item& it = items_[next_];
    switch (it.kind) {
      case Item::kScreen:
        show_screen();
        ++next_;
        break;
      case Item::kAttrs:
        print_attrs(out_);
        ++next_;
        break;
      case Item::kPicture:
        show_picture();
        ++next_;
        break;
      // Reached when a screen dump came just before, since leading pending items were taken on
      // entry.
      case Item::kPending:
        take_pending();
        return true;
      case Item::kKey:
        pc::push_key(it.code, it.shift);
        ++next_;
        return true;
      case Item::kType: {
        // An item with empty text yields no key, so the loop goes on to the next one.
        if (typed_ >= it.text.size()) {
          typed_ = 0;
          ++next_;
          break;
        }
        uint16_t code = 0;
        int shift = 0;
        // The cast matters where char is signed: a byte from 0x80 up would turn negative and be
        // looked up as a key name.
        char_key(uint8_t(it.text[typed_]), code, shift);
        pc::push_key(code, shift);
        // Moves on with the last character, not at the next wait, so that a poll in between
        // already sees pending items that follow.
        if (++typed_ >= it.text.size()) {
          typed_ = 0;
          ++next_;
        }
        return true;
      }
    }
  }
  // Output is flushed before the handler runs, as a replacement may not do it. If the handler
  // returns, false tells the caller that no key came.
  show_screen();
  std::fflush(out_);
  on_exhausted();
  return false;
}

}  // namespace script
