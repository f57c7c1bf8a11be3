// tavopoly: polygon charts of the rows of a small matrix, and the frame
// operations shared by the charts (caption bands, column names, value axis,
// scale values).
#include "graphics/tavopoly.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "platform/bgi/graphics.h"
#include "platform/keyboard.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/showhelp.h"

// Draws the rows of a matrix as line charts and lets the keyboard move a cursor over their points.
// poligons checks the input, owns the work arrays and runs the key loop, while build_screen paints
// the frame, at the start and again after help. The order there matters: out_colnames settles how
// many names fit and how far apart, min_max_arr gives the value range, and out_vertnums turns
// these into plot_rect. points_of, draw_polygon and the cursor take their coordinates from that
// shared rectangle, so it must be set before they run.
PlotRect plot_rect{};

namespace {

// A text band holds from 11 to 130 characters.
bool band_fits(int chars) { return chars >= 11 && chars <= 130; }

// A caption not shorter than the band is cut and ends in "#".
std::string fit_caption(const char* text, int chars) {
  std::string t = text ? text : "";
  if (int(t.size()) >= chars) t = t.substr(0, size_t(std::max(0, chars - 2))) + "#";
  return t;
}

std::string field_name(const char* names, int i) {
  const char* f = names ? names + 13 * i : "";
  return std::string(f, strnlen(f, 12));
}

}  // namespace

