// Vertical pop-up menu with hot letters and disabled items; the exit
// question of the log-linear workbench.
#include "ui/pop_menu.h"

#include <cctype>
#include <cstring>

#include "base/key_state.h"
#include "base/lexicon.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

// Runs a vertical menu in a window, one item per row: keys move a bar or pick an item, and Enter
// or a hot letter returns its index or runs the action. Bit i of the disabled or hidden mask puts
// item i out of reach, so 0x0005 blocks items 0 and 2. The drawing helpers recolour rows as the
// bar moves, and an action may change the disabled mask while the menu stays open. *status tells
// how the menu ended.
bool selectable(int i, uint16_t disabled, uint16_t hidden) {
  return !((disabled >> i) & 1) && !((hidden >> i) & 1);
}

void draw_items(TextWindow* w, const char* const* items, int n, const int* hot_pos, int hot_attr,
                uint16_t disabled, uint16_t hidden, int disabled_attr) {
  int width = window_width(w);
  for (int i = 0; i < n; ++i) {
    change_in_window_attr(w, i + 1, 1, width, w->attr);
    fast_write_window(w, i + 1, 1, w->attr, items[i]);
    if (!selectable(i, disabled, hidden)) {
      change_in_window_attr(w, i + 1, 1, width, disabled_attr);
    } else if (hot_attr && hot_pos && hot_pos[i] >= 0 && hot_pos[i] < int(std::strlen(items[i]))) {
      change_in_window_attr(w, i + 1, hot_pos[i] + 1, 1, hot_attr);
    }
  }
}

void paint_item(TextWindow* w, const char* const* items, int i, const int* hot_pos, int hot_attr,
                int bar_attr, bool bar) {
  int width = window_width(w);
  change_in_window_attr(w, i + 1, 1, width, bar ? bar_attr : w->attr);
  // The bar covers the hot letter's colour, so it is put back when the bar leaves the row.
  if (!bar && hot_attr && hot_pos && hot_pos[i] >= 0 && hot_pos[i] < int(std::strlen(items[i])))
    change_in_window_attr(w, i + 1, hot_pos[i] + 1, 1, hot_attr);
}

}  // namespace

// Turns the answer into 1 for leaving and -1 for No or Esc; pop_menu goes on unless it gets 1.
int lla_exit_quest() {
  int a = yes_no(lex(Lx::do_you_want_to_leave));
  if (a == 1) return 1;
  if (a == 0 || a == key::kEsc) return -1;
  return 0;
}

int pop_menu(TextWindow* w, const char* const* items, int bar_attr, int* status,
             PopAction action, const int* hot_pos, int hot_attr, uint16_t* disabled_mask,
             uint16_t hidden, int disabled_attr) {
  int st = 0;
  if (!status) status = &st;
  uint16_t none = 0;
  // A reference to the caller's mask, so changes made by the action outlast the menu; without one,
  // no item is disabled.
  uint16_t& disabled = disabled_mask ? *disabled_mask : none;
  int n = window_height(w);
  // One row is one item, and the limit keeps each index within the 16-bit masks. The 0 returned
  // with status 254 or 255 is not a choice.
  if (n >= 16) {
    *status = 254;
    return 0;
  }
  int first = -1, last = -1;
  auto bounds = [&] {
    first = last = -1;
    for (int i = 0; i < n; ++i)
      if (selectable(i, disabled, hidden)) {
        if (first < 0) first = i;
        last = i;
      }
  };
  bounds();
  // The arrow loops below end only on a selectable item, so at least one must exist.
  if (first < 0) {
    *status = 255;
    return 0;
  }
  draw_items(w, items, n, hot_pos, hot_attr, disabled, hidden, disabled_attr);
  int cur = first;
  paint_item(w, items, cur, hot_pos, hot_attr, bar_attr, true);
  for (;;) {
    int next = cur;
    bool enter = false;
    if (ifsmth(-1, " ") == 0) {
      if (IND4) {
        *status = 1;
        return cur;
      }
      // An Alt hot key (CL and CH kept) leaves at once; F10 asks first.
      if (CL != 0 || CH != 0 || lla_exit_quest() == 1) {
        *status = 2;
        return cur;
      }
      continue;
    }
    if (CL == key::kEnter) {
      enter = true;
    } else if (CL == 0) {
      switch (CH) {
        case key::kDown:  // Down
          // Wraps around and skips blocked items: with n = 4 and item 3 disabled, Down from 2
          // tries 3, then stops at 0.
          do next = (next + 1) % n; while (!selectable(next, disabled, hidden));
          break;
        case key::kUp:  // Up
          // Adding n keeps the remainder from going negative: Up from 0 with n = 4 gives 3.
          do next = (next + n - 1) % n; while (!selectable(next, disabled, hidden));
          break;
        case key::kHome: case key::kPgUp: next = first; break;  // Home, PgUp
        case key::kEnd: case key::kPgDn: next = last; break;   // End, PgDn
        default: break;
      }
    } else if (hot_pos && hot_attr) {
      int up = std::toupper(CL & 0xFF);
      for (int i = 0; i < n; ++i) {
        if (!selectable(i, disabled, hidden) || hot_pos[i] < 0 ||
            hot_pos[i] >= int(std::strlen(items[i])))
          continue;
        if (std::toupper(static_cast<unsigned char>(items[i][hot_pos[i]])) == up) {
          // A hot letter picks its item at once, without Enter; the first match wins when items
          // share a letter.
          next = i;
          enter = true;
          break;
        }
      }
    }
    // The bar moves before the action runs, so the screen shows the item being carried out.
    if (next != cur) {
      paint_item(w, items, cur, hot_pos, hot_attr, bar_attr, false);
      cur = next;
      paint_item(w, items, cur, hot_pos, hot_attr, bar_attr, true);
    }
    if (!enter) continue;
    if (!action) {
      *status = 0;
      return cur;
    }
    uint16_t before = disabled;
    // Starts at 0, so an action that leaves it alone closes the menu. 2 and 3 close it too and go
    // to the caller as the status; other values keep it open.
    int s = 0;
    action(cur, items[cur], s, w, disabled);
    if (s == 0 || s == 2 || s == 3) {
      *status = s;
      return cur;
    }
    *status = 0;
    if (disabled != before) {
      // A changed mask can move the ends used by Home and End, or leave nothing to select.
      bounds();
      if (first < 0) {
        *status = 255;
        return 0;
      }
      // The action may have disabled the very item it ran from; the bar then goes to the first
      // selectable one.
      if (cur < 0 || cur >= n || !selectable(cur, disabled, hidden)) cur = first;
      draw_items(w, items, n, hot_pos, hot_attr, disabled, hidden, disabled_attr);
      paint_item(w, items, cur, hot_pos, hot_attr, bar_attr, true);
    }
  }
}
