// The bounded one-line field editor with a character filter.
#pragma once

// Character filters.
int is_double(int c);  // digits and punctuation
int is_int(int c);     // digits, '-' and '+'
int is_str(int c);     // 32-126, 128-175, 224-239

// Edit buffer (at most length characters) in a field one column after the
// prompt at (row, col). cursor: starting position. first_key set: the first
// accepted character replaces the text; clear: this is a re-entry after a
// refused value (sounds the refusal tone). *cancelled is 0 when accepted,
// 1 when abandoned with Esc (buffer unchanged). Returns buffer.
char* short_str_edit(const char* prompt, char* buffer, int* cancelled, int length,
                     int tab_ends, int row, int col, int cursor, int attr, int first_key,
                     int (*filter)(int));

// Position where the last edit stopped (for re-entries).
int short_str_cursor();
// BIOS code of the key that ended the last edit (Enter, Tab or Esc).
int short_str_key();