int out_vert(const char* text, int colour, int fillcolour) {
  const int h1 = font1.height, h2 = font2.height;
  const int top = 2 * h2 + h2 / 2 + 7, bottom = devmax_y - 2 * h1 - h2 - 1;
  const int width = h2 / 4 + h2;
  int n = font2.width > 0 ? (bottom - top) / font2.width : 0;
  if (n <= 10 || n > 130) return -1;
  GraphSettings keep;
  graphsett(1, &keep);
  std::string t = fit_caption(text, n);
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
  // With min 0 and max 50, e is 1 and l is 5, so the step t is 10 and the ticks are 10 to 50. With
  // min -25 and max 25 the step is the same and the ticks run from -20 to 20.
  int e = int(std::floor(std::log10(d)));
  double l = nearroundf(d / std::pow(10.0, e));
  double f = l == 1 ? 0.1 : l <= 3 ? 0.5 : 1.0;
  double t = std::pow(10.0, e) * f;
  double r = std::fabs(std::fmod(min, t));
  // fmod takes the sign of min, hence the absolute value in r. A negative min moves up to the next
  // multiple of t and stays put when it is one itself; a min of 0 or more moves past it, so a tick
  // equal to such a min is left out.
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

int out_24line(const char* text, int colour, int fillcolour) {
  const int h1 = font1.height, w2 = font2.width, h2 = font2.height;
  const int n = w2 > 0 ? devmax_x / w2 : 0;
  if (!band_fits(n)) return -1;
  GraphSettings keep;
  graphsett(1, &keep);
  const int top = devmax_y - 2 * h1 - h2;
  setwrmode(0);
  setfillstyle(SOLID_FILL, fillcolour);
  bar(0, top, devmax_x, top + h2);
  setFont(font2);
  setcolor(colour);
  settextjustify(RIGHT_TEXT, CENTER_TEXT);
  // The text ends one character before the right edge and fit_caption allows at most n - 1
  // characters, so its start stays on the screen.
  outtextxy(devmax_x - w2, devmax_y - 2 * h1 - h2 / 2, fit_caption(text, n).c_str());
  graphsett(0, &keep);
  return 0;
}

int out_colnames(const char* names, int* count, int* step, int* indices, int colour, int fillcolour) {
  if (!count || !step || !indices || *count < 2) return -1;
  const int w1 = font1.width, h1 = font1.height, h2 = font2.height;
  const int x0 = h2 / 4 + h2 + w1 / 2 + 8 * w1, width = devmax_x - x0 - w1;
  const int y = devmax_y - 3 * h1 - h1 / 2 - h2;
  const int e = w1 > 0 ? width / w1 : 0;
  if (!band_fits(e)) return -1;
  const int c = *count;
  std::string line;
  auto padded = [&](int i, int len) {
    char buf[16];
    copyname(buf, field_name(names, i).c_str(), len, "");
    return std::string(buf);
  };
  // Full 12-character names with at least three blanks between them need 12c + 3(c - 1)
  // characters. With e = 60 and c = 4 that is 57, so the gap g grows to 4 and the step is 16.
  if (e >= 15 * c - 3) {
    const int g = (e - 12 * c) / (c - 1);
    for (int i = 0; i < c; ++i) {
      if (i) line += std::string(size_t(g), ' ');
      line += padded(i, 12);
      indices[i] = i;
    }
    *step = 12 + g;
  } else if (int L = 11; [&] {
               // The names shrink from 11 to 8 characters until they fit with three blanks between
               // them, and L keeps the length found for the branch below. With e = 50 and c = 4 a
               // length of 11 needs 53, while 10 needs 49 and is taken.
               for (; L >= 8; --L)
                 if (c * (L + 3) - 3 <= e) return true;
               return false;
             }()) {
    for (int i = 0; i < c; ++i) {
      if (i) line += "   ";
      line += padded(i, L);
      indices[i] = i;
    }
    *step = L + 3;
  } else {
    // Every r-th name; a band for a single name shows column 0 alone.
    const int m = (e - 8) / 11 + 1;
    // Getting here means 11c - 3 > e, so m is smaller than c and the chosen columns differ. With e
    // = 50 and c = 10, m is 4 and r is 3, which picks columns 0, 3, 6 and 9.
    int shown = 0;
    if (m <= 1) {
      indices[shown++] = 0;
    } else {
      const double r = double(c - 1) / double(m - 1);
      for (int k = 0; k < m; ++k) {
        // Rounding to the nearest column makes the last pick c - 1, so the names span the whole
        // width of the polygons.
        int idx = int(std::floor(k * r + 0.5));
        if (idx > c - 1) break;
        indices[shown++] = idx;
      }
    }
    for (int k = 0; k < shown; ++k) {
      if (k) line += "   ";
      line += padded(indices[k], 8);
    }
    *count = shown;
    *step = 11;
  }
  GraphSettings keep;
  graphsett(1, &keep);
  setwrmode(0);
  setfillstyle(SOLID_FILL, fillcolour);
  bar(x0, y, x0 + width, y + h1);
  setFont(font1);
  setcolor(colour);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  outtextxy(x0, y + h1, line.c_str());
  graphsett(0, &keep);
  return 0;
}

int out_vertnums(double min, double max, int count, int step, int colour, int fillcolour) {
  // Cleared first, so that a refusal leaves an empty rectangle, which build_screen detects.
  plot_rect = {0, 0, 0, 0};
  const int w1 = font1.width, h1 = font1.height, h2 = font2.height;
  const int x = h2 / 4 + h2 + w1 / 2, y = 2 * h2 + h2 / 2 + 7;
  const int H = devmax_y - y - 3 * h1 - h1 / 2 - h2 - 3;
  if (w1 <= 0 || !band_fits(H / w1) || !(max > min)) return -1;
  const int top = y + 2 * h1, bottom = y + H - h1 / 2, left = x + 8 * w1 + 2;
  const int A = step * w1;
  // A count of 0 or 1 gives right == left, a plot without width that build_screen turns down.
  const int right = left + std::max(0, count - 1) * A;
  plot_rect = {left, top, right, bottom};
  GraphSettings keep;
  graphsett(1, &keep);
  setwrmode(0);
  setfillstyle(SOLID_FILL, fillcolour);
  bar(x, y, x + 8 * w1, y + H);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(colour);
  setFont(font1);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  const double s = (bottom - top) / (max - min);
  double ticks[16];
  int n = 0;
  defscarr(min, max, ticks, &n);
  for (int k = 0; k < n; ++k) {
    // Screen y grows downwards, so distances are taken from max. With 0 to 50 on rows 40 to 240, s
    // is 4 and the tick at 10 lands on row 200.
    const int Y = top + int(std::floor((max - ticks[k]) * s));
    line(left - 1, Y, left + 3, Y);
    char label[96];
    ftoa1(ticks[k], 8, label);
    if (std::strlen(label) < 7) jastright(label, 7);
    outtextxy(x, Y, label);
  }
  for (int i = 0; i < count; ++i) line(left + i * A, bottom + 1, left + i * A, bottom - 2);
  rectangle(left, top, right, bottom);
  graphsett(0, &keep);
  return 0;
}

void drawpoints(const int* points, int c, int colour) {
  if (!points || c > 25) return;
  const int colour0 = getcolor();
  setcolor(colour);
  for (int i = 0; i < c; ++i) circle(points[2 * i], points[2 * i + 1], font1.width / 2);
  setcolor(colour0);
}

void drawcurs(int x, int y, int colour) {
  GraphSettings keep;
  graphsett(1, &keep);
  setwrmode(1);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(colour);
  line(x - 6, y, x + 6, y);
  // The upright is drawn in two halves that skip row y: a second exclusive-or pass over the centre
  // would wipe out the pixel the horizontal stroke has just set.
  line(x, y - 6, x, y - 1);
  line(x, y + 1, x, y + 6);
  graphsett(0, &keep);
}

namespace {

// What the screen needs to be built again after help. The pointers are borrowed: the arguments
// belong to the caller of poligons, and pts and indices to arrays that live until poligons
// returns.
struct Poly {
  const double* v = nullptr;
  int b = 0, c = 0;
  const char* rownames = nullptr;
  const char* colnames = nullptr;
  const char* title = nullptr;
  const char* helptext = nullptr;
  const char* vcaption = nullptr;
  const char* bcaption = nullptr;
  double min = 0, max = 0;
  GraphArea fields[3]{};
  int chars[3] = {12, 12, 8};  // characters of value in each field
  int* pts = nullptr;      // 2*c: the points of one polygon
  int* indices = nullptr;  // c: the columns whose names are shown

  // On two- and four-colour screens every colour but 0 is the largest one.
  int col(int k) const { return maxColor >= 15 ? k : (k ? maxColor : 0); }
  double value(int j, int i) const { return v[size_t(j) * size_t(c) + size_t(i)]; }
};

// The points of polygon j relative to the plot rectangle's corner.
void points_of(const Poly& p, int j) {
  const int w = plot_rect.right - plot_rect.left, h = plot_rect.bottom - plot_rect.top;
  const double s = std::fabs(h / (p.max - p.min));
  for (int i = 0; i < p.c; ++i) {
    p.pts[2 * i] = i == 0 ? 0 : int(nearroundf(double(i) * w / (p.c - 1)));
    // The minimum lies at h and the maximum at 0. With 0 to 50 on 200 pixels the value 10 gives
    // 160, the same height as its tick on the scale.
    p.pts[2 * i + 1] = h - int(std::floor((p.value(j, i) - p.min) * s));
  }
}

// Polygon j with its markers, clipped to the plot rectangle.
void draw_polygon(const Poly& p, int j, int colour) {
  points_of(p, j);
  setviewport(plot_rect.left, plot_rect.top, plot_rect.right, plot_rect.bottom, 1);
  setwrmode(0);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(colour);
  drawpoly(p.c, p.pts);
  drawpoints(p.pts, p.c, colour);
  setviewport(0, 0, devmax_x, devmax_y, 1);
}


// The whole screen; false (graphics closed, reason shown) when the chart
// cannot be drawn.
bool build_screen(Poly& p) {
  if (!open_chart_graphics()) return false;
  const int w1 = font1.width, h1 = font1.height, h2 = font2.height;
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, devmax_x, devmax_y);
  out_titl(p.title, p.col(7), 0);
  const int W = (devmax_x - 20 * w1) / 3;
  const Lx labels[3] = {Lx::row_2, Lx::column_2, Lx::value};
  const int longest[3] = {longest_name(p.rownames, p.b), longest_name(p.colnames, p.c), 8};
  for (int k = 0; k < 3; ++k) {
    p.fields[k] = {4 * w1 + k * (W + 4 * w1), 2 * h2 - h1 / 2 - 1, W, h1 + 2};
    p.chars[k] = field_chars(p.fields[k], lex(labels[k]), longest[k]);
    out_const(p.fields[k], lex(labels[k]), p.chars[k], 0, p.col(7), p.col(7));
  }
  out_helpline(help_with_save(p.helptext, helpline_chars()).c_str(), p.col(7), 0);
  if (out_24line(p.bcaption, p.col(7), 0) != 0) wrn_prn(lex(Lx::chart_does_not_fit_screen), 3);
  if (out_vert(p.vcaption, p.col(7), 0) != 0) wrn_prn(lex(Lx::chart_does_not_fit_screen), 3);
  // Passed in as the number of columns, it comes back as the number of names shown, and the width
  // of the plot follows from that number, not from c.
  int count = p.c, step = 0;
  if (out_colnames(p.colnames, &count, &step, p.indices, p.col(7), 0) != 0) {
    wrn_prn(lex(Lx::chart_does_not_fit_screen), 3);
    count = 0;
  }
  min_max_arr(p.v, p.b * p.c, &p.min, &p.max);
  // A zero range would leave points_of dividing by zero and the scale without a step.
  if (p.min == p.max) {
    closegraph();
    warn1(lex(Lx::all_values_are_equal_nothing), 3);
    return false;
  }
  out_vertnums(p.min, p.max, count, step, p.col(7), 0);
  if (plot_rect.left >= plot_rect.right || plot_rect.top + 50 >= plot_rect.bottom) {
    closegraph();
    warn1(lex(Lx::chart_does_not_fit_screen), 3);
    return false;
  }
  for (int j = 0; j < p.b; ++j) draw_polygon(p, j, p.col(3));
  return true;
}

}  // namespace

