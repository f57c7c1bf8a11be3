// coran1t: the one-axis display of correspondence points.
#include "multivariate/coran1t.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "base/_alloc.h"
#include "database/ref.h"
#include "database/globals.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "multivariate/add1.h"
#include "multivariate/coran1d.h"
#include "multivariate/corran.h"
#include "platform/bgi/graphics.h"
#include "platform/keyboard.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/showhelp.h"

// Shows the rows and columns of a table as points on one axis, and holds the pieces that the
// display of variables in coran1d shares: pixel mapping, label grouping, key reading, box keys and
// the label mover. corr_show_axis picks between the two displays and passes each its part of the
// coordinates. coran1t prepares two Sides, draws them and stays in run until the user leaves. Box,
// labels and underlines are drawn in exclusive-or, so they are erased by repeating the call, and
// flags record what is visible. The last functions map world coordinates to the corMain rectangle
// and draw a cursor there.
int axis_pixel(double v, double min, double scale) { return static_cast<int>((v - min) * scale + 5); }

// The first point on a pixel gets the number of points there and the others get 0: pixels 5, 9, 5
// give 2, 1, 0. Just equal pixels are joined, not near ones, and count must hold n entries.
void label_groups(const int* px, int n, int* count) {
  for (int i = 0; i < n; ++i) count[i] = 1;
  for (int i = 0; i < n; ++i) {
    // A zero marks a point already counted with an earlier one, so it can't start a group of its
    // own.
    if (!count[i]) continue;
    for (int j = i + 1; j < n; ++j)
      if (count[j] && px[j] == px[i]) {
        ++count[i];
        count[j] = 0;
      }
  }
}

std::string group_label(const char* names, int i, int count) {
  // Several points on one pixel can't all be named, so their number stands for them.
  if (count >= 2) return std::to_string(count);
  if (!names) return std::string();
  // Names lie 13 bytes apart. At most 12 characters are read, so a full field needs no terminator.
  const char* p = names + 13 * static_cast<long>(i);
  return std::string(p, strnlen(p, 12));
}

