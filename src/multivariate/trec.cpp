// Trajectories of the objects through a chain of category variables: the
// engine (masks, segment table, counts) and the interactive chart.
#include "multivariate/trec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/common5.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/ref.h"
#include "database/selchn.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "platform/bgi/graphics.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/showhelp.h"

// Filters objects by their categories along a chain of times, turns the remaining ones into line
// segments and runs the keyboard-driven chart over them. Every object has a 16-bit mask with one
// bit per time; a filter or pin clears a time's bit where the object's category differs, and only
// an all-ones mask counts as in. A key changes the cursor state and the masks, then the segment
// table is rebuilt from the masks and the box repainted from the table. trec_start must run first
// because it fills the masks. A missing value zeroes the mask, and restoring time bits 0 to 14
// cannot make it whole again.
void init_trec_masks(int no, int n, const int* values, uint16_t* masks) {
  for (int o = 0; o < no; ++o) {
    masks[o] = kTrecIn;
    for (int t = 0; t < n; ++t)
      if (values[static_cast<long>(t) * no + o] == IMISVAL) masks[o] = 0;
  }
}

// Matching objects keep their mask untouched, so conditions at several times combine as a logical
// and. For time 2 the caller passes 0xFFFB, and an object with another category there drops from
// 0xFFFF to 0xFFFB.
void correct_val_vector(int no, uint16_t* masks, const int* var, int category, uint16_t mask) {
  for (int o = 0; o < no; ++o)
    if (var[o] != category) masks[o] &= mask;
}

// Looks at no categories, so a caller lifting one condition must reapply whatever still holds at
// that time; trec_refilter does both in that order.
void restore_val_vector(int no, uint16_t* masks, uint16_t bits) {
  for (int o = 0; o < no; ++o) masks[o] |= bits;
}

void count_traject_vector(int no, int n, const int* values, const uint16_t* masks, uint16_t* table) {
  // Bits are only added below, so the table has to start from zero. With n of 0 or 1 there is no
  // pair of times and nothing is cleared.
  std::fill(table, table + kTrecMaxCats * std::max(n - 1, 0), uint16_t(0));
  for (int o = 0; o < no; ++o) {
    if (masks[o] != kTrecIn) continue;
    for (int t = 0; t + 1 < n; ++t) {
      const int a = values[static_cast<long>(t) * no + o], b = values[static_cast<long>(t + 1) * no + o];
      // Only category indices have a row and a bit in the table.
      if (a < 0 || a >= kTrecMaxCats || b < 0 || b >= kTrecMaxCats) continue;
      // An object going from category 2 at time 1 to category 5 at time 2 sets bit 5 of word 16 *
      // 1 + 2 = 18. Several objects on one segment leave the same bit, so the table records
      // presence, not frequency.
      table[kTrecMaxCats * t + a] |= uint16_t(1u << b);
    }
  }
}

// The mask alone is not enough: with the cursor filter off, objects of other categories are in as
// well, so the value in the row is compared too.
int count_obj(int no, const uint16_t* masks, const int* var, int category) {
  int k = 0;
  for (int o = 0; o < no; ++o)
    if (masks[o] == kTrecIn && var[o] == category) ++k;
  return k;
}

int obj_list(int no, const uint16_t* masks, const int* var, int category, char* buf) {
  int k = 0;
  for (int o = 0; o < no && k < kTrecMaxListed; ++o) {
    if (masks[o] != kTrecIn || var[o] != category) continue;
    char* line = buf + 80 * (k / kTrecListPerLine);
    // A line is blanked when its first field is due, which pads an unfinished last line; lines
    // that are not reached keep their old contents.
    if (k % kTrecListPerLine == 0) std::memset(line, ' ', 80);
    char field[16];
    std::snprintf(field, sizeof field, "%5u ", static_cast<unsigned>(o + 1));
    // Six characters go in without the terminator, so 13 fields take 78 of the 80 columns. The
    // 15th number (k = 14) lands on the second line at offset 6.
    std::memcpy(line + 6 * (k % kTrecListPerLine), field, 6);
    ++k;
  }
  // Rounds up to whole lines: 14 numbers give (14 + 12) / 13 = 2, and none give 0.
  return (k + kTrecListPerLine - 1) / kTrecListPerLine;
}

