// s: the histogram display - preparing it, drawing it again after every
// change and the keys that change it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/globals.h"
#include "database/common1.h"
#include "database/ref.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "platform/bgi/graphics.h"
#include "platform/keyboard.h"
#include "histogram/hist.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "transform/transf.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/showhelp.h"

namespace {

// Runs one histogram display from preparation to the key that ends it. histhgr prepares the chart,
// opens graphics and draws, then passes its chart to kbdcommand for one key at a time; the action
// that comes back says whether to wait, draw again, reopen graphics or leave. The hist_ settings
// carry choices over to the next display. IND4 and CH tell hist() how the display ended, and
// hist_err keeps the reason when it failed.
int hist_err = 0;

// Actions of the keys.
enum Action { kStay, kRedraw, kLeaveDisplay, kLeaveCommand, kReopen };

bool single_category(const HistChart& c) { return c.nvar == 1 && !c.v[0].cont; }

// The class count can change only when this holds, because categories come with a fixed number.
bool all_continuous(const HistChart& c) {
  for (int i = 0; i < c.nvar; ++i)
    if (!c.v[i].cont) return false;
  return true;
}

// The normality test box over the upper right of the plot.
void show_nt(const HistChart& c) {
  // The moments score categories by position, so the counts go in as shown and the result depends
  // on the order. Counts 5, 9, 2 have mean 1.81 as coded, but in bell order they stand as 2, 9, 5
  // with mean 2.19.
  const int* order = shown_order(c);
  double shown[kMaxCats];
  const int k = std::min(c.k, kMaxCats);
  for (int p = 0; p < k; ++p) shown[p] = c.v[0].counts[order[p]];
  double m, s, stat, p;
  cat_moments(shown, k, &m, &s);
  const int verdict = count_nt(shown, k, m, s, &stat, &p);
  const int w = 44 * font1.width;
  const GraphArea box{histMain.x + histMain.width - w, histHead.y, w, histMessage.height};
  setfillstyle(SOLID_FILL, 0);
  bar(box.x - 2, box.y - 2, box.x + box.width, box.y + box.height);
  setcolor(textColor);
  rectangle(box.x - 2, box.y - 2, box.x + box.width, box.y + box.height);
  setFont(font1);
  char a[32] = "", b[32] = "";
  if (stat >= 0) ftoa(stat, 6, a);
  if (p >= 0) ftoa(p, 6, b);
  char df[96];
  std::snprintf(df, sizeof df, "%s %i", lex(Lx::degrees_of_freedom_label), k - 1);
  const std::string lines[5] = {lex(Lx::normality_test), std::string(lex(Lx::chi_square_label)) + " " + a, df, std::string(lex(Lx::significance)) + " " + b,
                                lex(verdict)};
  // The five text areas lend only their vertical places; x and width come from the box, which is
  // 44 characters wide, hence the cut to 43.
  const GraphArea* rows[5] = {&histHead, &histStat, &histLink, &histErr, &histRes};
  for (int i = 0; i < 5; ++i) {
    GraphArea r = *rows[i];
    r.x = box.x + 2;
    r.width = box.width - 4;
    outText(r, LEFT_TEXT, lines[i].substr(0, 43).c_str());
  }
}

// The test box covers part of the plot, so it must be drawn after the chart.
void redraw(const HistChart& c) {
  draw_hist(c);
  if (single_category(c) && c.normal) show_nt(c);
}

// The four orders of the classes (position -> class), for the current k.
void set_orders(HistChart& c) {
  // The orders lie packed with a stride of k: for k = 5, mode 2 starts at index 10. A new class
  // count therefore makes all four invalid.
  for (int m = 0; m < 4; ++m) make_order(c.v[0].counts.get(), c.k, m, c.order.get() + static_cast<size_t>(m) * c.k);
  c.orders_done = true;
}

// Meant for continuous variables only, as it spreads the classes over their common stored range.
// The axis and the orders are derived from the counts, so they follow the counting.
void recount(HistChart& c, int k) {
  double lo = c.v[0].min, hi = c.v[0].max;
  for (int i = 1; i < c.nvar; ++i) {
    lo = std::min(lo, c.v[i].min);
    hi = std::max(hi, c.v[i].max);
  }
  c.k = k;
  for (int i = 0; i < c.nvar; ++i) count_freq(c.v[i], k, lo, hi);
  c.ratio = get_scale(c);
  // The orders were made for the old number of classes.
  set_orders(c);
}

// The name of the new variable typed on the help line: true with a name.
bool ask_name(char* name) {
  char def[9];
  default_vname(def);  // "V" and the first free number after NV
  std::string typed = def;
  for (;;) {
    setfillstyle(SOLID_FILL, 0);
    bar(0, helpArea.y, devmax_x, devmax_y);
    setFont(font1);
    setcolor(helpColor);
    const std::string line = "> " + typed + "_";
    outText(helpArea, LEFT_TEXT, line.c_str());
    const uint16_t key = pc::read_key();
    const int ch = key & 0xFF;
    if (ch == key::kEnter) break;
    if (ch == key::kEsc || key == 0x4400) return false;
    if (ch == key::kBackspace) {
      if (!typed.empty()) typed.pop_back();
    } else if (ch != 0 && typed.size() < 8) {
      typed += static_cast<char>(ch);
    }
  }
  std::snprintf(name, 9, "%s", typed.c_str());
  return true;
}

// Help and its warnings appear outside graphics mode, so the display must be reopened whatever
// help returns.
Action help_key() {
  closegraph();
  const int h = help("20");
  if (h == -3) warn1(lex(Lx::no_memory), 3);
  else if (h == -2) warn1(lex(Lx::help_topic_not_found), 3);
  else if (h == -1) warn1(lex(Lx::help_is_not_available), 3);
  return kReopen;
}

}  // namespace