namespace {

// Indices into Display::s; coran1t also derives colours, headings and line places from them.
constexpr int kRows = 0, kCols = 1;

// One side of the display: the points, their pixels, label places and
// underline flags.
struct Side {
  // Values and names are borrowed from the caller of coran1t and must stay valid while the display
  // runs.
  const double* v = nullptr;
  int n = 0;
  const char* names = nullptr;
  // count 0 marks a point whose label belongs to an earlier one, and lx -1 marks a deleted label;
  // neither is drawn.
  TrackedArray<int> px, count, lx, ly;
  TrackedArray<char> under;
  int shown = -1;  // points in the box when the information line was written
  int colour = 0;
  int infoy = 0;
  Lx entry{};
  // A format that takes the heading and then the count, in that order.
  const char* many = "";
};

// Everything draw_screen needs to rebuild the picture after the graphics were closed, including
// moved and deleted labels.
struct Display {
  Side s[2];
  int Y = 0;
  double min = 0, scale = 0;
  int infox = 0;
  bool labels = true;
  int axis = 0;
};

// The edges themselves are outside, as in coran1d.
bool in_box_x(int px) { return box.x < px && px < box.x + box.w; }

std::string label_of(const Side& d, int i) { return group_label(d.names, i, d.count[i]); }

// Label i (text, and its leader when it is far enough from the point).
void draw_label(const Display& D, const Side& d, int i) {
  // Points without a label are skipped here, so all_names can call it for each point. underline
  // has no such test, and its callers make it.
  if (!d.count[i] || d.lx[i] < 0) return;
  const std::string t = label_of(d, i);
  out_textmarkj(d.lx[i], d.ly[i], t.c_str(), d.colour);
  const int L = static_cast<int>(t.size()) * font1.width;
  dr_dash_line(d.px[i], D.Y, d.lx[i] - L / 2, d.ly[i], t.c_str(), d.colour);
}

void underline(const Side& d, int i) {
  const std::string t = label_of(d, i);
  // Toggles the line. The caller keeps under[i] in step, otherwise the next call would do the
  // opposite of what is wanted.
  draw_undlinej(d.lx[i], d.ly[i], d.colour, t.c_str());
}

void all_names(const Display& D, Side& d) {
  for (int i = 0; i < d.n; ++i) draw_label(D, d, i);
}

// Erases every label and underline (all drawn in exclusive-or).
void erase_names(const Display& D, Side& d) {
  for (int i = 0; i < d.n; ++i) {
    if (!d.count[i] || d.lx[i] < 0) continue;
    // The underline goes before its flag is cleared; cleared flags let mark_labels start afresh
    // when the labels come back.
    if (d.under[i]) underline(d, i);
    d.under[i] = 0;
    draw_label(D, d, i);
  }
}

void info_line(const Display& D, Side& d) {
  int k = 0, last = -1;
  for (int i = 0; i < d.n; ++i)
    if (in_box_x(d.px[i])) {
      ++k;
      last = i;
    }
  if (k == d.shown) return;
  setwrmode(COPY_PUT);
  setFont(font1);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  char text[64];
  // Going from one count of two or more to another leaves the heading alone. The number stands ten
  // widths in: one of margin plus nine for heading and gap, so the gaps of six and three blanks in
  // the two formats suit headings of three and six characters.
  if (k >= 2 && d.shown >= 2) {
    // Only the number changes.
    const int x = D.infox + 10 * font1.width;
    setfillstyle(SOLID_FILL, 0);
    bar(x, d.infoy, devmax_x, d.infoy + font1.height + 2);
    std::snprintf(text, sizeof text, "%d", k);
    setcolor(d.colour);
    outtextxy(x, d.infoy, text);
  } else {
    // In the other cases the kind of text changes, so the whole line is cleared; with nothing in
    // the box it stays blank.
    setfillstyle(SOLID_FILL, 0);
    bar(D.infox, d.infoy, devmax_x, d.infoy + font1.height + 2);
    text[0] = '\0';
    if (k >= 2) {
      std::snprintf(text, sizeof text, d.many, lex(d.entry), k);
    } else if (k == 1) {
      const std::string name = group_label(d.names, last, 1);
      std::snprintf(text, sizeof text, "%s: %s", lex(d.entry), name.c_str());
    }
    setcolor(d.colour);
    if (*text) outtextxy(D.infox + (k >= 2 ? font1.width : 0), d.infoy, text);
  }
  // Remembered for the next pass, both to skip unchanged counts and to know if the heading can
  // stay.
  d.shown = k;
}

void mark_labels(Side& d) {
  for (int i = 0; i < d.n; ++i) {
    if (!d.count[i] || d.lx[i] < 0) continue;
    const char want = in_box_x(d.px[i]) ? 1 : 0;
    // Acts on a change alone, since a second exclusive-or line would remove the first.
    if (want != d.under[i]) {
      underline(d, i);
      d.under[i] = want;
    }
  }
}

// Paints the whole display on a cleared screen, so it serves for the first drawing and after
// reopen alike.
void draw_screen(Display& D) {
  setwrmode(COPY_PUT);
  cleardevice();
  out_titl(lex(Lx::correspondence_map), headColor, 0);
  out_helpline(help_with_save(lex(D.labels ? Lx::enter_move_label_del_delete : Lx::arrows_cursor_f8_labels_on_f9), helpline_chars()).c_str(), helpColor, 0);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(7);
  line(0, D.Y, devmax_x, D.Y);
  const int zero = axis_pixel(0, D.min, D.scale);
  const int h1 = font1.height;
  line(zero, D.Y - 2 * h1, zero, D.Y + 2 * h1);
  setFont(font2);
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  outtextxy(zero, D.Y - 2 * h1 - 1, "0");
  char cap[96];
  std::snprintf(cap, sizeof cap, "%s  %d   ", lex(Lx::axis_numbered), D.axis + 1);
  const int room = font2.width > 0 ? devmax_x / font2.width : 80;
  // Shortens a caption that doesn't fit and marks the cut with "#": with room for 40 characters,
  // one of 45 becomes 39 with the mark.
  if (room > 3 && static_cast<int>(std::strlen(cap)) >= room) {
    cap[room - 2] = '#';
    cap[room - 1] = '\0';
  }
  setcolor(15);
  settextjustify(RIGHT_TEXT, TOP_TEXT);
  outtextxy(devmax_x - font2.width, D.Y + 6 * h1, cap);
  setFont(font1);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  // Rows are circles and columns crosses, so a row and a column on one pixel can still be told
  // apart.
  const int r = graph::rcircle * 3 / 2, x2 = 2 * graph::rcircle;
  const Side& rows = D.s[kRows];
  setcolor(rows.colour);
  for (int i = 0; i < rows.n; ++i) {
    putpixel(rows.px[i], D.Y, rows.colour);
    circle(rows.px[i], D.Y, r);
  }
  const Side& cols = D.s[kCols];
  setcolor(cols.colour);
  for (int i = 0; i < cols.n; ++i) {
    line(cols.px[i] - x2, D.Y - x2, cols.px[i] + x2, D.Y + x2);
    line(cols.px[i] - x2, D.Y + x2, cols.px[i] + x2, D.Y - x2);
  }
  // The points above are there to stay. Labels and box come after the switch because they are
  // erased later by drawing them again.
  setwrmode(XOR_PUT);
  for (Side& d : D.s) {
    // Nothing of the information lines or underlines is on the new screen; -1 makes info_line
    // write even a count of 0.
    d.shown = -1;
    for (int i = 0; i < d.n; ++i) d.under[i] = 0;
    if (D.labels) all_names(D, d);
  }
  draw_box();
}

// Deletes the labels of the groups inside the box.
void delete_in_box(Display& D) {
  for (Side& d : D.s)
    for (int i = 0; i < d.n; ++i) {
      if (!d.count[i] || d.lx[i] < 0 || !in_box_x(d.px[i])) continue;
      // Erasing needs the old place, so lx is overwritten last. The label is then gone for the
      // rest of the display, as F8 skips it too.
      if (d.under[i]) underline(d, i);
      d.under[i] = 0;
      draw_label(D, d, i);
      d.lx[i] = -1;
    }
}

// Moves label i with the keyboard; false when the user chose to leave.
bool move_markert(Display& D, Side& d, int i) {
  const std::string t = label_of(d, i);
  int x = d.lx[i], y = d.ly[i];
  // The qualifier is needed: without it the name would be looked up in this namespace and find the
  // function it stands in. The called one expects the label on the screen and leaves it drawn at
  // its final place when the user stays.
  const bool stay = ::move_markert(d.px[i], D.Y, &x, &y, t.c_str(), d.colour);
  d.lx[i] = x;
  d.ly[i] = y;
  return stay;
}

// Enter: the one group in the box (rows first) is moved. false to leave.
bool enter_key(Display& D) {
  int found[2] = {0, 0}, which[2] = {-1, -1};
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < D.s[k].n; ++i)
      if (D.s[k].count[i] && D.s[k].lx[i] >= 0 && in_box_x(D.s[k].px[i])) {
        ++found[k];
        which[k] = i;
      }
  int side = -1;
  // A single row label wins however many columns are in the box. One row and three columns move
  // the row; two rows and one column give the warning; no row and one column move the column.
  if (found[kRows] == 1) side = kRows;
  else if (found[kRows] == 0 && found[kCols] == 1) side = kCols;
  else if (found[kRows] + found[kCols] > 1) {
    warn1(lex(Lx::several_labels_in_box_make_box), 3);
    return true;
  }
  // No label in the box: Enter does nothing and the display goes on.
  if (side < 0) return true;
  Side& d = D.s[side];
  const int i = which[side];
  // The mover handles text and leader but not the underline, which would be left behind at the old
  // place.
  if (d.under[i]) underline(d, i);
  d.under[i] = 0;
  const bool stay = move_markert(D, d, i);
  return stay;
}

