// coran2d: the two-axis correspondence maps (see the header). One engine
// serves both maps: a map has up to three kinds of points, each with its
// pixels, its label groups and its information line; the table's map has
// the rows and the columns, the map of variables the object groups, the
// categories and the supplementary categories.
#include "multivariate/coran2d.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/globals.h"
#include "database/ref.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "multivariate/coran1t.h"
#include "multivariate/corran.h"
#include "platform/bgi/graphics.h"
#include "platform/keyboard.h"
#include "shell/globals.h"
#include "tables/tprint.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/showhelp.h"

// Three or more members give only their number, two give both names joined by a comma, one its
// name. Only members[0] and members[1] are read, so the array needs no more than two entries,
// whatever the count.
std::string table_group_label(const char* names, const int* members, int count) {
  if (count >= 3) return std::to_string(count);
  auto name = [&](int i) {
    if (!names) return std::string();
    // Names stand in 13-byte fields without separators, so name i starts at byte 13 * i. At most
    // 12 characters are taken, which also ends a name that fills its field.
    const char* p = names + 13 * static_cast<long>(i);
    return std::string(p, strnlen(p, 12));
  };
  if (count == 2) return name(members[0]) + ", " + name(members[1]);
  return count == 1 ? name(members[0]) : std::string();
}

// Pulls apart points that share a pixel. The one with the lowest index stays; the others step 2
// pixels at a time towards mid along x, and y is kept. Three points at x = 100 with mid = 320 end
// at 100, 102 and 104. lo and hi are exclusive limits.
void filtr(DevPoint* points, int n, int mid, int lo, int hi) {
  if (n <= 1) return;
  // Sorting the indices by pixel finds the groups without comparing every
  // pair: each group's points stay in index order.
  TrackedArray<int> order(static_cast<size_t>(n), "coran2d", __LINE__);
  // Without the index array the points are left as they were.
  if (!order) return;
  for (int i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.get(), order.get() + n, [&](int a, int b) {
    return points[a].x != points[b].x ? points[a].x < points[b].x : points[a].y < points[b].y;
  });
  for (int s = 0; s < n;) {
    int e = s + 1;
    // A copy, because the offsets below are counted from the shared pixel. Only members of the
    // current group are changed, so the groups still to come are compared by their unmoved pixels
    // and the sorted order holds.
    const DevPoint p0 = points[order[s]];
    while (e < n && points[order[e]].x == p0.x && points[order[e]].y == p0.y) ++e;
    int k = 0;
    for (int t = s + 1; t < e; ++t) {
      DevPoint& p = points[order[t]];
      ++k;
      const int dir = p0.x > mid ? -1 : 1;
      int x = p0.x + dir * 2 * k;
      // A step that reaches a limit is placed 2 pixels inside it, and k starts again, so the next
      // member is set 2 pixels from the shared pixel.
      if (x <= lo || x >= hi) {
        x = dir < 0 ? lo + 2 : hi - 2;
        k = 0;
      }
      p.x = static_cast<short>(x);
    }
    s = e;
  }
}

// Numbers the groups of points with equal coordinates in order of first appearance and returns how
// many there are, or -1 without memory. Points (2,0), (1,0), (2,0) sort with (1,0) first, get
// provisional numbers 1, 0, 1 and end as 0, 1, 0 with 2 groups. Equality is exact, on the float
// values.
int group_objects(const WorldPoint* points, int n, int* group) {
  if (n <= 0) return 0;
  struct Key {
    float x, y;
    int index;
  };
  TrackedArray<Key> keys(static_cast<size_t>(n), "coran2d", __LINE__);
  TrackedArray<int> number(static_cast<size_t>(n), "coran2d", __LINE__);
  if (!keys || !number) return -1;
  for (int i = 0; i < n; ++i) keys[i] = {points[i].x, points[i].y, i};
  std::sort(keys.get(), keys.get() + n, [](const Key& a, const Key& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.index < b.index;
  });
  // Provisional numbers in sorted order; then, in object order, each
  // group gets its final number when its first object comes.
  int groups = 0;
  for (int s = 0; s < n; ++groups) {
    int e = s + 1;
    while (e < n && keys[e].x == keys[s].x && keys[e].y == keys[s].y) ++e;
    for (int t = s; t < e; ++t) group[keys[t].index] = groups;
    s = e;
  }
  // There are at most n groups, so number, with n entries, has room for one final number per
  // provisional one; -1 marks those not met yet.
  for (int g = 0; g < groups; ++g) number[g] = -1;
  int next = 0;
  // group[i] still holds the provisional number when it is read and is replaced by the final one
  // in the same step, so the array serves as input and output.
  for (int i = 0; i < n; ++i) {
    int& f = number[group[i]];
    if (f < 0) f = next++;
    group[i] = f;
  }
  return groups;
}

void draw_first_dd(int a, int b) {
  outHead(lex(Lx::correspondence_map));
  char text[96];
  setcolor(textColor);
  setFont(font2);
  // Axes are numbered from 0 in the code and from 1 on the screen.
  std::snprintf(text, sizeof text, "%s %d", lex(Lx::axis_numbered), a + 1);
  outText(corMessage, CENTER_TEXT, text);
  std::snprintf(text, sizeof text, "%s %d", lex(Lx::axis_numbered), b + 1);
  settextstyle(font2.font, VERT_DIR, font2.size);
  settextjustify(RIGHT_TEXT, CENTER_TEXT);
  setcolor(textColor);
  outtextxy(corVMessage.x + corVMessage.width, corVMessage.y + corVMessage.height / 2, text);
  // The text style stays in force in the graphics library, so the vertical direction has to be
  // undone or later text would run upwards too.
  settextstyle(font2.font, HORIZ_DIR, font2.size);
  setFont(font1);
}

