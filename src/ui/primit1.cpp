// String and bit helpers of the log-linear workbench.
#include "ui/primit1.h"

#include <cstdio>
#include <cstring>

#include "platform/keyboard.h"
#include "ui/keys.h"
#include "ui/messages.h"

// Small helpers for text, bits and binomial coefficients, which keep no state between calls. The
// text routines write into a buffer that the caller owns and has sized, and they do not check that
// size. Two of the functions reach outside their arguments: one waits on the keyboard, the other
// sounds the speaker.
const double factorial[17] = {1.0,
                              1.0,
                              2.0,
                              6.0,
                              24.0,
                              120.0,
                              720.0,
                              5040.0,
                              40320.0,
                              362880.0,
                              3628800.0,
                              39916800.0,
                              479001600.0,
                              6227020800.0,
                              87178291200.0,
                              1307674368000.0,
                              20922789888000.0};

char* a_double_to_str(double x, char* buffer, int n, int always) {
  if (n < 1) n = 1;
  if (x == 0.0 && !always) {
    buffer[0] = '\0';
    return buffer;
  }
  // With %f the largest double has 309 digits before the point, so 400 bytes also hold the sign,
  // the point and six decimals.
  char tmp[400];
  std::snprintf(tmp, sizeof tmp, "%f", x);
  // The trimming stops at the digit after the point: 2.500000 becomes 2.5 and 3.000000 becomes
  // 3.0.
  if (char* dot = std::strchr(tmp, '.')) {
    char* end = tmp + std::strlen(tmp) - 1;
    while (end > dot + 1 && *end == '0') *end-- = '\0';
  }
  std::strncpy(buffer, tmp, static_cast<size_t>(n));
  buffer[n] = '\0';
  return buffer;
}

// The number is laid over the padded text, so it wins where the two meet. "AB" with width 8 and
// number 42 starts the digits at 8 - 1 - 2 = 5 and gives "AB   42 ".
char* make_string(char* buffer, const char* text, int width, int number) {
  if (width < 0) width = 0;
  int len = static_cast<int>(std::strlen(text));
  if (len > width) len = width;
  std::memcpy(buffer, text, static_cast<size_t>(len));
  for (int i = len; i < width; ++i) buffer[i] = ' ';
  buffer[width] = '\0';
  char num[16];
  if (number < 0)
    std::strcpy(num, "*****");
  else
    std::snprintf(num, sizeof num, "%d", number);
  int nl = static_cast<int>(std::strlen(num));
  int start = width - 1 - nl;
  if (start < 0) start = 0;
  for (int i = 0; i < nl && start + i < width; ++i) buffer[start + i] = num[i];
  return buffer;
}

void fill_with_char(char* buffer, int n, int ch) {
  int len = static_cast<int>(std::strlen(buffer));
  for (int i = len; i < n; ++i) buffer[i] = static_cast<char>(ch);
  if (len < n) buffer[n] = '\0';
}

int getesc() {
  // Compares the scan code in the high byte and discards other keys.
  while ((agetch() & 0xFF00) != 0x0100) {
  }
  return key::kEsc;
}

void beepa() {
  sound1(3500, 3);
  sound1(1500, 10);
}

int bitsum(uint16_t mask) {
  int n = 0;
  // Each pass clears the lowest set bit: 0x2C, 0x28, 0x20, 0 counts 3.
  for (; mask; mask &= static_cast<uint16_t>(mask - 1)) ++n;
  return n;
}

// Exact for any n: the running product C(n, i) stays an integer at each
// step, and the loop stops as soon as it passes the 16-bit limit.
int acnk(int k, int n) {
  if (k < 0 || n < 0 || k > n) return 0;
  if (k > n - k) k = n - k;
  long long c = 1;
  for (int i = 1; i <= k; ++i) {
    // Multiplying before dividing keeps the division exact: for k = 2, n = 5 the values are 1 * 4
    // / 1 = 4, then 4 * 5 / 2 = 10.
    c = c * (n - k + i) / i;
    if (c > 32767) return 0;
  }
  return static_cast<int>(c);
}

void amemcpy(void* destination, const void* source, size_t count) {
  std::memmove(destination, source, count);
}
