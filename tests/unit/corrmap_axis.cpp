// The one-axis display of correspondence points: where points and labels
// go, how points sharing a pixel are labelled, the keys of the display,
// and what it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "database/globals.h"
#include "multivariate/add1.h"
#include "multivariate/coran1t.h"
#include "multivariate/corran.h"
#include "shell/globals.h"
#include "platform/bgi/graphics.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "support/chart_keys.h"
#include "ui_fixture.h"

namespace {

using Keys = charttest::ScriptedKeys;
using charttest::count_colour;
using charttest::name_fields;

constexpr uint16_t kF8 = 66 << 8, kF10 = 68 << 8, kDel = 83 << 8, kEnter = 0x1C0D, kEsc = 0x011B,
                   kRight = 77 << 8;

class CorrMapAxis : public charttest::ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be tested
    // here before going on.
    if (HasFatalFailure()) return;
    // Lists are freed before the baseline is taken; otherwise blocks held from earlier would be
    // counted in live_ and their later release would upset the comparison in TearDown.
    free_all_list();
    live_ = alloc_live_blocks();
    pc::clear_keys();
  }
  void TearDown() override {
    EXPECT_EQ(alloc_live_blocks(), live_) << "nothing left allocated";
    alloc_fail_at(0);
    pc::set_frontend(nullptr);
    pc::clear_keys();
    ChartTest::TearDown();
  }
  // Runs the display on a scripted list of keys. `look` is called when the display asks for a key,
  // with the number of keys already given, so it sees the screen as the earlier keys left it. The
  // result is 1 for a return from the display, 0 for leaving the command and -1 when nothing could
  // be shown.
  int show(std::vector<uint16_t> keys, std::function<void(size_t)> look = {}) {
    Keys k(std::move(keys), std::move(look));
    pc::set_frontend(&k);
    const int rc = coran1t(rows_.data(), int(rows_.size()), rnames_.data(), cols_.data(), int(cols_.size()),
                           cnames_.data(), 0);
    // The scripted front end is a local object, so it must be detached before this function
    // returns.
    pc::set_frontend(nullptr);
    EXPECT_FALSE(k.ran_out) << "asked for more keys than given";
    return rc;
  }
  // Rows at -1 and 0.03, columns at 1 and 0.5: min -1, max 1.
  std::vector<double> rows_{-1.0, 0.03}, cols_{1.0, 0.5};
  // Names lie in fixed fields of 13 bytes, at most 12 characters and a zero, and are found by
  // index alone.
  std::string rnames_ = name_fields({"Black", "Brown"}), cnames_ = name_fields({"Blue", "Green"});
  long live_ = 0;
};

