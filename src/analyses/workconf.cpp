// workconf: the panes of the log-linear workbench. The variable pane
// builds configurations from marked variables, the model pane browses and
// deletes configurations, the configuration pane browses their effects.
#include "analyses/workconf.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/globals.h"
#include "shell/globals.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/pop_menu.h"
#include "ui/primit1.h"
#include "ui/screen.h"

namespace {

// Draws the three panes of the workbench and runs a key loop for each. The loops share one
// LlaBench: marked variables become a configuration on Enter, the current configuration determines
// the effects shown, and the effect pane browses those. Each loop returns the pane to go to next
// or kLlaLeave, and Tab leads from variables to model to effects and back. After a change to the
// model the menu bits, the model list and the configuration pane are refreshed, in that order. The
// bench must be opened before a loop runs.
const char kDoubleFrame[9] = "\xC9\xBB\xCD\xC8\xBC\xCD\xBA\xBA";

// Corners in screen columns (x) and rows (y), both ends included, so the width is x2 - x1 + 1.
struct Rect {
  int x1, y1, x2, y2;
};
constexpr Rect kMain{2, 3, 79, 22};
constexpr Rect kVarPane{4, 4, 25, 21};
constexpr Rect kModelPane{38, 4, 76, 12};
constexpr Rect kModelBox{40, 6, 74, 11};
constexpr Rect kConfPane{38, 14, 76, 21};
constexpr Rect kConfBox{40, 18, 74, 20};


void put(int row, int col, const std::string& text, int attr) { fastWrite(text.c_str(), row, col, attr); }

// Both columns are blanked. x2 must not be below x1 - 1, or the length turns into a huge unsigned
// number.
void blank(int row, int x1, int x2) { put(row, x1, std::string(static_cast<size_t>(x2 - x1 + 1), ' '), kMainAttr); }

// At most five variables and never all of them: with 4 variables 3 may be marked, with 8 variables
// 5.
int max_marks(const LlaTable& t) { return t.m - 1 < 5 ? t.m - 1 : 5; }

std::string letters(const LlaTable& t, uint16_t mask) {
  char buf[16];
  std::string s = str_conf(t.m, mask, buf, 10);
  // Keeps the text up to the first blank; with no blank in it the whole string is returned.
  return s.substr(0, s.find(' '));
}

// The conditional tables of the variables of mask over a saved screen.
// 0 when the viewer was left for good.
int show_table(const LlaTable& t, uint16_t mask) {
  int16_t vars[kLlaMaxVars];
  int n = 0;
  for (int k = 0; k < t.m; ++k)
    if (lla_has(t.m, mask, k)) vars[n++] = t.v[k].var;
  // One variable gives a message and 1, so the calling pane carries on; a 0 from the viewer is
  // passed up and ends the workbench.
  if (n < 2) {
    warn1(lex(Lx::single_variable_has_no_table), 3);
    return 1;
  }
  SavedRect saved(1, 1, 25, 80);
  const int r = table(n, vars);
  saved.restore();
  return r;
}

// Masks laid out in columns of rows entries, width characters wide, in
// the box interior rows y1.., columns x1..x2; the current one highlighted.
void draw_masks(const LlaTable& t, const uint16_t* masks, int count, int current, int first_col, int rows,
                int y1, int x1, int x2, int width) {
  // The whole area is blanked first, because the loop below returns at the end of the list and
  // would otherwise leave old entries standing.
  for (int r = 0; r < rows; ++r) blank(y1 + r, x1, x2);
  const int cols = (x2 - x1 + 1) / width;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      // Entries run down a column before going right. With 4 rows and first_col 1, the third row
      // of the first visible column shows entry 6.
      const int i = (first_col + c) * rows + r;
      if (i >= count) return;
      std::string s = letters(t, masks[i]);
      // Pads or cuts to width - 1 characters, which leaves one blank between columns.
      s.resize(static_cast<size_t>(width - 1), ' ');
      put(y1 + r, x1 + c * width, s, i == current ? 0x67 : kMainAttr);
    }
}

// Keep the column of the current entry visible.
void scroll_to(int current, int rows, int visible_cols, int* first_col) {
  const int col = current / rows;
  if (col < *first_col) *first_col = col;
  // Scrolls no further than needed: with 8 visible columns starting at 0, an entry in column 8
  // makes column 1 the first.
  if (col >= *first_col + visible_cols) *first_col = col - visible_cols + 1;
  if (*first_col < 0) *first_col = 0;
}

