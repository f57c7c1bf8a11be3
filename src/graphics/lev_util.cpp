// lev_util: shared chart operations (graphics state, bars, fields, the
// selection box, erasable labels and the lists that remember them, the
// yes/no box) and number fitting.
#include "graphics/lev_util.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "graphics/graph.h"
#include "platform/bgi/graphics.h"
#include "platform/keyboard.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"

// Draws the shared parts of the charts and keeps their state in globals: the write mode, the
// screen extents, one selection box and three lists of labels. open_chart_graphics has to run
// first, because the title and help bars measure themselves against the extents it records. Most
// drawing functions save the graphics state on entry and put it back on exit. Marks and labels are
// drawn in exclusive-or, so the same call with the same arguments removes them again. Deleting or
// moving a label therefore combines a repeated draw with a change to the lists, which map a
// label's first anchor to its present place.
int devmax_x = 0, devmax_y = 0;
int wrmode = 0;

namespace {

// Keeps the caller's graphics state across one kit operation.
struct KeepState {
  GraphSettings s;
  // Saving in the constructor and restoring in the destructor covers each return path, so a
  // function that declares one can change pen, fill, font or write mode freely.
  KeepState() { graphsett(1, &s); }
  ~KeepState() { graphsett(0, &s); }
};

// Keeps at most n characters and marks a cut with "#": "abcdef" with n = 4 gives "abc#". The test
// for 0 comes first because n - 1 would wrap round for an unsigned zero.
std::string cut(const char* text, size_t n) {
  std::string t = text ? text : "";
  if (n == 0) return "";
  if (t.size() > n) t = t.substr(0, n - 1) + "#";
  return t;
}

// A bar across the screen with a centred text; n is the number of
// characters of the font that fit across.
int bar_line(const char* text, int colour, int fillcolour, const GraphFont& f, int top, int bottom, int ytext) {
  // With devmax_x = 639 and a font 8 wide, n is 79. A text of 78 characters is shown whole; one of
  // 79 or more becomes 78 characters and "#". An unset font width gives 0, which ends in the error
  // return below.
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
  // Only the lowest bit counts, so wrmode is 0 or 1 whatever is passed in. Going through this
  // function keeps wrmode in step with the library's own mode.
  wrmode = mode_ & 1;
  _setwritemode(wrmode);
}

// Save and restore use one struct, and its fields are filled by position, so their order in
// GraphSettings must match the initializer here.
void graphsett(int which, GraphSettings* s) {
  if (!s) return;
  if (which == 1) {
    linesettingstype ls;
    fillsettingstype fs;
    textsettingstype ts;
    getlinesettings(&ls);
    getfillsettings(&fs);
    gettextsettings(&ts);
    *s = {getwritemode(), getcolor(), getbkcolor(), ls.linestyle, ls.upattern, ls.thickness, fs.pattern, fs.color,
          ts.font, ts.direction, ts.charsize, ts.horiz, ts.vert,
          font1.size, font1.width, font1.height, font2.size, font2.width, font2.height};
    return;
  }
  // Restored through setwrmode rather than the library call, so that the global wrmode returns to
  // its old value too.
  setwrmode(s->wrmode);
  setcolor(s->color);
  setbkcolor(s->bkcolor);
  setlinestyle(s->linestyle, s->linepattern, s->thickness);
  // A user-defined pattern cannot be selected by setfillstyle, and its bytes are not among the
  // saved fields, so in that case the current fill is left in place.
  if (s->fillpattern != USER_FILL) setfillstyle(s->fillpattern, s->fillcolor);
  settextstyle(s->font, s->direction, s->charsize);
  settextjustify(s->hjust, s->vjust);
  // The measures of both fonts belong to the saved state: a change made to them between save and
  // restore is undone as well.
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

// One less than the n of bar_line, since a text of n characters already loses its last one to the
// "#".
int helpline_chars() { return font1.width > 0 ? devmax_x / font1.width - 1 : 0; }

int out_helpline(const char* text, int colour, int fillcolour) {
  return bar_line(text, colour, fillcolour, font1, devmax_y - font1.height, devmax_y,
                  devmax_y - font1.height / 2);
}

void out_const(GraphArea area, const char* text, int reserve, int fillcolour, int colour, int framecolour) {
  KeepState keep;
  const int w1 = font1.width > 0 ? font1.width : 8;
  // The 4 columns are the indent before the label, the colon, a gap, and the column out_var leaves
  // free at the right. A field 200 wide with an 8-wide font and reserve 6 leaves 25 - 6 - 4 = 15,
  // so a label of 20 characters becomes 14 and "#". When 1 or fewer remain, a longer label shrinks
  // to the colon alone.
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

int field_chars(GraphArea area, const char* label, int longest) {
  const int w1 = font1.width > 0 ? font1.width : 8;
  // Uses the same 4 columns as out_const, and the two must agree or the label would be cut after
  // all. A field of 25 columns with a label of 10 leaves 11 for the value, even when the longest
  // name has 12.
  const int room = area.width / w1 - int(label ? std::strlen(label) : 0) - 4;
  return std::max(1, std::min({longest, 12, room}));
}

int longest_name(const char* names, int count) {
  // Starting at 1 means that a null table, a count of 0 or all-blank names still give a usable
  // field width.
  int n = 1;
  for (int i = 0; names && i < count; ++i) {
    const char* f = names + 13 * i;
    // The length is bounded at 12, so a name that fills its field needs no terminator; trailing
    // blanks are then taken off the count.
    int len = int(strnlen(f, 12));
    while (len > 0 && f[len - 1] == ' ') --len;
    n = std::max(n, len);
  }
  return n;
}

void out_var(GraphArea area, const char* text, int chars, int colour, int fillcolour) {
  KeepState keep;
  const int w1 = font1.width > 0 ? font1.width : 8;
  GraphArea v = area;
  // The value stops one character short of the right edge: in a field 200 wide, 6 characters of
  // width 8 start at 144 and end at 192. Only this part is repainted, which leaves the label drawn
  // by out_const alone.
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
  // Works on the magnitude and puts the sign back afterwards, so -2.5 becomes 3 and then -3. For
  // zero signf gives 0, and so does the product.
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
  // The two ranges overlap, hence memmove; the extra byte carries the terminator along. "12" with
  // len = 5 moves up by 3 and gets three blanks in front.
  std::memmove(buf + (len - n), buf, size_t(n) + 1);
  std::memset(buf, ' ', size_t(len - n));
}

namespace {

// The d significant digits of |x| and the position of the decimal point,
// as ecvt gives them.
std::string sig_digits(double ax, int d, int& decpt) {
  char tmp[64];
  // One digit stands before the point, so d - 1 decimals give d digits in all. 0.00123 with d = 3
  // prints as 1.23e-03: the digits are "123" and decpt is -3 + 1 = -2, meaning two zeros follow
  // the point before the first digit.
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
  // The digit given up from 2 upwards pays for the decimal point, which a single digit does not
  // need. 15 is the upper limit on digits.
  if (n == 2) return 1;
  if (n > 2) return std::min(n - 1, 15);
  return n;
}

}  // namespace

// Picks one of three forms by magnitude: fixed notation while the number fits, exponent form below
// and above that range. Where not even one digit and its exponent fit, a tiny value shows as 0 and
// a huge one as a row of E.
void ftoa1(double x, int width, char* buf) {
  if (!buf) return;
  if (width < 1 || width > 80) {
    buf[0] = '\0';
    return;
  }
  std::memset(buf, 0, size_t(width) + 10);
  const double ax = std::fabs(x);
  // Written as a negated comparison so that a NaN, for which each comparison is false, is also
  // shown as 0.
  if (!(ax > 1e-200)) {
    std::strcpy(buf, "0");
    return;
  }
  // m is the room left for digits and point once a minus sign has taken its column. For width 6
  // and a positive x, fixed form covers 0.000001 to 999999.
  const int m = width - (x < 0 ? 1 : 0);
  const double lo = std::pow(10.0, -std::min(m, 14)), hi = std::pow(10.0, std::min(m, 15)) - 1;
  std::string out;
  if (ax >= lo && ax <= hi) {
    int intdigits = ax >= 1 ? int(std::floor(std::log10(ax))) + 1 : 0;
    bool frac = ax != std::floor(ax);
    int d = m;
    // A fraction gives up one digit for the point: 3.14159265 in width 6 has d = 5 and prints as
    // 3.1416.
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
    // Zeros after the point also take up room, so small numbers are cut here: 0.00123456 in width
    // 6 is first .0012346 and then .00123. No zero is written before the point.
    if (int(out.size()) > d + 1) out.resize(size_t(d) + 1);
    // Trailing zeros may go only while a point is present. 99999.7 in width 6 rounds to 100000 and
    // the cut above removes its point, so stripping zeros there would leave 1.
    if (out.find('.') != std::string::npos) {
      while (!out.empty() && out.back() == '0') out.pop_back();
      if (!out.empty() && out.back() == '.') out.pop_back();
    }
    // Everything may have been stripped: 0.000002 in width 6 is cut to .00000, which leaves
    // nothing.
    if (out.empty() || out == ".") out.assign(1, '0');
    if (x < 0) out.insert(out.begin(), '-');
  } else if (ax < lo) {
    // A negative two-digit exponent such as e-05 takes 4 columns, and the rest is for digits. The
    // second test covers a single digit whose exponent needs three figures and so no longer fits.
    int n = m - 4;
    if (n < 1 || (n == 1 && ax <= 9.5e-100)) {
      out = width <= 2 ? "0" : std::string(size_t(width - 2), ' ') + "0";
    } else {
      n = exponent_digits(n);
      // The limit is where rounding to n digits still leaves a three-figure exponent: for n = 2 it
      // is 9.95e-100, above which the number rounds to 1.0e-99.
      if (ax <= (10 - 5 * std::pow(10.0, -n)) * 1e-100) n = std::max(1, n - 1);
      int e = int(std::floor(std::log10(ax)));
      double v = ax + (ax <= 1e-293 ? 1e-307 : std::pow(10.0, e - 14));
      out = general(x < 0 ? -v : v, n);
    }
  } else {
    // Only 3 columns are set aside here because the plus sign is erased below: 1e+10 becomes 1e10.
    // Width 3 has no room for a digit, so 5000 shows as EEE.
    int n = m - 3;
    if (n < 1 || (n == 1 && ax > 9.5e99)) {
      out = std::string(size_t(width), 'E');
    } else {
      n = exponent_digits(n);
      if (ax > (10 - 5 * std::pow(10.0, -n)) * 1e99 + 1e114) n = std::max(1, n - 1);
      int e = int(std::floor(std::log10(ax)));
      // The small step down makes a value lying on a half round downwards: 1.25e10 in width 6
      // keeps 2 digits and prints as 1.2e10.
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
  // With nothing to look at, both outputs keep their old values, so a caller must set them
  // beforehand or check n. Either output pointer may be null.
  if (!values || n <= 0) return;
  double lo = values[0], hi = values[0];
  for (int i = 1; i < n; ++i) {
    lo = std::min(lo, values[i]);
    hi = std::max(hi, values[i]);
  }
  if (min) *min = lo;
  if (max) *max = hi;
}

void set_gr_sets(int mode_, int colour, int bkcolour, int linestyle, unsigned pattern, int thickness,
                 int fillpattern, int fillcolour, GraphFont font, int direction, int hjust, int vjust) {
  // Unlike the drawing functions, this one saves nothing: the settings stay in force for the
  // caller.
  setwrmode(mode_);
  setcolor(colour);
  setbkcolor(bkcolour);
  setlinestyle(linestyle, pattern, thickness);
  setfillstyle(fillpattern, fillcolour);
  settextstyle(font.font, direction, font.size);
  settextjustify(hjust, vjust);
}

// ---- selection box ----

SelectBox box{};

void box_init(int w, int h, int minw, int minh, int colour, int style, unsigned pattern, int thickness) {
  // The limits are the first and last pixel of corMain, hence the - 1.
  box_init_all(corMain.x, corMain.y, corMain.x + corMain.width - 1, corMain.y + corMain.height - 1, w, h, minw,
               minh, colour, style, pattern, thickness);
}

void box_init_all(int x1, int y1, int x2, int y2, int w, int h, int minw, int minh, int colour, int style,
                  unsigned pattern, int thickness) {
  // Position is not set here; box.x and box.y keep their values until draw_box_xy or a move
  // changes them.
  box.x1 = x1; box.y1 = y1; box.x2 = x2; box.y2 = y2;
  box.w = w; box.h = h; box.minw = minw; box.minh = minh;
  box.colour = colour; box.style = style; box.pattern = pattern; box.thickness = thickness;
}

void draw_box() {
  // Only colour and line style are put back. The write mode is the caller's and must be
  // exclusive-or for the erasing in the move and resize functions to work.
  const int colour = getcolor();
  linesettingstype ls;
  getlinesettings(&ls);
  setcolor(box.colour);
  setlinestyle(box.style, box.pattern, box.thickness);
  const int x = box.x, y = box.y, w = box.w, h = box.h;
  line(x, y, x + w, y);
  line(x, y + h, x + w, y + h);
  // The sides leave out the rows of the top and bottom lines, since in exclusive-or a corner drawn
  // twice would vanish. Below a height of 2 there is no row between them.
  if (h >= 2) {
    line(x, y + 1, x, y + h - 1);
    line(x + w, y + 1, x + w, y + h - 1);
  }
  setlinestyle(ls.linestyle, ls.upattern, ls.thickness);
  setcolor(colour);
}

void draw_box_xy(int x, int y) {
  // Does not erase a box already on the screen; it is for the first drawing at a new place.
  box.x = x;
  box.y = y;
  draw_box();
}

void box_up() {
  draw_box();
  // The step is a fifth of the height plus one: 11 for a height of 50. If that would reach the
  // limit, the box stops 2 pixels inside it. The erasing draw has to come before the change, while
  // the old position is still known.
  int y = box.y - box.h / 5 - 1;
  box.y = y > box.y1 ? y : box.y1 + 2;
  draw_box();
}

void box_down() {
  draw_box();
  int step = box.h / 5 + 1;
  // With y2 = 100, a height of 50 and y = 45, the step would reach 106, so y becomes 48 and the
  // lower edge 98.
  if (box.y + box.h + step < box.y2) box.y += step;
  else box.y = box.y2 - box.h - 2;
  draw_box();
}

void box_left() {
  draw_box();
  int x = box.x - box.w / 5 - 1;
  box.x = x > box.x1 ? x : box.x1 + 2;
  draw_box();
}

void box_right() {
  draw_box();
  int step = box.w / 5 + 1;
  if (box.x + box.w + step < box.x2) box.x += step;
  else box.x = box.x2 - box.w - 2;
  draw_box();
}

namespace {
// Erases the box, resizes one side, draws it again; nothing when the size
// stays.
void box_resize(int& side, int to) {
  if (to == side) return;
  // side refers to box.w or box.h itself, so the assignment between the two calls is what makes
  // the first erase the old box and the second draw the new one.
  draw_box();
  side = to;
  draw_box();
}
}  // namespace

void box_grow_y() {
  if (box.y + box.h + 2 < box.y2) box_resize(box.h, box.h + 2);
}
void box_grow_x() {
  if (box.x + box.w + 2 < box.x2) box_resize(box.w, box.w + 2);
}
// Shrinks by 2 but not below the minimum: 11 with a minimum of 10 becomes 10. At the minimum the
// size is unchanged and box_resize draws nothing.
void box_compr_y() { box_resize(box.h, std::max(box.minh, std::min(box.h, box.h - 2))); }
void box_compr_x() { box_resize(box.w, std::max(box.minw, std::min(box.w, box.w - 2))); }

int point_in_box(int px, int py) {
  return box.x < px && px < box.x + box.w && box.y < py && py < box.y + box.h ? 1 : 0;
}

// ---- erasable labels ----

namespace {

int text_len(const char* text) { return text ? int(std::strlen(text)) : 0; }

// The pen of the erasable marks: exclusive-or, solid thin lines, a colour.
void xor_pen(int colour) {
  // Nothing is put back here, so a function calling this must hold a KeepState.
  setwrmode(1);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(colour);
}

// The label at (x, y) in font1, left and bottom justified, toggled once.
void xor_label(int x, int y, const char* text, int colour) {
  KeepState keep;
  xor_pen(colour);
  setFont(font1);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  _outtextxy(x, y, text ? text : "");
}

}  // namespace

void out_textmark(int x, int y, const char* text, int colour) { xor_label(x, y, text, colour); }

void out_textmarkj(int x, int y, const char* text, int colour) {
  // Shifts left by half the text's width: 5 characters of width 8 start 20 pixels before x.
  xor_label(x - text_len(text) * font1.width / 2, y, text, colour);
}

void draw_undline(int x, int y, int colour, const char* text) {
  KeepState keep;
  xor_pen(colour);
  line(x, y + 2, x + text_len(text) * font1.width, y + 2);
}

void draw_undlinej(int x, int y, int colour, const char* text) {
  draw_undline(x - text_len(text) * font1.width / 2, y, colour, text);
}

void dr_end_eff(int x, int y, const char* text, int colour) {
  KeepState keep;
  xor_pen(colour);
  setlinestyle(SOLID_LINE, 0, 2);
  const int w1 = font1.width, h1 = font1.height;
  // The frame stands half a character clear at each side and reaches a quarter height below the
  // text's bottom line; for a height of 8 it runs from y - 10 to y + 2.
  const int left = x - w1 / 2, bottom = y + h1 / 4;
  rectangle(left, bottom - (h1 + h1 / 2), left + (text_len(text) + 1) * w1, bottom);
}

void dr_dash_line(int x1, int y1, int x2, int y2, const char* text, int colour) {
  const int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
  // Short moves get no leader. The test depends only on the arguments, so an erasing call makes
  // the same choice as the drawing one.
  if (dx < 60 && dy < 35) return;
  KeepState keep;
  setwrmode(1);
  setlinestyle(USERBIT_LINE, 0x0101, NORM_WIDTH);
  setcolor(colour);
  const int h1 = font1.height > 0 ? font1.height : 1;
  const int L = text_len(text) * font1.width;
  const int yu = y2 + h1 / 3;
  const int rows = dy / h1 - 1;
  // rows is 0 when dy is at least one but less than two character heights, and must not be divided
  // by.
  const int s = rows != 0 ? dx / rows : 0;
  // Leader and underline share a row here, so one stroke serves for both; a second one over the
  // same pixels would toggle them off again.
  if (yu == y1) {
    if (x1 < x2) line(x1, y1, x2 + L, yu);
    else line(x1, yu, x2, yu);
    return;
  }
  // The leader ends at one end of the underline. Going up, that is the end nearer the old anchor;
  // going down, the choice depends on which side of the label's middle the anchor lies.
  if (yu < y1) line(x1, y1, x1 < x2 ? x2 : x2 + L, yu);
  else if (x1 < x2 + L / 2) line(x1, y1, x2 - (x1 < x2 ? 0 : s), yu);
  else line(x1, y1, x2 + L, yu);
  line(x2, yu, x2 + L, yu);
}

void out_clr_textxy(int x, int y, const char* text, int fg, int bg) {
  KeepState keep;
  setwrmode(0);
  const int w2 = font2.width, h2 = font2.height;
  setfillstyle(SOLID_FILL, bg);
  // The bar covers what was there before, so a label can be redrawn in other colours without
  // erasing it first, as graph_yes_no does with its answers.
  bar(x - 4, y - h2 / 2 - 2, x + text_len(text) * w2, y - h2 / 2 + h2);
  setFont(font2);
  setcolor(fg);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  outtextxy(x, y, text ? text : "");
}

// ---- remembered labels ----

PointNode head_del{}, head_shift{}, head_inbox{};
// Each tail starts at its fixed head, so the first append is the same as any later one.
PointNode *tail_del = &head_del, *tail_shift = &head_shift, *tail_inbox = &head_inbox;

PointNode* point_in_list(int* x, int* y, PointNode* head) {
  if (!x || !y || !head) return nullptr;
  // The search starts after the head, which holds no label. On a miss *x and *y keep their values;
  // on a hit they are overwritten, so a caller that still needs the anchor passes copies.
  for (PointNode* n = head->next; n; n = n->next)
    if (n->keyx == *x && n->keyy == *y) {
      *x = n->newx;
      *y = n->newy;
      return n;
    }
  return nullptr;
}

int add_point_to_list(int newx, int newy, int keyx, int keyy, PointNode** tail) {
  if (!tail || !*tail) return -2;
  // Keys are not checked for duplicates, and a lookup stops at the first match, so search the list
  // before adding.
  auto* n = static_cast<PointNode*>(_malloc(sizeof(PointNode), "lev_util", __LINE__));
  if (!n) return -2;
  *n = {keyx, keyy, newx, newy, nullptr};
  (*tail)->next = n;
  *tail = n;
  return 1;
}

void del_point_fr_list(PointNode* node, PointNode* head, PointNode** tail) {
  if (!node || !head || node == head) return;
  PointNode* prev = head;
  while (prev->next && prev->next != node) prev = prev->next;
  if (prev->next != node) return;  // not in this list
  prev->next = node->next;
  // When the last node goes, the tail steps back; otherwise the next append would write into freed
  // memory.
  if (tail && *tail == node) *tail = prev;
  _free(node, "lev_util", __LINE__);
}

// Frees the nodes but not the head, and does not know the tail: whoever calls it must set the tail
// back to the head before the next append, as free_all_list does.
void free_list(PointNode* head) {
  if (!head) return;
  PointNode* n = head->next;
  while (n) {
    PointNode* next = n->next;
    _free(n, "lev_util", __LINE__);
    n = next;
  }
  head->next = nullptr;
}

void free_all_list() {
  free_list(&head_del);
  free_list(&head_shift);
  free_list(&head_inbox);
  tail_del = &head_del;
  tail_shift = &head_shift;
  tail_inbox = &head_inbox;
}

int del_point_in_box(int x, int y, const char* text, int colour) {
  // The test uses the first anchor, even for a label that has since been moved elsewhere.
  if (!point_in_box(x, y)) return 0;
  int kx = x, ky = y;
  if (point_in_list(&kx, &ky, &head_del)) return 0;
  int px = x, py = y;
  PointNode* moved = point_in_list(&px, &py, &head_shift);
  // The node is added before anything is erased, so when memory runs out the screen and the list
  // of moved labels are untouched.
  if (add_point_to_list(x, y, x, y, &tail_del) != 1) return -2;
  if (moved) {
    // The leader of a moved label goes with it.
    dr_dash_line(x, y, px, py, text, colour);
    del_point_fr_list(moved, &head_shift, &tail_shift);
  }
  // px, py is the moved place if there was one and the anchor otherwise, because a failed lookup
  // leaves them alone.
  xor_label(px, py, text, colour);
  return 1;
}

// ---- moving a label with the keyboard ----

namespace {

struct Limits {
  int xlo, xhi, ylo, yhi;
};

Limits marker_limits(int L, int margin_x, int margin_y) {
  const int h1 = font1.height;
  // The anchor is the label's lower left corner, so the right limit is reduced by the text's
  // length and the upper one lowered by its height.
  return {corMain.x + margin_x, corMain.x + corMain.width - L - margin_x, corMain.y + h1 + margin_y,
          corMain.y + corMain.height - margin_y};
}

// One step of the label towards (sx, sy) (each -1, 0 or 1), made on an
// axis only while the position is strictly inside that side's limit.
void step_marker(int& x, int& y, int sx, int sy, bool coarse, const Limits& fine, const Limits& wide) {
  // A coarse step is tested against the wider margins so that it cannot overshoot: starting just
  // inside the margin of 14, a step of 10 still stays clear of the fine margin of 4; downwards and
  // upwards the same holds for 7, 5 and 2.
  const Limits& lim = coarse ? wide : fine;
  const int ax = coarse ? 10 : 2, ay = coarse ? 5 : 1;
  if (sx < 0 && x > lim.xlo) x -= ax;
  if (sx > 0 && x < lim.xhi) x += ax;
  if (sy < 0 && y > lim.ylo) y -= ay;
  if (sy > 0 && y < lim.yhi) y += ay;
}

// Direction of a key: the arrows and the keys around them, or the digits
// of the numeric keypad (which always step coarsely).
bool marker_direction(int cl, int ch, int& sx, int& sy, bool& digit) {
  static const struct { int digit, scan, sx, sy; } dirs[] = {
      {'4', 75, -1, 0}, {'6', 77, 1, 0}, {'8', 72, 0, -1}, {'2', 80, 0, 1},
      {'7', 71, -1, -1}, {'9', 73, 1, -1}, {'1', 79, -1, 1}, {'3', 81, 1, 1},
  };
  for (const auto& d : dirs) {
    // A key without a character arrives with 0 or 0xE0 in its low byte and is told by its scan
    // code; a digit is told by its character.
    if (cl == d.digit || ((cl == 0 || cl == 0xE0) && ch == d.scan)) {
      sx = d.sx;
      sy = d.sy;
      digit = cl == d.digit;
      return true;
    }
  }
  return false;
}

// The help bar of the mover, or of the label mode it returns to (which
// saves the picture, so its bar names that key as when the mode began).
void help_text(Lx entry) {
  clear_help_area();
  KeepState keep;
  setwrmode(0);
  outHelp(CENTER_TEXT, entry == Lx::enter_move_label_del_delete ? help_with_save(lex(entry), helpline_chars()).c_str() : lex(entry));
}

}  // namespace

int move_marker(int x, int y, const char* text, int colour) {
  help_text(Lx::arrows_move_label_enter_place);
  int cx = x, cy = y;
  PointNode* node = nullptr;
  int kx = x, ky = y;
  // The label must be on the screen when the loop starts, since each round begins by erasing it. A
  // deleted one is therefore drawn at its anchor and taken off the deleted list; a moved one
  // starts from its remembered place.
  if (PointNode* del = point_in_list(&kx, &ky, &head_del)) {
    xor_label(x, y, text, colour);  // brings the deleted label back
    del_point_fr_list(del, &head_del, &tail_del);
  } else {
    kx = x;
    ky = y;
    node = point_in_list(&kx, &ky, &head_shift);
    if (node) {
      cx = kx;
      cy = ky;
    }
  }
  const int startx = cx, starty = cy;
  const int L = text_len(text) * font1.width;
  const Limits fine = marker_limits(L, 4, 2), wide = marker_limits(L, 14, 7);
  auto draw_at = [&](int px, int py, bool leader) {
    if (leader) dr_dash_line(x, y, px, py, text, colour);
    xor_label(px, py, text, colour);
  };
  for (;;) {
    // The frame is toggled on before the wait and off after it, so it shows only while a key is
    // awaited.
    dr_end_eff(cx, cy, text, colour);
    const uint16_t key = pc::read_key();
    CL = key & 0xFF;
    CH = key >> 8;
    const bool shifted = shift_down() != 0;
    dr_end_eff(cx, cy, text, colour);
    draw_at(cx, cy, true);  // erases leader and label
    int sx = 0, sy = 0;
    bool digit = false;
    if (CL == key::kEnter || (CL == 0 && CH == key::kIns)) {  // Enter, Ins: accept
      int rc = 1;
      // A label moved earlier has its node updated; a new node is made only when the label has
      // actually left its anchor. The key is the first anchor in both cases.
      if (node) {
        node->newx = cx;
        node->newy = cy;
      } else if (cx != x || cy != y) {
        rc = add_point_to_list(cx, cy, x, y, &tail_shift);
      }
      draw_at(cx, cy, rc == 1);
      help_text(Lx::enter_move_label_del_delete);
      return rc;
    }
    // Only the move is undone: a deleted label that was brought back at the start stays on the
    // chart.
    if (CL == key::kEsc) {  // Esc: back where it was
      draw_at(startx, starty, true);
      help_text(Lx::enter_move_label_del_delete);
      return 1;
    }
    if (CL == 0 && CH == key::kF10) {  // F10: leave the chart?
      // Label and leader are erased at this point. After a yes they stay so, as the caller leaves;
      // after a no the screen is put back without them and the draw below restores them.
      if (graph_yes_no(lex(Lx::do_you_want_to_leave)) == 1) return 0;
    } else if (marker_direction(CL, CH, sx, sy, digit)) {
      step_marker(cx, cy, sx, sy, digit || shifted, fine, wide);
    }
    draw_at(cx, cy, true);
  }
}

// ---- yes/no box ----

int graph_yes_no(const char* question) {
  const char* q = question ? question : "";
  const int w2 = font2.width > 0 ? font2.width : 8, h2 = font2.height > 0 ? font2.height : 8;
  const int maxx = getmaxx(), maxy = getmaxy();
  const char* yes = lex(Lx::yes_capital);
  const char* no = lex(Lx::no_capital);
  const int Y = text_len(yes), N = text_len(no), Q = text_len(q);
  // Width of the answer row in characters. With answers of 3 and 2 letters K is 10; for a font 16
  // wide and maxx = 639 a short question gives yx = 240, nx = 336 and a box 224 wide starting at
  // 208.
  const int K = 2 * Y + N + 2;
  int yx, nx, qx, bx, bw;
  if (Q < K) {
    yx = (maxx - w2 * K) / 2 + 1;
    nx = yx + 2 * Y * w2;
    qx = yx + (K - Q) * w2 / 2;
    bx = yx - 2 * w2;
    bw = (K + 4) * w2;
  } else {
    qx = (maxx - w2 * Q) / 2;
    const int g = w2 * (Q - Y - N) / 3;
    yx = qx + g;
    nx = qx + Q * w2 - g;
    bx = qx - 2 * w2;
    bw = (Q + 4) * w2;
  }
  const int qy = maxy / 2 - h2, by = maxy / 2 + h2;
  const int top = maxy / 2 - h2 - h2 - h2 / 2, bh = 5 * h2;
  // The saved rectangle is the part of the box on the screen.
  const int sx1 = std::max(0, bx), sy1 = std::max(0, top);
  // Clipping matters for a long question, whose box can be wider than the screen. putimage later
  // uses the same clipped corner.
  const int sx2 = std::min(maxx, bx + bw), sy2 = std::min(maxy, top + bh);
  unsigned size = sx1 <= sx2 && sy1 <= sy2 ? imagesize(sx1, sy1, sx2, sy2) : 0;
  TrackedArray<unsigned char> under;
  if (size) under = TrackedArray<unsigned char>(size, "lev_util", __LINE__);
  if (!under) return 0;  // nothing to put back: keep the chart
  getimage(sx1, sy1, sx2, sy2, under.get());
  erase_kb_buffer();  // a key typed before the question must not answer it

  GraphSettings s;
  graphsett(1, &s);
  setwrmode(0);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setfillstyle(SOLID_FILL, 5);
  bar(bx, top, bx + bw, top + bh);
  setcolor(0);
  rectangle(bx + w2 / 2, top + w2 / 2, bx + bw - w2 / 2, top + bh - w2 / 2);
  setFont(font2);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  outtextxy(qx, qy, q);
  const bool mono = maxColor == 1;
  int answer = 1;  // yes highlighted first
  for (;;) {
    out_clr_textxy(yx, by, yes, answer == 1 ? (mono ? 15 : 0) : 0, answer == 1 ? (mono ? 0 : 3) : 5);
    out_clr_textxy(nx, by, no, answer == 0 ? (mono ? 15 : 0) : 0, answer == 0 ? (mono ? 0 : 3) : 5);
    const uint16_t key = pc::read_key();
    CL = key & 0xFF;
    CH = key >> 8;
    if (CL == key::kEnter || (CL == 0 && CH == key::kIns)) break;
    if (CL == key::kEsc) {
      answer = 0;
      break;
    }
    // Any other key moves the highlight to the other answer.
    answer = 1 - answer;
  }
  // Must run before the buffer is released; after a yes the box is left standing.
  if (answer == 0) putimage(sx1, sy1, under.get(), COPY_PUT);
  under.reset();
  graphsett(0, &s);
  return answer;
}

// ---- bars, keyboard state, small helpers ----

void clear_help_area() {
  KeepState keep;
  setwrmode(0);
  setfillstyle(EMPTY_FILL, 0);
  bar(0, getmaxy() - font1.height, getmaxx(), getmaxy());
}

void draw_window(GraphArea area, int pattern, int colour, int shadow) {
  fill_area(area, pattern, colour);
  if (shadow != 1) return;
  KeepState keep;
  setwrmode(0);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(0);
  setfillstyle(SOLID_FILL, 0);
  const int x = area.x, y = area.y, w = area.width, h = area.height;
  // The shadow is one L-shaped polygon, 3 pixels wide at the right and reaching 5 below the area;
  // the seventh point repeats the first to close it.
  const int pts[] = {x, y + h + 1, x + w, y + h + 1, x + w, y, x + w + 3, y + 5,
                     x + w + 3, y + h + 5, x + 3, y + h + 5, x, y + h + 1};
  fillpoly(7, pts);
}

int shift_down() { return (pc::shift_state() & (pc::kShiftRight | pc::kShiftLeft)) ? 1 : 0; }

void repeat(int count, void (*fn)()) {
  if (!fn) return;
  for (int i = 0; i < count; ++i) fn();
}

void copyname(char* dst, const char* src, int len, const char* suffix) {
  if (!dst) return;
  if (len < 0) len = 0;
  // Reading stops after len characters, so src may be a fixed field without a terminator; null
  // counts as empty. "AB" with len = 4 and suffix ".X" gives "AB", two blanks and ".X".
  const size_t n = src ? strnlen(src, size_t(len)) : 0;
  if (n) std::memcpy(dst, src, n);
  std::memset(dst + n, ' ', size_t(len) - n);
  dst[len] = '\0';
  if (suffix) std::strcat(dst, suffix);
}

int multi_minmax(double* min, double* max, std::initializer_list<MinMaxPart> parts) {
  // Without this flag the initial zeros would count as data: values from 5 to 9 would give a
  // minimum of 0.
  bool seeded = false;
  double lo = 0, hi = 0;
  for (const MinMaxPart& p : parts) {
    if (!p.values || p.n <= 0) continue;
    double a = 0, b = 0;
    min_max_arr(p.values, p.n, &a, &b);
    lo = seeded ? std::min(lo, a) : a;
    hi = seeded ? std::max(hi, b) : b;
    seeded = true;
  }
  if (!seeded) return 0;
  if (min) *min = lo;
  if (max) *max = hi;
  return 1;
}

int max_int_arr(const short* values, int n) {
  // An empty array also gives 0, which cannot be told from a real maximum of 0.
  if (!values || n <= 0) return 0;
  return *std::max_element(values, values + n);
}

bool open_chart_graphics() {
  // Set anew on each call, because initgraph replaces it with the driver it found.
  graph::driver = DETECT;
  initgraph(&graph::driver, &graph::mode, "");
  // Reading graphresult clears the error, so the code is kept for the message.
  const int rc = graphresult();
  if (rc != grOk) {
    const std::string msg = std::string("Graphics error: ") + grapherrormsg(rc);
    warn1(msg.c_str(), 3);
    return false;
  }
  devmax_x = getmaxx();
  devmax_y = getmaxy();
  return true;
}
