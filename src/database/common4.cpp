// Marking lines of a text list (80-character lines back to back).
#include "database/common4.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// The caller's chosen array needs room for count entries, since all lines can be marked. The array
// and k always describe the same marks as the marked flags, which serve the display.
int selline(const char* lines, int count, int top, int left, int right, int* chosen) {
  if (count <= 0) return 0;
  right = std::min(std::max(right, left), 80);
  // Rows stop at 19. With top 5 and 30 lines the window shows 15 rows and scrolls; 15 lines or
  // fewer fit whole.
  const int n = top + count > 20 ? std::max(1, 20 - top) : count;
  SavedRect saved(top - 2, left - 2, top + n + 1, right + 2);
  set_window_attr(top - 1, left - 1, top + n, right + 1, 7, 1, 0);
  clear_text_window(SCR, top - 1, left - 1, top + n, right + 1);
  frame(top - 1, left - 1, top + n, right + 1);
  std::vector<char> marked(static_cast<size_t>(count), 0);
  int k = 0, first = 0, cur = 0;  // cur: row within the window
  const int width = right - left + 1;
  auto down = [&]() {
    if (first + cur >= count - 1) beep();
    else if (cur < n - 1) ++cur;
    else ++first;
  };
  for (;;) {
    set_window_attr(top, left, top + n - 1, right, 7, 1, 0);
    aset_window_attr(top + cur, left, top + cur, right, 0x67);
    for (int i = 0; i < n && first + i < count; ++i) {
      // Lines carry no NUL, so exactly 80 characters are taken. The text begins at its own column
      // left, and the cap at 80 keeps substr from throwing.
      std::string l(lines + 80 * (first + i), 80);
      std::string part = l.substr(static_cast<size_t>(std::min(left - 1, 80)), static_cast<size_t>(width));
      part.resize(static_cast<size_t>(width), ' ');
      fastText(part.c_str(), top + i, left);
      if (marked[static_cast<size_t>(first + i)])
        dset_attr_with_char(SCR, top + i, left, top + i, right, i == cur ? 0x6C : 0x14);
    }
    if (!ifsmth(-1, " ")) return IND4 ? -1 : 0;
    const int c = CL, s = CH;
    const int line = first + cur;
    // Marking all replaces the earlier marking order by list order and waits for Enter, unlike
    // marking the last line with Ins.
    if (c == '+') {
      k = 0;
      for (int i = 0; i < count; ++i) {
        marked[static_cast<size_t>(i)] = 1;
        chosen[k++] = i;
      }
    } else if (c == '-') {
      std::fill(marked.begin(), marked.end(), 0);
      k = 0;
    } else if (c == key::kEnter) {
      // Enter without marks takes the line under the bar.
      if (k == 0) {
        chosen[0] = line;
        return 1;
      }
      return k;
    } else if (c == 0 && s == key::kHome) {
      first = cur = 0;
    } else if (c == 0 && s == key::kUp) {
      if (line == 0) beep();
      else if (cur > 0) --cur;
      else --first;
    } else if (c == 0 && s == key::kPgUp) {
      first = std::max(0, first - n);
    } else if (c == 0 && s == key::kEnd) {
      first = std::max(0, count - n);
      cur = std::min(n, count) - 1;
    } else if (c == 0 && s == key::kPgDn) {
      // Near the end the page is pulled back so the window stays full. With 12 lines and 5 rows,
      // first goes 0, 5, 7.
      first = first + 2 * n <= count ? first + n : std::max(0, count - n);
      if (first + cur >= count) cur = count - 1 - first;
    } else if (c == 0 && s == key::kIns) {
      auto& mk = marked[static_cast<size_t>(line)];
      if (mk) {
        mk = 0;
        // Unmarking closes the gap in chosen and keeps the order of the others.
        int j = 0;
        for (int i = 0; i < k; ++i)
          if (chosen[i] != line) chosen[j++] = chosen[i];
        k = j;
      } else {
        mk = 1;
        chosen[k++] = line;
        // Once every line is marked the choice is complete and returns without Enter.
        if (k == count) return count;
      }
      down();
    } else if (c == 0 && s == key::kDown) {
      down();
    }
  }
}