namespace {

// Upper limit for the polylines of a map. disp_dia refuses Q of 15 or more, so its Q + 1 lines are
// at most 15 and fit both the arrays and the bits of mask.
constexpr int kMaxLines = 16;
enum Marker { kCircle, kBigCircle, kPlus };

// One kind of points.
struct Kind {
  // Number of points; px and lead have an entry for each, and for an empty kind they still have
  // one unused entry.
  int n = 0;
  TrackedArray<DevPoint> px;
  TrackedArray<int> lead;  // label group size at its first point, 0 at the others
  int colour = 0;
  // Written by count_inside and valid until the next call; first, second and last are -1 when
  // there is no such point.
  Marker marker = kCircle;
  // Under the cursor (or the box): points, objects, first two and last.
  int inside = 0, first = -1, second = -1, last = -1;
  long objects = 0;
  // Must equal what is on the screen, because put_info erases the line by drawing this text again.
  // It is cleared without drawing only when the whole screen is cleared.
  std::string info;  // information line as drawn
  int infoy = 0;
};

struct Map {
  bool matrix = false;
  int a = 0, b = 0;
  // Kind 0 holds the table's rows or the object groups, 1 the columns or the categories, 2 the
  // supplementary categories, empty in the table's map.
  Kind k[3];
  Lx help = Lx::table_map_hint;
  // The table's map: names of the kinds' points.
  const char* names[2] = {nullptr, nullptr};
  // The map of variables.
  const int* varidx = nullptr;
  // Points cum[q] to cum[q + 1] - 1 of kind 1 are the categories of variable q, so Q + 1 entries
  // are needed.
  const int* cum = nullptr;
  int Q = 0;  // analysed variables shown (0 when categories are hidden)
  int supvar = -1;
  bool objects = false, categories = false, supplementary = false;
  TrackedArray<int> ocount;    // objects of each group
  TrackedArray<int> ostart;    // first member of each group in omembers
  TrackedArray<int> omembers;  // objects group after group, in index order
  // Set once the pixels have been pulled apart for the labels, so that this is not done a second
  // time on points already moved.
  bool spread = false;
  // Polylines: the table's rows and columns, or the analysed variables and
  // the supplementary one (line Q).
  int nlines = 0;
  // Bit l is polyline l switched on with F6. want holds those the cursor asks for, drawn those now
  // on the screen; sync_lines brings drawn into line with the other two.
  unsigned mask = 0;
  bool want[kMaxLines] = {}, drawn[kMaxLines] = {};
  int ox = 0, oy = 0;  // pixel of the world origin
  // Makes run_map enter the label mode at the top of its loop. If it is still set when label_mode
  // starts, the moved and deleted labels of the previous visit are kept.
  bool flagf8 = false;
  bool resume = true;  // false: F8 asked for a fresh label mode
};

bool inside_cursor(const DevPoint& p) {
  // The test is strict, so a point on the rectangle's edge is outside. With half-size 1 only the
  // centre pixel counts.
  return std::abs(p.x - cursx) < cursXsize && std::abs(p.y - cursy) < cursYsize;
}

// Name of category point i of a kind of the variables' map (kind 1 the
// analysed categories, 2 the supplementary ones) and its variable's name.
const char* category_name(const Map& M, int kind, int i, const char** varname) {
  // Supplementary points exist only when supvar is a valid variable index, so V can be indexed
  // without a test here.
  if (kind == 2) {
    const VARREF* v = V[M.supvar];
    if (varname) *varname = v->name;
    return v->U.Q.cnm + 13 * static_cast<long>(i);
  }
  // Finds the variable whose range holds i. With cum = 0, 3, 5 and i = 3, q stops at 1 and the
  // name is the first category of the second variable.
  int q = 0;
  while (q + 1 < M.Q && i >= M.cum[q + 1]) ++q;
  const VARREF* v = V[M.varidx[q]];
  if (varname) *varname = v->name;
  return v->U.Q.cnm + 13 * static_cast<long>(i - M.cum[q]);
}

std::string field(const char* p) { return p ? std::string(p, strnlen(p, 12)) : std::string(); }

// The label of the group led by point i of a kind.
std::string label_of(const Map& M, int kind, int i) {
  const Kind& d = M.k[kind];
  if (M.matrix) {
    // A group's leader is its first point in index order, so a search from i upwards meets the
    // first two members. Both entries start as i, and the count comes from lead, not from this
    // search.
    int members[2] = {i, i};
    int found = 0;
    for (int j = i; j < d.n && found < 2; ++j)
      if (d.px[j].x == d.px[i].x && d.px[j].y == d.px[i].y) members[found++] = j;
    return table_group_label(M.names[kind], members, d.lead[i]);
  }
  char text[32];
  // "#17" is the single object 17, counted from 1, while "17" is a group of 17 objects.
  if (kind == 0) {
    if (M.ocount[i] == 1) std::snprintf(text, sizeof text, "#%u", static_cast<unsigned>(M.omembers[M.ostart[i]] + 1));
    else std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(M.ocount[i]));
    return text;
  }
  // A category alone on its pixel shows its name; for several, "#3" gives how many share the
  // pixel.
  if (d.lead[i] == 1) return field(category_name(M, kind, i, nullptr));
  std::snprintf(text, sizeof text, "#%d", d.lead[i]);
  return text;
}

// Label groups of a kind: points on the same pixel, led by the first.
void pixel_groups(Kind& d) {
  // Every point starts as a group of one. The first point on a pixel collects the later ones and
  // sets them to 0, which keeps them from leading a group or being counted twice: three points on
  // one pixel end as 3, 0, 0.
  for (int i = 0; i < d.n; ++i) d.lead[i] = 1;
  for (int i = 0; i < d.n; ++i) {
    if (!d.lead[i]) continue;
    for (int j = i + 1; j < d.n; ++j)
      if (d.lead[j] && d.px[j].x == d.px[i].x && d.px[j].y == d.px[i].y) {
        ++d.lead[i];
        d.lead[j] = 0;
      }
  }
}

// ---- polylines ----

void line_points(const Map& M, int l, const Kind** kind, int* from, int* to) {
  if (M.matrix) {
    *kind = &M.k[l];
    *from = 0;
    *to = M.k[l].n;
  } else if (l < M.Q) {
    *kind = &M.k[1];
    *from = M.cum[l];
    *to = M.cum[l + 1];
  } else {
    *kind = &M.k[2];
    *from = 0;
    *to = M.k[2].n;
  }
}

// Draws (or, drawn again, erases) polyline l: its name near its first
// point, then a line through its points in order.
void draw_line(const Map& M, int l) {
  const Kind* d;
  int from, to;
  line_points(M, l, &d, &from, &to);
  // An empty range draws nothing, not even the name. That is the case for line Q when there is no
  // supplementary variable.
  if (to <= from) return;
  const int colour = M.matrix ? (l == 0 ? graph::colors[2] : graph::colors[1]) : (l < M.Q ? graph::colors[1] : graph::colors[2]);
  const char* name = M.matrix ? lex(l == 0 ? Lx::row_names : Lx::column_names) : V[l < M.Q ? M.varidx[l] : M.supvar]->name;
  GraphSettings s;
  // Brackets the drawing with the call at the end, so that the colour, font and justification set
  // here do not leak into the caller's drawing.
  graphsett(1, &s);
  setwrmode(XOR_PUT);
  _setwritemode(XOR_PUT);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(colour);
  setFont(font1);
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  const DevPoint p = d->px[from];
  const int cx = corMain.x + corMain.width / 2, cy = corMain.y + corMain.height / 2;
  // The name goes towards the middle of the map: left of a point in the right half, right of one
  // in the left half, and likewise above or below, so that it is less likely to cross the frame.
  const int tx = p.x > cx ? p.x - 10 * font1.width : p.x + font1.width;
  const int ty = p.y > cy ? p.y - font1.height : p.y + font1.height;
  _outtextxy(tx, ty, name);
  for (int i = from + 1; i < to; ++i) line(d->px[i - 1].x, d->px[i - 1].y, d->px[i].x, d->px[i].y);
  _setwritemode(COPY_PUT);
  graphsett(0, &s);
}