int poligons(const double* values, int b, int c, const char* rownames, const char* colnames, const char* title,
             const char* helptext, const char* verticalcaption, const char* bottomcaption) {
  if (!values || b < 1 || b > 10 || c < 2 || c > 350) {
    warn1(lex(Lx::value_out_of_range), 3);
    return -1;
  }
  IND4 = 0;
  TrackedArray<int> pts(size_t(2 * c), "tavopoly", __LINE__);
  TrackedArray<int> indices(size_t(c), "tavopoly", __LINE__);
  if (!pts || !indices) {
    warn1(lex(Lx::no_memory), 3);
    return -1;
  }
  Poly p;
  p.v = values;
  p.b = b;
  p.c = c;
  p.rownames = rownames;
  p.colnames = colnames;
  p.title = title;
  p.helptext = helptext;
  p.vcaption = verticalcaption;
  p.bcaption = bottomcaption;
  p.pts = pts.get();
  p.indices = indices.get();
  if (!build_screen(p)) return -1;

  int cur = 0, point = 0;       // current polygon and point
  int shown_row = -1, shown_col = -1, drawn = -1;
  bool cursor_on = false;
  int cx = 0, cy = 0;
  for (;;) {
    // The cursor goes before polygons are repainted, at its old place: painting over it first
    // would make the exclusive-or leave marks instead of restoring the chart.
    if (cursor_on) {
      setviewport(plot_rect.left, plot_rect.top, plot_rect.right, plot_rect.bottom, 1);
      drawcurs(cx, cy, p.col(14));
      setviewport(0, 0, devmax_x, devmax_y, 1);
      cursor_on = false;
    }
    if (drawn != cur) {
      if (drawn >= 0) draw_polygon(p, drawn, p.col(3));
      draw_polygon(p, cur, p.col(15));
      drawn = cur;
    }
    char num[96];
    ftoa(p.value(cur, point), 8, num);
    out_var(p.fields[2], num, p.chars[2], p.col(15), 0);
    if (shown_col != point) {
      out_var(p.fields[1], field_name(colnames, point).c_str(), p.chars[1], p.col(15), 0);
      shown_col = point;
    }
    if (shown_row != cur) {
      out_var(p.fields[0], field_name(rownames, cur).c_str(), p.chars[0], p.col(15), 0);
      shown_row = cur;
    }
    points_of(p, cur);
    cx = p.pts[2 * point];
    cy = p.pts[2 * point + 1];
    setviewport(plot_rect.left, plot_rect.top, plot_rect.right, plot_rect.bottom, 1);
    drawcurs(cx, cy, p.col(14));
    setviewport(0, 0, devmax_x, devmax_y, 1);
    cursor_on = true;

    const uint16_t key = pc::read_key();
    CL = key & 0xFF;
    CH = key >> 8;
    if (CL == key::kEnter) break;
    if (CL == key::kEsc) {
      IND4 = 1;
      break;
    }
    if (CL == key::kTab) {
      cur = (cur + 1) % b;
      continue;
    }
    if (CL != 0 && CL != 0xE0) continue;
    switch (CH) {
      case key::kUp: cur = (cur + 1) % b; break;             // Up
      // Adding b - 1 instead of subtracting 1 keeps the remainder from going negative: from row 0
      // of 4 it gives 3.
      case key::kShiftTab: case key::kDown: cur = (cur + b - 1) % b; break;  // Shift+Tab, Down
      case key::kPgUp: if (b == 2) cur = 1 - cur; else if (b > 2) cur = 0; break;      // PgUp
      case key::kPgDn: if (b == 2) cur = 1 - cur; else if (b > 2) cur = b - 1; break;  // PgDn
      case key::kRight: point = (point + 1) % c; break;           // Right
      case key::kLeft: point = (point + c - 1) % c; break;       // Left
      case key::kHome: point = 0; break;                         // Home
      case key::kEnd: point = c - 1; break;                     // End
      case key::kF9:                                           // F9
        print(0, 0, graph::xmax, devmax_y - font2.height);
        break;
      case kSavePictureScan: save_picture(); break;      // F12
      case key::kF1: {                                         // F1
        closegraph();
        const int h = help("polygons");
        if (h == -3) warn1(lex(Lx::no_memory), 3);
        else if (h == -2) warn1(lex(Lx::help_topic_not_found), 3);
        else if (h == -1) warn1(lex(Lx::help_is_not_available), 3);
        // The graphics were closed for help, so the screen is built anew with cur and point kept.
        // On failure build_screen has closed the graphics itself.
        if (!build_screen(p)) return -1;
        // The new screen has no cursor, so an exclusive-or pass at the old place would draw one
        // rather than erase it.
        cursor_on = false;
        shown_row = shown_col = drawn = -1;
        break;
      }
      case key::kAltX: closegraph(); return 1;                   // Alt+X: the caller quits
      case key::kF10: closegraph(); return 0;                   // F10
      default: break;
    }
  }
  closegraph();
  return 1;
}
