// String and bit helpers of the log-linear workbench: number-to-text and
// padding routines, bit counts, binomial coefficients, overlapping copies,
// the wait for Esc and the refusal tone.
#pragma once
#include <cstddef>
#include <cstdint>

// The factorials 0! to 16!.
extern const double factorial[17];

// x with six decimals, trailing zeros removed (one digit kept after the
// point), cut to n characters; "" when x is 0 and always is 0. buffer must
// hold n + 1 bytes (and at least 2).
char* a_double_to_str(double x, char* buffer, int n, int always);
// text padded with blanks to width, with number (or "*****" when negative)
// right-aligned to end one character before the end. buffer: width + 1.
char* make_string(char* buffer, const char* text, int width, int number);
// Pad the text in buffer with ch up to length n (buffer holds n + 1).
void fill_with_char(char* buffer, int n, int ch);
int getesc();
void beepa();
int bitsum(uint16_t mask);
// n over k; 0 when k < 0, k > n or the coefficient exceeds 32767.
int acnk(int k, int n);
void amemcpy(void* destination, const void* source, size_t count);
