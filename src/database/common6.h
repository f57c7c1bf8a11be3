// One-line field editors of the dialogues: words, five-digit numbers and
// real numbers.
#pragma once

constexpr int kReadCancel = -999;

// buffer holds at least width + 1 bytes. 1 accepted; -999 Esc or left.
int readwd(char* buffer, int row, int col, int width);
int readnum(int row, int col);
double readdub(char* buffer, int row, int col, int width);
