// The main menu: the tree of boxes read from config.tvo, drawn around the
// current node MET, with arrow-key, letter and Alt hot-key navigation.
#include "shell/vers0.h"

#include <cctype>
#include <cstdio>

#include "database/ref.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/showhelp.h"

namespace {

// Scan code -> character of the key (letter rows and digit row).
constexpr char kScanLetters[] =
    "                "  // 0-15
    "QWERTYUIOP"        // 16-25
    "    "              // 26-29
    "ASDFGHJKL"         // 30-38
    "     "             // 39-43
    "ZXCVBNM"           // 44-50
    "                                                                     "  // 51-119
    "1234567890-="      // 120-131
    " ";                // 132
static_assert(sizeof(kScanLetters) - 1 == 133);


int item_letters[kMaxChildren];

bool valid_node(int n) { return n >= 0 && n < NODES; }
// Nodes 1 to 4 are the headings of the menu bar; items start after them.
constexpr int kLastHeading = 4;
// The two submenus whose boxes open to the left of their parent's box
// (hypothesis tests and evolution hypotheses).
constexpr int kHypothesisTests = 27, kEvolutionHypotheses = 29;

bool left_opening(int n) { return n == kHypothesisTests || n == kEvolutionHypotheses; }
bool has_box(int n) { return valid_node(n) && node[n].box >= 0; }
const MenuBox& box_of(int n) { return win[node[n].box]; }

// The top-level menu (1 to 4) above node n, or -1 when the parent chain
// does not end in one. The walk is bounded, so a cyclic file cannot hang it.
int top_of(int n) {
  for (int steps = 0; valid_node(n) && steps <= NODES; ++steps) {
    if (n >= 1 && n <= kLastHeading) return n;
    n = node[n].parent;
  }
  return -1;
}

int index_in_parent(int n) {
  int p = node[n].parent;
  if (!valid_node(p)) return -1;
  for (int i = 0; i < node[p].count; ++i)
    if (node[p].children[i] == n) return i;
  return -1;
}

void light(int box) {
  const MenuBox& b = win[box];
  set_window_attr(b.top, b.left, b.bottom, b.right, b.fg, b.bg, b.blink);
}

void unwr(int n) {
  const MenuBox& b = box_of(n);
  set_window_attr(b.top - 1, b.left - 1, b.bottom + 1, b.right + 1, 1, 7, 0);
}

void wr_menu(int n, int row, int col) {
  for (int i = 0; i < node[n].count; ++i) {
    int c = node[n].children[i];
    if (valid_node(c)) d_write(SCR, rep[c], row + i, col);
  }
}

void s_light(int row, int left, int right) { dset_attr_with_char(SCR, row, left, row, right, 0x1F); }
void s_deem(int row, int left, int right) { dset_attr_with_char(SCR, row, left, row, right, 0x17); }

void arrow(int row, int col, int character) {
  if (row < 1 || row > 25 || col < 1 || col > 80) return;
  SCR[((row - 1) * 80 + (col - 1)) * 2] = static_cast<unsigned char>(character);
}

// The arrow that ties node n's box to the menu it belongs to: below the
// heading for a top-level box; otherwise beside the box's top row, on the
// side facing the parent's box and pointing into the new box.
void box_arrow(int n) {
  const MenuBox& b = box_of(n);
  if (n <= kLastHeading) {
    arrow(b.top - 1, b.left, 0x1F);
    return;
  }
  int p = node[n].parent;
  if (!has_box(p)) return;
  if (b.left > box_of(p).left)
    arrow(b.top, b.left - 1, 0x10);
  else
    arrow(b.top, b.right + 1, 0x11);
}

void draw_box(int n) {
  const MenuBox& b = box_of(n);
  light(node[n].box);
  box_arrow(n);
  wr_menu(n, b.top, b.left + 1);
}

// Help from the menu; -1 hands a pending key to the command loop, 0 keeps
// the menu's key loop going.
int menu_help(const char* topic) {
  int r = help(topic);
  if (r == -3) {
    warn1(lex(Lx::no_memory), 2);
  } else if (r == -1 || r == -2) {
    warn1(lex(Lx::help_is_not_available), 2);
  } else if (r == 0) {
    CL = CH = 0;
    return -1;
  } else if (what_comm() >= 0) {
    return -1;
  }
  return 0;
}

}  // namespace

void make_table(int count) {
  for (int16_t& e : LETtoMET) e = -3;
  if (count > kMaxNodes) count = kMaxNodes;
  for (int ch = 45; ch <= 90; ++ch) {
    for (int j = 0; j < count; ++j) {
      int letter = std::toupper(static_cast<unsigned char>(node[j].letter));
      if (node[j].letter != 0 && letter == ch) {
        LETtoMET[ch - 45] = static_cast<int16_t>(j);
        break;
      }
    }
  }
}

int what_comm() {
  if (CL != 0) return -2;
  bool accepted = (CH >= 16 && CH <= 27) || (CH >= 29 && CH <= 39) || (CH >= 43 && CH <= 51) ||
                  (CH >= 119 && CH <= 132);
  if (!accepted) return -1;
  int ch = static_cast<unsigned char>(kScanLetters[CH]);
  if (ch < 45 || ch > 90) return -3;
  return LETtoMET[ch - 45];
}