// Draws or erases the polylines so that exactly those wanted (switched on
// or shown by the cursor) are on the screen.
void sync_lines(Map& M) {
  for (int l = 0; l < M.nlines; ++l) {
    const bool on = M.want[l] || (M.mask >> l & 1u);
    // Drawing in exclusive-or flips the line, so it may be drawn only when the wanted state
    // differs from the one on the screen; an extra call would remove a line that should stay.
    if (on != M.drawn[l]) {
      draw_line(M, l);
      M.drawn[l] = on;
    }
  }
}

bool line_available(const Map& M, int l) {
  if (M.matrix) return true;
  // Line Q is the supplementary variable and the lines before it the analysed ones; a line is on
  // offer only when its kind is shown.
  return l < M.Q ? M.categories : M.supplementary;
}

void f6(Map& M) {
  if (M.matrix) {
    // Cycles through no line, the rows, rows and columns, and back to none.
    M.mask = M.mask == 0 ? 1u : M.mask == 1u ? 3u : 0u;
  } else {
    // Each press adds the lowest available line that is still off; once all are on, the next press
    // clears them. With three variables and no supplementary one, mask runs 0, 1, 3, 7, 0. Lines
    // wanted by the cursor stay visible after clearing.
    unsigned all = 0;
    for (int l = 0; l < M.nlines; ++l)
      if (line_available(M, l)) all |= 1u << l;
    if (!all) return;
    if ((M.mask & all) == all) {
      M.mask = 0;
    } else {
      for (int l = 0; l < M.nlines; ++l)
        if ((all >> l & 1u) && !(M.mask >> l & 1u)) {
          M.mask |= 1u << l;
          break;
        }
    }
  }
  sync_lines(M);
}

// ---- the screen ----

void draw_markers(const Map& M) {
  // Integer arithmetic: a radius of 3 gives a big circle of 4.
  const int r = graph::rcircle, rb = graph::rcircle * 3 / 2;
  for (const Kind& d : M.k) {
    if (!d.n) continue;
    setcolor(d.colour);
    for (int i = 0; i < d.n; ++i) {
      const DevPoint p = d.px[i];
      switch (d.marker) {
        case kCircle:
          putpixel(p.x, p.y, d.colour);
          circle(p.x, p.y, r);
          break;
        case kBigCircle:
          putpixel(p.x, p.y, d.colour);
          circle(p.x, p.y, rb);
          break;
        case kPlus:
          line(p.x - graph::xcursor, p.y, p.x + graph::xcursor, p.y);
          line(p.x, p.y - graph::ycursor, p.x, p.y + graph::ycursor);
          break;
      }
    }
  }
}

void draw_screen(Map& M) {
  // The frame, axes, markers and texts are drawn in copy mode; the mode then changes to
  // exclusive-or for what will be erased by drawing it again.
  setwrmode(COPY_PUT);
  _setwritemode(COPY_PUT);
  cleardevice();
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  draw_first_dd(M.a, M.b);
  outHelp(CENTER_TEXT, help_with_save(lex(M.help), helpline_chars()).c_str());
  setcolor(borderColor);
  rectangle(corMain.x, corMain.y, corMain.x + corMain.width, corMain.y + corMain.height);
  draw_axis1(M.ox, M.oy);
  draw_markers(M);
  setwrmode(XOR_PUT);
  // The cleared screen holds no lines or information texts, so the records must say so before
  // sync_lines. Otherwise lines still marked as drawn would be left out, and the next put_info
  // would make an old text appear while trying to erase it.
  for (int l = 0; l < M.nlines; ++l) M.drawn[l] = false;
  for (Kind& d : M.k) d.info.clear();
  sync_lines(M);
}

// Erases (draws again) the information line of a kind and draws text.
void put_info(Kind& d, const std::string& text, int right) {
  // An unchanged text is left alone, which also avoids flicker while the cursor moves without
  // changing the line.
  if (d.info == text) return;
  GraphSettings s;
  graphsett(1, &s);
  setwrmode(XOR_PUT);
  _setwritemode(XOR_PUT);
  setFont(font1);
  setcolor(d.colour);
  settextjustify(RIGHT_TEXT, TOP_TEXT);
  // The old text must be drawn with the same position, font and colour as before, or exclusive-or
  // would leave remains of it. An empty text only erases.
  if (!d.info.empty()) _outtextxy(right, d.infoy, d.info.c_str());
  if (!text.empty()) _outtextxy(right, d.infoy, text.c_str());
  d.info = text;
  _setwritemode(COPY_PUT);
  graphsett(0, &s);
}

int info_right(const Map& M) { return corMain.x + corMain.width - (M.matrix ? 2 : font1.width); }

void clear_infos(Map& M) {
  for (Kind& d : M.k) put_info(d, std::string(), info_right(M));
}

// Points of each kind inside the cursor (box = false) or the box.
void count_inside(Map& M, bool in_box) {
  for (int kind = 0; kind < 3; ++kind) {
    Kind& d = M.k[kind];
    d.inside = 0;
    d.objects = 0;
    d.first = d.second = d.last = -1;
    for (int i = 0; i < d.n; ++i) {
      const DevPoint p = d.px[i];
      if (!(in_box ? point_in_box(p.x, p.y) : inside_cursor(p))) continue;
      if (d.inside == 0) d.first = i;
      else if (d.inside == 1) d.second = i;
      d.last = i;
      ++d.inside;
      // A point of kind 0 in the map of variables stands for a whole group, so its size is added:
      // groups of 3 and 1 objects give inside = 2 and objects = 4. Other points count as one.
      d.objects += !M.matrix && kind == 0 ? M.ocount[i] : 1;
    }
  }
}