bool reopen(Display& D) {
  if (!open_chart_graphics()) return false;
  draw_screen(D);
  return true;
}

// Ends with 1 for Esc or leaving while a label is moved, 0 for a confirmed F10, -1 when the screen
// can't be opened again. coran1t passes this on to its caller.
int run(Display& D) {
  for (;;) {
    info_line(D, D.s[kRows]);
    info_line(D, D.s[kCols]);
    // info_line may switch to copy mode, so exclusive-or is set again before the underlines.
    setwrmode(XOR_PUT);
    if (D.labels) {
      mark_labels(D.s[kRows]);
      mark_labels(D.s[kCols]);
    }
    // Leaves the key in CL and CH, which the tests below read; the result tells whether Shift was
    // down.
    const bool shift = map_read_key();
    setwrmode(XOR_PUT);
    if (CL == key::kEsc) return 1;
    if (CL == key::kEnter) {
      if (D.labels && !enter_key(D)) return 1;
      continue;
    }
    if (axis_box_key(CL, CH, shift)) continue;
    // Ordinary characters stop here. Otherwise CH could match one of the cases by chance.
    if (CL != 0 && CL != 0xE0) continue;
    switch (CH) {
      case key::kDel:                                              // Del
        if (D.labels) delete_in_box(D);
        break;
      case key::kF8:                                              // F8
        if (D.labels) {
          for (Side& d : D.s) erase_names(D, d);
          D.labels = false;
        } else {
          D.labels = true;
          for (Side& d : D.s) all_names(D, d);
        }
        // The help text must overwrite the old one, so copy mode is on for this one call.
        setwrmode(COPY_PUT);
        out_helpline(help_with_save(lex(D.labels ? Lx::enter_move_label_del_delete : Lx::arrows_cursor_f8_labels_on_f9), helpline_chars()).c_str(), helpColor, 0);
        setwrmode(XOR_PUT);
        break;
      case key::kF9:                                              // F9
        map_print();
        break;
      case kSavePictureScan:                                // F12
        map_save_picture();
        break;
      case key::kF10:                                              // F10
        if (graph_yes_no(lex(Lx::do_you_want_to_leave))) return 0;
        break;
      case key::kF1:  // F1
      case key::kF2:  // F2
      case key::kF3:  // F3
        map_help_or_info(CH);
        // The help and information screens close the graphics, so the display must be rebuilt.
        if (!reopen(D)) return -1;
        break;
      default: break;
    }
  }
}

