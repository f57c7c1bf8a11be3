// The chart kit's interactive pieces: the selection box, erasable labels and
// leaders, the lists of deleted and moved labels, the label mover, the
// yes/no box, and the small helpers beside them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/_alloc.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "platform/bgi/graphics.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "shell/globals.h"
#include "support/chart_keys.h"

namespace {

using charttest::lit;
using charttest::snapshot;

// Runs the chart kit's drawing and interactive functions on a BGI screen and compares pictures of
// it before and after. Keys plays a scripted user, and PlotKit opens the screen, paints a pattern
// on it and watches for memory left allocated. Much rests on exclusive-or drawing: the same mark
// drawn twice restores the pixels, so drawing a mark again at the expected place and finding the
// old picture proves where it stood. The lists of moved and deleted labels are global and must be
// emptied between cases.
constexpr uint16_t kLeft = 75 << 8, kRight = 77 << 8, kUp = 72 << 8, kDown = 80 << 8;
constexpr uint16_t kPgDn = 81 << 8, kIns = 82 << 8, kF10 = 68 << 8, kEnter = 0x1C0D, kEsc = 0x011B;

// With shift defaulting to 0, a script can name a plain key as {kRight}.
struct Key {
  uint16_t code;
  int shift = 0;
};

// Hands over one key each time the program waits, as the script front end
// does, so a question's flush of the buffer loses nothing.
class Keys : public pc::FrontEnd {
 public:
  explicit Keys(std::vector<Key> keys) : keys_(keys.begin(), keys.end()) {}
  void present() override {}
  bool wait_input(int) override {
    // When the script is used up, an Esc is pushed so that a loop waiting for keys can end.
    // ran_out records it, and the test fails instead of hanging.
    if (keys_.empty()) {
      ran_out = true;
      pc::push_key(kEsc);
      return true;
    }
    pc::push_key(keys_.front().code, keys_.front().shift);
    keys_.pop_front();
    return true;
  }
  void poll_input() override {}
  bool ran_out = false;
  size_t left() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
};

// The head is a fixed node that carries no label, so counting starts behind it and an empty list
// gives 0.
size_t list_size(const PointNode& head) {
  size_t n = 0;
  for (const PointNode* p = head.next; p; p = p->next) ++n;
  return n;
}

class PlotKit : public charttest::ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so this one has to stop by
    // itself before it uses the screen.
    if (HasFatalFailure()) return;
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
    devmax_x = getmaxx();
    devmax_y = getmaxy();
    free_all_list();
    // The count is taken after the lists are emptied. Nodes left from earlier would otherwise be
    // part of it and make the comparison in TearDown fail once they are freed.
    live_ = alloc_live_blocks();
    pc::clear_keys();
    // A patterned background shows any pixel left behind.
    setfillstyle(WIDE_DOT_FILL, 6);
    bar(0, 0, getmaxx(), getmaxy());
  }
  void TearDown() override {
    free_all_list();
    EXPECT_EQ(alloc_live_blocks(), live_) << "nothing left allocated";
    // Switches off a planned allocation failure that may still be armed if an ASSERT ended the
    // test early.
    alloc_fail_at(0);
    pc::set_frontend(nullptr);
    pc::clear_keys();
    closegraph();
    ChartTest::TearDown();
  }
  // Runs fn with the keys handed over one at a time.
  template <class F>
  int with_keys(std::vector<Key> keys, F fn) {
    Keys k(std::move(keys));
    pc::set_frontend(&k);
    int rc = fn();
    // k is a local, so the front end must be detached before this function returns. The two checks
    // after it make a script exact: no key too few and none too many.
    pc::set_frontend(nullptr);
    EXPECT_FALSE(k.ran_out) << "asked for more keys than given";
    EXPECT_EQ(k.left(), 0u) << "keys left unread";
    return rc;
  }
  long live_ = 0;
};