// With longest 12, an 8 x 16 font, extents 639 and 479, g = 4 and n = 5, the box runs from (112,
// 64) to (624, 416), with r = 352 / 4 = 88 and s = 512 / 4 = 128. A single time leaves s at 0 and
// is refused.
bool count_graph_window(int longest, int w, int h, int xmax_, int ymax_, int g, int n, TrecBox* box) {
  box->x0 = (longest + 2) * w;
  box->x1 = xmax_ - 2 * w + 1;
  box->y0 = 4 * h;
  box->y1 = ymax_ - 4 * h + 1;
  box->r = g > 0 ? (box->y1 - box->y0) / g : 0;
  box->s = n > 1 ? (box->x1 - box->x0) / (n - 1) : 0;
  return box->r > 0 && box->s > 0;
}

// At a pinned time the cursor category equals the pinned one, which trec_move and trec_toggle_pin
// maintain, so st.cat serves both cases. The call only clears bits, so repeating it at the same
// point changes nothing.
void trec_apply_cursor(TrecState& st) {
  if (st.filter || st.fixed[st.time])
    correct_val_vector(st.no, st.masks, st.values + static_cast<long>(st.time) * st.no, st.cat,
                       uint16_t(~(1u << st.time)));
}

void trec_start(TrecState& st) {
  std::fill(st.fixed, st.fixed + kTrecMaxTimes, 0);
  // Time 1 is the second point of the chain; a chain of one time falls back to time 0.
  st.time = std::min(1, st.n - 1);
  // A chain of one category has no second row to start on.
  st.cat = std::min(1, std::max(st.g - 1, 0));
  st.filter = true;
  init_trec_masks(st.no, st.n, st.values, st.masks);
  trec_apply_cursor(st);
}

void trec_refilter(TrecState& st, int left) {
  // The bit of the time just left is given back to all objects unless a pin still needs it there.
  // This must come before the cursor is applied, because both may concern the same time.
  if (!st.fixed[left]) restore_val_vector(st.no, st.masks, uint16_t(1u << left));
  trec_apply_cursor(st);
}

// Needs n of at least 1, or the clamp would have its bounds reversed.
bool trec_move(TrecState& st, int dt, int dc) {
  const int t = std::clamp(st.time + dt, 0, st.n - 1);
  int c = std::clamp(st.cat + dc, 0, std::max(st.g - 1, 0));
  // The pin overrides the requested category, so up and down keys at a pinned time end in no move
  // and return false.
  if (st.fixed[t]) c = st.fixed[t] - 1;
  if (t == st.time && c == st.cat) return false;
  const int left = st.time;
  st.time = t;
  st.cat = c;
  // With the filter off, only pins have cleared bits, and a move changes no pin, so the masks are
  // still right.
  if (st.filter) trec_refilter(st, left);
  return true;
}

void trec_toggle_pin(TrecState& st) {
  // The category is stored plus one so that 0 can mean no pin: pinning category 0 stores 1.
  st.fixed[st.time] = st.fixed[st.time] ? 0 : 1 + st.cat;
  trec_refilter(st, st.time);
}

void trec_toggle_filter(TrecState& st) {
  st.filter = !st.filter;
  // Switching off restores the bit at the cursor's time unless it is pinned; switching on clears
  // it again for the objects of other categories.
  trec_refilter(st, st.time);
}

void trec_clear_pins(TrecState& st) {
  std::fill(st.fixed, st.fixed + kTrecMaxTimes, 0);
  // With n = 3 the bits are 0b111. The refiltering that follows puts the cursor's own condition
  // back if the filter is on.
  restore_val_vector(st.no, st.masks, uint16_t((1u << st.n) - 1));
  trec_refilter(st, st.time);
}

