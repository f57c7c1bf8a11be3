// coran1d: the one-axis display of objects, categories and supplementary
// categories (see the header).
#include "multivariate/coran1d.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/globals.h"
#include "database/ref.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "multivariate/coran1t.h"
#include "platform/bgi/graphics.h"
#include "platform/keyboard.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/showhelp.h"

// Places up to three kinds of points (object groups, categories, supplementary categories) on one
// horizontal axis and runs a key loop that explores them with a selection box. coran1d turns
// values into pixels, gathers objects that share a pixel into groups, fills one Display, then
// hands it to draw_screen and run. Box, labels, underlines and histogram are drawn in
// exclusive-or, so the same call draws and erases, and the flags in Display must match what is on
// the screen. Each pass of run derives the information lines and underlines again from the shared
// box. Commands that close the graphics need reopen, which redraws everything from Display.
int pixel_x_groups(const int* px, int n, int* group) {
  // Must come before px[0] is read. The answer 0 means no groups, while -1 below means no memory.
  if (n <= 0) return 0;
  // Pixels lie on the screen: a table of the first group seen at each x.
  int lo = px[0], hi = px[0];
  for (int i = 1; i < n; ++i) {
    lo = std::min(lo, px[i]);
    hi = std::max(hi, px[i]);
  }
  // The table covers just the span of pixels in use. For px 7, 5, 7, 9 it has five entries for 5
  // to 9, the objects get groups 0, 1, 0, 2 and the result is 3.
  TrackedArray<int> at(static_cast<size_t>(hi - lo + 1), "coran1d", __LINE__);
  if (!at) return -1;
  for (int x = 0; x <= hi - lo; ++x) at[static_cast<size_t>(x)] = -1;
  int groups = 0;
  for (int i = 0; i < n; ++i) {
    // A reference, so that giving a new group its number also records it in the table for later
    // objects on that pixel.
    int& g = at[static_cast<size_t>(px[i] - lo)];
    if (g < 0) g = groups++;
    group[i] = g;
  }
  return groups;
}

int list_lines_1d(const char* const* cats, int ncats, const char* const* sups, int nsups, const int* objs,
                  int nobjs, char* lines) {
  constexpr int kWide = 80;
  // lines must have room for 1600 characters. No terminator is written here, so the caller has to
  // treat it as a fixed block.
  std::memset(lines, ' ', 20 * kWide);
  // Copies over an already blank line, so a short text keeps its trailing blanks and a long one is
  // cut at 80 without running into the next line.
  auto put = [&](int line, const std::string& text) {  // line from 1
    std::memcpy(lines + (line - 1) * kWide, text.data(), std::min<size_t>(text.size(), kWide));
  };
  auto blank = [&](int line) { std::memset(lines + (line - 1) * kWide, ' ', kWide); };
  const char* more = lex(Lx::more_not_shown);
  int line = 0;
  for (int i = 0; i < ncats && line < 7; ++i) {
    put(++line, cats[i]);
    if (line == 7) put(8, more);
  }
  int s = 0;
  if (nsups > 0) {
    // The first supplementary line replaces the "more" of the categories.
    if (line == 7) blank(8);
    for (; s < nsups && line < 15; ++s) {
      put(++line, sups[s]);
      if (line == 15) put(16, more);
    }
  } else if (line == 7) {
    // Counts the line that holds the "more" text, so that the object numbers start below it.
    line = 8;
  }
  if (line == 15 && nsups > 0) line = 16;
  std::string row;
  int on_row = 0;
  bool cut = false;
  char num[16];
  for (int i = 0; i < nobjs; ++i) {
    if (line >= 19) {
      cut = true;
      break;
    }
    // Indices count from 0 but users see objects from 1. Each number takes six characters up to
    // 99999, so 13 of them make 78 and the two blanks added below fill the 80.
    std::snprintf(num, sizeof num, "%5u ", static_cast<unsigned>(objs[i] + 1));
    row += num;
    if (++on_row == 13) {
      put(++line, row + "  ");
      row.clear();
      on_row = 0;
    }
  }
  // The last row is usually not full. Thirty objects with nothing above them give rows of 13, 13
  // and 4, and the result is 3.
  if (!row.empty()) {
    if (line < 19) put(++line, row);
    else cut = true;
  }
  if (cut) {
    put(20, more);
    line = 20;
  }
  return line;
}