bool take(Side& d) {
  // n must be set before the call. One entry is asked for when a side has no points, so that the
  // test below still tells failure from emptiness.
  const size_t n = static_cast<size_t>(d.n > 0 ? d.n : 1);
  d.px = TrackedArray<int>(n, "coran1t", __LINE__);
  d.count = TrackedArray<int>(n, "coran1t", __LINE__);
  d.lx = TrackedArray<int>(n, "coran1t", __LINE__);
  d.ly = TrackedArray<int>(n, "coran1t", __LINE__);
  d.under = TrackedArray<char>(n, "coran1t", __LINE__);
  return d.px && d.count && d.lx && d.ly && d.under;
}

}  // namespace

bool map_read_key() {
  const uint16_t key = pc::read_key();
  // The low byte goes to CL and the high byte to CH: a key word of 0x1C0D gives 0x0D and 0x1C.
  // Extended keys show up with CL 0 or 0xE0.
  CL = key & 0xFF;
  CH = key >> 8;
  return shift_down() != 0;
}

void map_help_or_info(int ch) {
  // Graphics stay closed on return, so the caller has to open them and draw again.
  closegraph();
  if (ch == key::kF1) {
    // Two failures have their own message; other negative results share the general one.
    const int h = help("15");
    if (h == -3) warn1(lex(Lx::no_memory), 3);
    else if (h == -2) warn1(lex(Lx::help_topic_not_found), 3);
    else if (h < 0) warn1(lex(Lx::help_is_not_available), 3);
  } else if (ch == key::kF2) {
    f2();
  } else {
    oref();
  }
}

void map_save_picture() {
  // Exclusive-or is set afterwards whatever the mode was before, so this suits callers that draw
  // in that mode.
  setwrmode(COPY_PUT);
  save_picture();
  setwrmode(XOR_PUT);
}

