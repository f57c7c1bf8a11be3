// Decision tree (command 12): engines of the chain, the lift criterion and
// the predictor combinations.
#include "multivariate/determ_a.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/subcatal.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/tpcon.h"

namespace {

// Category index of var at obj, or IMISVAL when missing, past the
// variable's objects or outside its categories.
int cat_at(int var, int obj) {
  // Variables can differ in their number of objects, so an object index valid for one may lie past
  // the end of another. Such an object counts as missing rather than being read out of range.
  if (obj < 0 || obj >= static_cast<int>(V[var]->nval)) return IMISVAL;
  const int c = get_ival(var, obj);
  // Callers use the result directly as an array index or compare it with a category, so a stored
  // value outside 0..grd-1 must not get through.
  if (c < 0 || c >= V[var]->U.Q.grd) return IMISVAL;
  return c;
}

// One screen cell holds the character in its low byte and the colour attribute in its high byte.
// Columns outside the line are dropped, so form_derevo can draw a level without clipping each part
// itself.
void put(uint16_t* line, int width, int col, int ch, int attr) {
  if (col < 0 || col >= width) return;
  line[col] = static_cast<uint16_t>((ch & 0xFF) | (attr << 8));
}

}  // namespace

// Compacts the node in place and returns its new size. The write position cannot overtake the read
// position, and the surviving objects keep their order. Entries from kept onwards are leftovers,
// so the caller must store the result as the new m.
int dtree_filter(int* node, int m, int var, int cat) {
  int kept = 0;
  for (int i = 0; i < m; ++i)
    if (cat_at(var, node[i]) == cat) node[kept++] = node[i];
  return kept;
}

// counts needs room for all categories of var. Objects without a valid category are skipped, so
// the counts can add up to less than m.
void dtree_count(const int* node, int m, int var, int* counts) {
  const int g = V[var]->U.Q.grd;
  std::fill(counts, counts + g, 0);
  for (int i = 0; i < m; ++i) {
    const int c = cat_at(var, node[i]);
    if (c != IMISVAL) ++counts[c];
  }
}

// Picks the next variable of the automatic chain. For each candidate category the lift is the
// share of tcat among the objects in it minus the share of tcat in the whole table: 7 of 10
// objects against a base of 0.4 gives 0.3. Returns the variable with the largest lift, -1 when no
// candidate has a usable table, or -2 when the user leaves at the memory message.
int lamba(int target, int tcat, const int16_t* chain_vars, const int16_t* chain_cats, int k, int ncand,
          const int16_t* cand, int16_t* out_cat, double* out_lift) {
  online_help(lex(Lx::please_wait));
  const int n = V[target]->U.Q.grd;
  int mgr = 1;
  // One table, sized for the candidate with the most categories, serves all candidates in turn.
  for (int i = 0; i < ncand; ++i) mgr = std::max(mgr, V[cand[i]]->U.Q.grd);
  for (;;) {
    TrackedArray<double> tab(static_cast<size_t>(mgr) * n, "determ_a", __LINE__);
    TrackedArray<double> rm(mgr, "determ_a", __LINE__);
    TrackedArray<double> cm(n, "determ_a", __LINE__);
    if (!tab || !rm || !cm) {
      // Whatever part was obtained is given back before the message, so that the next attempt does
      // not compete with it for memory.
      tab.reset();
      rm.reset();
      cm.reset();
      warn(lex(Lx::no_memory));
      if (ifsmth(-1, "space") == 0) return -2;
      continue;
    }
    int best = -1;
    double best_lift = 0;
    double best_count = -1;
    int best_cat = 0;
    for (int i = 0; i < ncand; ++i) {
      const int p = cand[i];
      const int g = V[p]->U.Q.grd;
      // The result is read with the candidate's categories as rows and the target's as columns, n
      // cells per row, which is why element (j, tcat) sits at j * n + tcat.
      compcont(p, target, k + 2, chain_vars, chain_cats, tab.get());
      double total = 0;
      comp_margs(tab.get(), g, n, rm.get(), cm.get(), &total);
      // Without objects, or without any in the wanted target category, a candidate says nothing
      // about that category and the divisions below would have no base.
      if (total <= 0 || cm[tcat] <= 0) continue;
      const double base = cm[tcat] / total;
      for (int j = 0; j < g; ++j) {
        if (rm[j] <= 0) continue;
        const double njt = tab[static_cast<size_t>(j) * n + tcat];
        const double lift = njt / rm[j] - base;
        // The first usable row is taken whatever its lift, so a lift of zero still extends the
        // chain. On equal lifts the row with more objects of the target category wins, and on a
        // full tie the earlier one stays.
        if (best < 0 || lift > best_lift || (lift == best_lift && njt > best_count)) {
          best = p;
          best_lift = lift;
          best_count = njt;
          best_cat = j;
        }
      }
    }
    // The outputs are written only when something was found; with -1 the caller's values stay as
    // they were.
    if (best >= 0) {
      *out_cat = static_cast<int16_t>(best_cat);
      *out_lift = best_lift;
    }
    return best;
  }
}

