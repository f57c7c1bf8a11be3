// Drawing: pixels, lines with styles and thickness, rectangles, polygons,
// bars, ellipses and arcs, fills.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/bgi/bgi_internal.h"

namespace bgi {

namespace {

// Fill patterns 2-11, one byte a row, leftmost pixel in the high bit.
const uint8_t kFill[12][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
};

// C++ division truncates towards zero, which would round negative values the wrong way: -3 / 2
// gives -1, while this returns -2.
int64_t floor_div(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Thickness offsets across the line's minor axis.
void thickness_offsets(int thickness, int& lo, int& hi) {
  // A thickness above 3 is still drawn three pixels wide. The same offsets serve as changes of
  // radius in outline_ellipse.
  if (thickness >= 3) { lo = -1; hi = 1; }
  else if (thickness == 2) { lo = 0; hi = 1; }
  else { lo = 0; hi = 0; }
}

}  // namespace

// The row is chosen by absolute screen y, so separate fills with one pattern join without a seam.
// Pattern numbers outside the table fill solid.
uint8_t fill_row(int pattern, int y) {
  const State& s = st();
  if (pattern == USER_FILL) return s.userfill[y & 7];
  if (pattern < 0 || pattern > CLOSE_DOT_FILL) return 0xFF;
  return kFill[pattern][y & 7];
}

// Writes straight into the frame buffer without clipping and without the write mode. Callers must
// pass absolute coordinates already cut to the clip rectangle, with x1 <= x2; a reversed span
// would turn into a huge length in memset.
void fill_span(int x1, int x2, int y) {
  State& s = st();
  uint8_t* row = s.fb.data() + size_t(y) * size_t(s.info.width);
  uint8_t fc = uint8_t(s.fillcolor & maxcolor());
  if (s.fillpattern == EMPTY_FILL) { std::memset(row + x1, 0, size_t(x2 - x1 + 1)); return; }
  uint8_t bits = fill_row(s.fillpattern, y);
  if (bits == 0xFF) { std::memset(row + x1, fc, size_t(x2 - x1 + 1)); return; }
  // Clear bits write colour 0 instead of leaving the old pixel, so a patterned fill is opaque.
  // Bits 0x88 colour the columns where x & 7 is 0 or 4.
  for (int x = x1; x <= x2; ++x) row[x] = (bits & (0x80 >> (x & 7))) ? fc : 0;
}

// Lines run left to right when mostly horizontal and top to bottom
// otherwise, so both orders of the end points give the same pixels. The
// pixel at step i of the major axis is the rounded position of the true
// line; only steps that can reach the clip rectangle are visited, so far
// away end points cost nothing.
void draw_line_abs(Plotter& p, int x1, int y1, int x2, int y2, unsigned pattern, int thickness) {
  // The difference of two int coordinates may not fit an int, so the geometry is done in 64 bits.
  int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  bool horiz = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  if (horiz ? dx < 0 : dy < 0) { std::swap(x1, x2); std::swap(y1, y2); dx = -dx; dy = -dy; }
  // Major coordinate a, minor b.
  int64_t a0 = horiz ? x1 : y1, b0 = horiz ? y1 : x1;
  int64_t da = horiz ? dx : dy, db = horiz ? dy : dx;
  int sgn = db < 0 ? -1 : 1;
  int64_t adb = db < 0 ? -db : db;
  int cx1, cy1, cx2, cy2;
  clip_rect(cx1, cy1, cx2, cy2);
  int64_t amin = horiz ? cx1 : cy1, amax = horiz ? cx2 : cy2;
  // The margin of two pixels keeps lines whose centre lies just outside the clip rectangle but
  // whose thickness reaches into it. Plotter therefore receives some points outside the rectangle.
  int64_t bmin = (horiz ? cy1 : cx1) - 2, bmax = (horiz ? cy2 : cx2) + 2;
  int64_t ilo = std::max<int64_t>(0, amin - a0), ihi = std::min<int64_t>(da, amax - a0);
  if (adb > 0 && da > 0) {
    // Steps where the minor coordinate lies in [bmin, bmax].
    int64_t lo = sgn > 0 ? bmin - b0 : b0 - bmax, hi = sgn > 0 ? bmax - b0 : b0 - bmin;
    // The minor coordinate only moves away from b0 in the direction sgn, so a range wholly behind
    // the start is never reached.
    if (hi < 0) return;
    // This inverts the rounding used in the drawing loop, erring by a step towards visiting too
    // much. For da = 10, adb = 4 and lo = 2 it gives floor(30 / 8) = 3, while the offset first
    // becomes 2 at step 4.
    int64_t l = lo <= 0 ? 0 : floor_div((2 * lo - 1) * da, 2 * adb);
    int64_t h = floor_div((2 * hi + 1) * da, 2 * adb) + 1;
    ilo = std::max(ilo, l);
    ihi = std::min(ihi, h);
  } else if (b0 < bmin || b0 > bmax) {
    return;
  }
  int tlo, thi;
  thickness_offsets(thickness, tlo, thi);
  for (int64_t i = ilo; i <= ihi; ++i) {
    // The pattern bit depends on the distance from the line's own start, not from the first
    // visible step, so clipping does not shift the dashes.
    if (!(pattern & (0x8000u >> (i & 15)))) continue;
    // Adding da before dividing by 2 * da rounds to the nearest pixel: da = 5 and adb = 2 give
    // offsets 0, 0, 1, 1, 2, 2. The sign is applied after rounding, so rising and falling lines
    // mirror each other. A single point has da = 0 and must skip the division.
    int64_t b = da == 0 ? b0 : b0 + sgn * floor_div(2 * i * adb + da, 2 * da);
    int64_t a = a0 + i;
    for (int t = tlo; t <= thi; ++t) {
      if (horiz) p.plot(int(a), int(b + t));
      else p.plot(int(b + t), int(a));
    }
  }
}

namespace {

// Radii beyond this are not drawn: their outlines would take seconds to
// trace and lie far outside any screen.
constexpr int kMaxRadius = 1 << 22;

// Turns a viewport coordinate into a screen coordinate. The sum is formed in 64 bits and then
// passed through clamp_coord, so extreme arguments cannot overflow on the way.
int absx(int x) { return clamp_coord(int64_t(x) + st().vp.left); }
int absy(int y) { return clamp_coord(int64_t(y) + st().vp.top); }

void styled_line(Plotter& p, int x1, int y1, int x2, int y2) {
  const State& s = st();
  draw_line_abs(p, absx(x1), absy(y1), absx(x2), absy(y2), s.linepattern, s.thickness);
}

// Besides answering, this records grNoInitGraph, so a drawing call made too early leaves an error
// behind and draws nothing.
bool ready() {
  State& s = st();
  if (!s.initialized) { s.error = grNoInitGraph; return false; }
  return true;
}

// Points of an ellipse outline (absolute centre), filtered by angle in
// degrees counter-clockwise from the positive x axis.
void ellipse_points(Plotter& p, int cx, int cy, int rx, int ry, int st_deg, int end_deg) {
  if (rx < 0 || ry < 0 || rx > kMaxRadius || ry > kMaxRadius) return;
  int c1, d1, c2, d2;
  clip_rect(c1, d1, c2, d2);
  // An ellipse whose bounding box misses the clip rectangle is dropped before its outline is
  // traced.
  if (int64_t(cx) + rx < c1 || int64_t(cx) - rx > c2 || int64_t(cy) + ry < d1 || int64_t(cy) - ry > d2) return;
  bool full = end_deg - st_deg >= 360 || (st_deg == 0 && end_deg == 360);
  int s0 = ((st_deg % 360) + 360) % 360;
  int e0 = ((end_deg % 360) + 360) % 360;
  // A sector crossing 0 degrees gets an end above 360: 300 to 60 becomes 300 to 420. Equal start
  // and end angles are left alone and select a single direction.
  if (!full && e0 <= s0 && end_deg != st_deg) e0 += 360;
  auto put = [&](int64_t dx, int64_t dy) {
    if (!full) {
      // Screen y grows downwards, so dy is negated to make angles run counter-clockwise.
      double ang = std::atan2(double(-dy), double(dx)) * 180.0 / M_PI;
      if (ang < 0) ang += 360.0;
      // The second test catches sectors that cross 0: with 300 to 420, a point at 30 degrees
      // passes as 390.
      if (!((ang >= s0 && ang <= e0) || (ang + 360.0 >= s0 && ang + 360.0 <= e0))) return;
    }
    p.plot(clamp_coord(cx + dx), clamp_coord(cy + dy));
  };
  auto quad = [&](__int128 wx, __int128 wy) {
    int64_t x = int64_t(wx), y = int64_t(wy);
    put(x, y); put(-x, y); put(x, -y); put(-x, -y);
  };
  // With a zero radius the ellipse collapses to a segment or a point, which is drawn directly
  // instead of by the stepping below.
  if (rx == 0 || ry == 0) {
    for (int64_t x = -rx; x <= rx; ++x) put(x, 0);
    for (int64_t y = -ry; y <= ry; ++y) put(0, y);
    return;
  }
  // Midpoint algorithm, region 1 (slope > -1) then region 2; the decision
  // terms grow as the fourth power of the radius, hence 128 bits.
  using wide = __int128;
  wide a2 = wide(rx) * rx, b2 = wide(ry) * ry;
  wide x = 0, y = ry;
  // d is four times the ellipse equation at the midpoint (x + 1, y - 1/2), which removes the
  // fractions and keeps the test exact. For rx = ry = 2 it starts at 16 - 32 + 4 = -12, and the
  // two regions visit (0, 2), (1, 2), (2, 1) and (2, 0).
  wide d = 4 * b2 - 4 * a2 * ry + a2;
  while (b2 * x < a2 * y) {
    quad(x, y);
    // Both increments are computed from the old x and y, so each must be added before its
    // coordinate changes.
    if (d >= 0) { d += 8 * a2 * (1 - y); --y; }
    d += 4 * b2 * (2 * x + 3);
    ++x;
  }
  // Past the point where the slope reaches -1, y becomes the stepping axis, so d is set up afresh
  // for the midpoint (x + 1/2, y - 1), again times four.
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    quad(x, y);
    // A midpoint inside or on the ellipse means the outline lies further out, so x advances
    // together with y.
    if (d <= 0) { d += 4 * b2 * (2 * x + 2); ++x; }
    d += 4 * a2 * (3 - 2 * y);
    --y;
  }
}

void outline_ellipse(int x, int y, int st_deg, int end_deg, int rx, int ry) {
  // Tested before the thickness offset is added, so rx + t and ry + t cannot overflow.
  if (rx > kMaxRadius || ry > kMaxRadius) return;
  State& s = st();
  Plotter p(s.color, s.writemode);
  int lo, hi;
  thickness_offsets(s.thickness, lo, hi);
  // A thick outline is a set of nested ellipses with both radii changed by t. Offsets that would
  // make a radius negative are skipped, so radius 0 with thickness 3 draws only t = 0 and 1.
  for (int t = lo; t <= hi; ++t)
    if (rx + t >= 0 && ry + t >= 0) ellipse_points(p, absx(x), absy(y), rx + t, ry + t, st_deg, end_deg);
}

// Scales a horizontal radius to the vertical one that looks round on the screen's pixels. The
// division truncates: a ratio of 5 to 6 turns 100 into 83.
int aspect_y(int r) {
  const State& s = st();
  return int(int64_t(r) * s.info.xasp / s.info.yasp);
}

}  // namespace
}  // namespace bgi

