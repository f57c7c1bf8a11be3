// Number readers on the bounded field editor.
#include "ui/quest.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/primit1.h"
#include "ui/readstr.h"

namespace {

// The initial text of a real field: the fixed form when it fits the field
// whole, else the shortest general form that fits, so an untouched field
// never stands for a different number.
std::string initial_text(double x, int length) {
  // Zero skips the length test; the reader that uses this text cuts it to the field.
  if (x == 0.0) return "0.0";
  char buf[400];
  a_double_to_str(x, buf, 399, 1);
  // Reading the text back catches digits lost after the sixth decimal: 0.1234567 prints as
  // 0.123457, which differs, so the general form is tried instead.
  if (static_cast<int>(std::strlen(buf)) <= length && std::strtod(buf, nullptr) == x) return buf;
  // Precision falls from 17 digits until the text fits, which keeps as many digits as the field
  // has room for.
  for (int prec = 17; prec >= 1; --prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, x);
    if (static_cast<int>(std::strlen(buf)) <= length) return buf;
  }
  a_double_to_str(x, buf, length, 1);
  return buf;
}

}  // namespace

// Reopens the editor until the text is a number within the bounds. *value changes only on
// acceptance, so after Esc the caller still has the old number, which is also returned.
double read_double(const char* prompt, double* value, int* cancelled, int length,
                   double upper, double lower, int tab_ends, int row, int col, int attr) {
  if (length < 1) length = 1;
  const std::string initial = initial_text(*value, length);
  std::string buf(static_cast<size_t>(length) + 1, '\0');
  // buf is zero-filled and one byte longer than the field, so a copy of at most length bytes stays
  // terminated.
  std::memcpy(buf.data(), initial.c_str(), std::min(initial.size(), static_cast<size_t>(length)));
  int first = 1, cursor = 0;
  for (;;) {
    short_str_edit(prompt, buf.data(), cancelled, length, tab_ends, row, col, cursor, attr, first,
                   is_double);
    if (*cancelled) return *value;
    const char* text = buf.c_str();
    // This comes before the parse and the bounds test, so neither applies to an untouched field.
    if (initial == text) return *value;  // accepted unedited: keep the exact value
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value must be
    // removed first.
    errno = 0;
    double x = std::strtod(text, &end);
    // From here on a further pass is a re-entry: the editor sounds the tone and keeps the text for
    // correction.
    first = 0;
    if (end == text) {
      cursor = 0;
      continue;
    }
    if (*end != '\0' || errno == ERANGE || !std::isfinite(x)) {
      // The cursor goes to the first character that was not read: "12,5" stops at index 2, on the
      // comma.
      cursor = static_cast<int>(end - text);
      continue;
    }
    if (upper != lower && (x < lower || x > upper)) {
      cursor = 0;
      continue;
    }
    *value = x;
    return x;
  }
}

int32_t read_long(const char* prompt, int32_t* value, int* cancelled, int length,
                  int32_t upper, int32_t lower, int tab_ends, int row, int col, int attr) {
  if (length < 1) length = 1;
  std::string buf(static_cast<size_t>(length) + 1, '\0');
  // Zero leaves the field empty, and an empty field is refused below, so zero has to be typed.
  if (*value != 0) {
    char tmp[16];
    std::snprintf(tmp, sizeof tmp, "%d", static_cast<int>(*value));
    std::memcpy(buf.data(), tmp, std::min(std::strlen(tmp), static_cast<size_t>(length)));
  }
  int first = 1, cursor = 0;
  for (;;) {
    short_str_edit(prompt, buf.data(), cancelled, length, tab_ends, row, col, cursor, attr, first,
                   is_int);
    if (*cancelled) return *value;
    const char* text = buf.c_str();
    char* end = nullptr;
    errno = 0;
    long long x = std::strtoll(text, &end, 10);
    // As in read_double, the next pass keeps the refused text instead of replacing it at the first
    // key.
    first = 0;
    if (end == text) {
      cursor = 0;
      continue;
    }
    if (*end != '\0') {
      cursor = static_cast<int>(end - text);
      continue;
    }
    // Values beyond 32 bits are refused, never wrapped.
    if (errno == ERANGE || x > INT32_MAX || x < INT32_MIN) {
      cursor = 0;
      continue;
    }
    if (upper != lower && (x < lower || x > upper)) {
      cursor = 0;
      continue;
    }
    *value = static_cast<int32_t>(x);
    return *value;
  }
}