// Draws one level as three lines of width cells: the bracket, the category names and the values. r
// is the left column of the parent's chosen cell. Display 1 shows shares in cells 8 wide,
// otherwise counts in cells 5 wide.
void form_derevo(uint16_t* lines, int width, int var, const int* counts, int g, int r, int display, int m,
                 int is_target) {
  const int w = display == 1 ? 8 : 5;
  uint16_t* bracket = lines;
  uint16_t* names = lines + width;
  uint16_t* values = lines + 2 * width;
  for (int c = 0; c < 3 * width; ++c) lines[c] = static_cast<uint16_t>(' ' | (0x71 << 8));
  // The last category is placed under the parent, or the level starts at column 0 when that leaves
  // too little room on the left. With w = 5, g = 3 and r = 20 the cells start at 10, 15 and 20;
  // with r = 5 they start at 0, 5 and 10. chain() repeats this formula to find the next parent, so
  // both must change together.
  const int s = std::max(0, r - w * (g - 1));
  put(bracket, width, s + 1, CORNLUP, 0x71);
  const int end = s + 3 + w * (g - 1);
  for (int c = s + 2; c < end; ++c) put(bracket, width, c, HBAR, 0x71);
  put(bracket, width, end, CORNRUP, 0x71);
  // The first and last categories hang from the corners, so only those between them get a joint.
  // With s = 10, w = 5 and g = 3 the corners are at 11 and 23 and the single joint at 18.
  for (int k = 1; k <= g - 2; ++k) put(bracket, width, s + 3 + w * k, JOINDN, 0x71);
  // The target is the root and has no parent to connect to.
  if (!is_target && r < width - 3) put(bracket, width, r + 2, JOINUP, 0x71);
  const char* cnm = V[var]->U.Q.cnm;
  for (int k = 0; k < g; ++k) {
    const int at = s + w * k;
    char name[5];
    // Category names are stored 13 bytes apart; each is cut or padded to exactly four characters,
    // so the loop below can read name[0] to name[3] without checking its length.
    std::snprintf(name, sizeof name, "%-4.4s", cnm + 13 * k);
    char value[16] = "";
    if (display == 1) {
      // A share of the node; an empty node has none to show.
      if (m > 0) std::snprintf(value, sizeof value, "%7.5f", static_cast<double>(counts[k]) / m);
    } else {
      std::snprintf(value, sizeof value, "%4d ", counts[k]);
    }
    for (int c = 0; c < w; ++c) {
      // The last column of a cell keeps the background colour and separates it from its neighbour.
      const int attr = c < w - 1 ? 0x17 : 0x71;
      const char nc = c < 4 ? name[c] : ' ';
      const char vc = c < static_cast<int>(std::strlen(value)) && c < w - 1 ? value[c] : ' ';
      put(names, width, at + c, nc, attr);
      put(values, width, at + c, vc, attr);
    }
  }
}

// Groups the objects by their combination of predictor categories, then counts each combination by
// target category. Returns 1 when done, 0 when poll stops the work and -1 without memory; after 0
// or -1 the contents of p are incomplete.
int dtree_patterns(int target, int k, const int16_t* preds, Patterns* p, bool (*poll)(int obj)) {
  const int n = V[target]->U.Q.grd;
  // A first guess at the number of patterns, doubled whenever it is full: 250 objects start with
  // room for 25. The minimum of 1 keeps the doubling working, since twice zero is still zero.
  int room = NO <= 30 ? NO : NO / 10;
  room = std::max(room, 1);
  p->count = 0;
  p->first = TrackedArray<int>(room, "determ_a", __LINE__);
  if (!p->first) return -1;
  // Two missing values compare as equal, so "missing" acts as one more category of a predictor.
  auto same = [&](int a, int b) {
    for (int i = 0; i < k; ++i)
      if (cat_at(preds[i], a) != cat_at(preds[i], b)) return false;
    return true;
  };
  // A pattern is not stored as a list of categories: its first object stands for it, and a search
  // compares the object with each of these representatives.
  auto find = [&](int obj) {
    for (int q = 0; q < p->count; ++q)
      if (same(p->first[q], obj)) return q;
    return -1;
  };
  // The first pass only finds the distinct patterns. The table of counts can be sized only when
  // their number is known, so the objects are gone through a second time.
  for (int j = 0; j < NO; ++j) {
    if (poll && !poll(j)) return 0;
    if (find(j) >= 0) continue;
    if (p->count == room) {
      TrackedArray<int> more(static_cast<size_t>(room) * 2, "determ_a", __LINE__);
      if (!more) return -1;
      std::copy(p->first.get(), p->first.get() + room, more.get());
      p->first = std::move(more);
      room *= 2;
    }
    p->first[p->count++] = j;
  }
  // The second pass increments size and bytcat without clearing them, so it depends on these
  // arrays starting at zero.
  p->size = TrackedArray<int>(p->count, "determ_a", __LINE__);
  p->bytcat = TrackedArray<int>(static_cast<size_t>(p->count) * n, "determ_a", __LINE__);
  p->best = TrackedArray<int>(n, "determ_a", __LINE__);
  p->bestp = TrackedArray<int>(n, "determ_a", __LINE__);
  p->occurs = TrackedArray<int>(n, "determ_a", __LINE__);
  if (!p->size || !p->bytcat || !p->best || !p->bestp || !p->occurs) return -1;
  for (int j = 0; j < NO; ++j) {
    if (poll && !poll(j)) return 0;
    const int q = find(j);
    if (q < 0) continue;
    ++p->size[q];
    // An object without a target category counts in its pattern only.
    const int c = cat_at(target, j);
    if (c != IMISVAL) ++p->bytcat[static_cast<size_t>(q) * n + c];
  }
  // For each target category: best is the largest count any pattern reaches, bestp that pattern
  // (the earlier one on a tie) and occurs the number of patterns with at least one such object. A
  // category without objects keeps bestp = -1, which readers must test before using it as an
  // index.
  for (int c = 0; c < n; ++c) {
    p->best[c] = 0;
    p->bestp[c] = -1;
    p->occurs[c] = 0;
    for (int q = 0; q < p->count; ++q) {
      const int v = p->bytcat[static_cast<size_t>(q) * n + c];
      if (v > 0) ++p->occurs[c];
      if (v > p->best[c]) {
        p->best[c] = v;
        p->bestp[c] = q;
      }
    }
  }
  return 1;
}