namespace {

// Everything the chart draws from.
struct Chart {
  // Holds pointers into arrays owned by run, which must outlive the chart.
  TrecState st{};
  TrecBox b{};
  const int* chain = nullptr;  // variable numbers
  const char* cnm = nullptr;   // category names, 13 bytes each
  uint16_t* table = nullptr;
  unsigned char* under = nullptr;  // image under the cursor
  // True only while the saved image belongs to the picture now on the screen; every repaint has to
  // reset it.
  bool under_saved = false;
  int ux = 0, uy = 0;
  bool counter = true;
  int longest = 0;
};

// Names sit in 13-byte slots and are cut at 12 characters, so a slot without a terminator cannot
// run into the next name.
std::string cat_name(const Chart& c, int k) { return std::string(c.cnm + 13 * k, strnlen(c.cnm + 13 * k, 12)); }

// Ticks on the inside of the box.
void draw_trec_axis(const Chart& c) {
  const TrecBox& b = c.b;
  setcolor(borderColor);
  for (int k = 0; k < c.st.g; ++k) {
    const int y = trec_y(b, k);
    line(b.x0, y, b.x0 + 3, y);
    line(b.x1 - 3, y, b.x1, y);
  }
  for (int t = 0; t < c.st.n; ++t) {
    const int x = trec_x(b, t);
    line(x, b.y0, x, b.y0 + 4);
    line(x, b.y1 - 4, x, b.y1);
  }
}

void draw_box_axis(const Chart& c) {
  const TrecBox& b = c.b;
  const int w = font1.width, h = font1.height;
  setcolor(borderColor);
  bar3d(b.x0, b.y0, b.x1, b.y1, 0, 0);
  draw_trec_axis(c);
  setFont(font1);
  setcolor(textColor);
  settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
  const int g = c.st.g;
  // When rows are lower than the text, only the first and last categories are labelled, so the
  // names do not overprint each other.
  for (int k = 0; k < g; ++k)
    if (b.r >= h || k == 0 || k == g - 1)
      outtextxy(b.x0 - w, b.y1 + h / 2 - b.r / 2 - b.r * k, cat_name(c, k).c_str());
  settextjustify(CENTER_TEXT, BOTTOM_TEXT);
  const int n = c.st.n;
  // Times are named in full only where a step is wider than nine characters; otherwise just the
  // two ends get a name.
  for (int t = 0; t < n; ++t)
    if (9 * w < b.s || t == 0 || t == n - 1) outtextxy(trec_x(b, t), b.y1 + h + 2, V[c.chain[t]]->name);
  settextjustify(LEFT_TEXT, TOP_TEXT);
}

void draw_traject(const Chart& c) {
  setcolor(graph::colors[0]);
  for (int t = 0; t + 1 < c.st.n; ++t)
    for (int a = 0; a < c.st.g; ++a) {
      // Bit bb of the word for category a stands for one line to category bb at the next time, so
      // shared segments are drawn once.
      const unsigned word = c.table[kTrecMaxCats * t + a];
      for (int bb = 0; bb < c.st.g; ++bb)
        if (word & (1u << bb)) line(trec_x(c.b, t), trec_y(c.b, a), trec_x(c.b, t + 1), trec_y(c.b, bb));
    }
}

void setfixpixel(const Chart& c) {
  setcolor(graph::colors[1]);
  for (int t = 0; t < c.st.n; ++t)
    if (c.st.fixed[t]) {
      const int x = trec_x(c.b, t), y = trec_y(c.b, c.st.fixed[t] - 1);
      circle(x, y, graph::rcircle);
      putpixel(x, y, graph::colors[1]);
    }
}

// The inside of the box blanked, with its ticks. Pin marks and the cursor
// at the first and last times reach over the sides, so the blanked strip
// takes them too and the sides are drawn again.
void clear_trec_window(const Chart& c) {
  const int m = std::max(graph::rcircle, graph::xcursor) + 1;
  setfillstyle(SOLID_FILL, 0);
  bar(c.b.x0 - m, c.b.y0 + 1, c.b.x1 + m, c.b.y1 - 1);
  // The empty style is put back because bar3d fills with the current one, and the frames are meant
  // to leave their inside alone.
  setfillstyle(EMPTY_FILL, 0);
  setcolor(borderColor);
  rectangle(c.b.x0, c.b.y0, c.b.x1, c.b.y1);
  draw_trec_axis(c);
}

// The counter takes the last 27 whole character columns: with xmax 639 and a width of 8 it runs
// from (80 - 27) * 8 = 424 to 639.
int counter_left() { return ((graph::xmax + 1) / font1.width - 27) * font1.width; }
int counter_right() { return ((graph::xmax + 1) / font1.width) * font1.width - 1; }

void draw_counter_box() {
  const int h = font1.height;
  setcolor(borderColor);
  bar3d(counter_left(), 3 * h / 2, counter_right(), 3 * h, 0, 0);
}

void erase_counter_box() {
  const int h = font1.height;
  setfillstyle(SOLID_FILL, 0);
  bar(counter_left(), 3 * h / 2, counter_right(), 3 * h);
  setfillstyle(EMPTY_FILL, 0);
}

void show_count(const Chart& c) {
  const int w = font1.width, h = font1.height;
  const int left = counter_left();
  setfillstyle(SOLID_FILL, 0);
  // Blanks one pixel inside the frame, so the old number goes and the border stays.
  bar(left + 1, 3 * h / 2 + 1, counter_right() - 1, 3 * h - 1);
  setfillstyle(EMPTY_FILL, 0);
  setFont(font1);
  setcolor(textColor);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  const int y = 9 * h / 4;
  const char* label = lex(Lx::objects_label);
  outtextxy(left + w, y, label);
  char num[16];
  const int k = count_obj(c.st.no, c.st.masks, c.st.values + static_cast<long>(c.st.time) * c.st.no, c.st.cat);
  std::snprintf(num, sizeof num, "%5u", static_cast<unsigned>(k));
  outtextxy(left + (static_cast<int>(std::strlen(label)) + 1) * w + 4, y, num);
  settextjustify(LEFT_TEXT, TOP_TEXT);
}

void redraw_traject(Chart& c) {
  count_traject_vector(c.st.no, c.st.n, c.st.values, c.st.masks, c.table);
  // The saved image shows the picture before this repaint; putting it back would paste old
  // segments into the new one.
  c.under_saved = false;
  clear_trec_window(c);
  draw_traject(c);
  setfixpixel(c);
}

// Graphics opened and the whole chart drawn; false when graphics cannot
// be opened or the screen has no room for the grid.
bool open_trec(Chart& c) {
  if (!open_chart_graphics()) return false;
  setfillstyle(EMPTY_FILL, 0);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  // The box is measured anew at each opening, from the font and screen extents in force then.
  if (!count_graph_window(c.longest, font1.width, font1.height, graph::xmax, graph::ymax, c.st.g, c.st.n, &c.b)) {
    closegraph();
    warn1(lex(Lx::chart_does_not_fit_screen), 3);
    return false;
  }
  trec_apply_cursor(c.st);
  count_traject_vector(c.st.no, c.st.n, c.st.values, c.st.masks, c.table);
  outHead(lex(Lx::trajectories));
  outHelp(1, help_with_save(lex(Lx::arrows_cursor_enter_fix_f4), font1.width > 0 ? (graph::xmax + 1) / font1.width : 80).c_str());
  draw_box_axis(c);
  draw_traject(c);
  setfixpixel(c);
  if (c.counter) draw_counter_box();
  // A newly drawn screen has no cursor on it yet, so there is nothing to put back.
  c.under_saved = false;
  return true;
}

void draw_cursor(Chart& c) {
  // The order matters: the old cross is removed first, then the new spot is saved, then the cross
  // is drawn. Saving earlier would keep part of the old cross wherever the two overlap.
  if (c.under_saved) putimage(c.ux, c.uy, c.under, COPY_PUT);
  const int x = trec_x(c.b, c.st.time), y = trec_y(c.b, c.st.cat);
  c.ux = x - graph::xcursor;
  c.uy = y - graph::ycursor;
  getimage(c.ux, c.uy, x + graph::xcursor, y + graph::ycursor, c.under);
  c.under_saved = true;
  setcolor(cursorColor);
  line(x - graph::xcursor, y, x + graph::xcursor, y);
  line(x, y - graph::ycursor, x, y + graph::ycursor);
}

// The list of the objects at the cursor on the text screen.
void show_list(Chart& c, char* text) {
  workarea_set();
  set_window_attr(1, 1, 1, 80, 0, 7, 0);
  const char* title = lex(Lx::objects_at_cursor);
  const int len = std::min(static_cast<int>(std::strlen(title)), 80);
  const std::string head(title, static_cast<size_t>(len));
  d_write(SCR, head.c_str(), 1, (80 - len) / 2 + 1);
  online_help(lex(Lx::esc_return));
  // At most 18 lines of 80 characters come back, 1440 in all, which fits the 1600 bytes run
  // allocates.
  const int lines =
      obj_list(c.st.no, c.st.masks, c.st.values + static_cast<long>(c.st.time) * c.st.no, c.st.cat, text);
  rtext(0, 3, 1, 21, 80, lines, text);
}

// Fail means the chart could not be reopened after a text screen, so no graphics are open then.
enum class Leave { Stay, Esc, F10, Quit, Fail };

Leave key_loop(Chart& c, char* text) {
  // Marks that the count may have changed, so that keys without effect on it do not cause another
  // pass over the objects.
  bool count_due = true;
  for (;;) {
    draw_cursor(c);
    if (c.counter && count_due) show_count(c);
    count_due = false;
    int cl = 0, ch = 0;
    keycode(&cl, &ch);
    CL = cl;
    CH = ch;
    if (CL == key::kEsc) return Leave::Esc;
    if (CL == key::kEnter) {
      trec_toggle_pin(c.st);
      redraw_traject(c);
      count_due = true;
      continue;
    }
    // Only extended keys, announced by 0 or 0xE0, go on to the scan code switch; other characters
    // are ignored.
    if (CL != 0 && CL != 0xE0) continue;
    bool reopen = false;
    switch (CH) {
      case key::kLeft: case key::kRight: case key::kUp: case key::kDown: {
        const int dt = CH == key::kLeft ? -1 : CH == key::kRight ? 1 : 0, dc = CH == key::kDown ? -1 : CH == key::kUp ? 1 : 0;
        if (trec_move(c.st, dt, dc)) {
          // Without the filter a move changes no mask, so the segments stand and only the cursor
          // and the count are renewed.
          if (c.st.filter) redraw_traject(c);
          count_due = true;
        }
        break;
      }
      case key::kF4:  // F4
        trec_toggle_filter(c.st);
        redraw_traject(c);
        count_due = true;
        break;
      case key::kF5:  // F5
        c.counter = !c.counter;
        if (c.counter) {
          draw_counter_box();
          count_due = true;
        } else {
          erase_counter_box();
        }
        break;
      case key::kF6: case key::kShiftF6:
        trec_clear_pins(c.st);
        redraw_traject(c);
        count_due = true;
        break;
      case key::kF7:  // F7
        closegraph();
        show_list(c, text);
        reopen = true;
        break;
      case key::kF9:  // F9
        print(0, 0, graph::xmax, std::min(c.b.y1 + font1.height + 3, graph::ymax));
        break;
      case kSavePictureScan:  // F12
        save_picture();
        break;
      case key::kF1: {  // F1
        closegraph();
        const int h = help(std::to_string(MET).c_str());
        if (h == -3) warn1(lex(Lx::no_memory), 3);
        else if (h == -2) warn1(lex(Lx::help_topic_not_found), 3);
        else if (h == -1) warn1(lex(Lx::help_is_not_available), 3);
        reopen = true;
        break;
      }
      case key::kF2: case key::kF3:  // F2, F3
        closegraph();
        if (CH == key::kF2) f2();
        else oref();
        reopen = true;
        break;
      case key::kAltX: closegraph(); return Leave::Quit;
      case key::kF10: closegraph(); return Leave::F10;
      default: break;
    }
    // The text screens replaced the chart, so it is drawn whole from the state, which still holds
    // the pins, the filter and the cursor.
    if (reopen) {
      if (!open_trec(c)) return Leave::Fail;
      count_due = true;
    }
  }
}

// Chain values of every time in one block: row t holds the objects'
// category indices of the chain's t-th variable.
bool read_chain(const int* chain, int n, int* values) {
  // The failure flag is cleared before the first read and tested after the last, so one test
  // covers the whole block.
  clear_disk_failure();
  for (int t = 0; t < n; ++t) {
    VARREF* v = V[chain[t]];
    for (int o = 0; o < NO; ++o)
      values[static_cast<long>(t) * NO + o] = v->U.Q.ptr ? v->U.Q.ptr[o] : get_ival(chain[t], o);
  }
  return !disk_read_failed();
}

// Returns the command to go on with, 0 after F10 or -1 for quitting; trec acts on the -1.
int run(int cmd) {
  if (NV == 0) {
    warn1(lex(Lx::need_chain_of_three), 3);
    return cmd;
  }
  TrackedArray<int> chain(static_cast<size_t>(NV) + 1, "trec", __LINE__);
  if (!chain) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, " ") == 0 && !IND4 ? 0 : cmd;
  }
  int n = 0, g = 0;
  for (;;) {
    int count = 0;
    IND4 = 0;
    const int s = selct_chain(&count, chain.get());
    if (s <= 0) return s < 0 || IND4 ? cmd : 0;
    n = count;
    // The first variable supplies the category count and names for the whole chain. More than 16
    // would not fit the 16-bit words of the segment table, so the dialogue is then repeated.
    g = V[chain[0]]->U.Q.grd;
    if (g <= kTrecMaxCats) break;
    warn1(lex(Lx::too_many_categories), 3);
  }
  TrackedArray<uint16_t> masks(static_cast<size_t>(std::max(NO, 1)), "trec", __LINE__);
  TrackedArray<uint16_t> table(static_cast<size_t>(kTrecMaxCats) * kTrecMaxTimes, "trec", __LINE__);
  TrackedArray<char> text(1600, "trec", __LINE__);
  TrackedArray<int> values(static_cast<size_t>(n) * std::max(NO, 1), "trec", __LINE__);
  TrackedArray<unsigned char> under;
  if (masks && table && text && values)
    under = TrackedArray<unsigned char>(imagesize(0, 0, 2 * graph::xcursor + 1, 2 * graph::ycursor + 1), "trec", __LINE__);
  if (!masks || !table || !text || !values || !under) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, " ") == 0 && !IND4 ? 0 : cmd;
  }
  if (!read_chain(chain.get(), n, values.get())) return cmd;
  Chart c;
  c.st.n = n;
  c.st.g = g;
  c.st.no = NO;
  c.st.values = values.get();
  c.st.masks = masks.get();
  c.chain = chain.get();
  c.cnm = V[chain[0]]->U.Q.cnm;
  c.table = table.get();
  c.under = under.get();
  for (int k = 0; k < g; ++k) c.longest = std::max(c.longest, static_cast<int>(strnlen(c.cnm + 13 * k, 12)));
  trec_start(c.st);
  if (!open_trec(c)) return cmd;
  const Leave how = key_loop(c, text.get());
  // Esc leaves the key loop with the graphics still open, so they are closed here.
  if (how != Leave::Fail) closegraph();
  if (how == Leave::Esc) IND4 = 1;
  if (how == Leave::F10) return 0;
  if (how == Leave::Quit) return -1;
  return cmd;
}

}  // namespace

int trec() {
  const int cmd = MET;
  workarea_set();
  const int r = run(cmd);
  menu(2);
  workarea_set();
  if (r == -1) quit();
  // Categories the chain dialogue added to bring the times to one set
  // are taken away again where no object has them.
  zerfreq(7, 20, 60);
  return r == -1 ? cmd : r;
}