TEST_F(PlotKit, BoxMovesWithinItsLimitsAndKeepsItsMinimumSize) {
  // x, y, w and h are the box before op, and the fields starting with e are the box expected after
  // it.
  struct Case {
    const char* what;
    int x, y, w, h;
    void (*op)();
    int ex, ey, ew, eh;
  };
  // Limits 100..300 across and 100..250 down; minimum 20 x 10.
  const Case cases[] = {
      {"up by a fifth", 150, 150, 50, 40, box_up, 150, 141, 50, 40},
      {"up stops at the limit", 150, 105, 50, 40, box_up, 150, 102, 50, 40},
      {"down by a fifth", 150, 150, 50, 40, box_down, 150, 159, 50, 40},
      {"down stops at the limit", 150, 205, 50, 40, box_down, 150, 208, 50, 40},
      {"left by a fifth", 150, 150, 50, 40, box_left, 139, 150, 50, 40},
      {"left stops at the limit", 105, 150, 50, 40, box_left, 102, 150, 50, 40},
      {"right by a fifth", 150, 150, 50, 40, box_right, 161, 150, 50, 40},
      {"right stops at the limit", 245, 150, 50, 40, box_right, 248, 150, 50, 40},
      {"grows down", 150, 150, 50, 40, box_grow_y, 150, 150, 50, 42},
      {"no growth at the bottom limit", 150, 150, 50, 98, box_grow_y, 150, 150, 50, 98},
      {"grows across", 150, 150, 50, 40, box_grow_x, 150, 150, 52, 40},
      {"no growth at the right limit", 150, 150, 148, 40, box_grow_x, 150, 150, 148, 40},
      {"shrinks across", 150, 150, 50, 40, box_compr_x, 150, 150, 48, 40},
      {"never below the minimum width", 150, 150, 21, 40, box_compr_x, 150, 150, 20, 40},
      {"at the minimum width", 150, 150, 20, 40, box_compr_x, 150, 150, 20, 40},
      {"shrinks down", 150, 150, 50, 40, box_compr_y, 150, 150, 50, 38},
      {"never below the minimum height", 150, 150, 50, 10, box_compr_y, 150, 150, 50, 10},
  };
  // Exclusive-or mode has to be on before the box is first drawn, since the functions erase the
  // old outline by drawing it again. A move is a fifth of the size plus 1: height 40 gives 9, so y
  // goes from 150 to 141. The box stops 2 pixels inside a limit, as at x = 248, where 248 + 50 is
  // 298. Sizes change by 2, but never below the minimum.
  setwritemode(XOR_PUT);
  const auto before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box_init_all(100, 100, 300, 250, c.w, c.h, 20, 10, 14, SOLID_LINE, 0, NORM_WIDTH);
    // Draws the outline that op will erase; without it the first erasure would leave a box on the
    // screen.
    draw_box_xy(c.x, c.y);
    c.op();
    EXPECT_EQ(box.x, c.ex);
    EXPECT_EQ(box.y, c.ey);
    EXPECT_EQ(box.w, c.ew);
    EXPECT_EQ(box.h, c.eh);
    // Only the box at its new place is on the screen: drawing it once more
    // in exclusive-or mode leaves the screen as it was.
    draw_box();
    EXPECT_EQ(snapshot(), before);
  }
  setwritemode(COPY_PUT);
}