TEST(CorrMapAxisEngine, PixelsAndLabelGroups) {
  // (v - min) * scale + 5, truncated: scale 315 on [-1, 1] of a 640 screen.
  EXPECT_EQ(axis_pixel(-1, -1, 315), 5);
  EXPECT_EQ(axis_pixel(0, -1, 315), 320);
  EXPECT_EQ(axis_pixel(1, -1, 315), 635);
  EXPECT_EQ(axis_pixel(0.03, -1, 315), 329);  // 329.45

  struct Case {
    std::vector<int> px;
    std::vector<int> count;
  };
  // The first point of a pixel gets the size of its group and the others get 0, so one label is
  // drawn per pixel. In {30, 10, 30, 30} point 0 leads three points, point 1 stands alone, and
  // points 2 and 3 stay unlabelled.
  const Case cases[] = {
      {{10, 20, 30}, {1, 1, 1}},
      {{10, 10, 30}, {2, 0, 1}},
      {{30, 10, 30, 30}, {3, 1, 0, 0}},  // the first in index order leads
      {{7}, {1}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that each slot is written, the zeros of the followers included.
    std::vector<int> count(c.px.size(), -1);
    label_groups(c.px.data(), int(c.px.size()), count.data());
    EXPECT_EQ(count, c.count);
  }

  const std::string names = name_fields({"Black", "TwelveLetter"});
  EXPECT_EQ(group_label(names.data(), 0, 1), "Black");
  EXPECT_EQ(group_label(names.data(), 0, 2), "2") << "two points already carry their number";
  EXPECT_EQ(group_label(names.data(), 1, 1), "TwelveLetter");
  std::string full(13, 'x');  // no terminating zero within the field
  EXPECT_EQ(group_label(full.data(), 0, 1), std::string(12, 'x'));
}

TEST(CorrMapWorld, WindowAlwaysHoldsTheOrigin) {
  struct Case {
    std::vector<WorldPoint> points;
    WorldPoint min, max;  // by hand: extents with 0, widened by range / 20
  };
  // In the first case x runs from 0 to 3 once the origin is included, and 3 / 20 = 0.15 is added
  // at both ends. A range of zero is replaced by 0.01, which gives the margin of 0.0005, also when
  // there are no points.
  const Case cases[] = {
      {{{1, 2}, {3, 4}}, {-0.15f, -0.2f}, {3.15f, 4.2f}},
      {{{-2, -1}}, {-2.1f, -1.05f}, {0.1f, 0.05f}},
      {{{0, 5}, {0, 1}}, {-0.0005f, -0.25f}, {0.0005f, 5.25f}},  // no x range: 0.01
      {{}, {-0.0005f, -0.0005f}, {0.0005f, 0.0005f}},
  };
  for (const Case& c : cases) {
    // The limits start the wrong way round, so values left unwritten for an empty list would show.
    WorldPoint lo{9, 9}, hi{-9, -9};
    cmmm(c.points.data(), int(c.points.size()), &lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, c.min.x);
    EXPECT_FLOAT_EQ(lo.y, c.min.y);
    EXPECT_FLOAT_EQ(hi.x, c.max.x);
    EXPECT_FLOAT_EQ(hi.y, c.max.y);
  }
}

TEST(CorrMapWorld, WorldToPixels) {
  // corMain is a global that setworld scales to, so the test puts the old area back at its end.
  const GraphArea saved = corMain;
  corMain = {10, 20, 400, 300};
  setworld(-1, -1, 3, 2);  // 100 pixels a unit both ways
  EXPECT_FLOAT_EQ(xsize, 100);
  EXPECT_FLOAT_EQ(ysize, 100);
  const WorldPoint w[] = {{0, 0}, {3, -1}, {-1, 2}, {0.555f, 0.555f}};
  DevPoint d[4];
  getdevcoor(d, w, 4);
  // World y grows upwards and pixel y downwards: the origin lies 1 unit right of the left edge and
  // 2 below the top, so it lands at 10 + 100 and 20 + 200.
  const int expect[4][2] = {{110, 220}, {410, 320}, {10, 20}, {165, 164}};  // 165.5, 164.5 truncated
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d[i].x, expect[i][0]) << i;
    EXPECT_EQ(d[i].y, expect[i][1]) << i;
  }
  setworld(1, 1, 1, 1);  // no extent: the scale is kept, nothing divides by 0
  EXPECT_FLOAT_EQ(xsize, 100);
  EXPECT_FLOAT_EQ(ysize, 100);
  corMain = saved;
}

