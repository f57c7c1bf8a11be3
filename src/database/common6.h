// One-line field editors of the dialogues: words, five-digit numbers and
// real numbers.
#pragma once
#include <cstddef>

constexpr int kReadCancel = -999;

// buffer holds at least width + 1 bytes. 1 accepted; -999 Esc or left.
int readwd(char* buffer, int row, int col, int width);
// The same for a text of up to size - 1 characters in a field of `width`
// columns that scrolls sideways (paths longer than their field).
int readwd_long(char* buffer, size_t size, int row, int col, int width);
int readnum(int row, int col);
// A five-digit number as typed (0..99999), for callers that answer a value
// above 32767 with a message of their own; -999 Esc or left.
int readnum_any(int row, int col);
double readdub(char* buffer, int row, int col, int width);