void map_print() {
  setwrmode(COPY_PUT);
  // Takes the full width down to the last pixel row of the message area, hence the - 1.
  print(0, 0, graph::xmax, corMessage.y + corMessage.height - 1);
  setwrmode(XOR_PUT);
}

// Changes the box for a key and returns whether the key was used up, so that callers try their own
// commands on false. Exclusive-or must be on: draw_box is called before a change to erase the old
// frame and after it to draw the new one.
bool axis_box_key(int cl, int ch, bool shift) {
  if (cl >= '1' && cl <= '9') {
    switch (cl) {
      // Stretches the box to the left while its right edge stays. The width is changed first
      // because it needs the old x: x 100 and width 40 become width 138 and x 2, with the right
      // edge still at 140.
      case '7': draw_box(); box.w += box.x - 2; box.x = 2; draw_box(); break;
      case '1': draw_box(); box.w = box.x2 - box.x - 2; draw_box(); break;
      case '4': box_compr_x(); break;
      case '6': box_grow_x(); break;
      case '3': repeat(5, box_compr_x); break;
      case '9': repeat(5, box_grow_x); break;
      // The digits 2, 5 and 8 change nothing but still count as used.
      default: break;
    }
    return true;
  }
  if (cl != 0 && cl != 0xE0) return false;
  switch (ch) {
    // With Shift the arrows change the width instead of the place.
    case key::kLeft: shift ? box_compr_x() : box_left(); break;
    case key::kRight: shift ? box_grow_x() : box_right(); break;
    case key::kCtrlLeft: repeat(3, box_left); break;
    case key::kCtrlRight: repeat(3, box_right); break;
    case key::kPgUp:
      if (shift) repeat(3, box_grow_x);
      else if (box.x + box.w + 2 < box.x2) { draw_box(); box.x += 2; draw_box(); }
      break;
    case key::kPgDn:
      if (shift) repeat(3, box_compr_x);
      else if (box.x - 2 > box.x1) { draw_box(); box.x -= 2; draw_box(); }
      break;
    case key::kHome:
      draw_box();
      // As with the digit 7, the width must grow before x is replaced. Without Shift the box moves
      // to the left end with its width kept.
      if (shift) box.w += box.x - 2;
      box.x = 2;
      draw_box();
      break;
    case key::kEnd:
      draw_box();
      if (shift) box.w = box.x2 - box.x - 2;
      else box.x = box.x2 - box.w - 2;
      draw_box();
      break;
    // Keys such as Del or the function keys go back to the caller.
    default: return false;
  }
  return true;
}