// ---------------------------------------------------------------------
// The command: mode menu, choices, the chain and its viewer.


namespace {


bool is_cat(int i) { return V[i]->scale[0] != 'c'; }

// Each dialogue keeps its own copy of the screen; without memory for it
// the refusal is said and the dialogue goes on, leaving its screen in place
// afterwards.
TrackedArray<unsigned char> save_screen() {
  // A text screen of 25 rows and 80 columns, with a character byte and an attribute byte per cell.
  TrackedArray<unsigned char> buf(80 * 25 * 2, "determ_a", __LINE__);
  if (buf) read_window(visible_page(), 1, 1, 25, 80, buf.get());
  else warn1(lex(Lx::no_memory), 3);
  return buf;
}
void restore_screen(const TrackedArray<unsigned char>& buf) {
  if (buf) write_window(visible_page(), 1, 1, 25, 80, buf.get());
}

// Mode menu: 1 hand-made tree, 2 automatic tree, 3 predictor combinations,
// 0 when the user leaves.
int ch_mode() {
  const TrackedArray<unsigned char> buf = save_screen();
  workarea_set();
  const int len = static_cast<int>(std::strlen(lex(Lx::predictors_chosen)));
  // Centres the menu by the length of its text: 30 characters start at column 25.
  const int x = (78 - len) / 2 + 1;
  set_window_attr(6, x - 2, 10, x + len + 1, 7, 1, 0);
  frame(6, x - 2, 10, x + len + 1);
  d_write(visible_page(), lex(Lx::predictors_chosen_one_level), 7, x);
  d_write(visible_page(), lex(Lx::best_predictors_chosen), 8, x);
  d_write(visible_page(), lex(Lx::predictors_chosen), 9, x);
  online_help(lex(Lx::choose_how_predictors));
  const int row = select(0, 7, x, 9, x + len, 7);
  restore_screen(buf);
  // The entries stand on screen rows 7 to 9, so subtracting 6 turns the chosen row into mode 1 to
  // 3.
  return row == 0 ? 0 : row - 6;
}

void refuse_objects(int var) {
  const std::string text = std::string(lex(Lx::different_number_of_objects_in)) + V[var]->name + "\"";
  warn(text.c_str());
  ifsmth(-1, " ");
}

// The working memory of one tree.
struct Tree {
  // mgr is the largest number of categories of any categorical variable and width the columns of a
  // picture line; both must be set before make(), which sizes the picture by width.
  int target = -1, tcat = 0, mode = 1, display = 2, mgr = 1, width = 8;
  int total = 0;                  // candidate variables at the start
  TrackedArray<int> cand;         // remaining candidates
  TrackedArray<int16_t> cand16;   // the same for the counting routines
  int ncand = 0;
  // Indexed by level. Level 0 is the target, whose category is kept in tcat instead of cats[0];
  // the predictors start at level 1.
  TrackedArray<int16_t> vars, cats;
  TrackedArray<double> lifts;
  TrackedArray<char> names;       // 9-byte slots per level
  // Object indices; only the first m belong to the current node.
  TrackedArray<int> node;
  int m = 0;
  TrackedArray<uint16_t> picture;  // 3 lines per level
  TrackedArray<char> objlist;      // lines of 80 characters
  int objlines = 0;
  int cell = 5;                    // one object number with its blank and comma
  int perline = 16;
  bool make(int levels, int no) {
    vars = TrackedArray<int16_t>(levels, "determ_a", __LINE__);
    cats = TrackedArray<int16_t>(levels, "determ_a", __LINE__);
    lifts = TrackedArray<double>(levels, "determ_a", __LINE__);
    names = TrackedArray<char>(static_cast<size_t>(levels) * 9, "determ_a", __LINE__);
    node = TrackedArray<int>(no, "determ_a", __LINE__);
    picture = TrackedArray<uint16_t>(static_cast<size_t>(levels) * 3 * width, "determ_a", __LINE__);
    // Numbers of four or more digits widen the cells so none is cut.
    int digits = 3;
    // With 12345 objects digits becomes 5, the cell 7 columns and a line holds 11 numbers; up to
    // 999 objects the cell stays at 5 and a line holds 16.
    for (int n = no; n >= 1000; n /= 10) ++digits;
    cell = digits + 2;
    perline = 80 / cell;
    // The extra line takes the incomplete last row: 33 objects at 16 per line need 3 lines.
    objlines = no / perline + 1;
    objlist = TrackedArray<char>(static_cast<size_t>(objlines) * 80 + 1, "determ_a", __LINE__);
    return vars && cats && lifts && names && node && picture && objlist;
  }
  // Eight characters of a variable name and the terminator.
  char* slot(int l) { return names.get() + 9 * l; }
  uint16_t* level(int l) { return picture.get() + static_cast<size_t>(l) * 3 * width; }
};

void write_objlist(Tree& t) {
  std::memset(t.objlist.get(), ' ', static_cast<size_t>(t.objlines) * 80);
  // Position of the i-th number: with 16 cells of 5 columns per line, i = 17 is the second cell of
  // the second line, offset 85.
  const auto place = [&](int i) { return static_cast<size_t>(i / t.perline) * 80 + (i % t.perline) * t.cell; };
  int written = 0;
  for (int i = 0; i < t.m; ++i) {
    char cell[24];
    // Objects are numbered from 1 on screen and from 0 in the node.
    std::snprintf(cell, sizeof cell, " %*d,", t.cell - 2, t.node[i] + 1);
    const size_t at = place(i);
    if (at + t.cell > static_cast<size_t>(t.objlines) * 80) break;
    std::memcpy(t.objlist.get() + at, cell, t.cell);
    written = i + 1;
  }
  // The last number is followed by no other, so its comma is blanked.
  if (written > 0) t.objlist[place(written - 1) + t.cell - 1] = ' ';
}

// Tree viewer over levels 0..levels-1. 62 (F4), MET (Enter) or 0.
int show_derevo(Tree& t, int levels) {
  wt();  // the tree is built: the hint label replaces the working notice
  const int w = t.display == 1 ? 8 : 5;
  // The picture lines are allocated for the wider cells; with counts only this part of them is in
  // use, which limits scrolling to the right.
  const int full = w * t.mgr;
  const int v = std::min(full, 64);
  const int lines = 3 * levels;
  bool wide = false;
  for (int l = 0; l < levels; ++l)
    if (v / w < V[t.vars[l]]->U.Q.grd) wide = true;
  const bool tall = lines > 18;
  if (wide || tall) {
    // The first four characters of the hint are reserved for scroll arrows. Codes 27, 26, 24 and
    // 25 show as left, right, up and down arrows in the PC character set, and are put in only for
    // directions that can scroll.
    std::string hint = lex(Lx::v_scroll_tree_f4_format_f7);
    while (hint.size() < 4) hint += ' ';
    if (wide) {
      hint[0] = 27;
      hint[1] = 26;
    }
    if (tall) {
      hint[2] = 24;
      hint[3] = 25;
    }
    online_help(hint.c_str());
  }
  int top = 0, left = 0;
  for (;;) {
    set_window_attr(4, 19, 21, 77, 0, 7, 0);
    set_window_attr(4, 1, 21, 18, 7, 1, 0);
    for (int i = 0; i < 18 && top + i < lines; ++i) {
      const int line = top + i;
      const int l = line / 3;
      if (line % 3 == 0) d_write(visible_page(), t.slot(l), 4 + i, 6);
      // The lift stands beside the names line in automatic mode. The target is skipped because its
      // stored 1.0 is no computed lift.
      if (line % 3 == 1 && t.mode == 2 && l > 0) {
        char num[32];
        ftoa(t.lifts[l], 5, num);
        d_write(visible_page(), num, 4 + i, 4);
      }
      const uint16_t* cells = t.level(l) + (line % 3) * t.width;
      for (int c = 0; c < v && left + c < t.width; ++c) {
        const uint16_t cell = cells[left + c];
        const char ch[2] = {static_cast<char>(cell & 0xFF), 0};
        fastWrite(ch, 4 + i, 14 + c, cell >> 8);
      }
    }
    // IND4 separates the two ways of leaving with 0: when it is set, chain() takes the key as a
    // step back, otherwise the command ends.
    if (ifsmth(-1, " ") == 0) return 0;
    if (CL == key::kEnter) return MET;
    // Function and arrow keys arrive with CL zero and their code in CH, so ordinary characters are
    // ignored here.
    if (CL != 0) continue;
    if (CH == key::kF4) return 62;
    if (CH == key::kF7) {
      const TrackedArray<unsigned char> buf = save_screen();
      workarea_set();
      online_help(lex(Lx::press_any_key_to_go_on));
      const char* head = lex(Lx::objects_of_tree);
      const int n = static_cast<int>(std::strlen(head));
      d_write(visible_page(), head, 1, std::max(1, (80 - n) / 2 + 1));
      const int r = rtext(0, 3, 1, 21, 80, t.objlines, t.objlist.get());
      if (r == 0 && !IND4) return 0;
      restore_screen(buf);
      continue;
    }
    // Vertical scrolling goes by whole levels of three lines. With 8 levels there are 24 lines, so
    // top stops at 6.
    if (tall && CH == key::kUp) top = std::max(0, top - 3);
    if (tall && CH == key::kDown) top = std::min(lines - 18 + (lines % 3 ? 3 - lines % 3 : 0), top + 3);
    // Horizontal scrolling goes by one cell, or by single columns when less than a cell is left.
    // With full = 100, v = 64 and w = 5, left runs up to 35 in steps of 5 and then to 36.
    if (CH == key::kLeft && left > 0) left -= left < w ? 1 : w;
    if (CH == key::kRight && left + v < full) left += full - (left + v) < w ? 1 : w;
  }
}

// Builds and shows the chain; the command's result, or -1 to go back to
// the predictors.
int chain(Tree& t) {
  // Switching the format changes every cell width and value, so the tree is rebuilt from the root.
  // Levels up to view_level reuse their stored variables, and those before it also reuse their
  // categories without showing anything. Zero means no rebuilding is under way.
  int view_level = 0;  // while rebuilding: the level to come back to
  int nvars = 0;       // levels with a stored variable
  int origin[400];     // remembered candidate places
  for (;;) {
    const int w = t.display == 1 ? 8 : 5;
    process();
    for (size_t c = 0; c < t.picture.size(); ++c) t.picture[c] = static_cast<uint16_t>(' ' | (0x71 << 8));
    t.m = NO;
    for (int i = 0; i < NO; ++i) t.node[i] = i;
    const VARREF* tv = V[t.target];
    TrackedArray<int> counts(t.mgr, "determ_a", __LINE__);
    if (!counts) {
      warn(lex(Lx::no_memory));
      return ifsmth(-1, "space") == 0 && !IND4 ? 0 : MET;
    }
    for (int k = 0; k < tv->U.Q.grd; ++k) counts[k] = static_cast<int>(tv->U.Q.freq[k] * NO + 0.5);
    t.vars[0] = static_cast<int16_t>(t.target);
    t.lifts[0] = 1.0;
    std::snprintf(t.slot(0), 9, "%s", tv->name);
    form_derevo(t.level(0), t.width, t.target, counts.get(), tv->U.Q.grd, 0, t.display, t.m, 1);
    // The node is narrowed to the target category before the first predictor, so the counts of all
    // lower levels concern only objects of that category.
    t.m = dtree_filter(t.node.get(), t.m, t.target, t.tcat);
    int r = w * t.tcat;
    if (r >= t.width) r = (t.mgr - 1) * w;
    int l = 1;
    bool restart = false;
    while (!restart) {
      write_objlist(t);
      const bool replay = l < view_level;
      bool finished = false;
      bool last = false;
      int16_t lcat = 0;
      double lift = 0;
      int var = -1;
      // The level's variable.
      if (l <= nvars && l <= view_level) {
        // A stored variable was already taken out of the candidates, so the removal below must not
        // run for it again.
        var = t.vars[l];
      } else {
        for (;;) {
          if (t.mode == 2) {
            for (int i = 0; i < t.ncand; ++i) t.cand16[i] = static_cast<int16_t>(t.cand[i]);
            // Slot 0 is the target and is passed on its own; the conditions are the l - 1
            // predictors already chosen. Unlike the node, these tables cover all target
            // categories, which the lift needs for its base.
            var = lamba(t.target, t.tcat, t.vars.get() + 1, t.cats.get() + 1, l - 1, t.ncand, t.cand16.get(), &lcat,
                        &lift);
            if (var == -2) return IND4 ? -1 : 0;
            if (var == -1) finished = true;
          } else if (t.ncand == 1) {
            var = t.cand[0];
          } else {
            online_help(lex(Lx::choose_predictor_for_level));
            char name[1][9] = {};
            const int k = subcatal(0, name, 1, 'q', t.cand.get(), t.ncand);
            if (k == 0) return 0;
            if (k < 0) {
              if (yes_no(lex(Lx::do_you_want_to_leave)) == 1) return MET;
              continue;
            }
            var = searchname(name[0]);
            if (var < 0) continue;
          }
          if (var >= 0 && static_cast<int>(V[var]->nval) != NO) {
            refuse_objects(var);
            // The same criterion would pick the same variable again, so asking once more is
            // pointless.
            if (t.mode == 2) return 0;
            continue;
          }
          break;
        }
        if (var >= 0) {
          t.vars[l] = static_cast<int16_t>(var);
          nvars = l;
          int at = 0;
          while (at < t.ncand && t.cand[at] != var) ++at;
          // The place is remembered so that undoing this level can put the variable back where it
          // was and keep the candidates in their order.
          origin[l] = at;
          for (int i = at; i + 1 < t.ncand; ++i) t.cand[i] = t.cand[i + 1];
          --t.ncand;
          if (t.mode == 2) {
            t.cats[l] = lcat;
            t.lifts[l] = lift;
          }
        }
      }
      if (var >= 0) std::snprintf(t.slot(l), 9, "%s", V[var]->name);
      // During a rebuild the candidates may be used up already at the upper levels, so an empty
      // list ends the chain only at the last stored level.
      last = var >= 0 && (t.ncand == 0 && !(l < nvars));
      if (var >= 0 && l == nvars && t.ncand == 0) last = true;
      int s = 0;
      if (!finished) {
        const int g = V[var]->U.Q.grd;
        dtree_count(t.node.get(), t.m, var, counts.get());
        uint16_t* prev = t.level(l - 1);
        // Marks the chosen category in the level above by changing the attribute of its name and
        // value; the characters and the separating column stay.
        for (int c = r; c < r + w - 1 && c < t.width; ++c)
          for (int line = 1; line <= 2; ++line) {
            uint16_t& cell = prev[line * t.width + c];
            cell = static_cast<uint16_t>((cell & 0xFF) | (0x1F << 8));
          }
        s = std::max(0, r - w * (g - 1));
        form_derevo(t.level(l), t.width, var, counts.get(), g, r, t.display, t.m, 0);
      }
      // When no further variable was found, level l was not drawn, so only the levels before it
      // are shown.
      const int shown = finished ? l : l + 1;
      int cat = 0;
      for (;;) {
        // A hand-made tree is shown after each new level so the user can choose a category; the
        // automatic one appears only when it is complete.
        const bool show = (t.mode == 1 && !replay) || last || finished;
        if (show) {
          online_help(lex(finished || (t.mode == 1 && last) ? Lx::chain_is_complete_enter_build : Lx::choose_next_predictor_enter));
          const int code = show_derevo(t, shown);
          if (code == 0) {
            if (!IND4) return 0;
            // The automatic chain would only be found again: back to the
            // predictors instead.
            if (t.mode == 2) return -1;
            if (finished || var < 0) return MET;
            // The variable goes back to its place and the level is chosen again.
            const int at = origin[l];
            // Undoes the removal: the later candidates move up by one and the variable returns to
            // its old place. Lowering nvars then makes the check after this loop choose the level
            // anew.
            for (int i = t.ncand; i > at; --i) t.cand[i] = t.cand[i - 1];
            t.cand[at] = var;
            ++t.ncand;
            nvars = l - 1;
            view_level = 0;
            for (int c = 0; c < 3 * t.width; ++c) t.level(l)[c] = static_cast<uint16_t>(' ' | (0x71 << 8));
            break;
          }
          if (code == 62) {
            t.display = t.display == 1 ? 2 : 1;
            // The current level becomes the target of the rebuild: the levels above it are
            // replayed silently and this one is shown again.
            view_level = l;
            restart = true;
            break;
          }
          if (last || finished) return MET;
        }
        if (t.mode == 1 && !replay) {
          int16_t c16 = 0;
          if (fixcats(1, t.slot(l), &c16, 7, 35) == 0) {
            // Stepping back from the category list returns to the tree, where the user can undo
            // the level or change the format.
            if (IND4) continue;
            return 0;
          }
          t.cats[l] = c16;
        }
        cat = t.cats[l];
        break;
      }
      if (restart) break;
      if (l > nvars) continue;  // the level is chosen again
      // The replay has reached the level being viewed; from here on new levels are chosen
      // normally.
      if (l >= view_level) view_level = 0;
      // The chosen cell becomes the parent position of the next level: s = 10, w = 5 and category
      // 2 give column 20.
      r = w * cat + s;
      if (r >= t.width) r = (t.mgr - 1) * w;
      t.m = dtree_filter(t.node.get(), t.m, var, cat);
      ++l;
      // At most one level per candidate can follow the target, which keeps l inside the arrays
      // sized by make().
      if (l > t.total) return MET;
    }
  }
}

// The progress display of dtree_patterns: shows the object number beside its label and returns
// false once a stop is requested. The pattern search goes over the objects twice, so the number
// runs through twice.
bool poll_patterns(int obj) {
  char num[16];
  std::snprintf(num, sizeof num, "%d", obj + 1);
  d_write(visible_page(), num, 23, 31 + static_cast<int>(std::strlen(lex(Lx::object))));
  return stopit() == 0;
}

void parade(const Patterns& p, int target, int k, const int16_t* preds, int c) {
  const VARREF* tv = V[target];
  // The box grows by a line for every three predictors and stays roughly centred: one predictor
  // gives rows 7 to 18, 33 predictors rows 2 to 24. More would not fit on a screen of 25 rows.
  const int d = (11 - k / 3) / 2;
  const int top = d + 2, bottom = d + 13 + k / 3;
  set_window_attr(top, 3, bottom, 78, 7, 1, 0);
  frame(top, 3, bottom, 78);
  char line[256];
  const int valid = static_cast<int>(tv->nval) - tv->nmis;
  const int ccount = static_cast<int>(tv->U.Q.freq[c] * valid + 0.5);
  auto pct = [](double a, double b) { return b > 0 ? 100.0 * a / b : 0.0; };
  std::snprintf(line, sizeof line, "%s = %s", tv->name, tv->U.Q.cnm + 13 * c);
  d_write(visible_page(), line, d + 3, 5);
  std::string head = lex(Lx::objects_tail);
  char nums[128];
  std::snprintf(nums, sizeof nums, lex(Lx::count_of_total_percent), ccount, NO, tv->U.Q.freq[c] * 100);
  head += nums;
  d_write(visible_page(), head.c_str(), d + 3, 5 + static_cast<int>(std::strlen(line)) + 1);
  std::snprintf(line, sizeof line, "%s %d", lex(Lx::number_of_patterns), p.occurs[c]);
  d_write(visible_page(), line, d + 4, 5);
  draw_hline(d + 5, 4, 77, 0x17);
  d_write(visible_page(), lex(Lx::best_pattern_of_predictors), d + 6, 5);
  // A category without objects has no best pattern; only the heading part is shown for it.
  const int q = p.bestp[c];
  if (q < 0) return;
  for (int i = 0; i < k; ++i) {
    // The pattern's categories are read from the object that represents it, so a predictor missing
    // there is shown with its missing-value label.
    const int obj = p.first[q];
    const int val = cat_at(preds[i], obj);
    std::snprintf(line, sizeof line, "%s = %s", V[preds[i]]->name,
                  val == IMISVAL ? V[preds[i]]->miss : V[preds[i]]->U.Q.cnm + 13 * val);
    // Three predictors per line, 24 columns apart: the fifth (i = 4) stands one line down at
    // column 29.
    d_write(visible_page(), line, d + 8 + i / 3, 5 + 24 * (i % 3));
  }
  const int row = d + 9 + (k - 1) / 3;
  // Three ratios of the best pattern: how common it is among all objects, how much of the target
  // category it covers, and how much of the pattern falls in that category.
  struct Out {
    Lx text;
    int a, b;
  } outs[] = {{Lx::objects_with_pattern, p.size[q], NO},
              {Lx::objects_of_category_with_it, p.best[c], ccount},
              {Lx::objects_of_pattern_in_category, p.best[c], p.size[q]}};
  for (int i = 0; i < 3; ++i) {
    d_write(visible_page(), lex(outs[i].text), row + i, 5);
    std::snprintf(nums, sizeof nums, lex(Lx::count_of_total_percent), outs[i].a, outs[i].b, pct(outs[i].a, outs[i].b));
    fastWrite(nums, row + i, 48, 0x1B);
  }
}

// Mode 3: counts the patterns once, then lets the user page through the target categories. Returns
// MET after a step back and 0 when the user leaves, stops the counting or memory is refused.
int predcomb(int target, int k, const int16_t* preds) {
  online_help(lex(Lx::please_wait));
  process();
  d_write(visible_page(), lex(Lx::object), 23, 30);
  online_help(lex(Lx::computing_esc_stop));
  Patterns p;
  const int r = dtree_patterns(target, k, preds, &p, poll_patterns);
  if (r < 0) {
    warn1(lex(Lx::no_memory), 3);
    return 0;
  }
  if (r == 0) return 0;
  // The counting is over: its progress line and the working notice go.
  clear_text_window(SCR, 23, 1, 23, 80);
  wt();
  int c = 0;
  const int n = V[target]->U.Q.grd;
  const TrackedArray<unsigned char> buf = save_screen();
  for (;;) {
    parade(p, target, k, preds, c);
    online_help(lex(Lx::up_down_previous_or_next));
    if (ifsmth(-1, " ") == 0) {
      restore_screen(buf);
      return IND4 ? MET : 0;
    }
    // Paging reuses the finished counts; only c changes, and it stays put at the first and last
    // category.
    if (CL != 0) continue;
    if (CH == key::kUp || CH == key::kPgUp) {
      if (c == 0) blah(); else --c;
    } else if (CH == key::kDown || CH == key::kPgDn) {
      if (c + 1 >= n) blah(); else ++c;
    }
    restore_screen(buf);
  }
}

}  // namespace