namespace {

// These values index Display::k, the blocks of coordinates in coran1d and graph::colors, so the
// order must stay the same in all of them.
enum { kObj = 0, kCat = 1, kSup = 2 };

// The points of one kind. The arrays run in parallel and are allocated together by take; a point
// stays in px even after its label is deleted.
struct Kind {
  int n = 0;                 // points (object groups for objects)
  TrackedArray<int> px;      // x pixel of each point
  // Holds the number of points on the pixel for the first of them and 0 for the others, so a zero
  // means that the point has no label of its own.
  TrackedArray<int> lead;    // labels: points on one pixel, led by the first
  TrackedArray<int> lx, ly;  // label places; lx -1: deleted
  TrackedArray<char> under;  // label underlined
  int colour = 0;
  int infoy = 0;
  // The information line as last written.
  int shown = -1, single = -1;
  bool present = false;
};

// The state shared by drawing and key handling. varidx and cum still belong to the caller and must
// outlive the display.
struct Display {
  Kind k[3];
  int Y = 0, H = 0, infox = 0, axis = 0;
  double min = 0, scale = 0;
  bool labels = true, hist = false;
  const int* varidx = nullptr;
  const int* cum = nullptr;
  int Q = 0, suppvar = -1;
  // Members of all groups lie in one array: those of group g are omembers[ostart[g]] up to, but
  // not including, omembers[ostart[g + 1]].
  TrackedArray<int> ocount, ostart, omembers;
  int cmax = 1;
};

// Both edges are excluded: a box at 100 with width 10 holds pixels 101 to 109.
bool in_box_x(int px) { return box.x < px && px < box.x + box.w; }

// cum[q] is the first category of variable q. With three variables and offsets 0, 3, 7, category 3
// belongs to variable 1, and whatever is at 7 or above falls to the last one.
int var_of(const Display& D, int j) {
  int q = 0;
  while (q + 1 < D.Q && j >= D.cum[q + 1]) ++q;
  return q;
}

// Reads at most 12 characters, so a name that fills its field needs no terminator.
std::string field(const char* p) { return p ? std::string(p, strnlen(p, 12)) : std::string(); }

// Name of category point i of kind (the analysed categories or the
// supplementary ones) and its variable's name.
std::string cat_name(const Display& D, int kind, int i, std::string* var) {
  const VARREF* v;
  int c = i;
  if (kind == kSup) {
    v = V[D.suppvar];
  } else {
    const int q = var_of(D, i);
    v = V[D.varidx[q]];
    // Turns the overall number into one within the variable. With offsets 0, 3, 7, category 5 is
    // number 2 of variable 1, and its name starts 26 bytes into the names, which lie 13 bytes
    // apart.
    c = i - D.cum[q];
  }
  if (var) *var = v->name;
  return field(v->U.Q.cnm + 13 * static_cast<long>(c));
}

std::string label_of(const Display& D, int kind, int i) {
  char text[24];
  if (kind == kObj) {
    // A lone object is shown by its number with a "#", a larger group by its size without one, so
    // "#3" is the third object and "3" is three objects.
    if (D.ocount[i] == 1) std::snprintf(text, sizeof text, "#%d", D.omembers[D.ostart[i]] + 1);
    else std::snprintf(text, sizeof text, "%d", D.ocount[i]);
    return text;
  }
  const Kind& d = D.k[kind];
  if (d.lead[i] == 1) return cat_name(D, kind, i, nullptr);
  // Callers test has_label first, so the points with lead 0 don't get here.
  std::snprintf(text, sizeof text, "%d", d.lead[i]);
  return text;
}

// The one test for whether a label is on the screen while labels are on. Drawing, erasing and
// underlining loops must all use it, or an exclusive-or call would draw what it was meant to
// erase.
bool has_label(const Display& D, int kind, int i) {
  const Kind& d = D.k[kind];
  return d.lead[i] && d.lx[i] >= 0 && !(kind == kObj && D.hist);
}

// Label i of a kind (text and leader from its point on the axis).
void draw_label(const Display& D, int kind, int i) {
  const Kind& d = D.k[kind];
  const std::string t = label_of(D, kind, i);
  out_textmarkj(d.lx[i], d.ly[i], t.c_str(), d.colour);
  const int L = static_cast<int>(t.size()) * font1.width;
  // The leader gets the left end of the text, worked out from lx as its middle. Text, place and
  // colour must be the same as at the last call for the label to vanish.
  dr_dash_line(d.px[i], D.Y, d.lx[i] - L / 2, d.ly[i], t.c_str(), d.colour);
}

// Toggles the line under a label, so the caller has to change under[i] along with it.
void underline(const Display& D, int kind, int i) {
  const Kind& d = D.k[kind];
  const std::string t = label_of(D, kind, i);
  draw_undlinej(d.lx[i], d.ly[i], d.colour, t.c_str());
}

void all_labels(Display& D, bool on) {
  for (int kind = 0; kind < 3; ++kind) {
    Kind& d = D.k[kind];
    for (int i = 0; i < d.n; ++i) {
      if (!has_label(D, kind, i)) continue;
      // The underline goes first while its flag still tells that it is there. After drawing, the
      // flags are 0 and mark_labels underlines what the box holds on the next pass.
      if (!on && d.under[i]) underline(D, kind, i);
      d.under[i] = 0;
      draw_label(D, kind, i);
    }
  }
}

// The histogram of the object groups (exclusive-or: drawn again, erased).
void coran_hist(const Display& D) {
  const Kind& d = D.k[kObj];
  GraphSettings s;
  // The settings are taken here and put back by the matching call at the end, since font, colour
  // and justification change in between.
  graphsett(1, &s);
  setwrmode(XOR_PUT);
  _setwritemode(XOR_PUT);
  setcolor(d.colour);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setFont(font1);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  for (int g = 0; g < d.n; ++g) {
    const int n = D.ocount[g];
    // The product is formed in long to leave room for large counts. With H 150, a group of 4 and a
    // largest group of 10, the bar rises 60 pixels plus 2.
    const int y = D.Y - static_cast<int>(static_cast<long>(D.H) * n / std::max(D.cmax, 1)) - 2;
    line(d.px[g], D.Y, d.px[g], y);
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(n));
    const int w = textwidth(text);
    // The count is centred over its bar and then pushed back inside the screen. All inputs stay
    // the same between two calls, so the second one hits the same pixels.
    int x = d.px[g] - w / 2;
    if (x < 0) x = 0;
    if (x + w > devmax_x) x = devmax_x - w;
    _outtextxy(x, y, text);
  }
  _setwritemode(COPY_PUT);
  graphsett(0, &s);
}