int highest_order(const LlaTable& t) {
  // Starting at 1 keeps the column width at 2 or more even for an empty model, so the width can be
  // used as a divisor.
  int h = 1;
  for (int i = 0; i < t.nconf; ++i)
    if (bitsum(t.conf[i].mask) > h) h = bitsum(t.conf[i].mask);
  return h;
}

// Moves of the browsing panes over count entries laid in columns of rows.
// Returns the new index.
int browse_move(int cur, int count, int rows, int scan) {
  // count must be above 0, since End returns count - 1. The callers leave their loops or return
  // before browsing an empty list.
  switch (scan) {
    case key::kUp: return cur > 0 ? cur - 1 : cur;
    case key::kDown: return cur + 1 < count ? cur + 1 : cur;
    case key::kLeft: return cur - rows >= 0 ? cur - rows : cur;
    // When the next column is shorter, the move goes to the last entry. With 10 entries in rows of
    // 4, Right from 7 gives 9, while from 8, already in the last column, it stays.
    case key::kRight: return cur + rows < count ? cur + rows : (cur / rows < (count - 1) / rows ? count - 1 : cur);
    case key::kHome: return 0;
    case key::kEnd: return count - 1;
    case key::kPgUp: return cur - rows >= 0 ? cur - rows : 0;
    case key::kPgDn: return cur + rows < count ? cur + rows : count - 1;
    default: return cur;
  }
}

// Copies of the effect masks for drawing.
void draw_effects(LlaBench& b) {
  const LlaTable& t = b.t;
  // The width is taken from the first effect alone, so an effect with more letters than that one
  // would be cut when drawn.
  const int width = (t.neff ? bitsum(t.eff[0]) : 1) + 1;
  const int cols = (kConfBox.x2 - kConfBox.x1 - 1) / width;
  scroll_to(t.cur_eff, 1, cols, &b.eff_first);
  draw_masks(t, t.eff, t.neff, t.cur_eff, b.eff_first, 1, kConfBox.y1 + 1, kConfBox.x1 + 1, kConfBox.x2 - 1, width);
  flow(t.neff, t.cur_eff, kConfBox.y1 + 1, kConfBox.y2 - 1, kConfBox.x2, kMainAttr);
}

}  // namespace

// After ifsmth left without Esc: an Alt hot key leaves the workbench at
// once (CL and CH stay, so the command loop runs its command); F10 asks
// first.
int lla_leave() {
  // Reads the key left in CL and CH by the last wait, so it must be called before another key is
  // read. A result of -1 means the pane goes on.
  if (CL != 0 || CH != 0) return kLlaLeave;
  return lla_exit_quest() == 1 ? kLlaLeave : -1;
}

// A double frame shows the pane that has the keys, a single one the others. Titles are written
// after the frame because they stand on its top line; 22 and 39 are the pane widths used to centre
// them.
void mark_pane(LlaBench& b, int pane, bool active) {
  const char* frame_chars = active ? kDoubleFrame : kSingleFrame;
  switch (pane) {
    case kPaneVars:
      DrawFrame(kVarPane.x1, kVarPane.y1, kVarPane.x2, kVarPane.y2, kMainAttr, frame_chars);
      draw_hline(6, kVarPane.x1, kVarPane.x2, kMainAttr);
      draw_hline(17, kVarPane.x1, kVarPane.x2, kMainAttr);
      put(kVarPane.y1, kVarPane.x1 + (22 - static_cast<int>(std::strlen(lex(Lx::variables_title)))) / 2, lex(Lx::variables_title), kMainAttr);
      break;
    case kPaneModel:
      DrawFrame(kModelPane.x1, kModelPane.y1, kModelPane.x2, kModelPane.y2, kMainAttr, frame_chars);
      put(kModelPane.y1, kModelPane.x1 + (39 - static_cast<int>(std::strlen(lex(Lx::model_title)))) / 2, lex(Lx::model_title), kMainAttr);
      break;
    case kPaneConf: {
      DrawFrame(kConfPane.x1, kConfPane.y1, kConfPane.x2, kConfPane.y2, kMainAttr, frame_chars);
      std::string title = lex(Lx::configuration);
      // The title names the current configuration, so t.cur must be valid when this pane is drawn.
      if (b.t.nconf > 0) title += letters(b.t, b.t.conf[b.t.cur].mask);
      put(kConfPane.y1, kConfPane.x1 + (39 - static_cast<int>(title.size())) / 2, title, kMainAttr);
      break;
    }
    default: break;
  }
}