// The pointer refers to the static table, so the caller must not free it. Styles outside the
// table, including negative ones, give null.
const unsigned char* bgi_fill_pattern(int style) {
  return style >= 0 && style <= CLOSE_DOT_FILL ? bgi::kFill[style] : nullptr;
}

using bgi::st;

void moveto(int x, int y) { st().cpx = x; st().cpy = y; }
void moverel(int dx, int dy) {
  st().cpx = bgi::clamp_coord(int64_t(st().cpx) + dx);
  st().cpy = bgi::clamp_coord(int64_t(st().cpy) + dy);
}
int getx() { return st().cpx; }
int gety() { return st().cpy; }

void putpixel(int x, int y, int color) {
  bgi::State& s = st();
  if (!bgi::ready()) return;
  // COPY_PUT is fixed here, so the current write mode affects lines and outlines but not single
  // pixels.
  bgi::Plotter p(color, COPY_PUT);
  p.plot(bgi::absx(x), bgi::absy(y));
  (void)s;
}

unsigned getpixel(int x, int y) {
  return unsigned(bgi_screen_pixel(bgi::absx(x), bgi::absy(y)));
}

void line(int x1, int y1, int x2, int y2) {
  if (!bgi::ready()) return;
  bgi::Plotter p(st().color, st().writemode);
  bgi::styled_line(p, x1, y1, x2, y2);
}