int gethisterr() { return hist_err; }

// One key and what it does to the chart.
int kbdcommand(HistChart& c) {
  const uint16_t key = pc::read_key();
  // CL holds the character and is 0 for an extended key, whose code is then in CH. hist() still
  // reads CH after the display has closed.
  CL = key & 0xFF;
  CH = key >> 8;
  HistVar& front = c.v[c.front];
  if (CL == key::kEsc) {
    // With the normality test on, the first Esc only removes it and the next one leaves.
    if (single_category(c) && c.normal) {
      c.normal = false;
      hist_normal = 0;
      return kRedraw;
    }
    // A nonzero IND4 makes hist() offer the choice of variables again instead of ending the
    // command.
    IND4 = 1;
    return kLeaveDisplay;
  }
  if (CL == key::kTab) {
    if (single_category(c)) {
      c.order_mode = (c.order_mode + 1) % 4;
      hist_order_mode = c.order_mode;
      // The test was made for the previous order, so a new order switches it off.
      c.normal = false;
      hist_normal = 0;
      return kRedraw;
    }
    if (c.nvar == 2) {
      c.front = 1 - c.front;
      return kRedraw;
    }
    return kStay;
  }
  const bool less = CL == '-' || (CL == 0 && CH == key::kLeft);
  const bool more = CL == '+' || (CL == 0 && CH == key::kRight);
  if ((less || more) && all_continuous(c)) {
    const int k = c.k + (more ? 1 : -1);
    // The class count stays within 2 to 24 and never exceeds the number of values of the first
    // variable.
    if (k < kHistMinClasses || k > kHistMaxClasses || k > c.v[0].n) return kStay;
    recount(c, k);
    return kRedraw;
  }
  if (CL != 0) return kStay;
  switch (CH) {
    case key::kF1: return help_key();
    case key::kF2:
      closegraph();
      ref(V[front.var]->name);
      return kReopen;
    case key::kF3:
      closegraph();
      f2();
      return kReopen;
    case key::kF4:
      // Switches between the fitted axis and one alternative, which depends on the current
      // variable: mode 3 if it is continuous, the full range otherwise.
      hist_range_mode = hist_range_mode == 1 ? (front.cont ? 3 : 2) : 1;
      c.ratio = get_scale(c);
      return kRedraw;
    case key::kF5:
      hist_scale_mode = hist_scale_mode % 3 + 1;
      // The axis is a share of n, so with unequal n one scale of counts cannot serve both
      // variables: a share of 0.5 is 20 of 40 but 50 of 100. Counts are then passed over for
      // percent.
      if (hist_scale_mode == 1 && c.nvar == 2 && c.v[0].n != c.v[1].n) hist_scale_mode = 2;
      return kRedraw;
    case key::kF7:
      if (!single_category(c)) return kStay;
      c.normal = !c.normal;
      hist_normal = c.normal;
      return kRedraw;
    case key::kF8: {
      if (c.nvar != 1) return kStay;
      char name[9];
      if (ask_name(name)) {
        const int r = maincred(c, name);
        if (r != 0) beep();
      }
      // Needed even after a cancelled name, because the prompt was painted over the help line.
      return kRedraw;
    }
    case key::kF9:
      print(0, 0, graph::xmax, devmax_y);
      return kRedraw;
    case kSavePictureScan:
      save_picture();
      return kStay;
    case key::kAltX:
    case key::kF10:
      // Zero ends the command in hist(), which then checks CH for Alt-X to quit the program as
      // well.
      IND4 = 0;
      return kLeaveCommand;
    default: return kStay;
  }
}

bool histhgr(int count, const int* vars) {
  hist_err = 0;
  HistChart c;
  const int r = prepare_hgr(c, count, vars);
  if (r != 0) {
    hist_err = r;
    // Preparation can stop halfway, with the arrays of the first variable already reserved.
    freehgr(c);
    return false;
  }
  set_orders(c);
  c.order_mode = single_category(c) ? hist_order_mode : 0;
  // A single continuous variable starts with its curve on; a single category variable follows the
  // remembered setting.
  c.normal = c.nvar == 1 && (c.v[0].cont || hist_normal);
  if (hist_scale_mode == 1 && c.nvar == 2 && c.v[0].n != c.v[1].n) hist_scale_mode = 2;
  if (!open_chart_graphics()) {
    hist_err = 64;
    return false;
  }
  redraw(c);
  for (;;) {
    const int a = kbdcommand(c);
    if (a == kStay) continue;
    if (a == kRedraw) {
      redraw(c);
      continue;
    }
    if (a == kReopen) {
      if (!open_chart_graphics()) {
        hist_err = 64;
        return false;
      }
      redraw(c);
      continue;
    }
    // Both leaving actions end here; only IND4 tells the caller which one it was.
    closegraph();
    return true;
  }
}