TEST_F(PlotKit, BoxOutlineAndInsideTest) {
  cleardevice();
  box_init(40, 30, 10, 10, 15, SOLID_LINE, 0, NORM_WIDTH);
  // Without limits of its own the box takes those of the main chart area. The last row is y +
  // height - 1, because the height counts rows.
  EXPECT_EQ(box.x1, corMain.x);
  EXPECT_EQ(box.y2, corMain.y + corMain.height - 1);
  draw_box_xy(200, 100);
  // A box of 40 x 30 spans 41 columns and 31 rows. Two sides of 41 and two of 29 between them make
  // 140 pixels.
  EXPECT_EQ(lit(0, 0, getmaxx(), getmaxy()), 2 * 41 + 2 * 29) << "the four sides, corners once";
  EXPECT_EQ(lit(201, 101, 239, 129), 0) << "hollow";
  struct Case { int x, y, in; };
  // The border does not count as inside: with x from 200 to 240, the values 201 and 239 are in,
  // and 200 and 240 are out.
  const Case cases[] = {{220, 115, 1}, {201, 101, 1}, {239, 129, 1}, {200, 115, 0},
                        {240, 115, 0}, {220, 100, 0}, {220, 130, 0}, {10, 10, 0}};
  for (const Case& c : cases) EXPECT_EQ(point_in_box(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST_F(PlotKit, PointListsFindUnlinkAndKeepTheirTails) {
  // The tail of an empty list points at the head node, so the first append works like any later
  // one.
  ASSERT_EQ(tail_shift, &head_shift);
  // The first pair is the label's present place and the second its anchor, which serves as the
  // key.
  EXPECT_EQ(add_point_to_list(11, 12, 1, 2, &tail_shift), 1);
  EXPECT_EQ(add_point_to_list(21, 22, 3, 4, &tail_shift), 1);
  EXPECT_EQ(add_point_to_list(31, 32, 5, 6, &tail_shift), 1);
  int x = 3, y = 4;
  // x and y are input and output: they hold the anchor on the way in and are replaced by the
  // present place when a node is found.
  PointNode* mid = point_in_list(&x, &y, &head_shift);
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(21, 22));
  x = 21, y = 22;
  EXPECT_EQ(point_in_list(&x, &y, &head_shift), nullptr) << "found by key, not by position";
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(21, 22)) << "unchanged when not found";

  del_point_fr_list(mid, &head_shift, &tail_shift);
  EXPECT_EQ(list_size(head_shift), 2u);
  x = 5, y = 6;
  PointNode* last = point_in_list(&x, &y, &head_shift);
  ASSERT_EQ(last, tail_shift);
  del_point_fr_list(last, &head_shift, &tail_shift);
  // The middle node is already gone, so the first one is now the last. A tail left on the freed
  // node would make the next append write into released memory.
  EXPECT_EQ(tail_shift, head_shift.next) << "the tail moves back to the new last node";
  // Appending after removing the last node links from the right place.
  EXPECT_EQ(add_point_to_list(41, 42, 7, 8, &tail_shift), 1);
  EXPECT_EQ(list_size(head_shift), 2u);

  // No memory: -2 and the list as it was.
  alloc_fail_at(1);
  EXPECT_EQ(add_point_to_list(0, 0, 9, 9, &tail_shift), -2);
  alloc_fail_at(0);
  EXPECT_EQ(list_size(head_shift), 2u);

  EXPECT_EQ(add_point_to_list(0, 0, 9, 9, &tail_del), 1);
  free_all_list();
  EXPECT_EQ(head_shift.next, nullptr);
  EXPECT_EQ(head_del.next, nullptr);
  EXPECT_EQ(tail_shift, &head_shift);
  EXPECT_EQ(tail_del, &head_del);
  EXPECT_EQ(alloc_live_blocks(), live_);
}

TEST_F(PlotKit, ErasableMarksVanishWhenDrawnTwice) {
  const auto before = snapshot();
  struct Case {
    const char* what;
    void (*draw)();
  };
  const Case cases[] = {
      {"label", [] { out_textmark(120, 200, "Blond", 12); }},
      {"centred label", [] { out_textmarkj(320, 200, "AXA", 12); }},
      {"underline", [] { draw_undline(120, 200, 10, "Blond"); }},
      {"centred underline", [] { draw_undlinej(320, 200, 10, "Blond"); }},
      {"move frame", [] { dr_end_eff(120, 200, "Blond", 14); }},
      {"leader above", [] { dr_dash_line(100, 300, 250, 200, "Blond", 9); }},
      {"leader to the left", [] { dr_dash_line(400, 300, 150, 200, "Blond", 9); }},
      {"leader below", [] { dr_dash_line(100, 100, 250, 300, "Blond", 9); }},
      {"leader below, right of centre", [] { dr_dash_line(400, 100, 250, 300, "Blond", 9); }},
      {"leader level", [] { dr_dash_line(100, 200 + font1.height / 3, 250, 200, "Blond", 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.draw();
    EXPECT_NE(snapshot(), before) << "something was drawn";
    EXPECT_EQ(getwritemode(), COPY_PUT) << "the caller's write mode is put back";
    c.draw();
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(PlotKit, LeaderOnlyForLongMoves) {
  cleardevice();
  struct Case { int dx, dy; bool drawn; };
  // A leader needs at least 60 pixels across or 35 down, whatever the direction. (-59, 34) misses
  // both and gets none, while (60, 0) and (0, 35) each satisfy one.
  const Case cases[] = {{50, 20, false}, {-59, 34, false}, {60, 0, true}, {0, 35, true}, {-80, -40, true}};
  for (const Case& c : cases) {
    dr_dash_line(300, 240, 300 + c.dx, 240 + c.dy, "Label", 15);
    EXPECT_EQ(lit(0, 0, getmaxx(), getmaxy()) > 0, c.drawn) << c.dx << "," << c.dy;
    cleardevice();
  }
  // The leader is dotted: one pixel in eight along a level line.
  const int yu = 200 + font1.height / 3;
  dr_dash_line(100, yu, 260, 200, "", 15);
  EXPECT_EQ(lit(0, 0, getmaxx(), yu - 1) + lit(0, yu + 1, getmaxx(), getmaxy()), 0) << "one level line";
  int n = lit(100, yu, 260, yu);
  // 160 pixels with one lit in eight make 20. The range from 19 to 23 allows for the end points
  // and for where the pattern starts.
  EXPECT_GE(n, 160 / 8 - 1);
  EXPECT_LE(n, 160 / 8 + 3);
}

TEST_F(PlotKit, OpaqueLabelCoversItsBarAndRestoresTheSettings) {
  // Unusual settings are chosen first, so that a function which put back mere defaults would be
  // noticed.
  setcolor(9);
  setlinestyle(DASHED_LINE, 0, THICK_WIDTH);
  setfillstyle(HATCH_FILL, 2);
  out_clr_textxy(200, 200, "Yes", 15, 3);
  const int h2 = font2.height;
  EXPECT_EQ(getpixel(196, 200 - h2 / 2 - 2), 3u) << "the bar starts 4 pixels left";
  EXPECT_GT(lit(200, 200 - h2 / 2, 200 + 3 * font2.width, 200 + h2 / 2), 0);
  EXPECT_EQ(getcolor(), 9);
  linesettingstype ls;
  getlinesettings(&ls);
  EXPECT_EQ(ls.linestyle, DASHED_LINE);
  EXPECT_EQ(ls.thickness, THICK_WIDTH);
  fillsettingstype fs;
  getfillsettings(&fs);
  EXPECT_EQ(fs.pattern, HATCH_FILL);
  EXPECT_EQ(fs.color, 2);
}

TEST_F(PlotKit, DeletingALabelInsideTheBox) {
  box_init_all(0, 0, 639, 479, 200, 150, 10, 10, 14, SOLID_LINE, 0, NORM_WIDTH);
  // The place is set directly, without drawing, so no outline gets into the pictures that are
  // compared.
  box.x = 100;
  box.y = 100;
  const auto background = snapshot();
  out_textmark(150, 150, "Red", 12);
  const auto with_label = snapshot();

  EXPECT_EQ(del_point_in_box(50, 50, "Red", 12), 0) << "anchor outside the box";
  EXPECT_EQ(del_point_in_box(100, 150, "Red", 12), 0) << "anchor on the border";
  EXPECT_EQ(snapshot(), with_label);

  EXPECT_EQ(del_point_in_box(150, 150, "Red", 12), 1);
  EXPECT_EQ(snapshot(), background) << "the label is erased";
  EXPECT_EQ(list_size(head_del), 1u);
  // The list of deleted labels is looked up first. Without that, a second exclusive-or drawing
  // would bring the label back.
  EXPECT_EQ(del_point_in_box(150, 150, "Red", 12), 0) << "a deleted label is not deleted twice";
  EXPECT_EQ(snapshot(), background);

  // A moved label is deleted where it stands, leader and all, and leaves
  // the list of moved labels.
  out_textmark(120, 120, "Fair", 12);
  const auto with_fair = snapshot();
  // The node and the drawings that follow stand in for a finished move: the label is erased at its
  // anchor, then drawn at the new place with a leader.
  ASSERT_EQ(add_point_to_list(250, 260, 120, 120, &tail_shift), 1);
  out_textmark(120, 120, "Fair", 12);
  out_textmark(250, 260, "Fair", 12);
  dr_dash_line(120, 120, 250, 260, "Fair", 12);
  // The new place, y = 260, lies below the box, which ends at 250, yet the label is deleted. The
  // hit is decided by the anchor, and the erasing is done at the place found in the list.
  EXPECT_EQ(del_point_in_box(120, 120, "Fair", 12), 1);
  EXPECT_EQ(list_size(head_shift), 0u);
  EXPECT_EQ(tail_shift, &head_shift);
  out_textmark(120, 120, "Fair", 12);
  EXPECT_EQ(snapshot(), with_fair) << "only the label at its anchor would bring it back";
  out_textmark(120, 120, "Fair", 12);

  // No memory for the node: the label stays.
  out_textmark(160, 200, "Black", 12);
  const auto with_black = snapshot();
  alloc_fail_at(1);
  // The node must be obtained before anything is erased; otherwise a label would vanish without a
  // record from which to bring it back.
  EXPECT_EQ(del_point_in_box(160, 200, "Black", 12), -2);
  alloc_fail_at(0);
  EXPECT_EQ(snapshot(), with_black);
}

TEST_F(PlotKit, MovingALabelWithTheKeys) {
  const int ax = 200, ay = 200;
  struct Case {
    const char* what;
    std::vector<Key> keys;
    int rc;
    bool remembered;
    int x, y;
  };
  // A fine step is 2 across and 1 down, a coarse one 10 and 5, so two Right and one Down end at
  // (+4, +1). 0x4B34 is the scan code of Left with the character "4", and that character is what
  // makes the step coarse.
  const Case cases[] = {
      {"fine steps", {{kRight}, {kRight}, {kDown}, {kEnter}}, 1, true, ax + 4, ay + 1},
      {"Shift makes coarse steps", {{kRight, pc::kShiftLeft}, {kUp, pc::kShiftRight}, {kEnter}}, 1, true,
       ax + 10, ay - 5},
      {"digits make coarse steps", {{0x4B34}, {0x5032}, {kIns}}, 1, true, ax - 10, ay + 5},
      {"diagonal key", {{kPgDn}, {kEnter}}, 1, true, ax + 2, ay + 1},
      {"digit 5 and letters do nothing", {{0x4C35}, {0x1E61}, {kEnter}}, 1, false, ax, ay},
      {"Esc puts it back", {{kRight}, {kRight}, {kEsc}}, 1, false, ax, ay},
      {"F10 and no goes on", {{kF10}, {kEsc}, {kLeft}, {kEnter}}, 1, true, ax - 2, ay},
      {"F10 and yes leaves the chart", {{kF10}, {kEnter}}, 0, false, ax, ay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A node left by the case before would make the label start from its old new place.
    free_all_list();
    cleardevice();
    out_textmark(ax, ay, "Brown", 12);
    int rc = with_keys(c.keys, [&] { return move_marker(ax, ay, "Brown", 12); });
    EXPECT_EQ(rc, c.rc);
    int x = ax, y = ay;
    // Looks up the anchor. When the label was remembered, x and y now hold its new place, which is
    // compared next.
    EXPECT_EQ(point_in_list(&x, &y, &head_shift) != nullptr, c.remembered);
    if (c.remembered) {
      EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y));
    }
    // After a yes to leaving, the result is 0 and the question box is still on the screen, so the
    // pixels are not checked then.
    if (rc == 1) {
      // The label stands at its place: drawing it there again erases it.
      out_textmark(c.x, c.y, "Brown", 12);
      // None of the moves here is long enough for a leader, so this call draws nothing; it keeps
      // the check valid for longer moves. The count stops above the help area.
      dr_dash_line(ax, ay, c.x, c.y, "Brown", 12);
      EXPECT_EQ(lit(0, 0, getmaxx(), helpArea.y - 2), 0);
    }
  }
}

TEST_F(PlotKit, MovedLabelsStartWhereTheyAreAndStopAtTheEdges) {
  // A label moved before starts at its place; a second move updates the
  // same node.
  cleardevice();
  ASSERT_EQ(add_point_to_list(260, 200, 200, 200, &tail_shift), 1);
  out_textmark(260, 200, "Grey", 12);
  dr_dash_line(200, 200, 260, 200, "Grey", 12);
  EXPECT_EQ(with_keys({{kRight}, {kEnter}}, [] { return move_marker(200, 200, "Grey", 12); }), 1);
  EXPECT_EQ(list_size(head_shift), 1u);
  // The step starts at 260 and not at the anchor 200, so the result is 262. The single node shows
  // that it was updated and not added again.
  EXPECT_EQ(head_shift.next->newx, 262);

  // A deleted label comes back at its anchor and can be moved.
  free_all_list();
  cleardevice();
  // A deleted label has no second place, so both pairs hold its anchor.
  ASSERT_EQ(add_point_to_list(300, 300, 300, 300, &tail_del), 1);
  EXPECT_EQ(with_keys({{kEnter}}, [] { return move_marker(300, 300, "Blue", 12); }), 1);
  EXPECT_EQ(list_size(head_del), 0u);
  EXPECT_GT(lit(300, 300 - font1.height, 300 + 4 * font1.width, 300), 0) << "back on the screen";

  // Near the left edge of the map the steps stop inside the limits.
  free_all_list();
  cleardevice();
  const int x0 = corMain.x + 6, y0 = corMain.y + 100;
  out_textmark(x0, y0, "Edge", 12);
  // Ten steps of 2 from 6 pixels inside would end 14 pixels beyond the edge. The label has to stay
  // 4 pixels inside it.
  std::vector<Key> keys(10, Key{kLeft});
  keys.push_back({kEnter});
  EXPECT_EQ(with_keys(keys, [&] { return move_marker(x0, y0, "Edge", 12); }), 1);
  int x = x0, y = y0;
  ASSERT_NE(point_in_list(&x, &y, &head_shift), nullptr);
  EXPECT_EQ(x, corMain.x + 4);
}

TEST_F(PlotKit, MovingWithoutMemoryLeavesTheLabelWithoutLeader) {
  cleardevice();
  out_textmark(200, 200, "Hazel", 12);
  // Forty steps of 2 take the label from 200 to 280. That is more than the 60 pixels from which a
  // leader is drawn, so its absence below means something.
  std::vector<Key> keys(40, Key{kRight});
  keys.push_back({kEnter});
  // The first request of the call is the node (the mover keeps no other).
  int rc = with_keys(keys, [] {
    // Armed right before the call, so that the count begins with the mover's own first request.
    alloc_fail_at(1);
    return move_marker(200, 200, "Hazel", 12);
  });
  alloc_fail_at(0);
  EXPECT_EQ(rc, -2);
  EXPECT_EQ(list_size(head_shift), 0u);
  out_textmark(280, 200, "Hazel", 12);
  EXPECT_EQ(lit(0, 0, getmaxx(), helpArea.y - 2), 0) << "the label alone, at its new place";
}

TEST_F(PlotKit, YesNoBox) {
  struct Case { std::vector<Key> keys; int answer; };
  // Enter and Ins accept the highlighted answer and Esc is always no. Other keys toggle: Right
  // goes to no, and "x" then goes back to yes.
  const Case cases[] = {
      {{{kEnter}}, 1},                 // yes is highlighted first
      {{{kIns}}, 1},
      {{{kEsc}}, 0},
      {{{kRight}, {kEnter}}, 0},       // any other key moves the highlight
      {{{kRight}, {'x'}, {kEnter}}, 1},
  };
  for (const char* q : {"Leave?", "Do you really want to leave the chart now?"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(q);
      setfillstyle(WIDE_DOT_FILL, 6);
      // Painted anew for each case, because a yes leaves its box on the screen.
      bar(0, 0, getmaxx(), getmaxy());
      setcolor(9);
      const auto before = snapshot();
      int answer = with_keys(c.keys, [&] { return graph_yes_no(q); });
      EXPECT_EQ(answer, c.answer);
      EXPECT_EQ(getcolor(), 9);
      if (answer == 0) EXPECT_EQ(snapshot(), before) << "no puts the chart back";
      else EXPECT_NE(snapshot(), before) << "yes leaves the box (the caller leaves)";
      EXPECT_EQ(alloc_live_blocks(), live_);
    }
  }
  // Colours of the box: filled in 5 around the question.
  setfillstyle(SOLID_FILL, 0);
  bar(0, 0, getmaxx(), getmaxy());
  with_keys({{kEnter}}, [] { return graph_yes_no("Leave?"); });
  EXPECT_EQ(getpixel(getmaxx() / 2, getmaxy() / 2 - 2 * font2.height - font2.height / 2 + 1), 5u);
}

TEST_F(PlotKit, YesNoBoxWithoutMemoryKeepsTheChart) {
  const auto before = snapshot();
  Keys k({});
  pc::set_frontend(&k);
  // The picture under the box can't be kept without memory, so the question is not shown and the
  // answer is no. The script is empty, so a single read would set ran_out.
  alloc_fail_at(1);
  int answer = graph_yes_no("Leave?");
  alloc_fail_at(0);
  pc::set_frontend(nullptr);
  EXPECT_EQ(answer, 0) << "not a yes the user never gave";
  EXPECT_FALSE(k.ran_out) << "no key is read";
  EXPECT_EQ(snapshot(), before);
}

TEST_F(PlotKit, SettingsAreSavedAndApplied) {
  set_gr_sets(1, 12, 1, DASHED_LINE, 0, THICK_WIDTH, HATCH_FILL, 4, font2, VERT_DIR, RIGHT_TEXT, TOP_TEXT);
  GraphSettings s;
  // An argument of 1 copies the current settings into s, and 0 further down applies them again.
  graphsett(1, &s);
  EXPECT_EQ(s.wrmode, 1);
  EXPECT_EQ(wrmode, 1);
  EXPECT_EQ(s.color, 12);
  EXPECT_EQ(s.linestyle, DASHED_LINE);
  EXPECT_EQ(s.thickness, THICK_WIDTH);
  EXPECT_EQ(s.fillpattern, HATCH_FILL);
  EXPECT_EQ(s.fillcolor, 4);
  EXPECT_EQ(s.font, font2.font);
  EXPECT_EQ(s.direction, VERT_DIR);
  EXPECT_EQ(s.hjust, RIGHT_TEXT);
  EXPECT_EQ(s.vjust, TOP_TEXT);
  // Everything is changed before the saved set is applied; otherwise the checks after it would
  // pass even if nothing were restored.
  set_gr_sets(0, 1, 0, SOLID_LINE, 0, NORM_WIDTH, SOLID_FILL, 1, font1, HORIZ_DIR, LEFT_TEXT, BOTTOM_TEXT);
  EXPECT_EQ(getwritemode(), COPY_PUT);
  graphsett(0, &s);
  EXPECT_EQ(getwritemode(), XOR_PUT);
  EXPECT_EQ(getcolor(), 12);
  // Returns to copy mode, which the tests after this one expect to find.
  setwrmode(0);
}

TEST_F(PlotKit, BarsAndShadows) {
  cleardevice();
  clear_help_area();
  setfillstyle(SOLID_FILL, 2);
  // A screen full of colour 2 makes both the cleared rows and the black shadow visible.
  bar(0, 0, getmaxx(), getmaxy());
  clear_help_area();
  EXPECT_EQ(lit(0, getmaxy() - font1.height, getmaxx(), getmaxy()), 0);
  EXPECT_EQ(getpixel(5, getmaxy() - font1.height - 1), 2u);
  // The window covers about 100 to 150 across and 100 to 130 down. Shifted by 3, its shadow shows
  // at x = 152 and y = 133, but not at (101, 134).
  GraphArea a{100, 100, 50, 30};
  draw_window(a, SOLID_FILL, 4, 1);
  EXPECT_EQ(getpixel(125, 115), 4u);
  EXPECT_EQ(getpixel(152, 120), 0u) << "shadow at the right";
  EXPECT_EQ(getpixel(120, 133), 0u) << "shadow below";
  EXPECT_EQ(getpixel(101, 134), 2u) << "the shadow is offset by 3";
  draw_window({300, 100, 50, 30}, SOLID_FILL, 4, 0);
  EXPECT_EQ(getpixel(352, 120), 2u) << "no shadow";
}

TEST_F(PlotKit, SmallHelpers) {
  char buf[32];
  struct Case { const char* src; int len; const char* suffix; const char* out; };
  // A name is padded or cut to len characters and the suffix is added after that: "Chestnut brown"
  // becomes "Chestnut" and three blanks. A null name counts as empty. The buffer needs len, the
  // suffix and a closing zero.
  const Case cases[] = {{"Blond", 8, "", "Blond   "}, {"Chestnut brown", 8, "   ", "Chestnut   "},
                        {"", 3, ":", "   :"},          {nullptr, 2, "", "  "}};
  for (const Case& c : cases) {
    copyname(buf, c.src, c.len, c.suffix);
    EXPECT_STREQ(buf, c.out);
  }
  const double a[] = {3, -1, 7}, b[] = {12, 0.5};
  double lo = 99, hi = 99;
  // Null and empty arrays are skipped, and the first usable one supplies the starting values, so
  // the 99 takes no part. a gives -1 and 7, then b raises the upper bound to 12.
  EXPECT_EQ(multi_minmax(&lo, &hi, {{nullptr, 5}, {b, 0}, {a, 3}, {b, 2}}), 1);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 12);
  lo = hi = 99;
  EXPECT_EQ(multi_minmax(&lo, &hi, {{nullptr, 5}, {a, -1}}), 0);
  EXPECT_EQ(lo, 99) << "nothing to seed from";
  const short s[] = {-5, 40, 7};
  EXPECT_EQ(max_int_arr(s, 3), 40);
  // With one negative element the result is -5, so the search must start from the first element
  // and not from 0.
  EXPECT_EQ(max_int_arr(s, 1), -5);
  // A static counter can be reached from a lambda without captures, so the lambda can be passed
  // where a plain function pointer is wanted.
  static int calls;
  calls = 0;
  repeat(4, [] { ++calls; });
  EXPECT_EQ(calls, 4);
  // A negative count runs the function no times, so the counter stays at 4.
  repeat(-1, [] { ++calls; });
  EXPECT_EQ(calls, 4);
  struct Shift { int state, down; };
  for (Shift c : {Shift{0, 0}, Shift{pc::kShiftLeft, 1}, Shift{pc::kShiftRight, 1}, Shift{pc::kCtrl, 0}}) {
    pc::set_shift_state(c.state);
    EXPECT_EQ(shift_down(), c.down) << c.state;
  }
  // The shift state is global, so it is cleared for whatever reads it next.
  pc::set_shift_state(0);
}

}  // namespace
