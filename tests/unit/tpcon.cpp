// Framed windows (save, shadow clipping, restore), line joins, the scroll
// indicator and the pop-up menu's selection rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "ui/pop_menu.h"
#include "ui/tpcon.h"

namespace {

// Checks text windows, line joins, the scroll indicator and the pop-up menu by reading back the
// character and attribute bytes they leave in the text page. A test fills the page with a known
// cell, calls the drawing code and compares single cells, or the whole page, with what it expects.
// Rows and columns count from 1, and a row takes 160 bytes, character first and attribute second.
// The menu tests that need input attach a front end with scripted keys and must detach it again
// before it goes out of scope.
unsigned char ch(int r, int c) { return pc::text_page()[(r - 1) * 160 + (c - 1) * 2]; }
unsigned char at(int r, int c) { return pc::text_page()[(r - 1) * 160 + (c - 1) * 2 + 1]; }
void fill(unsigned char c, unsigned char a) {
  // 2000 cells are the whole 80 x 25 page, so nothing from an earlier test or case is left to be
  // mistaken for drawing.
  for (int i = 0; i < 2000; ++i) {
    pc::text_page()[2 * i] = c;
    pc::text_page()[2 * i + 1] = a;
  }
}
// The copy holds attributes as well as characters, so comparing two copies also finds a shadow
// that was not taken back.
std::string page() { return std::string(reinterpret_cast<char*>(pc::text_page()), 4000); }

TEST(TextWindows, OpenAndCloseRestoreEveryCellIncludingClippedShadows) {
  struct Case { int x1, y1, x2, y2; bool bottom_row; } cases[] = {
      {10, 5, 30, 10, true},
      {60, 5, 80, 10, true},   // touches column 80
      {79, 3, 79, 6, true},    // shadow strip cut to column 80
      {10, 20, 30, 24, false}, // ends on row 24: no bottom shadow
      {10, 20, 30, 25, false}, // ends on row 25
  };
  for (const auto& c : cases) {
    fill('.', 0x17);
    std::string before = page();
    long live = alloc_live_blocks();
    TextWindow* w = set_window(c.x1, c.y1, c.x2, c.y2, 1, 15, 1);
    ASSERT_NE(w, nullptr);
    init_window(w, kSingleFrame, 0x1F, 0);
    // A window one column wide (79 to 79) has no separate left and right corners, so the corner is
    // checked on wider ones.
    if (c.x2 > c.x1) {
      EXPECT_EQ(ch(c.y1, c.x1), 218);
    }
    if (c.x2 < 80) {
      EXPECT_EQ(at(c.y1 + 1, c.x2 + 1), 0x07) << c.x1;
    }
    // The strip is looked for from the third column of the window on; for the window at column 79
    // that would be column 81, off the page.
    if (c.bottom_row && c.x1 + 2 <= c.x2) {
      EXPECT_EQ(at(c.y2 + 1, c.x1 + 2), 0x07) << c.x1;
    } else if (c.y2 == 24) {
      EXPECT_EQ(at(25, c.x1 + 2), 0x17) << "no bottom shadow on row 25";
    }
    if (c.y2 < 25) {
      EXPECT_EQ(at(c.y2 + 1, c.x1), 0x17) << "left of the bottom shadow";
    }
    EXPECT_EQ(restore_window(w), 1);
    EXPECT_EQ(page(), before) << c.x1 << "," << c.y1;
    // A second restore must report 0 and not write the saved cells again, since the page may have
    // changed in between.
    EXPECT_EQ(restore_window(w), 0);  // not shown: nothing happens
    del_window(w);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST(TextWindows, InvalidRectanglesAndRefusedMemoryGiveNoWindow) {
  EXPECT_EQ(set_window(30, 5, 10, 10, 1, 15, 0), nullptr);
  EXPECT_EQ(set_window(10, 10, 30, 5, 1, 15, 0), nullptr);
  EXPECT_EQ(set_window(0, 1, 10, 5, 1, 15, 0), nullptr);
  EXPECT_EQ(set_window(10, 1, 81, 5, 1, 15, 0), nullptr);
  // Creating this window takes at least two blocks. Refusing the second shows that the first is
  // given back, as the live count must not change.
  for (int n = 1; n <= 2; ++n) {
    long live = alloc_live_blocks();
    alloc_fail_at(n);
    EXPECT_EQ(set_window(10, 5, 30, 10, 1, 15, 1), nullptr);
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST(TextWindows, WritesAreRelativeToTheInteriorAndCutAtItsEdge) {
  fill(' ', 0x07);
  TextWindow* w = set_window(10, 5, 20, 8, 1, 14, 0);
  init_window(w, kSingleFrame, 0x1F, 1);
  EXPECT_EQ(window_width(w), 9);
  EXPECT_EQ(window_height(w), 2);
  // The interior is columns 11 to 19, so of fourteen letters nine fit: "i" lands in column 19 and
  // "j" would hit the frame in column 20.
  fast_write_window(w, 1, 1, 0x4E, "abcdefghijklmn");
  EXPECT_EQ(ch(6, 11), 'a');
  EXPECT_EQ(at(6, 11), 0x4E);
  EXPECT_EQ(ch(6, 19), 'i');
  EXPECT_EQ(ch(6, 20), 179);  // the frame stays
  write_window_title(w, "T", 0);
  // Column 15 is the middle of 10 to 20.
  EXPECT_EQ(ch(5, 15), 'T');
  del_window(w);
}

TEST(LineJoins, LinesAcrossAFrameJoinIt) {
  fill(' ', 0x07);
  TextWindow box = set_boxw(10, 5, 30, 15, 1, 15);
  DrawFrame(10, 5, 30, 15, 0x1F, kSingleFrame);
  draw_vline(5, 15, 20, 0x1F);  // inner vertical line
  draw_hline(10, 10, 30, 0x1F);
  EXPECT_EQ(ch(5, 20), 194);
  EXPECT_EQ(ch(15, 20), 193);
  EXPECT_EQ(ch(10, 10), 195);
  EXPECT_EQ(ch(10, 30), 180);
  EXPECT_EQ(ch(10, 20), 197);
  EXPECT_EQ(ch(10, 15), 196);
  (void)box;
  // Double lines give the mixed joins.
  for (int r = 1; r <= 3; ++r) pc::text_page()[(r - 1) * 160 + 2 * (50 - 1)] = 186;
  // The row starts on the double line in column 50, so that cell must turn into a join with a
  // double upright and a single arm.
  draw_hline(2, 50, 60, 0x07);
  EXPECT_EQ(ch(2, 50), 199);
}

TEST(ScrollIndicator, ThumbStaysInsideTheTrack) {
  struct Case { int total, current, thumb; } cases[] = {
      {0, 5, 2}, {10, 1, 2}, {10, 10, 12}, {10, 5, 7}, {10, 50, 12}, {10, -3, 2},
  };
  // The track is rows 2 to 12. Positions outside the total stop at its ends: 50 of 10 gives row
  // 12, -3 gives row 2, and an empty list also gives row 2.
  for (const auto& c : cases) {
    fill(' ', 0x07);
    flow(c.total, c.current, 2, 12, 40, 0x07);
    for (int r = 2; r <= 12; ++r) EXPECT_EQ(ch(r, 40), r == c.thumb ? 178 : 177) << c.current;
    EXPECT_EQ(ch(1, 40), ' ');
    EXPECT_EQ(ch(13, 40), ' ');
  }
}

// Front end handing over scripted keys, then Esc.
class Keys : public pc::FrontEnd {
 public:
  explicit Keys(std::vector<uint16_t> k) : keys_(std::move(k)) {}
  void present() override {}
  void poll_input() override {}
  bool wait_input(int) override {
    // Once the script is used up Esc follows without end, so a menu that ignores a key still
    // returns instead of waiting forever.
    pc::push_key(next_ < keys_.size() ? keys_[next_++] : 0x011B);
    return true;
  }
 private:
  std::vector<uint16_t> keys_;
  size_t next_ = 0;
};

TEST(PopMenu, BarSkipsDisabledAndHiddenItemsAndWraps) {
  const char* items[] = {"Alpha", "Beta", "Gamma", "Delta"};
  int hot[] = {0, 0, 0, 0};
  constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kEnter = 0x1C0D;
  struct Case {
    std::vector<uint16_t> keys;
    uint16_t disabled, hidden;
    int index, status;
  } cases[] = {
      {{kUp, kEnter}, 0, 0, 3, 0},
      {{kUp, kEnter}, 1u << 3, 0, 2, 0},           // Delta disabled
      {{kDown, kEnter}, 1u << 1, 1u << 2, 3, 0},   // Beta disabled, Gamma hidden
      {{0x2267 /* g */}, 0, 0, 2, 0},              // hot letter acts as Enter
      {{0x2267}, 1u << 2, 0, 0, 1},                // disabled hot letter ignored; Esc
      {{}, 0, 0, 0, 1},                            // Esc
  };
  // Bit i of either mask stands for item i. Up from Alpha wraps to Delta (3), or to Gamma (2) when
  // bit 3 disables Delta.
  for (const auto& c : cases) {
    fill(' ', 0x07);
    Keys fe(c.keys);
    pc::set_frontend(&fe);
    TextWindow* w = set_window(10, 5, 21, 10, 1, 15, 0);
    init_window(w, kSingleFrame, 0x1F, 0);
    uint16_t dis = c.disabled;
    // Neither 0 (chosen) nor 1 (left with Esc), so a status that was never written fails the
    // check.
    int status = -1;
    int idx = pop_menu(w, items, 0x30, &status, nullptr, hot, 0x1E, &dis, c.hidden, 0x18);
    pc::set_frontend(nullptr);
    EXPECT_EQ(idx, c.index);
    EXPECT_EQ(status, c.status);
    del_window(w);
  }
}

TEST(PopMenu, RefusalsAreReportedThroughTheStatus) {
  const char* items[16] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p"};
  // Rows 2 to 19 leave 16 interior rows, which the menu refuses with 254.
  TextWindow* tall = set_window(10, 2, 20, 19, 1, 15, 0);
  init_window(tall, kSingleFrame, 0x1F, 0);
  int status = 0;
  pop_menu(tall, items, 0x30, &status, nullptr, nullptr, 0, nullptr, 0, 0x18);
  EXPECT_EQ(status, 254);
  del_window(tall);
  TextWindow* w = set_window(10, 5, 20, 8, 1, 15, 0);
  init_window(w, kSingleFrame, 0x1F, 0);
  // Bit 0 disables the first item and the hidden mask 2 takes the second, so neither row of the
  // window can be chosen.
  uint16_t dis = 1;
  pop_menu(w, items, 0x30, &status, nullptr, nullptr, 0, &dis, 2, 0x18);
  EXPECT_EQ(status, 255);
  del_window(w);
}

TEST(ShadowColour, MonochromeMappingOfTheShadow) {
  EXPECT_EQ(MapColor(7), 0x07);
  EXPECT_EQ(MapColor(0x1E), 0x1F);
  EXPECT_EQ(MapColor(0x8E), 0x8F);  // the blink bit stays
  EXPECT_EQ(MapColor(0x4C), 0x77);
}

}  // namespace
