// draw_one: the histogram screen - title, help lines, legend, the value
// axis, bars or step outlines, class labels and the normal curve.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/globals.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "platform/bgi/graphics.h"
#include "histogram/hist.h"
#include "shell/globals.h"
#include "tables/prttab.h"

namespace {

// Paints the histogram screen. draw_hist clears it, writes title, help and legend, and computes
// one Geometry, which the axis, bars, labels and curve share so that they line up. Classes are
// walked by position on the screen, and shown_order translates a position into the category whose
// count or name belongs there. Painting order decides what stays visible: the front variable's
// bars come after the other's, and the curve last.
struct Geometry {
  int x0, top, width, height, bottom;
  double pitch;  // pixels per class
  int offset;    // left margin of the centred bars
  int gap;       // between the bars of neighbouring classes
  int bar;       // width of one variable's bar
  bool steps;    // too narrow: step outlines instead of bars
};

bool all_category(const HistChart& c) {
  for (int i = 0; i < c.nvar; ++i)
    if (c.v[i].cont) return false;
  return true;
}

Geometry geometry(const HistChart& c) {
  Geometry g{};
  g.x0 = histMain.x;
  g.top = histMain.y;
  g.width = histMain.width;
  g.height = histMain.height;
  g.bottom = g.top + g.height - 1;
  const int k = std::max(c.k, 1);
  // With one variable and 8-pixel characters a class takes 52 pixels. Eight classes need 416, so
  // on a width of 560 they are centred with an offset of 72; twenty would need 1040 and instead
  // share the full width at 28 each.
  const double wide = (2.0 * c.nvar + 4.5) * font1.width;
  if (all_category(c) && wide * k <= g.width) {
    g.pitch = wide;
    g.offset = static_cast<int>((g.width - wide * k) / 2);
  } else {
    g.pitch = static_cast<double>(g.width) / k;
    g.offset = 0;
  }
  g.gap = std::min(3, static_cast<int>(g.pitch / 11));
  g.bar = static_cast<int>((g.pitch - g.gap) / c.nvar);
  // At 100 classes on 560 pixels the pitch is 5.6 and a bar is 5 pixels wide, narrower than an
  // 8-pixel character, so outlines are drawn.
  g.steps = g.bar < font1.width;
  return g;
}

// The axis top of variable i in counts.
double top_counts(const HistChart& c, int i) { return c.ratio * c.v[i].n; }

int bar_height(const HistChart& c, const Geometry& g, int i, double count) {
  const double top = top_counts(c, i);
  if (!(top > 0)) return 0;
  // With a unit of 1, n = 200 and a ratio of 0.5 the axis top is 100 counts, so 25 counts on a
  // height of 201 give 50 pixels.
  const double h = count * hist_unit(c.v[i], c.k) / top * (g.height - 1);
  // Taller bars are cut at the axis top, and the limit applies before the cast, so a huge count
  // cannot overflow the int.
  return static_cast<int>(std::min<double>(h, g.height - 1));
}

// Scale mode in use: counts are not shown for two variables of different n.
int scale_shown(const HistChart& c) {
  if (hist_scale_mode == 1 && c.nvar == 2 && c.v[0].n != c.v[1].n) return 2;
  return hist_scale_mode;
}

void draw_axis(const HistChart& c, const Geometry& g) {
  const int mode = scale_shown(c);
  const double top = mode == 1 ? top_counts(c, c.front) : mode == 2 ? c.ratio * 100 : c.ratio;
  setcolor(textColor);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  line(g.x0 - 1, g.top, g.x0 - 1, g.bottom);
  line(g.x0 - 1, g.bottom, g.x0 + g.width - 1, g.bottom);
  setFont(font1);
  settextjustify(RIGHT_TEXT, CENTER_TEXT);
  for (int s = 0; s <= 4; ++s) {
    const int y = g.bottom - s * (g.height - 1) / 4;
    line(g.x0 - 5, y, g.x0 - 1, y);
    char buf[64];
    const double v = top * s / 4;
    if (mode == 1) std::snprintf(buf, sizeof buf, "%5.0f", v);
    else if (mode == 2) std::snprintf(buf, sizeof buf, "%5.1f", v);
    else std::snprintf(buf, sizeof buf, "%.3f", v);
    outtextxy(g.x0 - 7, y, buf);
  }
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  outText(graph::message, LEFT_TEXT, lex(mode == 1 ? Lx::counts : mode == 2 ? Lx::percent_of_total : Lx::proportions));
}

void draw_bars(const HistChart& c, const Geometry& g, int i) {
  const HistVar& h = c.v[i];
  const int* order = shown_order(c);
  setcolor(h.colour);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  if (g.steps) {
    // A step outline over the classes.
    int prev = g.bottom;
    for (int p = 0; p < c.k; ++p) {
      // Edges come from p times the pitch, not from adding whole pixels, so a fractional pitch
      // does not drift and x2 equals the next x1.
      const int x1 = g.x0 + g.offset + static_cast<int>(p * g.pitch);
      const int x2 = g.x0 + g.offset + static_cast<int>((p + 1) * g.pitch);
      const int y = g.bottom - bar_height(c, g, i, h.counts[order[p]]);
      line(x1, prev, x1, y);
      line(x1, y, x2, y);
      prev = y;
    }
    line(g.x0 + g.offset + static_cast<int>(c.k * g.pitch), prev, g.x0 + g.offset + static_cast<int>(c.k * g.pitch),
         g.bottom);
    return;
  }
  setfillstyle(h.fill, h.colour);
  for (int p = 0; p < c.k; ++p) {
    const int hgt = bar_height(c, g, i, h.counts[order[p]]);
    const int x1 = g.x0 + g.offset + static_cast<int>(p * g.pitch) + g.gap / 2 + i * g.bar;
    const int x2 = x1 + g.bar - 1;
    // With depth 0 bar3d draws a flat filled bar with an outline; an empty class gets none, not
    // even a line on the axis.
    if (hgt > 0) bar3d(x1, g.bottom - hgt, x2, g.bottom, 0, 0);
  }
}

void draw_names(const HistChart& c, const Geometry& g) {
  setFont(font1);
  setcolor(textColor);
  const HistVar& h = c.v[c.front];
  if (h.cont) {
    char lo[32], hi[32];
    ftoa(h.min, 6, lo);
    ftoa(h.max, 6, hi);
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    outText(histNames, LEFT_TEXT, lo);
    outText(histNames, RIGHT_TEXT, hi);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %i", lex(Lx::classes), c.k);
    outText(histNames, CENTER_TEXT, buf);
    return;
  }
  const int* order = shown_order(c);
  // One character is kept free between neighbours: a pitch of 52 with 8-pixel characters leaves 5
  // letters.
  const int chars = std::max(1, static_cast<int>(g.pitch / std::max(font1.width, 1)) - 1);
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  for (int p = 0; p < c.k; ++p) {
    const char* cnm = V[h.var]->U.Q.cnm;
    std::string name = cnm ? std::string(cnm + 13 * order[p], strnlen(cnm + 13 * order[p], 12)) : "";
    if (static_cast<int>(name.size()) > chars) name.resize(chars);
    const int x = g.x0 + g.offset + static_cast<int>((p + 0.5) * g.pitch);
    outtextxy(x, histNames.y + histNames.height - 1, name.c_str());
  }
}

void draw_curve(const HistChart& c, const Geometry& g) {
  const HistVar& h = c.v[0];
  double m, s;
  curve_moments(c, &m, &s);
  if (!(s > 0)) return;
  int pts[2 * 64];
  const double span = c.k * g.pitch;
  for (int i = 0; i < 64; ++i) {
    const double t = static_cast<double>(i) / 63;
    double x, count;
    if (h.cont) {
      x = h.min + t * (h.max - h.min);
      // The density times n and the class width gives the count expected in one class, which makes
      // the curve comparable with the bars.
      count = normal_count(x, h.n, m, s, (h.max - h.min) / c.k);
    } else {
      // Position j covers j - 0.5 to j + 0.5, so five categories run from 0.5 to 5.5, matching the
      // edges of the drawn classes.
      x = 0.5 + t * c.k;
      count = normal_count(x, h.n, m, s, 1);
    }
    pts[2 * i] = g.offset + static_cast<int>(t * span);
    // Not cut at the axis top: the viewport clips the curve.
    const double top = top_counts(c, 0);
    const double y = top > 0 ? count * hist_unit(h, c.k) / top * (g.height - 1) : 0;
    // The cap keeps the cast in range, yet is far enough above the viewport that a peak still
    // leaves the picture.
    pts[2 * i + 1] = g.height - 1 - static_cast<int>(std::min(y, 4.0 * g.height));
  }
  setviewport(g.x0, g.top, g.x0 + g.width - 1, g.bottom, 1);
  setcolor(maxColor >= 15 ? 14 : maxColor);
  drawpoly(64, pts);
  setviewport(0, 0, devmax_x, devmax_y, 1);
}

}  // namespace

