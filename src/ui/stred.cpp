// The growing single-line text editor with horizontal scrolling.
#include "ui/stred.h"

#include <cstring>
#include <string>

#include "base/lexicon.h"
#include "base/_alloc.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Edits a heap string in place inside a buffer kept full of blanks, so the terminating zero marks
// the end of the usable space and not of the visible text. Cursor and offset are indexes into that
// buffer; offset is the first character shown, and the field scrolls by moving it. Growing may
// move the block, so the text pointer must be read again from *text afterwards. When the edit
// ends, the trailing blanks are cut and the spare space is given back. The constant is the number
// of bytes added by one growth.
constexpr int kStep = 16;

int text_len(const char* t) { return static_cast<int>(std::strlen(t)); }

void refuse_growth(int seconds) { warn1(lex(Lx::no_memory), seconds); }

// One step of growth (16 bytes, the last step up to the limit exactly).
int grow(char** text, int len) {
  // A length of 39 gives 39 + 1 + 16 = 56 bytes, hence 55 usable characters. At length 319 the
  // limit leaves nothing to add and the growth is refused.
  int size = len + 1 + kStep;
  if (size > kStrMax) size = kStrMax;
  if (size <= len + 1) return 0;
  return strealloc(text, size);
}

}  // namespace

int strealloc(char** text, int size) {
  if (size < 1 || size > kStrMax) return 0;
  // The length is taken before the reallocation, because the old block may be gone afterwards.
  int old = *text ? text_len(*text) : 0;
  void* p = _realloc(*text, static_cast<size_t>(size));
  if (!p) return 0;
  char* t = static_cast<char*>(p);
  if (!*text) old = 0;
  // Blanks start where the old terminating zero stood, so the text runs on into the new space.
  // When shrinking, the loop does nothing and the zero below cuts the text.
  for (int i = old; i < size - 1; ++i) t[i] = ' ';
  t[size - 1] = '\0';
  *text = t;
  return 1;
}

int stredit(char** text, int row, int left, int right) {
  if (right < left) right = left;
  const int width = right - left + 1;
  aset_window_attr(row, left, row, right, 0x30);
  if (!*text) {
    // A null text becomes an empty one-byte buffer. If even that is refused, the edit ends as if
    // Esc had been pressed.
    if (!strealloc(text, 1)) {
      refuse_growth(4);
      return 0x011B;
    }
  }
  // The buffer is widened to cover the field. If this fails, the edit goes on with the shorter
  // text.
  if (text_len(*text) < width && !strealloc(text, width + 1)) refuse_growth(4);
  int offset = 0, cursor = 0;
  bool insert = true, touched = false;
  int finish = 0;
  for (;;) {
    char* t = *text;
    const int len = text_len(t);
    std::string shown;
    // Positions past the text are drawn as blanks, so each pass repaints the full field.
    for (int i = 0; i < width; ++i) shown += offset + i < len ? t[offset + i] : ' ';
    fastWrite(shown.c_str(), row, left, 0x30);
    set_cursor(row, left + (cursor - offset));
    if (insert) set_big_cursor(); else restore_cursor();
    const int key = agetch();
    const int c = key & 0xFF, scan = (key >> 8) & 0xFF;
    if (c == key::kEnter || c == key::kEsc || c == key::kTab || (c == 0 && scan == key::kShiftTab)) {
      // The result is a fixed code for each finishing key, not the raw key value.
      finish = c == key::kEnter ? 0x1C0D : c == key::kEsc ? 0x011B : c == key::kTab ? 0x0F09 : 0x0F00;
      break;
    }
    if (c == 0) {
      switch (scan) {
        case key::kHome:
          offset = cursor = 0;
          break;
        case key::kLeft:
          if (cursor > 0) {
            --cursor;
            if (cursor < offset) offset = cursor;
          }
          break;
        case key::kRight:
          // The buffer grows before the cursor would step past its last cell, so the cursor stays
          // on an existing cell.
          if (cursor + 1 >= len && !grow(text, len)) {
            refuse_growth(3);
            break;
          }
          ++cursor;
          // Scrolls by just enough: with width 10, moving to cursor 10 makes offset 1.
          if (cursor - offset >= width) offset = cursor - width + 1;
          break;
        case key::kEnd: {  // End: after the last non-blank character
          int e = len;
          while (e > 0 && t[e - 1] == ' ') --e;
          // Without a trailing blank there is no cell after the text, so one must be added; if
          // that fails the cursor stays on the last character.
          if (e >= len && !grow(text, len)) {
            refuse_growth(3);
            e = len - 1;
          }
          cursor = e < 0 ? 0 : e;
          offset = cursor - width + 1 > 0 ? cursor - width + 1 : 0;
          if (cursor < offset) offset = cursor;
          break;
        }
        case key::kIns:
          insert = !insert;
          break;
        case key::kDel:  // Del: a blank enters at the end
          if (cursor < len) {
            // The move carries the terminating zero down to len - 1, where the blank replaces it;
            // the zero at len remains, so the length does not change.
            std::memmove(t + cursor, t + cursor + 1, static_cast<size_t>(len - cursor));
            t[len - 1] = ' ';
            touched = true;
          }
          break;
        default:
          warn1(lex(Lx::key_not_allowed_here), 2);
          break;
      }
      continue;
    }
    if (c == key::kBackspace) {  // Backspace
      if (cursor > 0) {
        // Everything from the cursor on, with the terminating zero, moves one cell left; the next
        // two lines restore the blank and the length.
        std::memmove(t + cursor - 1, t + cursor, static_cast<size_t>(len - cursor + 1));
        t[len - 1] = ' ';
        t[len] = '\0';
        --cursor;
        if (cursor < offset) offset = cursor;
        touched = true;
      }
      continue;
    }
    if (c < 32 || c == 127) {
      warn1(lex(Lx::key_not_allowed_here), 2);
      continue;
    }
    // A character typed at the start before any change replaces the old text. Moving the cursor
    // away first, or deleting something, keeps it.
    if (!touched && cursor == 0) std::memset(t, ' ', static_cast<size_t>(len));
    touched = true;
    // Room for the character: the buffer grows when its last cell is taken.
    const bool full = insert ? t[len - 1] != ' ' : cursor + 1 >= len;
    // In insert mode a character in the last cell would be pushed out; in overwrite mode the
    // cursor needs a cell to move on to.
    if (full && !grow(text, len)) {
      refuse_growth(3);
      continue;
    }
    // The growth may have moved the block and changed its length.
    t = *text;
    const int n = text_len(t);
    // Shifts the tail right by one; the blank in the last cell is dropped and the terminating zero
    // is not touched.
    if (insert) std::memmove(t + cursor + 1, t + cursor, static_cast<size_t>(n - cursor - 1));
    t[cursor] = static_cast<char>(c);
    ++cursor;
    if (cursor - offset >= width) offset = cursor - width + 1;
  }
  // Cut trailing blanks and give back the unused space.
  char* t = *text;
  int len = text_len(t);
  while (len > 0 && t[len - 1] == ' ') --len;
  t[len] = '\0';
  hide_cursor();
  aset_window_attr(row, left, row, right, 0x17);
  if (enough(len + 2)) {
    void* p = _realloc(t, static_cast<size_t>(len + 2));
    // *text is replaced only when the reallocation succeeds.
    if (p) *text = static_cast<char*>(p);
  } else {
    warn1(lex(Lx::no_memory), 3);
  }
  return finish;
}