void lineto(int x, int y) {
  bgi::State& s = st();
  if (bgi::ready()) {
    bgi::Plotter p(s.color, s.writemode);
    bgi::styled_line(p, s.cpx, s.cpy, x, y);
  }
  // The current point moves even when nothing could be drawn.
  s.cpx = x;
  s.cpy = y;
}

void linerel(int dx, int dy) {
  lineto(bgi::clamp_coord(int64_t(st().cpx) + dx), bgi::clamp_coord(int64_t(st().cpy) + dy));
}

void rectangle(int left, int top, int right, int bottom) {
  if (!bgi::ready()) return;
  bgi::Plotter p(st().color, st().writemode);
  bgi::styled_line(p, left, top, right, top);
  bgi::styled_line(p, left, bottom, right, bottom);
  bgi::styled_line(p, left, top, left, bottom);
  bgi::styled_line(p, right, top, right, bottom);
}

void drawpoly(int numpoints, const int* pts) {
  if (!bgi::ready() || numpoints < 1 || !pts) return;
  bgi::Plotter p(st().color, st().writemode);
  // One point becomes a zero-length line, so it still honours the thickness.
  if (numpoints == 1) { bgi::styled_line(p, pts[0], pts[1], pts[0], pts[1]); return; }
  // pts holds x, y pairs. n points give n - 1 segments, and the last point is not joined to the
  // first as fillpoly does.
  for (int i = 0; i + 1 < numpoints; ++i)
    bgi::styled_line(p, pts[2 * i], pts[2 * i + 1], pts[2 * i + 2], pts[2 * i + 3]);
}