Lx help_entry(const Display& D) {
  const bool only_objects = D.k[kObj].present && !D.k[kCat].present && !D.k[kSup].present;
  // With objects alone and the histogram on there are no labels left to move or delete, so the
  // help text for labels would not apply.
  if (only_objects && D.hist) return Lx::histogram_on_arrows_cursor_f9;
  if (D.labels) return Lx::enter_move_label_del_delete;
  return Lx::arrows_cursor_f8_labels_on_f9;
}

void help_bar(const Display& D) {
  // The help text has to replace the old one, so it is written in copy mode; the drawing that
  // follows expects exclusive-or again.
  setwrmode(COPY_PUT);
  out_helpline(help_with_save(lex(help_entry(D)), helpline_chars()).c_str(), helpColor, 0);
  setwrmode(XOR_PUT);
}

// Redraws everything from Display on an empty screen. Graphics must be open and the pixel
// positions already computed.
void draw_screen(Display& D) {
  setwrmode(COPY_PUT);
  _setwritemode(COPY_PUT);
  cleardevice();
  out_titl(lex(Lx::correspondence_map), headColor, 0);
  out_helpline(help_with_save(lex(help_entry(D)), helpline_chars()).c_str(), helpColor, 0);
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
  // A caption that is too long ends in "#". With room for 40 characters, one of 45 is cut to 39
  // including the mark; testing its length first keeps both writes inside the text.
  if (room > 3 && static_cast<int>(std::strlen(cap)) > room - 2) {
    cap[room - 2] = '#';
    cap[room - 1] = '\0';
  }
  setcolor(15);
  settextjustify(RIGHT_TEXT, TOP_TEXT);
  outtextxy(devmax_x - font2.width, D.Y + 6 * h1, cap);
  setFont(font1);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  // Categories get a larger circle than objects, so both remain visible on the same pixel.
  const int rb = graph::rcircle * 3 / 2, x2 = 2 * graph::rcircle;
  for (int kind = 0; kind < 3; ++kind) {
    const Kind& d = D.k[kind];
    setcolor(d.colour);
    for (int i = 0; i < d.n; ++i) {
      const int x = d.px[i];
      if (kind == kSup) {
        line(x - x2, D.Y - x2, x + x2, D.Y + x2);
        line(x - x2, D.Y + x2, x + x2, D.Y - x2);
      } else {
        putpixel(x, D.Y, d.colour);
        circle(x, D.Y, kind == kObj ? graph::rcircle : rb);
      }
    }
  }
  // What can later be taken away is drawn from here on in exclusive-or; axis and points above are
  // permanent.
  setwrmode(XOR_PUT);
  draw_box();
  if (D.hist) coran_hist(D);
  // The cleared screen holds no information lines or underlines, so the flags go back to that
  // state before labels are drawn.
  for (Kind& d : D.k) {
    d.shown = -1;
    d.single = -1;
    for (int i = 0; i < d.n; ++i) d.under[i] = 0;
  }
  if (D.labels) all_labels(D, true);
}