// Turns the counts of count_inside into the information lines and into want. count_inside has to
// run before it, and sync_lines after it, to show the lines it asks for.
void info_lines(Map& M) {
  char text[160];
  if (M.matrix) {
    const int right = info_right(M);
    for (int kind = 0; kind < 2; ++kind) {
      Kind& d = M.k[kind];
      std::string t;
      const char* names = M.names[kind];
      // One point shows the word for row or column and its name, two show both names, and more add
      // an ellipsis after the first two.
      if (d.inside == 1) {
        std::snprintf(text, sizeof text, "%s: %s", lex(kind == 0 ? Lx::row : Lx::column),
                      field(names ? names + 13 * static_cast<long>(d.last) : nullptr).c_str());
        t = text;
      } else if (d.inside >= 2) {
        t = field(names ? names + 13 * static_cast<long>(d.first) : nullptr) + ", " +
            field(names ? names + 13 * static_cast<long>(d.second) : nullptr);
        if (d.inside > 2) t += ", ...";
      }
      put_info(d, t, right);
      // A single point under the cursor is enough to show the whole polyline of its kind.
      M.want[kind] = d.inside > 0;
    }
    return;
  }
  const int right = info_right(M);
  {
    Kind& d = M.k[0];
    std::string t;
    if (d.objects > 0) {
      std::snprintf(text, sizeof text, lex(Lx::n_objects_format), static_cast<int>(d.objects));
      t = text;
    }
    put_info(d, t, right);
  }
  // Cleared first, so the lines asked for at the last cursor position go away unless F6 holds them
  // in mask.
  for (int l = 0; l < M.nlines; ++l) M.want[l] = false;
  for (int kind = 1; kind < 3; ++kind) {
    Kind& d = M.k[kind];
    std::string t;
    // Only a single category names its variable and shows that variable's polyline; several give
    // just their number.
    if (d.inside == 1) {
      const char* var = "";
      const std::string cat = field(category_name(M, kind, d.last, &var));
      std::snprintf(text, sizeof text, "%s = %s", var, cat.c_str());
      t = text;
      if (kind == 2) M.want[M.Q] = true;
      else {
        // The same search as in category_name, here for the line number.
        int q = 0;
        while (q + 1 < M.Q && d.last >= M.cum[q + 1]) ++q;
        M.want[q] = true;
      }
    } else if (d.inside > 1) {
      std::snprintf(text, sizeof text, lex(Lx::n_categories_format), d.inside);
      t = text;
    }
    put_info(d, t, right);
  }
}

// ---- listing of the points at the cursor ----

void list_points(Map& M, bool in_box) {
  // Writes the points into a text page of fixed 80-column lines, then leaves graphics and shows
  // it. The caller has to open graphics and draw the map again.
  count_inside(M, in_box);
  constexpr int kLines = 20, kWide = 80;
  TrackedArray<char> buf(static_cast<size_t>(kLines) * kWide + 1, "coran2d", __LINE__);
  if (!buf) {
    warn1(lex(Lx::no_memory), 3);
    return;
  }
  // The lines have no terminators; the blanks fill each one up to its 80 columns.
  std::memset(buf.get(), ' ', static_cast<size_t>(kLines) * kWide);
  int line = 0;
  bool full = false;
  auto put = [&](const char* text) {
    if (line >= 18) {
      full = true;
      return;
    }
    // Longer texts are cut at 80 columns, so that they do not run into the next line.
    const size_t n = std::min<size_t>(std::strlen(text), kWide);
    std::memcpy(&buf[static_cast<size_t>(line) * kWide], text, n);
    ++line;
  };
  char text[200];
  for (int kind = 1; kind < 3 && !full; ++kind) {
    const Kind& d = M.k[kind];
    for (int i = 0; i < d.n && !full; ++i) {
      const DevPoint p = d.px[i];
      if (!(in_box ? point_in_box(p.x, p.y) : inside_cursor(p))) continue;
      const char* var = "";
      const std::string cat = field(category_name(M, kind, i, &var));
      std::snprintf(text, sizeof text, lex(kind == 1 ? Lx::name_equals_value : Lx::name_equals_value_supplementary), var, cat.c_str());
      put(text);
    }
  }
  const Kind& o = M.k[0];
  std::string row;
  int on_row = 0;
  for (int g = 0; g < o.n && !full; ++g) {
    const DevPoint p = o.px[g];
    if (!(in_box ? point_in_box(p.x, p.y) : inside_cursor(p))) continue;
    for (int t = 0; t < M.ocount[g] && !full; ++t) {
      std::snprintf(text, sizeof text, "%5u ", static_cast<unsigned>(M.omembers[M.ostart[g] + t] + 1));
      row += text;
      // A number takes 6 characters up to 99999, so 13 of them make 78, and two blanks complete
      // the 80 columns.
      if (++on_row == 13) {
        row += "  ";
        put(row.c_str());
        row.clear();
        on_row = 0;
      }
    }
  }
  // The last row is usually incomplete. It may also be the one that finds no room, which is why
  // full is tested after it.
  if (!row.empty() && !full) put(row.c_str());
  if (full) {
    const char* more = lex(Lx::more_not_shown);
    std::memcpy(&buf[static_cast<size_t>(19) * kWide], more, std::min<size_t>(std::strlen(more), kWide));
    // The shown length is line + 1, so 19 makes all 20 lines visible, with the notice at the
    // bottom.
    line = 19;
  }
  closegraph();
  workarea_set();
  clear_text_window(SCR, 1, 1, 25, 80);
  const char* head = lex(Lx::objects_at_cursor);
  const int hl = static_cast<int>(std::min<size_t>(std::strlen(head), 80));
  // Centres the heading on columns counted from 1: 20 characters start at column 31.
  d_write(SCR, head, 1, (80 - hl) / 2 + 1);
  online_help(lex(Lx::esc_return));
  rtext(0, 3, 1, 22, 80, std::min(line + 1, kLines), buf.get());
  wt();
}

// ---- labels ----

// Every label of the label mode: kind, point and text.
template <typename Fn>
void each_label(const Map& M, Fn fn) {
  // Visits the leading points in the order of kinds and then indices; a point with lead 0 is
  // covered by its leader's label.
  for (int kind = 0; kind < 3; ++kind) {
    const Kind& d = M.k[kind];
    for (int i = 0; i < d.n; ++i)
      if (d.lead[i]) fn(kind, i);
  }
}

// Where label (kind, i) is now: false when it was deleted.
bool label_place(const Map& M, int kind, int i, int* x, int* y) {
  const DevPoint p = M.k[kind].px[i];
  // The lists identify a label by the pixel of its point, not by where the label stands. The
  // search works through pointers, so the deletion test gets copies.
  int kx = p.x, ky = p.y;
  if (point_in_list(&kx, &ky, &head_del)) return false;
  *x = p.x;
  *y = p.y;
  // x and y go in as the point's pixel and come back as the label's place if it was moved; an
  // unmoved label stays at its point.
  point_in_list(x, y, &head_shift);
  return true;
}

void draw_labels(const Map& M) {
  each_label(M, [&](int kind, int i) {
    int x, y;
    if (!label_place(M, kind, i, &x, &y)) return;
    const std::string t = label_of(M, kind, i);
    const DevPoint p = M.k[kind].px[i];
    out_textmark(x, y, t.c_str(), M.k[kind].colour);
    // A label that was moved gets a dashed line back to its point.
    if (x != p.x || y != p.y) dr_dash_line(p.x, p.y, x, y, t.c_str(), M.k[kind].colour);
  });
}