void update_disabled(LlaBench& b) {
  // Only the bits in kMenuNeedsModel are worked out afresh; other bits already set stay set. The
  // call is therefore needed whenever the number of configurations may have changed.
  b.disabled = static_cast<uint16_t>(b.disabled & ~kMenuNeedsModel);
  if (b.t.nconf == 0) b.disabled |= kMenuNeedsModel;
  if (!b.t.full.obs) b.disabled |= 1u << 9;
}

void draw_conf_menu(LlaBench& b) {
  const LlaTable& t = b.t;
  for (int k = 0; k < 10; ++k) {
    const int row = 7 + k;
    // All ten rows are written each time, those beyond the last variable as blanks.
    if (k >= t.m) {
      blank(row, 5, 24);
      continue;
    }
    char line[21];
    std::snprintf(line, sizeof line, " %c \xB3 %-15.15s", 'A' + k, V[t.v[k].var]->name);
    // The name starts at offset 5, so 8 of its characters stand before this second separator. The
    // category count goes to offsets 17 to 19, and one of 1000 or more is left out because it
    // needs a fourth place.
    line[13] = '\xB3';
    if (t.v[k].g < 1000) {
      char num[8];
      std::snprintf(num, sizeof num, "%3d", t.v[k].g);
      std::memcpy(line + 17, num, 3);
    }
    const bool marked = lla_has(t.m, b.marked, k);
    const int attr = k == b.bar ? (marked ? 0x6C : 0x67) : (marked ? 0x14 : kMainAttr);
    put(row, 5, line, attr);
  }
}

void init_var_pane(LlaBench& b) {
  mark_pane(b, kPaneVars, false);
  put(5, 5, std::string(20, ' '), kMainAttr);
  put(5, 7, lex(Lx::name_column), kMainAttr);
  const int w = static_cast<int>(std::strlen(lex(Lx::categories_column)));
  // Right-aligns the heading to end in column 24: 4 letters start at column 21, while 10 or more
  // are cut to 10 and start at 15.
  put(5, w < 10 ? 25 - w : 15, std::string(lex(Lx::categories_column)).substr(0, 10), kMainAttr);
  draw_conf_menu(b);
  char buf[21];
  put(18, 5, make_string(buf, lex(Lx::objects_count_label), 20, b.t.n), kMainAttr);
  put(19, 5, make_string(buf, lex(Lx::cells), 20, b.t.full.cells), kMainAttr);
  put(20, 5, make_string(buf, lex(Lx::empty_cells), 20, b.t.full.nulls), kMainAttr);
}

void draw_model(LlaBench& b) {
  LlaTable& t = b.t;
  const int rows = kModelBox.y2 - kModelBox.y1 - 1;
  const int width = highest_order(t) + 1;
  const int cols = (kModelBox.x2 - kModelBox.x1 - 1) / width;
  // draw_masks needs the masks side by side, so they are copied out of the configuration records.
  // One element is requested even for an empty model.
  TrackedArray<uint16_t> masks(static_cast<size_t>(t.nconf > 0 ? t.nconf : 1), "workconf", __LINE__);
  if (!masks) {
    warn1(lex(Lx::no_memory), 3);
    return;
  }
  for (int i = 0; i < t.nconf; ++i) masks[i] = t.conf[i].mask;
  scroll_to(t.cur, rows, cols, &b.model_first);
  draw_masks(t, masks.get(), t.nconf, t.cur, b.model_first, rows, kModelBox.y1 + 1, kModelBox.x1 + 1,
             kModelBox.x2 - 1, width);
  flow(t.nconf, t.cur, kModelBox.y1 + 1, kModelBox.y2 - 1, kModelBox.x2, kMainAttr);
}

void init_model_pane(LlaBench& b) {
  mark_pane(b, kPaneModel, false);
  DrawFrame(kModelBox.x1, kModelBox.y1, kModelBox.x2, kModelBox.y2, kMainAttr, kSingleFrame);
  draw_model(b);
}

void init_conf_pane(LlaBench& b) {
  // Cleared before the frame and box are drawn, so nothing of the previous configuration remains.
  for (int r = kConfPane.y1 + 1; r < kConfPane.y2; ++r) blank(r, kConfPane.x1 + 1, kConfPane.x2 - 1);
  mark_pane(b, kPaneConf, false);
  DrawFrame(kConfBox.x1, kConfBox.y1, kConfBox.x2, kConfBox.y2, kMainAttr, kSingleFrame);
  put(kConfBox.y1 - 1, kConfBox.x1, lex(Lx::effects), kMainAttr);
}