// The information line of a kind, rewritten when its content changed.
void out_info(Display& D, int kind) {
  Kind& d = D.k[kind];
  if (!d.present) return;
  int k = 0, last = -1;
  for (int i = 0; i < d.n; ++i)
    if (in_box_x(d.px[i])) {
      // Objects are counted singly, not by group: one group of three counts as 3. A count of 1
      // therefore means a group with a single member.
      k += kind == kObj ? D.ocount[i] : 1;
      last = i;
    }
  const int w1 = font1.width;
  std::string text;
  int x = D.infox + w1;
  if (k == 1 && kind == kObj) {
    char t[96];
    std::snprintf(t, sizeof t, "%s      #%d", lex(Lx::objects), D.omembers[D.ostart[last]] + 1);
    text = t;
  } else if (k == 1) {
    std::string var;
    const std::string name = cat_name(D, kind, last, &var);
    // When the line already names another category of the same variable, the variable's name stays
    // and the new category is written after it. One width of margin, the name and the five
    // characters of "  =  " give the offset: 9 widths for a name of three letters.
    if (d.shown == 1 && d.single >= 0 && d.single != last &&
        (kind == kSup || var_of(D, d.single) == var_of(D, last))) {
      x = D.infox + (static_cast<int>(var.size()) + 6) * w1;
      text = name;
    } else {
      text = var + "  =  " + name;
    }
  } else if (k >= 2) {
    char t[96];
    // The heading is already there from the last count of two or more, so just the number is
    // replaced.
    if (d.shown >= 2) {
      std::snprintf(t, sizeof t, "%d", k);
      x = D.infox + (kind == kObj ? 13 : 14) * w1;
    } else if (kind == kObj) {
      std::snprintf(t, sizeof t, "%s       %d", lex(Lx::objects), k);
    } else {
      std::snprintf(t, sizeof t, "%s   %d", lex(Lx::categories_heading), k);
    }
    text = t;
  }
  const int single = k == 1 ? last : -1;
  // The point is compared as well as the count, because moving from one point to another leaves
  // the count at 1.
  if (k == d.shown && single == d.single) return;
  GraphSettings s;
  graphsett(1, &s);
  setwrmode(COPY_PUT);
  _setwritemode(COPY_PUT);
  setfillstyle(SOLID_FILL, 0);
  // Clears from the start of the new text to the right edge, which keeps a heading further left.
  // With nothing in the box the text is empty and the whole line goes blank.
  bar(x - 1, d.infoy, devmax_x, d.infoy + font1.height + 2);
  setFont(font1);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(d.colour);
  if (!text.empty()) outtextxy(x, d.infoy, text.c_str());
  graphsett(0, &s);
  d.shown = k;
  d.single = single;
}