// The underlines of the labels inside the box; 0 when a node of the boxed
// list cannot be had.
int underline_in_box(const Map& M) {
  // Brings the underlines in step with the box: head_inbox lists the labels now underlined, and
  // only those that entered or left the box are drawn. Membership goes by the point's pixel, even
  // when its label has been moved elsewhere.
  int rc = 1;
  each_label(M, [&](int kind, int i) {
    // After a failed node the remaining labels are passed over, since each_label cannot be stopped
    // early.
    if (rc != 1) return;
    const DevPoint p = M.k[kind].px[i];
    int x, y;
    if (!label_place(M, kind, i, &x, &y)) return;
    int ux = p.x, uy = p.y;
    PointNode* under = point_in_list(&ux, &uy, &head_inbox);
    const bool in = point_in_box(p.x, p.y) != 0;
    const std::string t = label_of(M, kind, i);
    if (in && !under) {
      // The node is added before the underline is drawn, so a failure leaves no underline that the
      // list does not know.
      if (add_point_to_list(x, y, p.x, p.y, &tail_inbox) != 1) {
        rc = 0;
        return;
      }
      draw_undline(x, y, M.k[kind].colour, t.c_str());
    } else if (!in && under) {
      // Drawn at the place found through the list, on top of the underline already there, which
      // erases it in exclusive-or.
      draw_undline(ux, uy, M.k[kind].colour, t.c_str());
      del_point_fr_list(under, &head_inbox, &tail_inbox);
    }
  });
  return rc;
}

// Removes the underline of label (kind, i) when it has one.
void drop_underline(const Map& M, int kind, int i) {
  // Needed before a label is moved or deleted: the underline has to be erased while the label's
  // text and recorded place still match what was drawn.
  const DevPoint p = M.k[kind].px[i];
  int ux = p.x, uy = p.y;
  if (PointNode* under = point_in_list(&ux, &uy, &head_inbox)) {
    const std::string t = label_of(M, kind, i);
    draw_undline(ux, uy, M.k[kind].colour, t.c_str());
    del_point_fr_list(under, &head_inbox, &tail_inbox);
  }
}

void help_line(Lx entry) {
  clear_help_area();
  // The help text is written in copy mode; the label mode draws everything else in exclusive-or
  // and relies on finding that mode afterwards.
  setwrmode(COPY_PUT);
  outHelp(CENTER_TEXT, help_with_save(lex(entry), helpline_chars()).c_str());
  setwrmode(XOR_PUT);
}

bool box_key(int cl, int ch, bool shift) {
  struct Step {
    void (*x)();
    void (*y)();
  };
  if (cl >= '1' && cl <= '9' && cl != '5') {
    // Indexed by cl - '1', so the empty entry in the middle stands for 5 and keeps the later
    // digits in place. '9' takes entry 8: the box grows in x and shrinks in y. Digits resize
    // whatever the shift argument says.
    static const Step digits[] = {{box_compr_x, box_grow_y}, {nullptr, box_grow_y},   {box_grow_x, box_grow_y},
                                  {box_compr_x, nullptr},    {nullptr, nullptr},      {box_grow_x, nullptr},
                                  {box_compr_x, box_compr_y}, {nullptr, box_compr_y}, {box_grow_x, box_compr_y}};
    const Step& s = digits[cl - '1'];
    if (s.x) s.x();
    if (s.y) s.y();
    return true;
  }
  // Only extended keys, with character 0 or 0xE0, are looked up by scan code; any other character
  // is left to the caller.
  if (cl != 0 && cl != 0xE0) return false;
  struct Move {
    int scan;
    void (*x)();
    void (*y)();
    void (*sx)();
    void (*sy)();
    int times;
  };
  static const Move moves[] = {
      {75, box_left, nullptr, box_compr_x, nullptr, 1},      {77, box_right, nullptr, box_grow_x, nullptr, 1},
      {72, nullptr, box_up, nullptr, box_compr_y, 1},        {80, nullptr, box_down, nullptr, box_grow_y, 1},
      {71, box_left, box_up, box_compr_x, box_compr_y, 1},   {73, box_right, box_up, box_grow_x, box_compr_y, 1},
      {79, box_left, box_down, box_compr_x, box_grow_y, 1},  {81, box_right, box_down, box_grow_x, box_grow_y, 1},
      {115, box_left, nullptr, nullptr, nullptr, 3},         {116, box_right, nullptr, nullptr, nullptr, 3},
      {119, box_left, box_up, nullptr, nullptr, 3},          {132, box_right, box_up, nullptr, nullptr, 3},
      {117, box_left, box_down, nullptr, nullptr, 3},        {118, box_right, box_down, nullptr, nullptr, 3},
  };
  for (const Move& m : moves) {
    if (m.scan != ch) continue;
    for (int t = 0; t < m.times; ++t) {
      // The moves of three steps have no resizing functions, so Shift does not change them.
      const bool sized = shift && m.times == 1;
      // An empty pointer means that the key does nothing in that direction.
      if (auto fx = sized ? m.sx : m.x) fx();
      if (auto fy = sized ? m.sy : m.y) fy();
    }
    return true;
  }
  return false;
}

// F10 leaves the map only, so it asks whether to leave; Alt+X on the
// table's map asks whether to quit the program, which it then does.
Lx question_entry(const Map& M, bool alt_x = false) {
  return M.matrix && alt_x ? Lx::quit_program : Lx::do_you_want_to_leave;
}