void bar(int left, int top, int right, int bottom) {
  if (!bgi::ready()) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int cx1, cy1, cx2, cy2;
  bgi::clip_rect(cx1, cy1, cx2, cy2);
  // fill_span does not clip, so the rectangle is cut here. An empty column range must be caught
  // before the loop, whereas an empty row range simply runs no iterations.
  int x1 = std::max(bgi::absx(left), cx1), x2 = std::min(bgi::absx(right), cx2);
  int y1 = std::max(bgi::absy(top), cy1), y2 = std::min(bgi::absy(bottom), cy2);
  if (x1 > x2) return;
  for (int y = y1; y <= y2; ++y) bgi::fill_span(x1, x2, y);
}

void bar3d(int left, int top, int right, int bottom, int depth, int topflag) {
  if (!bgi::ready()) return;
  // bar orders only its own copies of the corners, but the depth lines below need left, right, top
  // and bottom in order here as well.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // The front face is filled first so that the outline is drawn over it.
  bar(left, top, right, bottom);
  bgi::Plotter p(st().color, st().writemode);
  bgi::styled_line(p, left, top, right, top);
  bgi::styled_line(p, left, bottom, right, bottom);
  bgi::styled_line(p, left, top, left, bottom);
  bgi::styled_line(p, right, top, right, bottom);
  if (depth <= 0) return;
  // The right side face, and the top face when asked for.
  auto add = [](int a, int64_t d) { return bgi::clamp_coord(a + d); };
  // The depth goes right and up, hence the subtraction in y. Widening before the negation keeps
  // even the most negative int representable.
  int rd = add(right, depth), ld = add(left, depth), td = add(top, -int64_t(depth)), bd = add(bottom, -int64_t(depth));
  bgi::styled_line(p, right, bottom, rd, bd);
  bgi::styled_line(p, rd, bd, rd, td);
  if (topflag) {
    bgi::styled_line(p, right, top, rd, td);
    bgi::styled_line(p, left, top, ld, td);
    bgi::styled_line(p, ld, td, rd, td);
  }
}