// Runs the dialogue as nested loops: mode, target variable, target category, predictors. Stepping
// back generally returns to the enclosing loop, while a plain exit leaves the command with 0. A
// result of -1 from chain() asks for the predictors again.
int determ_a() {
  if (nql() < 2) {
    warn(lex(Lx::not_enough_suitable_variables));
    return ifsmth(-1, " ") == 0 ? 0 : MET;
  }
  const int saved_no = NO;
  // NO is a global that this command sets to the number of objects of the chosen target; the
  // destructor puts the old value back on every return path.
  struct RestoreNo {
    int no;
    ~RestoreNo() { NO = no; }
  } restore_no{saved_no};
  Tree t;
  int ncat = 0;
  for (int i = 0; i < NV; ++i)
    if (is_cat(i)) {
      // The maxima over all categorical variables size the memory once, so it suffices for any
      // target chosen later, including after going back.
      t.mgr = std::max(t.mgr, V[i]->U.Q.grd);
      NO = std::max(NO, static_cast<int>(V[i]->nval));
      ++ncat;
    }
  // Eight columns per category is the wider of the two formats, so switching the display needs no
  // new picture.
  t.width = t.mgr * 8;
  t.cand = TrackedArray<int>(ncat, "determ_a", __LINE__);
  t.cand16 = TrackedArray<int16_t>(ncat, "determ_a", __LINE__);
  TrackedArray<int> all(ncat, "determ_a", __LINE__);
  if (!t.cand || !t.cand16 || !all || !t.make(ncat + 1, NO)) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, "space") == 0 && !IND4 ? 0 : MET;
  }
  for (;;) {
    workarea_set();
    t.mode = ch_mode();
    if (t.mode == 0) return IND4 ? MET : 0;
    for (bool back_to_mode = false; !back_to_mode;) {
      online_help(lex(Lx::choose_target_variable));
      char tname[1][9] = {};
      const int k = catal(0, tname, 1, 'q');
      if (k <= 0) {
        if (k < 0 && IND4) break;
        if (k < 0) break;
        return 0;
      }
      t.target = searchname(tname[0]);
      if (t.target < 0) continue;
      // From here on NO is the target's number of objects, and predictors must match it.
      NO = static_cast<int>(V[t.target]->nval);
      int na = 0;
      for (int i = 0; i < NV; ++i)
        if (is_cat(i) && i != t.target) all[na++] = i;
      for (;;) {  // the target category
        // Predictor combinations are counted for all target categories at once, so mode 3 asks for
        // none.
        if (t.mode != 3) {
          int16_t c16 = 0;
          std::snprintf(t.slot(0), 9, "%s", V[t.target]->name);
          if (fixcats(1, t.slot(0), &c16, 7, 30) == 0) {
            if (IND4) break;
            return 0;
          }
          t.tcat = c16;
        }
        bool back = false;
        for (;;) {  // the predictors
          t.ncand = 0;
          // The hand-made tree starts with every other categorical variable as a candidate;
          // chain() asks for one at each level and checks its number of objects then.
          if (t.mode == 1) {
            for (int i = 0; i < na; ++i) t.cand[t.ncand++] = all[i];
          } else {
            online_help(lex(Lx::choose_predictor_variables));
            // The limit of 33 matches the window of parade(), which fills the screen with that
            // many predictors.
            const int wmax = t.mode == 3 ? 33 : NV - 1;
            // The name slots after the target's serve as the buffer for the chosen names. They are
            // turned into indices below, before chain() fills the slots with the names of its
            // levels.
            char(*slots)[9] = reinterpret_cast<char(*)[9]>(t.names.get() + 9);
            const int kk = subcatal(0, slots, 1000 + wmax, 'q', all.get(), na);
            if (kk == 0) return 0;
            if (kk < 0) {
              if (t.mode == 3) continue;
              back = true;
              break;
            }
            bool ok = true;
            for (int i = 0; i < kk && ok; ++i) {
              const int v = searchname(slots[i]);
              if (v < 0) continue;
              // All variables must describe the same objects, as one object index is used for
              // every one of them; a mismatch discards the whole selection and asks again.
              if (static_cast<int>(V[v]->nval) != NO) {
                refuse_objects(v);
                ok = false;
              }
              t.cand[t.ncand++] = v;
            }
            if (!ok) continue;
          }
          if (t.mode == 3) {
            for (int i = 0; i < t.ncand; ++i) t.cand16[i] = static_cast<int16_t>(t.cand[i]);
            return predcomb(t.target, t.ncand, t.cand16.get());
          }
          t.total = t.ncand;
          t.display = 2;
          const int r = chain(t);
          if (r == -1) continue;
          return r;
        }
        if (back) {
          if (t.mode == 3) break;
          continue;
        }
      }
      back_to_mode = false;
    }
  }
}