// Moves one label by keyboard until Enter, Ins, Esc or a confirmed F10. The label must be visible
// at *lx, *ly, without underline and in exclusive-or, because the first step erases it by drawing
// it again.
bool move_markert(int px, int py, int* lx, int* ly, const char* text, int colour) {
  const std::string t = text ? text : "";
  const int L = static_cast<int>(t.size()) * font1.width;
  const int h2 = font2.height;
  int x = *lx, y = *ly;
  const int ox = x, oy = y;
  // Draws or erases text and leader. The leader starts from the point, which stays put while the
  // label moves.
  auto label = [&](int at_x, int at_y) {
    out_textmarkj(at_x, at_y, t.c_str(), colour);
    dr_dash_line(px, py, at_x - L / 2, at_y, t.c_str(), colour);
  };
  // Captures x and y by reference, so it works on the current place: call it before changing them
  // to erase and after to draw.
  auto show = [&]() {
    label(x, y);
    dr_end_eff(x - L / 2, y, t.c_str(), colour);
  };
  label(x, y);  // erase it where it is
  show();
  for (;;) {
    const uint16_t key = pc::read_key();
    CL = key & 0xFF;
    CH = key >> 8;
    if (CL == key::kEsc || CL == key::kEnter || (CL == 0 && CH == key::kIns)) {
      // Takes away the label with its marking; the plain label is drawn below, at the old place
      // after Esc and at the new one otherwise.
      show();
      if (CL == key::kEsc) {
        x = ox;
        y = oy;
      }
      *lx = x;
      *ly = y;
      label(x, y);
      return true;
    }
    bool coarse = shift_down() != 0;
    int dx = 0, dy = 0;
    if (CL == 0 || CL == 0xE0) {
      switch (CH) {
        case key::kLeft: dx = -1; break;
        case key::kRight: dx = 1; break;
        case key::kUp: dy = -1; break;
        case key::kDown: dy = 1; break;
        case key::kF10:
          if (graph_yes_no(lex(Lx::do_you_want_to_leave))) {  // leaves the display, not the program
            *lx = x;
            *ly = y;
            // The place is kept, but the label stays on the screen with its marking, as the caller
            // is about to close the display.
            return false;
          }
          continue;
        default: continue;
      }
    } else if (CL == '4' || CL == '6' || CL == '8' || CL == '2') {
      // The digits act as arrows with the large step, with or without Shift.
      coarse = true;
      dx = CL == '4' ? -1 : CL == '6' ? 1 : 0;
      dy = CL == '8' ? -1 : CL == '2' ? 1 : 0;
    } else {
      continue;
    }
    // Steps are 10 pixels or 2, and the margins below depend on the choice. With the small step
    // and a text 40 wide the middle can't go below 22, so a step left from 23 ends at 22 rather
    // than 21.
    const int step = coarse ? 10 : 2;
    const int mx = coarse ? 12 : L / 2 + 2, top = coarse ? 2 * h2 + 6 : 2 * h2 + 1;
    const int bottom = coarse ? h2 + 7 : h2 + 2;
    int nx = x + dx * step, ny = y + dy * step;
    if (nx < mx) nx = mx;
    if (nx > devmax_x - mx) nx = devmax_x - mx;
    if (ny < top) ny = top;
    if (ny > devmax_y - bottom) ny = devmax_y - bottom;
    // At the border nothing moves, so erasing and drawing again is spared.
    if (nx == x && ny == y) continue;
    show();
    x = nx;
    y = ny;
    show();
  }
}

int coran1t(const double* rowcoord, int rows, const char* rnames, const double* colcoord, int cols,
            const char* cnames, int axis) {
  double min = 0, max = 0;
  // Both sides share one range, so their points can be compared on the axis. All values equal
  // leaves no scale to compute.
  if (!multi_minmax(&min, &max, {{rowcoord, rows}, {colcoord, cols}}) || !(max > min)) return -1;
  // The count is compared after the inner block, where the arrays of Display are gone, so blocks
  // left over show up as a higher number.
  const long live = alloc_live_blocks();
  int result;
  {
    Display D;
    D.axis = axis;
    D.min = min;
    D.s[kRows].v = rowcoord;
    // A missing block becomes a side without points, which every loop then passes over.
    D.s[kRows].n = rowcoord ? rows : 0;
    D.s[kRows].names = rnames;
    D.s[kCols].v = colcoord;
    D.s[kCols].n = colcoord ? cols : 0;
    D.s[kCols].names = cnames;
    if (!take(D.s[kRows]) || !take(D.s[kCols])) {
      warn1(lex(Lx::no_memory), 3);
      return -1;
    }
    if (!open_chart_graphics()) return -1;
    D.Y = devmax_y / 2;
    // Maps min to pixel 5 and max to 5 short of devmax_x, with the offset that axis_pixel adds.
    D.scale = (devmax_x - 10) / (max - min);
    const int h1 = font1.height;
    D.infox = devmax_x - 25 * font1.width;
    for (int k = 0; k < 2; ++k) {
      Side& d = D.s[k];
      d.colour = graph::colors[k == kRows ? 1 : 2];
      d.entry = k == kRows ? Lx::row : Lx::column;
      d.many = k == kRows ? "%s      %d" : "%s   %d";
      // With a font 12 high the two information lines start at 48 and 64.
      d.infoy = k == kRows ? 4 * h1 : 4 * h1 + 4 * h1 / 3;
      for (int i = 0; i < d.n; ++i) {
        d.px[i] = axis_pixel(d.v[i], min, D.scale);
        d.lx[i] = d.px[i];
        d.ly[i] = D.Y + (k == kRows ? 2 : 3) * h1;
        d.under[i] = 0;
      }
      // Each side is grouped by itself, so a row and a column on the same pixel keep separate
      // labels, which start on different lines.
      label_groups(d.px.get(), d.n, d.count.get());
    }
    box_init_all(0, D.Y - 5, devmax_x, D.Y - 5, devmax_x / 40, 10, 2, 2, 3, SOLID_LINE, 0, 2);
    // Replaces the starting place after box_init_all has set limits and size.
    box.x = devmax_x / 2;
    box.y = D.Y - 5;
    draw_screen(D);
    result = run(D);
    closegraph();
  }
  free_all_list();
  if (alloc_live_blocks() > live) {
    warn1(lex(Lx::no_memory), 3);
    return -1;
  }
  return result;
}

