// The number formatter of the reports: a value in a field of fixed width,
// in fixed point when it fits, else in exponent form.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tables/prttab.h"

namespace {

// Precision 0 acts as 1 in %g. Dropping the plus of the exponent saves a place: 1e+20 becomes
// 1e20.
std::string general(double x, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, x);
  std::string s = buf;
  const auto plus = s.find('+');
  if (plus != std::string::npos) s.erase(plus, 1);
  return s;
}

double sign_of(double x) { return x < 0 ? -1.0 : 1.0; }

// Widths outside 1..80 give an empty text. The result is not padded to w, except for the blank and
// E fills; number_field does the padding.
std::string format(double x, int w) {
  if (w < 1 || w > 80) return "";
  if (std::isnan(x)) return std::string(w, ' ');
  if (std::isinf(x)) return std::string(w, 'E');
  if (x == 0) {
    if (w >= 3) return "0." + std::string(w - 3, '0');
    return w == 2 ? "0" : "";
  }
  // From here s is the room left for digits; a minus sign takes one place.
  int s = x < 0 ? w - 1 : w;
  const double ax = std::fabs(x);
  if (ax > std::pow(10.0, std::min(s, 15)) - 1) {
    // The exponent takes three places, as in e20. With two left, a point would have no digit after
    // it, so one digit is shown; with more, the point costs one and a three-digit exponent
    // another.
    s -= 3;
    if (s < 1 || (s == 1 && ax > 9.5e99)) return std::string(w, 'E');
    if (s == 2) {
      s = 1;
    } else if (s > 2) {
      if (s > 16) {
        s = 15;
      } else {
        s -= 1;
        if (ax > (10 - 5 * std::pow(10.0, -s)) * 1e99 + 1e114) s -= 1;
      }
    }
    double y = x;
    // Lowers the value by one unit of its sixteenth digit, so an exact half rounds towards zero:
    // 13500 at two digits gives 1.3e4.
    if (s < 15) y = sign_of(x) * (ax - std::pow(10.0, std::floor(std::log10(ax)) - 15));
    return general(y, s);
  }
  if (ax < std::pow(10.0, -std::min(s, 14))) {
    s -= 4;
    if (s < 1 || (s == 1 && ax <= 9.5e-100)) return w <= 2 ? "0" : std::string(w - 2, ' ') + "0";
    if (s == 2) {
      s = 1;
    } else if (s > 2) {
      if (s > 16) {
        s = 15;
      } else {
        s -= 1;
        if (ax <= (10 - 5 * std::pow(10.0, -s)) * 1e-100) s -= 1;
      }
    }
    double y = x;
    if (s < 14) {
      const double e = ax > 1e-293 ? std::floor(std::log10(ax)) - 14 : -307;
      y = sign_of(x) * (ax + std::pow(10.0, e));
    }
    return general(y, s);
  }
  // Fixed point.
  const bool fraction = ax != std::floor(ax);
  const int int_digits = static_cast<int>(std::floor(std::log10(ax))) + 1;
  if (fraction && int_digits < s) s -= 1;
  if (s > 15) s = 15;
  if (s < 1) s = 1;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", s - 1, ax);
  std::string digits;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  // The exponent is read after rounding, which can carry: 9.96 at two digits becomes 1.0e+01, so
  // the point goes after two digits, not one.
  const int decpt = std::atoi(std::strchr(buf, 'e') + 1) + 1;
  std::string text;
  if (decpt < 0) {
    // Below 0.1 the leading zeros take room from the digits: s places after
    // the point, the last one rounded.
    std::snprintf(buf, sizeof buf, "%.*f", s, ax);
    text = std::strchr(buf, '.');
  } else {
    // A carry can also leave too few digits: 99.96 in width 3 rounds to "10" with decpt 3, is
    // filled to "100." and cut to "100".
    if (static_cast<int>(digits.size()) < decpt) digits.append(decpt - digits.size(), '0');
    text = digits.substr(0, decpt) + "." + digits.substr(decpt);
  }
  if (static_cast<int>(text.size()) > s + 1) text.resize(s + 1);
  const double back = std::strtod(text.c_str(), nullptr);
  // Trailing zeros go only when the text reads back as exactly the value; on a rounded number they
  // stay.
  if (back != 0 && back == ax) {
    if (text.find('.') != std::string::npos)
      while (!text.empty() && text.back() == '0') text.pop_back();
    if (!fraction && int_digits < s && !text.empty() && text.back() == '.') text.pop_back();
  }
  return x < 0 ? "-" + text : text;
}

}  // namespace

void ftoa(double x, int width, char* buffer) {
  const std::string s = format(x, width);
  std::memcpy(buffer, s.c_str(), s.size() + 1);
}

// Counts the places before the point, sign included: -12.5 gives 3, 0.25 gives 0, and NaN or
// infinity 16. The 1e-11 lets a value just under 1000 count as four digits.
int chars(double x) {
  double a = std::floor(std::fabs(x) + 1e-11);
  int n = 0;
  if (!std::isfinite(a)) {
    n = 16;
  } else {
    while (a >= 1) {
      a = std::floor(a / 10);
      ++n;
    }
  }
  return x < 0 ? n + 1 : n;
}

// Blanks the point and all after it without rounding; the length stays, so columns keep their
// alignment.
void killzer(char* text) {
  char* p = std::strchr(text, '.');
  if (!p) return;
  for (; *p; ++p) *p = ' ';
}
