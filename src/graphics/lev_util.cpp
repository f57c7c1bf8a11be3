// lev_util: shared chart operations (graphics state, bars, fields) and
// number fitting.
#include "graphics/lev_util.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bgi/graphics.h"
#include "ui/messages.h"

int devmax_x = 0, devmax_y = 0;
int wrmode = 0;

namespace {

// Keeps the caller's graphics state across one kit operation.
struct KeepState {
  GraphSettings s;
  KeepState() { graphsett(1, &s); }
  ~KeepState() { graphsett(0, &s); }
};

std::string cut(const char* text, size_t n) {
  std::string t = text ? text : "";
  if (n == 0) return "";
  if (t.size() > n) t = t.substr(0, n - 1) + "#";
  return t;
}

// A bar across the screen with a centred text; n is the number of
// characters of the font that fit across.
int bar_line(const char* text, int colour, int fillcolour, const GraphFont& f, int top, int bottom, int ytext) {
  int n = f.width > 0 ? devmax_x / f.width : 0;
  if (n <= 10 || n > 130) {
    warn1("Error", 3);
    return -1;
  }
  KeepState keep;
  std::string t = text ? text : "";
  if (int(t.size()) >= n) t = t.substr(0, size_t(n - 1)) + "#";
  setwrmode(0);
  setfillstyle(SOLID_FILL, fillcolour);
  bar(0, top, devmax_x, bottom);
  setFont(f);
  setcolor(colour);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy(devmax_x / 2, ytext, t.c_str());
  return 0;
}

}  // namespace

void setwrmode(int mode_) {
  wrmode = mode_ & 1;
  setwritemode(wrmode);
}

void graphsett(int which, GraphSettings* s) {
  if (!s) return;
  if (which == 1) {
    linesettingstype ls;
    fillsettingstype fs;
    textsettingstype ts;
    getlinesettings(&ls);
    getfillsettings(&fs);
    gettextsettings(&ts);
    *s = {wrmode, getcolor(), getbkcolor(), ls.linestyle, ls.upattern, ls.thickness, fs.pattern, fs.color,
          ts.font, ts.direction, ts.charsize, ts.horiz, ts.vert,
          font1.size, font1.width, font1.height, font2.size, font2.width, font2.height};
    return;
  }
  setwrmode(s->wrmode);
  setcolor(s->color);
  setbkcolor(s->bkcolor);
  setlinestyle(s->linestyle, s->linepattern, s->thickness);
  if (s->fillpattern != USER_FILL) setfillstyle(s->fillpattern, s->fillcolor);
  settextstyle(s->font, s->direction, s->charsize);
  settextjustify(s->hjust, s->vjust);
  font1.size = s->f1size; font1.width = s->f1width; font1.height = s->f1height;
  font2.size = s->f2size; font2.width = s->f2width; font2.height = s->f2height;
}

void fill_area(GraphArea area, int pattern, int colour) {
  KeepState keep;
  setfillstyle(pattern, colour);
  bar(area.x, area.y, area.x + area.width, area.y + area.height);
}

int out_titl(const char* text, int colour, int fillcolour) {
  return bar_line(text, colour, fillcolour, font2, 0, font2.height, font2.height / 2);
}

int out_helpline(const char* text, int colour, int fillcolour) {
  return bar_line(text, colour, fillcolour, font1, devmax_y - font1.height, devmax_y,
                  devmax_y - font1.height / 2);
}

void out_const(GraphArea area, const char* text, int reserve, int fillcolour, int colour, int framecolour) {
  KeepState keep;
  const int w1 = font1.width > 0 ? font1.width : 8;
  int fit = area.width / w1 - reserve - 4;
  std::string t = text ? text : "";
  if (int(t.size()) > fit) t = fit > 1 ? t.substr(0, size_t(fit - 1)) + "#" : "";
  t += ":";
  setwrmode(0);
  setfillstyle(SOLID_FILL, fillcolour);
  bar(area.x, area.y, area.x + area.width, area.y + area.height);
  setFont(font1);
  setcolor(colour);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  outtextxy(area.x + w1, area.y + area.height / 2, t.c_str());
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(framecolour);
  rectangle(area.x - 1, area.y - 1, area.x + area.width + 1, area.y + area.height + 1);
}

void out_var(GraphArea area, const char* text, int chars, int colour, int fillcolour) {
  KeepState keep;
  const int w1 = font1.width > 0 ? font1.width : 8;
  GraphArea v = area;
  v.x = area.x + area.width - (chars + 1) * w1;
  v.width = chars * w1;
  std::string t = cut(text, size_t(chars > 0 ? chars : 0));
  setwrmode(0);
  setfillstyle(SOLID_FILL, fillcolour);
  bar(v.x, v.y, v.x + v.width, v.y + v.height);
  setFont(font1);
  setcolor(colour);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  outtextxy(v.x, v.y + v.height / 2, t.c_str());
}