void mark_labels(Display& D) {
  for (int kind = 0; kind < 3; ++kind) {
    Kind& d = D.k[kind];
    for (int i = 0; i < d.n; ++i) {
      if (!has_label(D, kind, i)) continue;
      const char want = in_box_x(d.px[i]) ? 1 : 0;
      // Toggles an underline when its state has to change; drawing it again on each pass would
      // make it blink off.
      if (want != d.under[i]) {
        underline(D, kind, i);
        d.under[i] = want;
      }
    }
  }
}

void delete_in_box(Display& D) {
  for (int kind = 0; kind < 3; ++kind) {
    Kind& d = D.k[kind];
    for (int i = 0; i < d.n; ++i) {
      if (!has_label(D, kind, i) || !in_box_x(d.px[i])) continue;
      // Underline and label must be erased while lx still holds their place. Afterwards -1 keeps
      // the label away for good, also when F8 turns labels back on, though the point still counts
      // in the box.
      if (d.under[i]) underline(D, kind, i);
      d.under[i] = 0;
      draw_label(D, kind, i);
      d.lx[i] = -1;
    }
  }
}

// Enter: one label moved, categories first, then supplementary ones,
// then object groups. false when the user chose to leave.
bool enter_key(Display& D) {
  // The first kind with a label in the box decides. Two categories and one object group give the
  // warning; the object group is not moved instead.
  for (int kind : {kCat, kSup, kObj}) {
    Kind& d = D.k[kind];
    int found = 0, which = -1;
    for (int i = 0; i < d.n; ++i)
      if (has_label(D, kind, i) && in_box_x(d.px[i])) {
        ++found;
        which = i;
      }
    if (found == 0) continue;
    if (found > 1) {
      warn1(lex(Lx::several_labels_in_box_make_box), 3);
      return true;
    }
    // The label moves without its underline; mark_labels adds it at the new place if the point is
    // still in the box.
    if (d.under[which]) underline(D, kind, which);
    d.under[which] = 0;
    const std::string t = label_of(D, kind, which);
    int x = d.lx[which], y = d.ly[which];
    const bool stay = move_markert(d.px[which], D.Y, &x, &y, t.c_str(), d.colour);
    // The place is stored before the answer is returned, whether the user stays or leaves.
    d.lx[which] = x;
    d.ly[which] = y;
    return stay;
  }
  return true;
}