// Even-odd scan-line fill of the closed polygon, then its outline.
void fillpoly(int numpoints, const int* pts) {
  bgi::State& s = st();
  if (!bgi::ready() || numpoints < 1 || !pts) return;
  // An edge covers the rows ymin <= y < ymax. x0 is its x extrapolated to row 0, so its crossing
  // on any row is x0 + slope * y: from (2, 4) to (6, 12) slope is 0.5, x0 is 0, and row 6 is
  // crossed at 3.
  struct Edge { int ymin, ymax; double x0, slope; };
  int cx1, cy1, cx2, cy2;
  bgi::clip_rect(cx1, cy1, cx2, cy2);
  try {
    std::vector<Edge> edges;
    edges.reserve(size_t(numpoints));
    int ylo = INT32_MAX, yhi = INT32_MIN;
    for (int i = 0; i < numpoints; ++i) {
      int j = (i + 1) % numpoints;
      int xa = bgi::absx(pts[2 * i]), ya = bgi::absy(pts[2 * i + 1]);
      int xb = bgi::absx(pts[2 * j]), yb = bgi::absy(pts[2 * j + 1]);
      // A horizontal edge has no single crossing and would divide by zero; the edges it connects
      // already bound the fill.
      if (ya == yb) continue;
      if (ya > yb) { std::swap(xa, xb); std::swap(ya, yb); }
      double slope = (double(xb) - double(xa)) / (double(yb) - double(ya));
      edges.push_back({ya, yb, xa - slope * ya, slope});
      ylo = std::min(ylo, ya);
      yhi = std::max(yhi, yb);
    }
    // Order by first row lets next move through the list once as the scan descends.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ymin < b.ymin; });
    if (edges.empty()) ylo = yhi = cy2 + 1;  // flat: only the outline below
    // These point into edges, which must not grow or be reordered from here on.
    std::vector<const Edge*> active;
    std::vector<double> xs;
    size_t next = 0;
    int y0 = std::max(ylo, cy1), y1 = std::min(yhi - 1, cy2);
    // Edges that begin above the visible rows are taken in at once, and those that also end there
    // are dropped.
    while (next < edges.size() && edges[next].ymin <= y0) {
      if (edges[next].ymax > y0) active.push_back(&edges[next]);
      ++next;
    }
    for (int y = y0; y <= y1; ++y) {
      while (next < edges.size() && edges[next].ymin <= y) active.push_back(&edges[next++]);
      xs.clear();
      size_t keep = 0;
      for (const Edge* e : active) {
        // Leaving out the last row makes a vertex between an upper and a lower edge count once.
        // That keeps the number of crossings even, as the pairing below needs.
        if (e->ymax <= y) continue;
        active[keep++] = e;
        xs.push_back(e->x0 + e->slope * y);
      }
      active.resize(keep);
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        // Only pixel centres between the two crossings are filled: 2.3 and 6.8 give columns 3 to
        // 6. The comparisons stay in double until the values are cut to the clip range, so the
        // casts cannot overflow.
        double fa = std::ceil(xs[k]), fb = std::floor(xs[k + 1]);
        if (fa > cx2 || fb < cx1 || fa > fb) continue;
        bgi::fill_span(int(std::max<double>(fa, cx1)), int(std::min<double>(fb, cx2)), y);
      }
    }
  } catch (...) {
    // When memory runs out the outline is skipped too, and the error is the only sign.
    s.error = grNoScanMem;
    return;
  }
  bgi::Plotter p(s.color, s.writemode);
  for (int i = 0; i < numpoints; ++i) {
    int j = (i + 1) % numpoints;
    bgi::styled_line(p, pts[2 * i], pts[2 * i + 1], pts[2 * j], pts[2 * j + 1]);
  }
}