TEST_F(CorrMapAxis, CursorIsClippedToTheMapAndErasesItself) {
  int d = DETECT, m = 0;
  initgraph(&d, &m, "");
  ASSERT_EQ(graphresult(), grOk);
  const GraphArea saved = corMain;
  corMain = {100, 100, 200, 100};  // frame at x 100 and 300, y 100 and 200
  struct Case {
    const char* what;
    int cx, cy, hx, hy;
    int lit;  // pixels of the rectangle's drawn edges, counted by hand
  };
  // Corners are counted once, with the horizontal edges. The whole cursor spans 13 pixels each
  // way, so its vertical edges add 11 each. At x 103 it would start at 97; clipping leaves 101 to
  // 109, 9 pixels on top and bottom, and only the right edge of 11.
  const Case cases[] = {
      {"whole", 200, 150, 6, 6, 2 * 13 + 2 * 11},
      {"left edge outside: three edges, clipped at x 101", 103, 150, 6, 6, 2 * 9 + 11},
      {"top and left outside: bottom 101..108, right 101..107", 102, 102, 6, 6, 8 + 7},
      {"one pixel high", 200, 150, 3, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The screen is blacked out for each case so that the count holds this cursor's pixels alone.
    setfillstyle(SOLID_FILL, 0);
    bar(0, 0, getmaxx(), getmaxy());
    setcursor(c.cx, c.cy, c.hx, c.hy);
    EXPECT_EQ(count_colour(0, 0, getmaxx(), getmaxy(), cursorColor), c.lit);
    EXPECT_EQ(count_colour(0, 0, 100, getmaxy(), cursorColor) + count_colour(0, 0, getmaxx(), 100, cursorColor), 0)
        << "nothing on or outside the frame";
    // delcursor takes no position: it erases the cursor last drawn, so the two calls belong
    // together.
    delcursor();
    EXPECT_EQ(count_colour(0, 0, getmaxx(), getmaxy(), cursorColor), 0) << "erased";
  }
  corMain = saved;
  closegraph();
}

TEST_F(CorrMapAxis, NothingToShowWhenAllPointsAreEqual) {
  const std::vector<double> same[] = {{0.25, 0.25, 0.25}, {0, 0, 0}, {-3, -3, -3}};
  for (const auto& v : same) {
    rows_ = {v[0], v[1]};
    cols_ = {v[2]};
    // The empty key list is part of the check: a display that asked for a key here would fail in
    // show.
    EXPECT_EQ(show({}), -1) << v[0];
  }
  // Null arrays are allowed as long as both counts are zero.
  EXPECT_EQ(coran1t(nullptr, 0, nullptr, nullptr, 0, nullptr, 0), -1) << "no points at all";
}

TEST_F(CorrMapAxis, PointsLabelsAndTheBoxOnTheScreen) {
  bool looked = false;
  const int rc = show({kEsc}, [&](size_t given) {
    // Only the screen at the first request for a key is examined, before Esc takes effect.
    if (given || looked) return;
    looked = true;
    const int Y = getmaxy() / 2, h1 = font1.height;
    // Row circles (radius rcircle * 3 / 2) at x 5 and 329 in colour 1 of
    // the points; column crosses at 635 and 477 in colour 2.
    for (int x : {5, 329}) EXPECT_GT(count_colour(x - 6, Y - 6, x + 6, Y + 6, graph::colors[1]), 4) << x;
    // Column 1 lands at 2 * 315 + 5 = 635, and column 0.5 at 1.5 * 315 + 5 = 477.5, truncated to
    // 477.
    for (int x : {635, 477}) EXPECT_GT(count_colour(x - 6, Y - 6, x + 6, Y + 6, graph::colors[2]), 4) << x;
    // Labels under the points: rows at Y + 2 h1, columns at Y + 3 h1.
    EXPECT_GT(count_colour(300, Y + h1, 360, Y + 2 * h1 + 3, graph::colors[1]), 0) << "row label under its point";
    EXPECT_GT(count_colour(450, Y + 2 * h1, 510, Y + 3 * h1 + 3, graph::colors[2]), 0) << "column label";
    // The box (colour 3, exclusive-or over black) holds the second row,
    // whose name is in the information line.
    EXPECT_GT(count_colour(getmaxx() / 2, Y - 6, getmaxx() / 2 + getmaxx() / 40, Y + 6, 3), 0);
    EXPECT_GT(count_colour(getmaxx() - 25 * font1.width, 4 * h1, getmaxx(), 5 * h1, graph::colors[1]), 0);
  });
  EXPECT_EQ(rc, 1);
  EXPECT_TRUE(looked);
}

TEST_F(CorrMapAxis, DeleteAndLabelsOffEraseLabels) {
  const int Y = 480 / 2;
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    bool row_label_left, column_label_left;
  };
  // The box starts over the second row at pixel 329, so Del reaches the row label and not the
  // column label at 477. Deleting and switching off are separate states: F8 brings back the labels
  // it hid but not a deleted one.
  const Case cases[] = {
      {"Del erases the label in the box only", {kDel}, false, true},
      {"F8 erases every label", {kF8}, false, false},
      {"F8 twice brings them back", {kF8, kF8}, true, true},
      {"a deleted label stays deleted", {kDel, kF8, kF8}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> keys = c.keys;
    keys.push_back(kEsc);
    // The screen is read after the keys of the case have been handled and before the closing Esc.
    const size_t last = c.keys.size();
    int row = -1, col = -1;
    const int rc = show(keys, [&](size_t given) {
      if (given != last) return;
      const int h1 = font1.height;
      row = count_colour(300, Y + h1, 360, Y + 2 * h1 + 3, graph::colors[1]);
      col = count_colour(450, Y + 2 * h1, 510, Y + 3 * h1 + 3, graph::colors[2]);
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(row > 0, c.row_label_left);
    EXPECT_EQ(col > 0, c.column_label_left);
  }
}

TEST_F(CorrMapAxis, LeavingKeys) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int rc;
  };
  // Esc acts on the innermost level, so a cancelled move needs a second Esc to leave the display.
  // F10 confirmed in the mover gives 1, not the 0 it gives on the display itself: the display ends
  // but the command goes on.
  const Case cases[] = {
      {"Esc", {kEsc}, 1},
      {"F10 and yes leaves the command", {kF10, kEnter}, 0},
      {"F10 and no stays", {kF10, kEsc, kEsc}, 1},
      {"Enter moves the one label in the box, Esc cancels the move", {kEnter, kRight, kEsc, kEsc}, 1},
      {"F10 inside the mover ends the display", {kEnter, kF10, kEnter}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(show(c.keys), c.rc);
    // Checking after each run ties a lost block to its case, which the single check in TearDown
    // cannot do.
    EXPECT_EQ(alloc_live_blocks(), live_);
  }
}

TEST_F(CorrMapAxis, LeavingAsksWhetherToLeave) {
  // F10 on the display and inside the label mover ends the display, not
  // the program: both ask the leave question.
  uitest::FakeLexicon words({{Lx::quit_program, "Quit?"},
                             {Lx::do_you_want_to_leave, "Leave?"},
                             {Lx::yes_capital, "Yes"},
                             {Lx::no_capital, "No"}}, 663);
  for (const std::vector<uint16_t>& keys : {std::vector<uint16_t>{kF10}, std::vector<uint16_t>{kEnter, kF10}}) {
    SCOPED_TRACE(keys.size());
    std::vector<uint16_t> all = keys;
    // The Escs decline the question and back out. Spare ones do no harm, because show complains
    // only when keys run out.
    for (uint16_t k : {kEsc, kEsc, kEsc}) all.push_back(k);
    std::vector<std::string> shown;
    show(all, [&](size_t given) {
      // By now F10 has been handled and the question is on the screen, waiting for its answer.
      if (given != keys.size()) return;
      for (const BgiText& t : bgi_text_layer()) shown.push_back(t.text);
    });
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::string("Leave?")), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), std::string("Quit?")), shown.end());
  }
}