namespace {
void put_field(char* dst, const char* name) {
  // dst needs 13 bytes. strncpy adds no terminator to a name of 12 characters or more, so the last
  // byte is set separately.
  if (name) std::strncpy(dst, name, 12);
  dst[12] = '\0';
}
}  // namespace

int corr_show_axis(const CorrMap& map) {
  const CorrRun* run = map.run;
  if (!run || !map.X) return -1;
  if (!MTR) {
    // Variables: objects, categories and supplementary categories.
    TrackedArray<int> vars(static_cast<size_t>(run->Q) + 1, "coran1t", __LINE__);
    if (!vars) {
      warn1(lex(Lx::no_memory), 3);
      return -1;
    }
    for (int v = 0; v < run->Q; ++v) vars[v] = run->vars[v];
    const int sup = map.supplementary && map.nsup > 0 ? map.supvar : -1;
    vars[run->Q] = sup;
    // map.X holds objects, categories and supplementary categories one after the other. With 100
    // objects and 8 categories the categories start at 100 and the supplementary ones at 108; an
    // empty block is passed as null.
    return coran1d(map.nobj ? map.X : nullptr, map.ncat ? map.X + map.nobj : nullptr,
                   map.nsup ? map.X + map.nobj + map.ncat : nullptr, run->J, vars.get(), run->cum.get(), run->Q, sup,
                   map.a, map.nobj > 0, map.ncat > 0, sup >= 0);
  }
  // The table: its rows are the first ROWS points, or follow the first
  // COLUMNS points when it was transposed for the analysis.
  if (map.ncat != ROWS + COLUMNS) return -1;
  // With 4 rows and 3 columns the rows start at 0 and the columns at 4; after a transposed
  // analysis the columns start at 0 and the rows at 3.
  const double* rows = transpose ? map.X + COLUMNS : map.X;
  const double* cols = transpose ? map.X : map.X + ROWS;
  // The 13 bytes on top keep the size above zero for an empty table.
  TrackedArray<char> rn(static_cast<size_t>(ROWS) * 13 + 13, "coran1t", __LINE__);
  TrackedArray<char> cn(static_cast<size_t>(COLUMNS) * 13 + 13, "coran1t", __LINE__);
  if (!rn || !cn) {
    warn1(lex(Lx::no_memory), 3);
    return -1;
  }
  for (int i = 0; i < ROWS; ++i) put_field(&rn[static_cast<size_t>(i) * 13], RNAMES ? RNAMES + 13 * i : nullptr);
  for (int j = 0; j < COLUMNS; ++j) put_field(&cn[static_cast<size_t>(j) * 13], CNAMES ? CNAMES + 13 * j : nullptr);
  return coran1t(rows, ROWS, rn.get(), cols, COLUMNS, cn.get(), map.a);
}

// World x of the left edge, world y of the top edge, and pixels per world unit. setworld sets them
// and getdevcoor reads them, so the first must run before the second.
float xstart = 0, ystart = 0, xsize = 1, ysize = 1;

