// The bounded one-line field editor with a character filter.
#include "ui/readstr.h"

#include <cstring>
#include <string>

#include "ui/keys.h"
#include "ui/primit1.h"
#include "ui/screen.h"

namespace {
// Runs one input field: it draws the prompt, then edits a private copy of the text key by key, and
// writes the caller's buffer only when Enter or an ending Tab accepts it. The final cursor
// position and the last key are kept in two variables shared by all edits. A caller must read them
// before the next edit overwrites them.
int last_cursor = 0;
int last_key = 0;
}

int is_double(int c) {
  return (c >= '0' && c <= '9') || (c >= 33 && c <= 47) || (c >= 58 && c <= 64) ||
         (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

int is_int(int c) { return (c >= '0' && c <= '9') || c == '-' || c == '+'; }

int is_str(int c) {
  return (c >= 32 && c <= 126) || (c >= 128 && c <= 175) || (c >= 224 && c <= 239);
}

int short_str_cursor() { return last_cursor; }
int short_str_key() { return last_key; }

char* short_str_edit(const char* prompt, char* buffer, int* cancelled, int length,
                     int tab_ends, int row, int col, int cursor, int attr, int first_key,
                     int (*filter)(int)) {
  if (length < 1) length = 1;
  const int plen = static_cast<int>(std::strlen(prompt));
  fastWrite(prompt, row, col, attr);
  changeAttribute(length + plen + 1, row, col, attr);
  // strnlen stops at length, so a longer text is cut to the field. This copy also serves the undo
  // key below.
  std::string initial(buffer, strnlen(buffer, static_cast<size_t>(length)));
  std::string text = initial;
  if (cursor < 0) cursor = 0;
  if (cursor > static_cast<int>(text.size())) cursor = static_cast<int>(text.size());
  if (!first_key) beepa();
  const int field = col + plen + 1;
  *cancelled = 0;
  for (;;) {
    std::string shown = text;
    shown.resize(static_cast<size_t>(length), ' ');
    fastWrite(shown.c_str(), row, field, attr);
    // After the last character of a full field the cursor index equals length; it is then shown on
    // the last cell, so length 5 and cursor 5 give field + 4.
    set_cursor(row, field + (cursor < length ? cursor : length - 1));
    int key = agetch();
    last_key = key;
    int c = key & 0xFF;
    if (c == 0) continue;  // keys without a character code
    if (c == key::kBackspace) {
      if (cursor > 0) {
        text.erase(static_cast<size_t>(cursor - 1), 1);
        --cursor;
      }
    } else if (c == key::kTab) {
      if (tab_ends) break;
      continue;
    } else if (c == key::kEnter) {
      break;
    } else if (c == 18) {
      // Code 18 is Ctrl-R: it brings back the text the edit began with.
      text = initial;
      cursor = 0;
    } else if (c == key::kEsc) {
      *cancelled = 1;
      hide_cursor();
      last_cursor = cursor;
      return buffer;
    } else {
      if (!filter || !filter(c)) continue;  // refused: the text stays untouched
      // The first accepted character replaces the whole text, so a full field can be overtyped
      // without deleting first.
      if (first_key) {
        text.assign(1, static_cast<char>(c));
        cursor = 1;
      } else if (static_cast<int>(text.size()) >= length) {
        beepa();
      } else {
        text.insert(static_cast<size_t>(cursor), 1, static_cast<char>(c));
        ++cursor;
      }
    }
    // Refused keys, keys without a character code and a Tab that does not end the edit skip this
    // line, so the replacing mode survives them. Backspace and Ctrl-R end it.
    first_key = 0;
  }
  // The text holds at most length characters here, so buffer needs length + 1 bytes with the
  // terminating zero.
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  last_cursor = cursor;
  return buffer;
}