// Rebuilds the configuration pane and the effect list from t.cur. With no configuration neff
// becomes 0, which keeps confconf from starting on old effects.
void show_curr_conf(LlaBench& b) {
  LlaTable& t = b.t;
  init_conf_pane(b);
  if (t.nconf == 0) {
    t.neff = 0;
    return;
  }
  LlaConf& c = t.conf[t.cur];
  char buf[36];
  const int cells = def1_conf_size(t, c);
  put(15, 40, make_string(buf, lex(Lx::cells_label), 35, cells), kMainAttr);
  // A negative size means too large: the observed table is not built, but the effects are still
  // listed, as they need only the mask.
  if (cells < 0) {
    c.cells = 0;
    warn1(lex(Lx::configuration_is_too_large), 100);
  } else {
    // The observed table is built on the first display and kept in the configuration, so later
    // visits reuse it. If building fails, -1 is passed in place of the empty-cell count.
    if (!c.obs && define_obs_conf(t, c) < 0) warn1(lex(Lx::no_memory), 3);
    put(16, 40, make_string(buf, lex(Lx::empty_cells), 35, c.obs ? c.nulls : -1), kMainAttr);
  }
  if (def_effects(t, c.mask) < 0) {
    warn1(lex(Lx::no_memory), 3);
    t.neff = 0;
  }
  b.eff_first = 0;
  draw_effects(b);
}

int open_bench(LlaBench& b) {
  b.main = set_window(kMain.x1, kMain.y1, kMain.x2, kMain.y2, 1, 7, 0);
  // Nothing has been drawn at this point, so the caller gets 0 with no pane to remove.
  if (!b.main) return 0;
  init_window(b.main, kSingleFrame, kMainAttr, 0);
  init_var_pane(b);
  init_model_pane(b);
  show_curr_conf(b);
  update_disabled(b);
  return 1;
}

void del_win(LlaBench& b) {
  if (b.main) del_window(b.main);
  // Clearing the pointer makes a second call do nothing.
  b.main = nullptr;
}

int selectconf(LlaBench& b) {
  LlaTable& t = b.t;
  mark_pane(b, kPaneVars, true);
  int result = kPaneMenu;
  for (;;) {
    draw_conf_menu(b);
    online_help(lex(Lx::letter_or_ins_mark_variable));
    if (ifsmth(-1, " ") == 0) {
      // IND4 tells Esc from the other ways out of the key wait: Esc returns to the menu, the
      // others go through lla_leave.
      if (IND4) break;
      if (lla_leave() == kLlaLeave) {
        result = kLlaLeave;
        break;
      }
      continue;
    }
    int toggle = -1;
    int hold = 0;
    if (CL == key::kEnter) {
      if (b.marked) {
        // The set is kept aside because marked is cleared before the effects are searched for it.
        const uint16_t set = b.marked;
        t.pending = set;
        modify_suffconf(t);
        b.marked = 0;
        update_disabled(b);
        draw_model(b);
        show_curr_conf(b);
        // A set covered by an existing configuration is highlighted among
        // its effects.
        for (int i = 0; i < t.neff; ++i)
          if (t.eff[i] == set) t.cur_eff = i;
        // Drawn again because show_curr_conf drew the effects before cur_eff was moved.
        draw_effects(b);
      }
      continue;
    }
    if (CL == key::kTab) {
      if (t.nconf > 0) {
        result = kPaneModel;
        break;
      }
      beep();
      continue;
    }
    if (CL == key::kEsc) break;
    if (CL != 0) {
      // The mask drops the lower-case bit: 'c' (0x63) becomes 'C' (0x43) and gives variable 2.
      // Digits fall below 'A' and only beep.
      const int k = (CL & 0xDF) - 'A';
      if (k >= 0 && k < t.m) {
        toggle = k;
        hold = 100;
      } else {
        beep();
        continue;
      }
    } else {
      switch (CH) {
        // Adding t.m before the remainder keeps the result from going negative: from bar 0 of 5 it
        // gives 4.
        case key::kUp: b.bar = (b.bar + t.m - 1) % t.m; break;
        case key::kDown: b.bar = (b.bar + 1) % t.m; break;
        case key::kHome: case key::kPgUp: b.bar = 0; break;
        case key::kEnd: case key::kPgDn: b.bar = t.m - 1; break;
        case key::kIns: toggle = b.bar; hold = 3; break;
        // A plain break would leave only the switch, hence the jump.
        case key::kF5: result = kPaneMenu; goto done;
        case key::kF7:
          if (show_table(t, lla_full_mask(t.m)) == 0) {
            result = kLlaLeave;
            goto done;
          }
          break;
        default: break;
      }
    }
    if (toggle >= 0) {
      // The first variable has the highest bit: with 4 variables, variable 1 is 1 << 2. lla_has
      // reads masks with the same t.m.
      const uint16_t bit = static_cast<uint16_t>(1u << (t.m - 1 - toggle));
      // The limit applies only to adding a mark; removing one is always possible.
      if (!(b.marked & bit) && bitsum(b.marked) >= max_marks(t)) {
        warn1(lex(Lx::too_many_config_variables), hold);
      } else {
        b.marked ^= bit;
        // Ins steps the bar on, so repeated presses mark neighbours; a letter key leaves the bar
        // where it is.
        if (CL == 0) b.bar = (b.bar + 1) % t.m;
      }
    }
  }
done:
  mark_pane(b, kPaneVars, false);
  b.last_pane = kPaneVars;
  return result;
}