void cmmm(const WorldPoint* points, int n, WorldPoint* min, WorldPoint* max) {
  // Starting from 0 keeps the origin inside the window. Points with x from 2 to 6 give 0 to 6, and
  // the margin of a twentieth makes it -0.3 to 6.3.
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (int i = 0; i < n; ++i) {
    x0 = std::min(x0, points[i].x);
    x1 = std::max(x1, points[i].x);
    y0 = std::min(y0, points[i].y);
    y1 = std::max(y1, points[i].y);
  }
  float rx = x1 - x0, ry = y1 - y0;
  // A range of zero, as with no points at all, would give a window without width.
  if (rx == 0) rx = 0.01f;
  if (ry == 0) ry = 0.01f;
  min->x = x0 - rx / 20;
  max->x = x1 + rx / 20;
  min->y = y0 - ry / 20;
  max->y = y1 + ry / 20;
}

void setworld(float xmin, float ymin, float xmax, float ymax) {
  xstart = xmin;
  // Pixel rows count downwards, so the top edge belongs to the largest y.
  ystart = ymax;
  // A window of no width keeps the previous scale rather than divide by 0.
  if (xmax > xmin) xsize = static_cast<float>(corMain.width) / (xmax - xmin);
  if (ymax > ymin) ysize = static_cast<float>(corMain.height) / (ymax - ymin);
}

void getdevcoor(DevPoint* pixels, const WorldPoint* points, int n) {
  for (int i = 0; i < n; ++i) {
    // Fractions are cut off, and points outside the window are not clipped. With corMain at x 10
    // and 600 wide, and a world from 0 to 6, x 1.5 becomes pixel 160.
    pixels[i].x = static_cast<short>((points[i].x - xstart) * xsize + corMain.x);
    pixels[i].y = static_cast<short>((ystart - points[i].y) * ysize + corMain.y);
  }
}

void draw_axis1(int x0, int y0) {
  // The caller's colour is put back at the end. x0 and y0 are pixels, not world values.
  const int colour = getcolor();
  setcolor(borderColor);
  line(corMain.x, y0, corMain.x + corMain.width, y0);
  line(x0, corMain.y, x0, corMain.y + corMain.height);
  setcolor(colour);
}

// Centre and half sizes of the cursor last set. draw_cursor reads them both to draw and to erase.
int cursx = 0, cursy = 0, cursXsize = 0, cursYsize = 0;

namespace {
void draw_cursor() {
  const int colour = getcolor();
  const int mode = wrmode;
  setwrmode(XOR_PUT);
  setcolor(cursorColor);
  // Keeps the cursor one pixel inside the edges of corMain, so it doesn't disturb the frame; edges
  // that fall outside are left out.
  const int lo_x = corMain.x + 1, hi_x = corMain.x + corMain.width - 1;
  const int lo_y = corMain.y + 1, hi_y = corMain.y + corMain.height - 1;
  const int l = cursx - cursXsize, r = cursx + cursXsize, t = cursy - cursYsize, b = cursy + cursYsize;
  const int cl = std::max(l, lo_x), cr = std::min(r, hi_x), ct = std::max(t, lo_y), cb = std::min(b, hi_y);
  // Corners belong to the horizontal edges so that none is drawn twice.
  if (cl <= cr) {
    if (t >= lo_y && t <= hi_y) line(cl, t, cr, t);
    // With no height both edges are the same line, and drawing it twice in exclusive-or would
    // erase it.
    if (b >= lo_y && b <= hi_y && b != t) line(cl, b, cr, b);
  }
  // The sides run between the horizontal edges. A centre of 50, 50 with half sizes 10 and 5 gives
  // edges at 45 and 55 from 40 to 60, and sides from 46 to 54.
  const int vt = std::max(ct, t + 1), vb = std::min(cb, b - 1);
  if (vt <= vb) {
    if (l >= lo_x && l <= hi_x) line(l, vt, l, vb);
    if (r >= lo_x && r <= hi_x && r != l) line(r, vt, r, vb);
  }
  setwrmode(mode);
  setcolor(colour);
}
}  // namespace

// Doesn't remove a cursor already shown: call delcursor first, while the old place is still
// stored.
void setcursor(int cx, int cy, int hx, int hy) {
  cursx = cx;
  cursy = cy;
  cursXsize = hx;
  cursYsize = hy;
  draw_cursor();
}

// Drawing the same rectangle a second time restores the pixels, provided that the cursor values
// and corMain haven't changed since.
void delcursor() { draw_cursor(); }