TEST_F(CorrMapAxis, RefusedMemoryShowsNothing) {
  // The refused allocation moves one further on each round, so the display is interrupted at
  // successive stages of its work. It may give up with -1 or carry on and end with 1, but it must
  // release what it had obtained.
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    alloc_fail_at(n);
    const int rc = show({kEsc, kEsc});
    alloc_fail_at(0);
    // A display that gave up early may leave keys unread, and they must not reach the next round.
    pc::clear_keys();
    EXPECT_TRUE(rc == -1 || rc == 1);
    EXPECT_EQ(alloc_live_blocks(), live_) << "nothing left allocated";
  }
}

TEST_F(CorrMapAxis, TransposedTableShowsItsRowsAsRows) {
  // The table of 2 rows and 3 columns was transposed for the analysis:
  // the first three points are its columns, the last two its rows. The
  // rows (circles in the rows' colour) sit at -1 and 1, pixels 5 and 635.
  std::string rn = name_fields({"R0", "R1"}), cn = name_fields({"C0", "C1", "C2"});
  RNAMES = rn.data();
  CNAMES = cn.data();
  // The globals keep the table as it was before transposing, 2 by 3, while `run` carries the
  // swapped sizes 3 and 2. The display has to swap the two groups of points back.
  ROWS = 2;
  COLUMNS = 3;
  MTR = 1;
  transpose = 1;
  // The columns at 0.1 to 0.3 fall near the middle of the axis, from pixel 351 on, so only rows
  // can colour the strips at the ends.
  const double x[] = {0.1, 0.2, 0.3, -1, 1};
  CorrRun run;
  run.nr = 3;
  run.nc = 2;
  run.G = 5;
  CorrMap map;
  map.run = &run;
  map.X = x;
  map.ncat = 5;
  int rows_at_ends = -1, cols_at_ends = -1;
  Keys k({kEsc}, [&](size_t given) {
    if (given) return;
    const int Y = getmaxy() / 2;
    rows_at_ends = count_colour(0, Y - 6, 11, Y + 6, graph::colors[1]) + count_colour(629, Y - 6, 639, Y + 6, graph::colors[1]);
    cols_at_ends = count_colour(0, Y - 6, 11, Y + 6, graph::colors[2]) + count_colour(629, Y - 6, 639, Y + 6, graph::colors[2]);
  });
  pc::set_frontend(&k);
  EXPECT_EQ(corr_show_axis(map), 1);
  pc::set_frontend(nullptr);
  EXPECT_GT(rows_at_ends, 8);
  EXPECT_EQ(cols_at_ends, 0);
  // These globals outlive the test, and the name pointers refer to local strings, so all of them
  // are reset.
  MTR = 0;
  transpose = 0;
  RNAMES = CNAMES = nullptr;
  ROWS = COLUMNS = 0;
}

}  // namespace