// The label mode. 1 back to the cursor (graphics still open unless
// *closed), 0 leave the map, -2 no memory for a list node.
int label_mode(Map& M, bool* closed) {
  *closed = false;
  // The information lines belong to the cursor and are erased while their texts are still known.
  clear_infos(M);
  // The box takes over the cursor rectangle: half-size 10 gives a width of 21 with its left edge
  // 10 pixels before the centre. Halving the width in run_map gives the same centre and half-size
  // back.
  const int w = 2 * cursXsize + 1, h = 2 * cursYsize + 1;
  box_init_all(corMain.x, corMain.y, corMain.x + corMain.width, corMain.y + corMain.height, std::max(w, 3),
               std::max(h, 3), 3, 3, 14, SOLID_LINE, 0, NORM_WIDTH);
  box.x = cursx - cursXsize;
  box.y = cursy - cursYsize;
  help_line(Lx::enter_move_label_del_delete);
  setwrmode(XOR_PUT);
  // A fresh start forgets earlier moves and deletions. Coming back from a help screen or the
  // listing keeps them and drops only the underlines, as the redrawn screen has none.
  if (!M.flagf8) {
    free_all_list();
    // The heads are nodes of their own; their coordinates of -1000 lie outside the screen, so they
    // match no point.
    for (PointNode* head : {&head_del, &head_shift, &head_inbox}) *head = {-1000, -1000, -1000, -1000, nullptr};
    // The lists find labels by pixel, so points of different kinds on the same pixel would be
    // taken for one another. The table's map skips this, since its shared pixels have one common
    // label.
    if (!M.matrix && !M.spread) {
      // The points of all kinds taken together, in the order objects,
      // categories, supplementary categories.
      const int total = M.k[0].n + M.k[1].n + M.k[2].n;
      TrackedArray<DevPoint> all(static_cast<size_t>(std::max(total, 1)), "coran2d", __LINE__);
      if (all) {
        int t = 0;
        // Kinds are copied in and back in the same order, which returns each pixel to its point.
        // The order also decides who stays: where pixels coincide, an object group keeps its place
        // before a category.
        for (const Kind& d : M.k)
          for (int i = 0; i < d.n; ++i) all[t++] = d.px[i];
        filtr(all.get(), total, getmaxx() / 2, box.x1, box.x2);
        t = 0;
        for (Kind& d : M.k)
          for (int i = 0; i < d.n; ++i) d.px[i] = all[t++];
        // Stays false when the array could not be had, so the next fresh entry tries again.
        M.spread = true;
      }
    }
  } else {
    M.flagf8 = false;
    free_list(&head_inbox);
    // The tail has to point at the head again, or the next node would be added behind one already
    // freed.
    tail_inbox = &head_inbox;
  }
  draw_labels(M);
  draw_box();
  // Ends the label mode for good: the lists are freed and flagf8 is cleared, so that run_map goes
  // on with the cursor. The exits that are to be resumed return without it.
  auto leave = [&](int rc) {
    free_all_list();
    M.flagf8 = false;
    return rc;
  };
  for (;;) {
    // Runs before each key is read, so the underlines follow after the box or a label has moved.
    if (!underline_in_box(M)) {
      warn1(lex(Lx::no_memory), 3);
      return leave(-2);
    }
    const bool shift = map_read_key();
    setwrmode(XOR_PUT);
    if (CL == key::kEsc) return leave(1);
    if (CL == key::kEnter || (CL == 0 && CH == key::kIns)) {
      int found = 0, fk = -1, fi = -1;
      each_label(M, [&](int kind, int i) {
        const DevPoint p = M.k[kind].px[i];
        if (point_in_box(p.x, p.y)) {
          ++found;
          fk = kind;
          fi = i;
        }
      });
      if (found > 1) {
        // Moving works on one label at a time, so the user is asked to make the box smaller.
        warn1(lex(Lx::several_labels_in_box_make_box), 3);
      } else if (found == 1) {
        // The underline must go before the label moves; the next pass of the loop draws it again
        // at the new place if the point is still in the box.
        drop_underline(M, fk, fi);
        const DevPoint p = M.k[fk].px[fi];
        const std::string t = label_of(M, fk, fi);
        const int rc = move_marker(p.x, p.y, t.c_str(), M.k[fk].colour);
        if (rc == -2) warn1(lex(Lx::no_memory), 3);
        if (rc == 0) return leave(1);
      }
      continue;
    }
    if (box_key(CL, CH, shift)) continue;
    if (CL != 0) continue;
    switch (CH) {
      case key::kDel: {  // Del
        bool failed = false;
        each_label(M, [&](int kind, int i) {
          const DevPoint p = M.k[kind].px[i];
          if (!point_in_box(p.x, p.y)) return;
          int x, y;
          // Labels deleted earlier are passed over.
          if (!label_place(M, kind, i, &x, &y)) return;
          // Has to come first: once the label is in the deletion list, underline_in_box skips it
          // and its underline would stay on the screen.
          drop_underline(M, kind, i);
          const std::string t = label_of(M, kind, i);
          // A failure is only noted here, so that one message appears however many labels were
          // concerned.
          if (del_point_in_box(p.x, p.y, t.c_str(), M.k[kind].colour) == -2) failed = true;
        });
        if (failed) warn1(lex(Lx::no_memory), 3);
        break;
      }
      case key::kF6:  // F6
        f6(M);
        break;
      case kSavePictureScan:  // F12
        map_save_picture();
        break;
      case key::kF7:  // F7
        if (M.matrix) break;
        list_points(M, true);
        *closed = true;
        // With flagf8 set and the lists kept, run_map opens graphics, draws the map and comes
        // straight back here with the edited labels.
        M.flagf8 = true;
        return 1;
      case key::kF8:  // F8
        return leave(1);
      case key::kF9:  // F9
        if (prhead()) map_print();
        break;
      case key::kF10:  // F10
        if (graph_yes_no(lex(question_entry(M)))) return leave(0);
        break;
      case key::kF1:
      case key::kF2:
      case key::kF3:
        map_help_or_info(CH);
        *closed = true;
        M.flagf8 = true;
        return 1;
      default: break;
    }
  }
}

// One cursor step with the border rule: the cursor stays 2 pixels inside
// corMain.
void move_cursor(int dx, int dy) {
  const int lo_x = corMain.x + 2 + cursXsize, hi_x = corMain.x + corMain.width - 2 - cursXsize;
  const int lo_y = corMain.y + 2 + cursYsize, hi_y = corMain.y + corMain.height - 2 - cursYsize;
  // A cursor too large for the map would make the upper limit smaller than the lower one, which
  // std::clamp does not allow; the cursor is then held at the lower limit.
  cursx = std::clamp(cursx + dx, lo_x, std::max(lo_x, hi_x));
  cursy = std::clamp(cursy + dy, lo_y, std::max(lo_y, hi_y));
}

// Size changes: the right (bottom) edge moves by one pixel.
void widen(int d) {
  // Centre and half-size change together, so the left edge stays and the right edge moves by 2
  // pixels: centre 100 and half-size 10 span 90 to 110, then 101 and 11 span 90 to 112. Growth
  // stops while the right edge is still at least 3 pixels inside the frame.
  if (d > 0 && cursx + cursXsize + 1 > corMain.x + corMain.width - 4) return;
  // The half-size does not go below 1, which keeps the plain cursor step at one pixel or more.
  if (d < 0 && cursXsize <= 1) return;
  cursx += d;
  cursXsize += d;
}
void heighten(int d) {
  // The same rule in the vertical: the top edge stays and the bottom edge moves.
  if (d > 0 && cursy + cursYsize + 1 > corMain.y + corMain.height - 4) return;
  if (d < 0 && cursYsize <= 1) return;
  cursy += d;
  cursYsize += d;
}