const int* shown_order(const HistChart& c) {
  const int mode = c.nvar == 1 && !c.v[0].cont && c.orders_done ? c.order_mode : 0;
  // The orders lie one after another in blocks of k: with k = 5, mode 2 starts at entry 10. Two
  // variables, a continuous one or orders not yet computed fall back to the first block. The
  // pointer belongs to c.
  return c.order.get() + static_cast<size_t>(mode) * c.k;
}

void curve_moments(const HistChart& c, double* m, double* s) {
  const HistVar& h = c.v[0];
  if (h.cont) {
    *m = V[h.var]->U.C.mean;
    *s = V[h.var]->U.C.stdev;
    return;
  }
  const int* order = shown_order(c);
  double shown[kMaxCats];
  // Categories are scored by their place on the screen, so another order can give other moments
  // and another curve.
  for (int p = 0; p < c.k && p < kMaxCats; ++p) shown[p] = h.counts[order[p]];
  cat_moments(shown, std::min(c.k, kMaxCats), m, s);
}

void draw_hist(const HistChart& c) {
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, devmax_x, devmax_y);
  outHead(lex(Lx::histogram));
  std::string help1 = std::string(lex(Lx::f4_range_f5_scale_f9_print)) + lex(Lx::esc_return) + lex(c.nvar == 1 ? Lx::f8_keep_as_variable : Lx::tab_other_variable_in_front);
  outHelp(CENTER_TEXT, help1.c_str());
  const Lx second = c.v[0].cont && c.nvar == 1 ? Lx::fewer_or_more_classes_hint : c.nvar == 1 ? Lx::f7_normal_curve_tab_order : Lx::tab_other_variable_front_2;
  setFont(font1);
  setcolor(helpColor);
  outText(histHelp, CENTER_TEXT, help_with_save(lex(second), (graph::xmax + 1) / std::max(1, font1.width)).c_str());
  const Geometry g = geometry(c);
  draw_axis(c, g);
  if (c.nvar == 2) {
    // The legend: each name in its colour, the front one last.
    setFont(font1);
    for (int i = 0; i < 2; ++i) {
      setcolor(c.v[i].colour);
      outText(graph::message, i == 0 ? CENTER_TEXT : RIGHT_TEXT, V[c.v[i].var]->name);
    }
  } else if (!c.v[0].cont) {
    setcolor(textColor);
    outText(graph::message, RIGHT_TEXT, lex(Lx::order_as_coded, (c.orders_done ? c.order_mode : 0)));
  }
  for (int i = 0; i < c.nvar; ++i)
    if (i != c.front) draw_bars(c, g, i);
  draw_bars(c, g, c.front);
  draw_names(c, g);
  if (c.nvar == 1 && c.normal) draw_curve(c, g);
}