void circle(int x, int y, int radius) {
  if (!bgi::ready() || radius < 0) return;
  bgi::outline_ellipse(x, y, 0, 360, radius, bgi::aspect_y(radius));
}

void arc(int x, int y, int stangle, int endangle, int radius) {
  if (!bgi::ready() || radius < 0) return;
  bgi::outline_ellipse(x, y, stangle, endangle, radius, bgi::aspect_y(radius));
}

void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius) {
  if (!bgi::ready()) return;
  bgi::outline_ellipse(x, y, stangle, endangle, xradius, yradius);
}

namespace {

// Filled ellipse interior, optionally limited to a sector.
void fill_ellipse_area(int x, int y, int rx, int ry, bool sector, int s0, int e0) {
  if (rx < 0 || ry < 0 || rx > bgi::kMaxRadius || ry > bgi::kMaxRadius) return;
  int cx1, cy1, cx2, cy2;
  bgi::clip_rect(cx1, cy1, cx2, cy2);
  int ax = bgi::absx(x), ay = bgi::absy(y);
  // Only the rows and columns inside the clip rectangle are visited.
  int dy_lo = std::max(-ry, int(std::max<int64_t>(int64_t(cy1) - ay, -ry)));
  int dy_hi = std::min(ry, int(std::min<int64_t>(int64_t(cy2) - ay, ry)));
  int dx_lo = std::max(-rx, int(std::max<int64_t>(int64_t(cx1) - ax, -rx)));
  int dx_hi = std::min(rx, int(std::min<int64_t>(int64_t(cx2) - ax, rx)));
  if (!sector) {
    for (int dy = dy_lo; dy <= dy_hi; ++dy) {
      int yy = ay + dy;
      // Solves the ellipse equation for the half-width of this row: rx = 10, ry = 5 and dy = 3
      // give t = 0.64 and hw = 8. With ry = 0 the single row takes the full width, and max guards
      // the root against rounding below zero.
      double t = ry ? 1.0 - double(dy) * dy / (double(ry) * ry) : 1.0;
      int hw = int(std::floor(rx * std::sqrt(std::max(0.0, t)) + 0.5));
      int xa = int(std::max<int64_t>(int64_t(ax) - hw, cx1)), xb = int(std::min<int64_t>(int64_t(ax) + hw, cx2));
      if (xa <= xb) bgi::fill_span(xa, xb, yy);
    }
    return;
  }
  // Normalised angles of a whole turn are equal, so 0 to 360 arrives as 0 and 0 and becomes 0 to
  // 360 again.
  if (e0 <= s0) e0 += 360;
  for (int dy = dy_lo; dy <= dy_hi; ++dy) {
    int yy = ay + dy;
    for (int dx = dx_lo; dx <= dx_hi; ++dx) {
      int xx = ax + dx;
      double nx = rx ? double(dx) / rx : 0, ny = ry ? double(dy) / ry : 0;
      if (nx * nx + ny * ny > 1.0) continue;
      double ang = std::atan2(double(-dy), double(dx)) * 180.0 / M_PI;
      if (ang < 0) ang += 360.0;
      // One-pixel spans still go through fill_span, so a sector shows the same pattern alignment
      // as a full ellipse.
      if ((ang >= s0 && ang <= e0) || (ang + 360 >= s0 && ang + 360 <= e0)) bgi::fill_span(xx, xx, yy);
    }
  }
}

}  // namespace

void fillellipse(int x, int y, int xradius, int yradius) {
  if (!bgi::ready()) return;
  fill_ellipse_area(x, y, xradius, yradius, false, 0, 360);
  bgi::outline_ellipse(x, y, 0, 360, xradius, yradius);
}