double signf(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }

double nearroundf(double x) {
  double f = std::fabs(x);
  double r = f - std::floor(f) >= 0.5 ? std::ceil(f) : std::floor(f);
  return r * signf(x);
}

void jastright(char* buf, int len) {
  if (!buf || len < 0) return;
  int n = int(std::strlen(buf));
  if (n >= len) {
    buf[len] = '\0';
    return;
  }
  std::memmove(buf + (len - n), buf, size_t(n) + 1);
  std::memset(buf, ' ', size_t(len - n));
}

namespace {

// The d significant digits of |x| and the position of the decimal point,
// as ecvt gives them.
std::string sig_digits(double ax, int d, int& decpt) {
  char tmp[64];
  std::snprintf(tmp, sizeof tmp, "%.*e", d - 1, ax);
  std::string digits;
  const char* p = tmp;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  decpt = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
  return digits;
}

// As gcvt: n significant digits, the shorter of fixed and exponent form.
std::string general(double x, int n) {
  char tmp[64];
  std::snprintf(tmp, sizeof tmp, "%.*g", n, x);
  return tmp;
}

// Exponent forms keep one digit fewer when the exponent needs three digits.
int exponent_digits(int n) {
  if (n == 2) return 1;
  if (n > 2) return std::min(n - 1, 15);
  return n;
}

}  // namespace

void ftoa1(double x, int width, char* buf) {
  if (!buf) return;
  if (width < 1 || width > 80) {
    buf[0] = '\0';
    return;
  }
  std::memset(buf, 0, size_t(width) + 10);
  const double ax = std::fabs(x);
  if (!(ax > 1e-200)) {
    std::strcpy(buf, "0");
    return;
  }
  const int m = width - (x < 0 ? 1 : 0);
  const double lo = std::pow(10.0, -std::min(m, 14)), hi = std::pow(10.0, std::min(m, 15)) - 1;
  std::string out;
  if (ax >= lo && ax <= hi) {
    int intdigits = ax >= 1 ? int(std::floor(std::log10(ax))) + 1 : 0;
    bool frac = ax != std::floor(ax);
    int d = m;
    if (frac && intdigits < m) --d;
    d = std::max(1, std::min(d, 15));
    int decpt;
    std::string dg = sig_digits(ax, d, decpt);
    if (decpt <= 0) {
      out = "." + std::string(size_t(-decpt), '0') + dg;
    } else if (decpt >= int(dg.size())) {
      out = dg + std::string(size_t(decpt) - dg.size(), '0') + ".";
    } else {
      out = dg.substr(0, size_t(decpt)) + "." + dg.substr(size_t(decpt));
    }
    if (int(out.size()) > d + 1) out.resize(size_t(d) + 1);
    if (out.find('.') != std::string::npos) {
      while (!out.empty() && out.back() == '0') out.pop_back();
      if (!out.empty() && out.back() == '.') out.pop_back();
    }
    if (out.empty() || out == ".") out.assign(1, '0');
    if (x < 0) out.insert(out.begin(), '-');
  } else if (ax < lo) {
    int n = m - 4;
    if (n < 1 || (n == 1 && ax <= 9.5e-100)) {
      out = width <= 2 ? "0" : std::string(size_t(width - 2), ' ') + "0";
    } else {
      n = exponent_digits(n);
      if (ax <= (10 - 5 * std::pow(10.0, -n)) * 1e-100) n = std::max(1, n - 1);
      int e = int(std::floor(std::log10(ax)));
      double v = ax + (ax <= 1e-293 ? 1e-307 : std::pow(10.0, e - 14));
      out = general(x < 0 ? -v : v, n);
    }
  } else {
    int n = m - 3;
    if (n < 1 || (n == 1 && ax > 9.5e99)) {
      out = std::string(size_t(width), 'E');
    } else {
      n = exponent_digits(n);
      if (ax > (10 - 5 * std::pow(10.0, -n)) * 1e99 + 1e114) n = std::max(1, n - 1);
      int e = int(std::floor(std::log10(ax)));
      double v = ax - std::pow(10.0, e - 15);
      out = general(x < 0 ? -v : v, n);
      size_t plus = out.find('+');
      if (plus != std::string::npos) out.erase(plus, 1);
    }
  }
  if (int(out.size()) > width) out.resize(size_t(width));
  std::memcpy(buf, out.c_str(), out.size() + 1);
}

void min_max_arr(const double* values, int n, double* min, double* max) {
  if (!values || n <= 0) return;
  double lo = values[0], hi = values[0];
  for (int i = 1; i < n; ++i) {
    lo = std::min(lo, values[i]);
    hi = std::max(hi, values[i]);
  }
  if (min) *min = lo;
  if (max) *max = hi;
}