// Cursor keys; false when the key is not one of them.
bool cursor_key(int cl, int ch, bool shift) {
  // A plain step is a third of the cursor's size and a jump its full size: half-size 10 gives
  // steps of 7 and jumps of 21 pixels. At half-size 1 the step is still 1.
  const int sx = (2 * cursXsize + 1) / 3, sy = (2 * cursYsize + 1) / 3;
  const int jx = 2 * cursXsize + 1, jy = 2 * cursYsize + 1;
  if (cl >= '1' && cl <= '9' && cl != '5') {
    // Width and height changes for the digits 1 to 9; y grows downwards, so the bottom row of the
    // keypad makes the cursor taller.
    static const int dirs[9][2] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    const int* d = dirs[cl - '1'];
    if (d[0]) widen(d[0]);
    if (d[1]) heighten(d[1]);
    return true;
  }
  if (cl != 0 && cl != 0xE0) return false;
  struct Key {
    int scan, dx, dy, jump;
  };
  static const Key keys[] = {{75, -1, 0, 0},  {77, 1, 0, 0},   {72, 0, -1, 0},  {80, 0, 1, 0},
                             {71, -1, -1, 0}, {73, 1, -1, 0},  {79, -1, 1, 0},  {81, 1, 1, 0},
                             {115, -1, 0, 1}, {116, 1, 0, 1},  {119, -1, -1, 1}, {132, 1, -1, 1},
                             {117, -1, 1, 1}, {118, 1, 1, 1}};
  for (const Key& k : keys) {
    if (k.scan != ch) continue;
    // Shift turns the plain moves into resizing by the same signs; the jumps ignore it.
    if (shift && !k.jump) {
      if (k.dx) widen(k.dx);
      if (k.dy) heighten(k.dy);
    } else if (k.jump) {
      move_cursor(k.dx * jx, k.dy * jy);
    } else {
      move_cursor(k.dx * sx, k.dy * sy);
    }
    return true;
  }
  return false;
}

// The map's loop; the display's result.
int run_map(Map& M) {
  if (!open_chart_graphics()) return -1;
  cursx = corMain.x + corMain.width / 2;
  cursy = corMain.y + corMain.height / 2;
  cursXsize = 2 * graph::xcursor;
  cursYsize = 2 * graph::ycursor;
  // The label lists are global and may still hold nodes from an earlier map.
  free_all_list();
  draw_screen(M);
  for (;;) {
    if (M.flagf8) {
      bool closed = false;
      // After F8 the flag is cleared, so label_mode starts afresh; after a help screen or the
      // listing it stays set and the labels are kept. resume goes back to true for the next round.
      if (!M.resume) M.flagf8 = false;
      M.resume = true;
      const int r = label_mode(M, &closed);
      if (r == 0) {
        closegraph();
        return 0;
      }
      // The cursor takes over the place and size of the box, so the user goes on where the label
      // mode ended.
      cursx = box.x + box.w / 2;
      cursy = box.y + box.h / 2;
      cursXsize = std::max(1, box.w / 2);
      cursYsize = std::max(1, box.h / 2);
      if (closed && !open_chart_graphics()) return -1;
      // Redrawing the whole map removes labels, underlines and box in one go. If flagf8 is still
      // set, the loop then enters the label mode again.
      draw_screen(M);
      continue;
    }
    count_inside(M, false);
    info_lines(M);
    sync_lines(M);
    // The cursor is drawn last and erased as soon as a key has come, so saved pictures and prints
    // do not contain it.
    setcursor(cursx, cursy, cursXsize, cursYsize);
    const bool shift = map_read_key();
    delcursor();
    setwrmode(XOR_PUT);
    if (CL == key::kEsc) {
      closegraph();
      return 1;
    }
    if (cursor_key(CL, CH, shift)) continue;
    if (CL != 0) continue;
    switch (CH) {
      case key::kF6:  // F6
        f6(M);
        break;
      case kSavePictureScan:  // F12
        map_save_picture();
        break;
      case key::kF7:  // F7
        if (M.matrix) break;
        list_points(M, false);
        // list_points ends in text mode, so graphics must be opened before the map is drawn again.
        if (!open_chart_graphics()) return -1;
        draw_screen(M);
        break;
      case key::kF8:  // F8: the label mode, entered at the top of the loop
        M.flagf8 = true;
        // Marks this entry as a fresh one; the branch at the top of the loop uses it up.
        M.resume = false;
        break;
      case key::kF9:  // F9
        map_print();
        break;
      case key::kF10:  // F10
        if (graph_yes_no(lex(question_entry(M)))) {
          closegraph();
          return 0;
        }
        break;
      case key::kAltX:  // Alt+X
        if (graph_yes_no(lex(question_entry(M, true)))) {
          closegraph();
          // The caller finds this pair as the last key, whatever key answered the question. The
          // table's map returns 0, the map of variables 1.
          CL = 0;
          CH = 45;
          return M.matrix ? 0 : 1;
        }
        break;
      case key::kF1:
      case key::kF2:
      case key::kF3:
        map_help_or_info(CH);
        if (!open_chart_graphics()) return -1;
        // The variables' information screen of the cursor mode clears the mask.
        if (!M.matrix && CH == key::kF2) M.mask = 0;
        draw_screen(M);
        break;
      default: break;
    }
  }
}

bool take(Kind& d, int n) {
  d.n = n;
  // An empty kind still gets one element, so that a null array means only that memory has run out.
  const size_t s = static_cast<size_t>(std::max(n, 1));
  d.px = TrackedArray<DevPoint>(s, "coran2d", __LINE__);
  d.lead = TrackedArray<int>(s, "coran2d", __LINE__);
  return d.px && d.lead;
}

// World window of all points, the pixels of each block and the origin.
void place(Map& M, const WorldPoint* w, int total) {
  // Sets the world window, which getdevcoor uses, so this must run before the pixels of any block
  // are computed. The extents include the origin, so the axes fall inside the map.
  WorldPoint lo{}, hi{};
  cmmm(w, total, &lo, &hi);
  setworld(lo.x, lo.y, hi.x, hi.y);
  const WorldPoint origin{0, 0};
  DevPoint o;
  getdevcoor(&o, &origin, 1);
  M.ox = o.x;
  M.oy = o.y;
}

}  // namespace