// F7: the points in the box as text.
void listing(Display& D) {
  std::vector<std::string> cats, sups;
  std::vector<int> objs;
  for (int kind : {kCat, kSup}) {
    const Kind& d = D.k[kind];
    for (int i = 0; i < d.n; ++i) {
      if (!in_box_x(d.px[i])) continue;
      std::string var;
      const std::string name = cat_name(D, kind, i, &var);
      char text[200];
      std::snprintf(text, sizeof text, lex(kind == kCat ? Lx::name_equals_value : Lx::name_equals_value_supplementary), var.c_str(), name.c_str());
      (kind == kCat ? cats : sups).push_back(text);
    }
  }
  const Kind& o = D.k[kObj];
  // Groups are opened into their members, so the numbers come group by group and need not ascend
  // over the whole list.
  for (int g = 0; g < o.n; ++g)
    if (in_box_x(o.px[g]))
      for (int t = 0; t < D.ocount[g]; ++t) objs.push_back(D.omembers[D.ostart[g] + t]);
  // Pointers are taken once the vectors are complete, because adding strings could move the
  // earlier ones.
  std::vector<const char*> cp, sp;
  for (const auto& c : cats) cp.push_back(c.c_str());
  for (const auto& s : sups) sp.push_back(s.c_str());
  TrackedArray<char> lines(20 * 80 + 1, "coran1d", __LINE__);
  // Closed before the memory check, so the caller must reopen the graphics on either way out.
  closegraph();
  if (!lines) {
    warn1(lex(Lx::no_memory), 3);
    return;
  }
  const int used = list_lines_1d(cp.data(), static_cast<int>(cp.size()), sp.data(), static_cast<int>(sp.size()),
                                 objs.data(), static_cast<int>(objs.size()), lines.get());
  workarea_set();
  clear_text_window(SCR, 1, 1, 25, 80);
  const char* head = lex(Lx::objects_at_cursor);
  const int hl = static_cast<int>(std::min<size_t>(std::strlen(head), 80));
  // Centres the heading with columns from 1: a text of 20 characters starts in column 31.
  d_write(SCR, head, 1, (80 - hl) / 2 + 1);
  online_help(lex(Lx::esc_return));
  rtext(0, 3, 1, 22, 80, std::min(used + 1, 20), lines.get());
  wt();
}

bool reopen(Display& D) {
  if (!open_chart_graphics()) return false;
  draw_screen(D);
  return true;
}

// Returns 1 for Esc or leaving from the label mover, 0 for a confirmed F10 and -1 when the
// graphics can't be opened again.
int run(Display& D) {
  for (;;) {
    for (int kind = 0; kind < 3; ++kind) out_info(D, kind);
    // out_info may have left copy mode on, and underlines and box need exclusive-or.
    setwrmode(XOR_PUT);
    if (D.labels) mark_labels(D);
    const bool shift = map_read_key();
    setwrmode(XOR_PUT);
    if (CL == key::kEsc) return 1;
    if (CL == key::kEnter) {
      if (D.labels && !enter_key(D)) return 1;
      continue;
    }
    // Box keys are taken first; what is left must be an extended key to reach the switch.
    if (axis_box_key(CL, CH, shift)) continue;
    if (CL != 0 && CL != 0xE0) continue;
    switch (CH) {
      case key::kDel:  // Del
        if (D.labels) delete_in_box(D);
        break;
      case kSavePictureScan:  // F12
        map_save_picture();
        break;
      case key::kF4:  // F4: the histogram of the object groups
        if (!D.k[kObj].present) break;
        if (!D.hist) {
          if (D.labels) {
            // The object labels give way to the bars.
            for (int g = 0; g < D.k[kObj].n; ++g) {
              if (!has_label(D, kObj, g)) continue;
              if (D.k[kObj].under[g]) underline(D, kObj, g);
              D.k[kObj].under[g] = 0;
              draw_label(D, kObj, g);
            }
          }
          // Set after the object labels are erased, because has_label denies them as soon as the
          // histogram is on.
          D.hist = true;
          coran_hist(D);
        } else {
          coran_hist(D);
          // The reverse order of switching on: has_label must see the flag cleared before the
          // object labels can be drawn again.
          D.hist = false;
          if (D.labels)
            for (int g = 0; g < D.k[kObj].n; ++g)
              if (has_label(D, kObj, g)) draw_label(D, kObj, g);
        }
        help_bar(D);
        break;
      case key::kF8:  // F8
        if (D.labels) {
          all_labels(D, false);
          D.labels = false;
        } else {
          D.labels = true;
          all_labels(D, true);
        }
        help_bar(D);
        break;
      case key::kF7:  // F7
        listing(D);
        if (!reopen(D)) return -1;
        break;
      case key::kF9:  // F9
        map_print();
        break;
      case key::kF10:  // F10
        if (graph_yes_no(lex(Lx::do_you_want_to_leave))) return 0;
        break;
      case key::kF1:  // F1
      case key::kF2:  // F2
      case key::kF3:  // F3
        map_help_or_info(CH);
        if (!reopen(D)) return -1;
        break;
      default: break;
    }
  }
}