void pieslice(int x, int y, int stangle, int endangle, int radius) {
  if (!bgi::ready() || radius < 0) return;
  int ry = bgi::aspect_y(radius);
  int s0 = ((stangle % 360) + 360) % 360, e0 = ((endangle % 360) + 360) % 360;
  // The fill takes the normalised angles, while the outline takes the original ones, because it
  // recognises a whole circle by their difference of 360.
  fill_ellipse_area(x, y, radius, ry, true, s0, e0);
  bgi::outline_ellipse(x, y, stangle, endangle, radius, ry);
  bgi::Plotter p(st().color, st().writemode);
  double a = s0 * M_PI / 180.0, b = e0 * M_PI / 180.0;
  // The straight sides end at the rounded point on the ellipse at each angle; y is subtracted
  // because the screen runs downwards.
  bgi::styled_line(p, x, y, x + int(std::lround(radius * std::cos(a))), y - int(std::lround(ry * std::sin(a))));
  bgi::styled_line(p, x, y, x + int(std::lround(radius * std::cos(b))), y - int(std::lround(ry * std::sin(b))));
}

// Scan-line flood fill of the region around (x, y) bounded by `border`.
void floodfill(int x, int y, int border) {
  bgi::State& s = st();
  if (!bgi::ready()) return;
  int cx1, cy1, cx2, cy2;
  bgi::clip_rect(cx1, cy1, cx2, cy2);
  int ax = bgi::absx(x), ay = bgi::absy(y);
  if (ax < cx1 || ax > cx2 || ay < cy1 || ay > cy2) return;
  int w = s.info.width;
  auto at = [&](int px, int py) { return s.fb[size_t(py) * size_t(w) + size_t(px)]; };
  // A start on the border colour has no region to fill.
  if (at(ax, ay) == border) return;
  try {
    // One flag per frame buffer pixel. Marking pixels here instead of painting them leaves the
    // screen unchanged during the search and guarantees that it ends.
    std::vector<uint8_t> seen(s.fb.size(), 0);
    std::vector<std::pair<int, int>> stack{{ax, ay}};
    std::vector<std::pair<int, int>> spans;
    while (!stack.empty()) {
      auto [px, py] = stack.back();
      stack.pop_back();
      size_t idx = size_t(py) * size_t(w);
      // A pixel can be pushed from more than one neighbouring span, so it may have been covered
      // since it was pushed.
      if (seen[idx + size_t(px)] || at(px, py) == border) continue;
      int l = px, r = px;
      while (l > cx1 && !seen[idx + size_t(l - 1)] && at(l - 1, py) != border) --l;
      while (r < cx2 && !seen[idx + size_t(r + 1)] && at(r + 1, py) != border) ++r;
      for (int k = l; k <= r; ++k) seen[idx + size_t(k)] = 1;
      // Each span takes two consecutive entries, the columns and then the row, and the painting
      // loop reads them in the same pairs.
      spans.push_back({l, r});
      spans.push_back({py, 0});
      for (int ny : {py - 1, py + 1}) {
        if (ny < cy1 || ny > cy2) continue;
        size_t nidx = size_t(ny) * size_t(w);
        // Only the first pixel of each open run in the neighbouring row is pushed; popping it
        // extends the run both ways, so the stack stays small.
        for (int k = l; k <= r; ++k)
          if (!seen[nidx + size_t(k)] && at(k, ny) != border &&
              (k == l || seen[nidx + size_t(k - 1)] || at(k - 1, ny) == border))
            stack.push_back({k, ny});
      }
    }
    // Paint only after the region is known, so the fill's own colours
    // never stop or extend it.
    for (size_t i = 0; i + 1 < spans.size(); i += 2)
      bgi::fill_span(spans[i].first, spans[i].second, spans[i + 1].first);
  } catch (...) {
    // The allocations all come before the painting, so a failure leaves the screen as it was.
    s.error = grNoFloodMem;
  }
}