int mdisp_dia(const double* x, const double* y, int a, int b) {
  if (!x || !y) return -1;
  // x and y hold the analysis rows followed by the analysis columns. In a transposed analysis the
  // first block is the table's columns: with 4 rows and 3 columns nr is 3, and the table's rows
  // begin at w[3].
  const int nr = transpose ? COLUMNS : ROWS, nc = transpose ? ROWS : COLUMNS;
  const int total = nr + nc;
  if (total <= 0) return -1;
  // Taken before the map's arrays exist. The inner block frees them again, so that the comparison
  // at the end sees only blocks that outlived the map.
  const long live = alloc_live_blocks();
  int result;
  {
    Map M;
    M.matrix = true;
    M.a = a;
    M.b = b;
    M.help = Lx::table_map_hint;
    M.nlines = 2;
    TrackedArray<WorldPoint> w(static_cast<size_t>(total), "coran2d", __LINE__);
    if (!w || !take(M.k[0], ROWS) || !take(M.k[1], COLUMNS) || !take(M.k[2], 0)) {
      warn1(lex(Lx::no_memory), 3);
      return -1;
    }
    M.k[2].n = 0;
    for (int i = 0; i < total; ++i) w[i] = {static_cast<float>(x[i]), static_cast<float>(y[i])};
    place(M, w.get(), total);
    // The table's rows are the analysis rows, or the analysis columns (the
    // second block) when the table was transposed.
    const WorldPoint* rows = transpose ? w.get() + nr : w.get();
    const WorldPoint* cols = transpose ? w.get() : w.get() + nr;
    getdevcoor(M.k[0].px.get(), rows, ROWS);
    getdevcoor(M.k[1].px.get(), cols, COLUMNS);
    M.names[0] = RNAMES;
    M.names[1] = CNAMES;
    M.k[0].colour = graph::colors[2];
    M.k[1].colour = graph::colors[1];
    // The rows' information line stands one text line below that of the columns.
    M.k[0].infoy = corMain.y + 2 * font1.height + 1;
    M.k[1].infoy = corMain.y + font1.height + 1;
    // Needs the pixels, so it follows getdevcoor; the groups stay valid because this map does not
    // pull its points apart.
    for (Kind& d : M.k) pixel_groups(d);
    result = run_map(M);
  }
  free_all_list();
  // More live blocks than at the start turn the result into -1 with a message; a result that is
  // already -1 is passed on without it.
  if (result != -1 && alloc_live_blocks() > live) {
    warn1(lex(Lx::no_memory), 3);
    return -1;
  }
  return result;
}

int disp_dia(int J, const double* X, const double* Y, int a, int b, const int* varidx, const int* cum,
             bool showObjects, bool showCategories, bool showSupplementary, int Q) {
  if (J < 0 || Q >= 15 || !X || !Y) return -1;
  Map M;
  M.matrix = false;
  M.a = a;
  M.b = b;
  M.help = showCategories || showSupplementary ? Lx::arrows_cursor_f6_categories_f7 : Lx::objects_map_hint;
  M.varidx = varidx;
  M.cum = cum;
  M.objects = showObjects;
  M.categories = showCategories;
  // varidx[Q], behind the analysed variables, is the supplementary one; a negative index means
  // there is none.
  M.supplementary = showSupplementary && varidx && varidx[Q] >= 0;
  // Hidden categories set M.Q to 0, while the parameter Q keeps its value, as it is still needed
  // to find the supplementary variable in varidx.
  M.Q = showCategories ? Q : 0;
  if (!showCategories) J = 0;
  M.supvar = M.supplementary ? varidx[Q] : -1;
  // Line Q is counted even without a supplementary variable; it is then empty, draws nothing and
  // is not offered by F6.
  M.nlines = M.Q + 1;
  const int nobj = showObjects ? NO : 0;
  const int nsup = M.supplementary ? std::max(V[M.supvar]->U.Q.grd, 0) : 0;
  // X and Y hold objects, categories and supplementary categories one after the other. The offsets
  // add up only the blocks shown, so the caller must leave hidden ones out of the arrays.
  const int total = nobj + J + nsup;
  TrackedArray<WorldPoint> w(static_cast<size_t>(std::max(total, 1)), "coran2d", __LINE__);
  TrackedArray<int> group(static_cast<size_t>(std::max(nobj, 1)), "coran2d", __LINE__);
  if (!w || !group) {
    warn1(lex(Lx::no_memory), 3);
    return -2;
  }
  for (int i = 0; i < total; ++i) w[i] = {static_cast<float>(X[i]), static_cast<float>(Y[i])};
  // Objects with the same coordinates become one point. The comparison is made on the floats in w,
  // so values that differ only beyond float precision fall together.
  const int groups = group_objects(w.get(), nobj, group.get());
  if (groups < 0 || !take(M.k[0], groups) || !take(M.k[1], J) || !take(M.k[2], nsup)) {
    warn1(lex(Lx::no_memory), 3);
    return -2;
  }
  M.ocount = TrackedArray<int>(static_cast<size_t>(std::max(groups, 1)), "coran2d", __LINE__);
  M.ostart = TrackedArray<int>(static_cast<size_t>(std::max(groups, 1)) + 1, "coran2d", __LINE__);
  M.omembers = TrackedArray<int>(static_cast<size_t>(std::max(nobj, 1)), "coran2d", __LINE__);
  TrackedArray<WorldPoint> gw(static_cast<size_t>(std::max(groups, 1)), "coran2d", __LINE__);
  if (!M.ocount || !M.ostart || !M.omembers || !gw) {
    warn1(lex(Lx::no_memory), 3);
    return -2;
  }
  for (int o = 0; o < nobj; ++o) {
    // The first object of a group supplies its coordinates. The counting relies on the array
    // starting at zero.
    if (M.ocount[group[o]]++ == 0) gw[group[o]] = w[o];
  }
  M.ostart[0] = 0;
  // Running sums: groups of 3, 1 and 2 objects start at 0, 3 and 4, and the last entry, 6, is the
  // total. This is why ostart has one entry more than there are groups.
  for (int g = 0; g < groups; ++g) M.ostart[g + 1] = M.ostart[g] + M.ocount[g];
  {
    TrackedArray<int> fill(static_cast<size_t>(std::max(groups, 1)), "coran2d", __LINE__);
    if (!fill) {
      warn1(lex(Lx::no_memory), 3);
      return -2;
    }
    // fill counts the members already placed in each group; going through the objects in ascending
    // order keeps the members in index order.
    for (int o = 0; o < nobj; ++o) M.omembers[M.ostart[group[o]] + fill[group[o]]++] = o;
  }
  place(M, w.get(), total);
  getdevcoor(M.k[0].px.get(), gw.get(), groups);
  getdevcoor(M.k[1].px.get(), w.get() + nobj, J);
  getdevcoor(M.k[2].px.get(), w.get() + nobj + J, nsup);
  const int h1 = font1.height;
  const Marker markers[3] = {kCircle, kBigCircle, kPlus};
  for (int kind = 0; kind < 3; ++kind) {
    M.k[kind].colour = graph::colors[kind];
    M.k[kind].marker = markers[kind];
    // The lines stand one text height apart, starting one and a half below the top: with a height
    // of 10 at 15, 25 and 35 pixels.
    M.k[kind].infoy = corMain.y + (2 * kind + 3) * h1 / 2;
  }
  // Each object group has a label of its own, even when two different groups fall on the same
  // pixel; only categories are grouped by pixel.
  for (int g = 0; g < groups; ++g) M.k[0].lead[g] = 1;
  pixel_groups(M.k[1]);
  pixel_groups(M.k[2]);
  const int result = run_map(M);
  // The lists are global and would otherwise outlive the map whose pixels they refer to.
  free_all_list();
  return result;
}
