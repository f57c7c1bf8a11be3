// tavopoly: frame operations shared by the charts (vertical caption band,
// scale values).
#include "graphics/tavopoly.h"

#include <cmath>
#include <string>

#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "platform/bgi/graphics.h"

int out_vert(const char* text, int colour, int fillcolour) {
  const int h1 = font1.height, h2 = font2.height;
  const int top = 2 * h2 + h2 / 2 + 7, bottom = devmax_y - 2 * h1 - h2 - 1;
  const int width = h2 / 4 + h2;
  int n = font2.width > 0 ? (bottom - top) / font2.width : 0;
  if (n <= 10 || n > 130) return -1;
  GraphSettings keep;
  graphsett(1, &keep);
  std::string t = text ? text : "";
  if (int(t.size()) >= n) t = t.substr(0, size_t(n - 2)) + "#";
  setwrmode(0);
  setfillstyle(SOLID_FILL, fillcolour);
  bar(0, top, width, bottom);
  settextstyle(font2.font, VERT_DIR, font2.size);
  setcolor(colour);
  settextjustify(RIGHT_TEXT, CENTER_TEXT);
  outtextxy(width, (top + bottom) / 2, t.c_str());
  graphsett(0, &keep);
  return 0;
}

// Ticks are first + k*t (not a running sum, which drifts), and a tick
// within a billionth of a step above max still counts as reaching it.
int defscarr(double min, double max, double* ticks, int* n) {
  if (n) *n = 0;
  double d = std::fabs(max - min);
  if (!ticks || !(d > 0) || !std::isfinite(d)) {
    if (ticks) ticks[0] = 0;
    return -1;
  }
  int e = int(std::floor(std::log10(d)));
  double l = nearroundf(d / std::pow(10.0, e));
  double f = l == 1 ? 0.1 : l <= 3 ? 0.5 : 1.0;
  double t = std::pow(10.0, e) * f;
  double r = std::fabs(std::fmod(min, t));
  double first = min < 0 ? min + r : min - r + t;
  int k = 0;
  for (; k < 15; ++k) {
    double v = first + k * t;
    if (v > max + 1e-9 * t) break;
    ticks[k] = v;
  }
  ticks[k] = 0;
  if (n) *n = k;
  return 0;
}