int deleteconf(LlaBench& b) {
  LlaTable& t = b.t;
  if (t.nconf == 0) return kPaneMenu;
  mark_pane(b, kPaneModel, true);
  const int rows = kModelBox.y2 - kModelBox.y1 - 1;
  int result = kPaneMenu;
  for (;;) {
    draw_model(b);
    online_help(lex(Lx::arrows_move_del_delete_f7));
    if (ifsmth(-1, " ") == 0) {
      if (IND4) break;
      if (lla_leave() == kLlaLeave) {
        result = kLlaLeave;
        break;
      }
      continue;
    }
    if (CL == key::kEsc) break;
    if (CL == key::kTab) {
      result = kPaneConf;
      break;
    }
    // Keys with a character code do nothing here; the editing and arrow keys arrive with CL 0 and
    // their code in CH.
    if (CL != 0) continue;
    if (CH == key::kF5) break;
    if (CH == key::kDel || CH == key::kF6 || CH == key::kShiftF6) {
      if (CH == key::kShiftF6) {
        while (t.nconf > 0) delete_conf(t, t.nconf - 1);
      } else {
        delete_conf(t, t.cur);
      }
      update_disabled(b);
      draw_model(b);
      show_curr_conf(b);
      // An emptied model ends the loop, since the table key and the moves below need a current
      // configuration.
      if (t.nconf == 0) break;
      continue;
    }
    if (CH == key::kF7) {
      if (show_table(t, t.conf[t.cur].mask) == 0) {
        result = kLlaLeave;
        break;
      }
      continue;
    }
    const int next = browse_move(t.cur, t.nconf, rows, CH);
    // Keys that move nothing return the same index, which avoids rebuilding the effect list for
    // them.
    if (next != t.cur) {
      t.cur = next;
      draw_model(b);
      show_curr_conf(b);
    }
  }
  mark_pane(b, kPaneModel, false);
  b.last_pane = kPaneModel;
  return result;
}

int confconf(LlaBench& b) {
  LlaTable& t = b.t;
  if (t.nconf == 0 || t.neff == 0) return kPaneMenu;
  mark_pane(b, kPaneConf, true);
  int result = kPaneMenu;
  for (;;) {
    draw_effects(b);
    online_help(lex(Lx::arrows_move_del_delete_f7));
    if (ifsmth(-1, " ") == 0) {
      if (IND4) break;
      if (lla_leave() == kLlaLeave) {
        result = kLlaLeave;
        break;
      }
      continue;
    }
    if (CL == key::kEsc) break;
    if (CL == key::kTab) {
      result = kPaneVars;
      break;
    }
    if (CL != 0) continue;
    if (CH == key::kF5) break;
    if (CH == key::kF7) {
      if (show_table(t, t.eff[t.cur_eff]) == 0) {
        result = kLlaLeave;
        break;
      }
      continue;
    }
    // The effects lie in a single row, so with rows = 1 Left and Right step by one entry just like
    // Up and Down.
    t.cur_eff = browse_move(t.cur_eff, t.neff, 1, CH);
  }
  mark_pane(b, kPaneConf, false);
  b.last_pane = kPaneConf;
  return result;
}
