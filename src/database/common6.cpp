// One-line field editors of the dialogues: words, five-digit numbers and
// real numbers. Keys come through ifsmth, so the global keys work inside.
#include "database/common6.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/command_codes.h"
#include "database/globals.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/primit1.h"
#include "ui/screen.h"

namespace {

enum class Filter { Any, Digits };

// The shared editor; returns 1 accepted or kReadCancel. On acceptance CL
// and CH hold the accepting key. The text holds up to `capacity`
// characters and scrolls sideways in a field of `width` columns, so a text
// longer than its field is shown and edited whole, never cut.
int edit_field(std::string& text, int row, int col, int width, Filter filter, int capacity = 0) {
  if (width < 1) width = 1;
  if (capacity < width) capacity = width;
  aset_window_attr(row, col, row, col + width - 1, 0x30);
  text.resize(static_cast<size_t>(capacity), ' ');
  int cursor = 0, first = 0;
  bool insert = false, touched = false;
  // Set once a character went into the last place: further characters would
  // overwrite it, so they are refused.
  bool at_end = false;
  for (;;) {
    if (cursor < first) first = cursor;
    if (cursor >= first + width) first = cursor - width + 1;
    fastWrite(text.substr(static_cast<size_t>(first), static_cast<size_t>(width)).c_str(), row, col, 0x30);
    set_cursor(row, col + cursor - first);
    if (insert) set_big_cursor(); else restore_cursor();
    const int r = ifsmth(-1, " ");
    if (!r) return kReadCancel;
    const int c = CL, s = CH;
    bool accept = false;
    // Any key but a character, Ins or a global key leaves the end.
    if ((c < 32 || c == 127) && !(c == 0 && (s == key::kIns || s == 0))) at_end = false;
    if (c == key::kEsc) return kReadCancel;
    if (c == key::kEnter || c == key::kTab) {
      accept = true;
    } else if (c == 0) {
      switch (s) {
        case key::kHome: cursor = 0; break;
        case key::kLeft: if (cursor > 0) --cursor; else blah(); break;
        case key::kRight: if (cursor < capacity - 1) ++cursor; else blah(); break;
        case key::kEnd: {
          int e = capacity;
          while (e > 0 && text[static_cast<size_t>(e - 1)] == ' ') --e;
          cursor = e < capacity ? e : capacity - 1;
          break;
        }
        case key::kIns: insert = !insert; break;
        case key::kDel:
          text.erase(static_cast<size_t>(cursor), 1);
          text += ' ';
          touched = true;
          break;
        case key::kF5: accept = true; break;  // F5
        case key::kUp:
        case key::kDown:
          if (MET == Cmd::import_text) accept = true;
          break;
        case 0: break;  // a global key handled by ifsmth
        default: warn1(lex(Lx::key_not_allowed_here), 2); break;
      }
    } else if (c == key::kBackspace) {
      if (cursor > 0) {
        text.erase(static_cast<size_t>(cursor - 1), 1);
        text += ' ';
        --cursor;
        touched = true;
      }
    } else if (c >= 32 && c != 127) {
      if (filter == Filter::Digits && (c < '0' || c > '9')) {
        warn1(lex(Lx::key_not_allowed_here), 2);
        continue;
      }
      if (!touched) {
        // The first key of an untouched field clears the rest of it.
        for (int i = cursor; i < capacity; ++i) text[static_cast<size_t>(i)] = ' ';
      }
      // A full field takes no more: in insert mode the last character would
      // be pushed out, past the end it would be overwritten.
      if (at_end || (insert && text.back() != ' ')) {
        beepa();
        continue;
      }
      if (cursor == capacity - 1) at_end = true;
      touched = true;
      if (insert) {
        text.insert(static_cast<size_t>(cursor), 1, static_cast<char>(c));
        text.resize(static_cast<size_t>(capacity));
      } else {
        text[static_cast<size_t>(cursor)] = static_cast<char>(c);
      }
      if (cursor < capacity - 1) ++cursor;
    }
    if (accept) {
      size_t e = text.size();
      while (e > 0 && text[e - 1] == ' ') --e;
      text.resize(e);
      hide_cursor();
      dset_attr_with_char(SCR, row, col, row, col + width - 1, 0x17);  // keep the accepted text
      CL = c;
      CH = s;
      return 1;
    }
  }
}

}  // namespace

int readwd(char* buffer, int row, int col, int width) {
  std::string text(buffer, strnlen(buffer, static_cast<size_t>(width)));
  const int r = edit_field(text, row, col, width, Filter::Any);
  if (r != 1) return r;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

int readwd_long(char* buffer, size_t size, int row, int col, int width) {
  if (size < 2) return kReadCancel;
  const int capacity = static_cast<int>(size - 1);
  std::string text(buffer, strnlen(buffer, size - 1));
  const int r = edit_field(text, row, col, width, Filter::Any, capacity);
  if (r != 1) return r;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

int readnum(int row, int col) {
  std::string text;
  for (;;) {
    if (edit_field(text, row, col, 5, Filter::Digits) != 1) return kReadCancel;
    const long v = text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
    if (v <= 32767) return static_cast<int>(v);
    warn1(lex(Lx::invalid_number), 2);
    text.clear();
  }
}

int readnum_any(int row, int col) {
  std::string text;
  if (edit_field(text, row, col, 5, Filter::Digits) != 1) return kReadCancel;
  return text.empty() ? 0 : static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

double readdub(char* buffer, int row, int col, int width) {
  for (;;) {
    if (readwd(buffer, row, col, width) != 1) return DMISVAL;
    // The whole text must be one number ("1-2" or "--" is refused).
    const char* t = buffer;
    bool chars_ok = *t != '\0';
    for (const char* p = t; *p; ++p)
      if (!std::strchr("0123456789-.Ee", *p)) chars_ok = false;
    char* end = nullptr;
    errno = 0;
    const double x = chars_ok ? std::strtod(t, &end) : 0.0;
    if (chars_ok && end != t && *end == '\0' && errno != ERANGE && std::isfinite(x)) return x;
    warn1(lex(Lx::key_not_allowed_here), 3);
  }
}