void lett_tab() {
  for (int& e : item_letters) e = 0;
  if (MET <= kLastHeading || !valid_node(MET)) return;
  int p = node[MET].parent;
  if (!valid_node(p)) return;
  for (int i = 0; i < node[p].count && i < kMaxChildren; ++i) {
    int c = node[p].children[i];
    if (!valid_node(c)) continue;
    for (const char* s = rep[c]; *s; ++s) {
      if (*s >= 'A' && *s <= 'Z') {
        item_letters[i] = *s;
        break;
      }
    }
  }
}

int ifletter() {
  if (!valid_node(MET)) return -1;
  int p = node[MET].parent;
  if (!valid_node(p)) return -1;
  int c = CL;
  if (c >= 'a' && c <= 'z') c -= 32;
  if (c < 'A' || c > 'Z') return -1;
  for (int i = 0; i < node[p].count; ++i)
    if (item_letters[i] == c) return node[p].children[i];
  return -1;
}

int keyask(int parent, int top, int left, int right) {
  MenuNode& p = node[parent];
  int i = index_in_parent(MET);
  if (i < 0) {
    // MET is not listed by its parent: take the parent's first item.
    i = 0;
    MET = p.children[0];
  }
  lett_tab();
  s_light(top + i, left, right);
  online_help(lex(Lx::arrows_choose_alt_letter_hint));

  for (;;) {
    keycode(&CL, &CH);
    if (CL == key::kEnter) return MET;
    if (CL == key::kEsc) {
      IND4 = 1;
      if (has_box(MET)) unwr(MET);
      s_deem(top + i, left, right);
      return parent;
    }
    if (CL == 0) {
      switch (CH) {
        case key::kUp:
        case key::kDown: {
          s_deem(top + i, left, right);
          if (has_box(MET)) unwr(MET);
          i = (CH == key::kDown) ? (i + 1) % p.count : (i + p.count - 1) % p.count;
          s_light(top + i, left, right);
          MET = p.children[i];
          if (has_box(MET)) draw_box(MET);
          break;
        }
        case key::kRight: {
          if (left_opening(parent)) {
            IND4 = 1;
            if (has_box(MET)) unwr(MET);
            s_deem(top + i, left, right);
            return parent;
          }
          if (node[MET].count > 0 && !left_opening(MET)) return MET;
          int t = top_of(parent);
          if (t >= 1 && t < kLastHeading) return t + 1;
          break;
        }
        case key::kLeft: {
          if (left_opening(MET)) return MET;
          if (parent > kLastHeading && !left_opening(parent)) {
            IND4 = 1;
            if (has_box(MET)) unwr(MET);
            s_deem(top + i, left, right);
            return parent;
          }
          int t = top_of(parent);
          if (t > 1) return t - 1;
          break;
        }
        case key::kAltX:
          quit();
          break;
        case key::kF1: {
          char topic[12];
          snprintf(topic, sizeof topic, "%d", MET);
          if (menu_help(topic) < 0) return -1;
          break;
        }
        case key::kCtrlF1:
        case key::kAltF1:
          if (IND1 || get_current_page() != 0) {
            CL = CH = 0;
            return 1;
          }
          if (menu_help(CH == key::kCtrlF1 ? "general" : "table") < 0) return -1;
          break;
        // The information screens leave IND4 as their own Esc set it; the
        // menu's "went back" flag is kept, so that the next command key
        // is taken.
        case key::kF2:
        case key::kF3: {
          const int went_back = IND4;
          const int r = CH == key::kF2 ? f2() : oref();
          IND4 = went_back;
          if (r == 0) return -1;
          break;
        }
        case key::kF10:
          CL = CH = 0;
          return 0;
        default: {
          int n = what_comm();
          if (n >= 0) {
            MET = n;
            CL = CH = 0;
            return n;
          }
        }
      }
    }
    int c = ifletter();
    if (c >= 0) {
      MET = c;
      CL = CH = 0;
      return MET;
    }
  }
}

int vers0() {
  set_window_attr(2, 1, 23, 80, 1, 7, 0);
  hide_cursor();
  if (MET == 0) MET = 1;
  // A node outside the tree, or one not hanging below a top-level menu,
  // starts the menu afresh.
  int t = top_of(MET);
  if (t < 0) {
    MET = 1;
    t = top_of(MET);
  }

  int s = MET;
  for (int steps = 0; valid_node(s) && steps <= NODES; ++steps) {
    if (has_box(s)) draw_box(s);
    if (node[s].parent < 1) break;
    s = node[s].parent;
  }
  int p = node[MET].parent;
  if (MET > kLastHeading && p > kLastHeading) {
    int gp = node[p].parent;
    int i = index_in_parent(p);
    if (has_box(gp) && i >= 0) {
      const MenuBox& b = box_of(gp);
      s_light(b.top + i, b.left, b.right);
    }
  }
  if (t >= 1) menu(t);

  do {
    IND4 = 0;
    if (MET <= kLastHeading) return MET;
    int parent = node[MET].parent;
    if (!valid_node(parent) || node[parent].count == 0) return 0;
    int top = 0, left = 0, right = 0;
    if (has_box(parent)) {
      const MenuBox& b = box_of(parent);
      top = b.top;
      left = b.left;
      right = b.right;
    }
    MET = keyask(parent, top, left, right);
  } while (IND4);
  return MET;
}