bool take(Kind& d, int n) {
  d.n = n;
  // Asks for at least one entry, so a kind without points still has arrays that pass the test
  // below.
  const size_t s = static_cast<size_t>(std::max(n, 1));
  d.px = TrackedArray<int>(s, "coran1d", __LINE__);
  d.lead = TrackedArray<int>(s, "coran1d", __LINE__);
  d.lx = TrackedArray<int>(s, "coran1d", __LINE__);
  d.ly = TrackedArray<int>(s, "coran1d", __LINE__);
  d.under = TrackedArray<char>(s, "coran1d", __LINE__);
  return d.px && d.lead && d.lx && d.ly && d.under;
}

}  // namespace

int coran1d(const double* objects, const double* categories, const double* supplementary, int J, const int* varidx,
            const int* cum, int Q, int suppvar, int axis, bool showObjects, bool showCategories,
            bool showSupplementary) {
  // A block that is hidden or null counts as no points, so it also has no say in the range of the
  // axis below.
  const int nobj = showObjects && objects ? NO : 0;
  const int ncat = showCategories && categories ? J : 0;
  const int nsup = showSupplementary && supplementary && suppvar >= 0 ? std::max(V[suppvar]->U.Q.grd, 0) : 0;
  double min = 0, max = 0;
  // Equal values are refused because the scale divides by max - min.
  if (!multi_minmax(&min, &max, {{objects, nobj}, {categories, ncat}, {supplementary, nsup}}) || !(max > min))
    return -1;
  // Compared after the block below has ended, when the arrays of Display have been released, to
  // find blocks that remained.
  const long live = alloc_live_blocks();
  int result;
  {
    Display D;
    D.axis = axis;
    D.min = min;
    D.varidx = varidx;
    D.cum = cum;
    D.Q = Q;
    D.suppvar = suppvar;
    TrackedArray<int> opx(static_cast<size_t>(std::max(nobj, 1)), "coran1d", __LINE__);
    TrackedArray<int> ogroup(static_cast<size_t>(std::max(nobj, 1)), "coran1d", __LINE__);
    if (!opx || !ogroup) {
      warn1(lex(Lx::no_memory), 3);
      return -1;
    }
    if (!open_chart_graphics()) return -1;
    D.Y = devmax_y / 2;
    // Leaves 5 pixels at either end, as axis_pixel adds 5. With devmax_x 639 and values from -1 to
    // 1 the scale is 314.5, so -1 lands on 5, 0 on 319 and 1 on 634.
    D.scale = (devmax_x - 10) / (max - min);
    for (int o = 0; o < nobj; ++o) opx[o] = axis_pixel(objects[o], min, D.scale);
    const int groups = pixel_x_groups(opx.get(), nobj, ogroup.get());
    D.ocount = TrackedArray<int>(static_cast<size_t>(std::max(groups, 1)), "coran1d", __LINE__);
    D.ostart = TrackedArray<int>(static_cast<size_t>(std::max(groups, 1)) + 1, "coran1d", __LINE__);
    D.omembers = TrackedArray<int>(static_cast<size_t>(std::max(nobj, 1)), "coran1d", __LINE__);
    TrackedArray<int> fill(static_cast<size_t>(std::max(groups, 1)), "coran1d", __LINE__);
    // A negative group count, the memory failure of pixel_x_groups, is caught here, before it is
    // used as a size or index. The graphics are already open and must be closed first.
    if (groups < 0 || !D.ocount || !D.ostart || !D.omembers || !fill || !take(D.k[kObj], groups) ||
        !take(D.k[kCat], ncat) || !take(D.k[kSup], nsup)) {
      closegraph();
      warn1(lex(Lx::no_memory), 3);
      return -1;
    }
    const int h1 = font1.height, w1 = font1.width;
    for (int o = 0; o < nobj; ++o) {
      // The first object of a group sets its pixel. The counting relies on the new arrays holding
      // zeros.
      if (D.ocount[ogroup[o]]++ == 0) D.k[kObj].px[ogroup[o]] = opx[o];
    }
    D.ostart[0] = 0;
    // Running totals: groups of 2, 1 and 3 objects start at 0, 2 and 3, and the extra last entry
    // is 6.
    for (int g = 0; g < groups; ++g) D.ostart[g + 1] = D.ostart[g] + D.ocount[g];
    // fill counts the places already taken in each group. Going through objects in order keeps the
    // members of a group ascending.
    for (int o = 0; o < nobj; ++o) D.omembers[D.ostart[ogroup[o]] + fill[ogroup[o]]++] = o;
    D.cmax = 1;
    for (int g = 0; g < groups; ++g) D.cmax = std::max(D.cmax, D.ocount[g]);
    const double* blocks[3] = {nullptr, categories, supplementary};
    for (int kind = 0; kind < 3; ++kind) {
      Kind& d = D.k[kind];
      d.colour = graph::colors[kind];
      d.present = kind == kObj ? nobj > 0 : kind == kCat ? ncat > 0 : nsup > 0;
      for (int i = 0; i < d.n; ++i) {
        if (kind != kObj) d.px[i] = axis_pixel(blocks[kind][i], min, D.scale);
        d.lx[i] = d.px[i];
        // Object labels start above the axis, categories two and supplementary ones three lines
        // below, so the kinds don't cover each other at first.
        d.ly[i] = kind == kObj ? D.Y - h1 : D.Y + (kind == kCat ? 2 : 3) * h1;
        d.under[i] = 0;
        d.lead[i] = 1;
      }
      // Object groups already have distinct pixels, so each keeps its lead of 1; the other kinds
      // may share pixels and are grouped now.
      if (kind != kObj) label_groups(d.px.get(), d.n, d.lead.get());
    }
    D.infox = devmax_x - 25 * w1;
    // Lines are given to the kinds present, without gaps. With a font 12 high and all three shown
    // they lie at 48, 64 and 80.
    int y = 4 * h1;
    D.k[kObj].infoy = y;
    if (D.k[kObj].present) y += 4 * h1 / 3;
    D.k[kCat].infoy = y;
    if (D.k[kCat].present) y += 4 * h1 / 3;
    D.k[kSup].infoy = y;
    int last = 4 * h1;
    for (const Kind& d : D.k)
      if (d.present) last = d.infoy;
    // Keeps the bars below the lowest information line. With the axis at 240, that line at 80 and
    // a font 12 high, H is 136; the lower bound of 1 covers very small screens.
    D.H = std::max(1, D.Y - last - 2 * h1);
    free_all_list();
    box_init_all(0, D.Y - 5, devmax_x, D.Y - 5, devmax_x / 40, 10, 2, 2, 3, SOLID_LINE, 0, 2);
    // box_init_all sets limits and size; the starting place in the middle of the axis is set
    // afterwards.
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
