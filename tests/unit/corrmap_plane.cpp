// The two-axis correspondence maps: the table's rows and columns
// (mdisp_dia) and the objects, categories and supplementary categories of
// variables (disp_dia). The frames are read pixel by pixel: points at
// their pixels, information lines, polylines, labels drawn, deleted and
// moved, and the listing of the points under the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/globals.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "multivariate/coran2d.h"
#include "multivariate/corran.h"
#include "platform/bgi/graphics.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "tables_fixture.h"
#include "ui_fixture.h"
#include "support/chart_keys.h"

namespace {

using Keys = charttest::ScriptedKeys;
using charttest::count_colour;
using charttest::name_fields;

constexpr uint16_t kF6 = 64 << 8, kF7 = 65 << 8, kF8 = 66 << 8, kF10 = 68 << 8, kAltX = 45 << 8, kDel = 83 << 8,
                   kEnter = 0x1C0D, kEsc = 0x011B, kLeft = 75 << 8, kRight = 77 << 8, kUp = 72 << 8,
                   kCtrlLeft = 115 << 8, kDigit6 = '6', kDigit2 = '2';

uitest::LexEntries map_entries() {
  return {{Lx::no_memory, "NO MEMORY"},
          {Lx::quit_program, "Quit?"},
          {Lx::esc_return, "Esc - return"},
          {Lx::column, "Column"},
          {Lx::row, "Row"},
          {Lx::row_names, "Rows"},
          {Lx::column_names, "Columns"},
          {Lx::n_objects_format, "%d objects"},
          {Lx::name_equals_value, "%s = %s"},
          {Lx::n_categories_format, "%d categories"},
          {Lx::axis_numbered, "Axis"},
          {Lx::more_not_shown, "MORE"},
          {Lx::correspondence_map, "MAP"},
          {Lx::name_equals_value_supplementary, "%s = %s (s)"},
          {Lx::objects_at_cursor, "AT THE CURSOR"},
          {Lx::do_you_want_to_leave, "Leave?"},
          {Lx::yes_capital, "Yes"},
          {Lx::no_capital, "No"},
          {Lx::enter_move_label_del_delete, "LABELS"},
          {Lx::arrows_move_label_enter_place, "MOVE"},
          {Lx::several_labels_in_box_make_box, "SEVERAL"},        {Lx::f12_png, "F12 - PNG"}};
}

class CorrMapPlane : public charttest::ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    if (HasFatalFailure()) return;
    free_all_list();
    pc::clear_keys();
    transpose = 0;
    rn_ = name_fields({"Black", "Brown", "Red"});
    cn_ = name_fields({"Blue", "Green"});
    SCR = pc::text_page();
    RNAMES = rn_.data();
    CNAMES = cn_.data();
    ROWS = 3;
    COLUMNS = 2;
    live_ = alloc_live_blocks();
  }
  void TearDown() override {
    EXPECT_EQ(alloc_live_blocks(), live_) << "nothing left allocated";
    alloc_fail_at(0);
    pc::set_frontend(nullptr);
    pc::clear_keys();
    RNAMES = CNAMES = nullptr;
    ROWS = COLUMNS = 0;
    SCR = nullptr;
    ChartTest::TearDown();
  }
  int show(std::vector<uint16_t> keys, std::function<void(size_t)> look = {}) {
    Keys k(std::move(keys), std::move(look));
    pc::set_frontend(&k);
    const int rc = mdisp_dia(x_.data(), y_.data(), 0, 1);
    pc::set_frontend(nullptr);
    EXPECT_FALSE(k.ran_out) << "asked for more keys than given";
    return rc;
  }
  // Pixel of a world point, by the window rule: extents with the origin,
  // widened by a twentieth of the range, over corMain.
  void pixel(double wx, double wy, int* px, int* py) {
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (size_t i = 0; i < x_.size(); ++i) {
      x0 = std::min(x0, float(x_[i]));
      x1 = std::max(x1, float(x_[i]));
      y0 = std::min(y0, float(y_[i]));
      y1 = std::max(y1, float(y_[i]));
    }
    const float rx = x1 - x0, ry = y1 - y0;
    const float lx = x0 - rx / 20, hx = x1 + rx / 20, ly = y0 - ry / 20, hy = y1 + ry / 20;
    *px = int((float(wx) - lx) * (corMain.width / (hx - lx)) + corMain.x);
    *py = int((hy - float(wy)) * (corMain.height / (hy - ly)) + corMain.y);
  }
  // Rows Black, Brown, Red then columns Blue, Green. Black sits at the
  // origin, under the cursor at the start (the window is symmetric).
  std::vector<double> x_{0, -1, 1, -1, 1}, y_{0, -1, 1, 1, -1};
  std::string rn_, cn_;
  uitest::FakeLexicon lexicon_{map_entries(), 660};
  long live_ = 0;
};

TEST(CorrMapPlaneEngine, GroupsSpreadAndLabels) {
  // Objects with equal pairs form groups numbered by their first object.
  const WorldPoint w[] = {{1, 2}, {0, 0}, {1, 2}, {0, 0.5f}, {0, 0}};
  int group[5];
  ASSERT_EQ(group_objects(w, 5, group), 3);
  EXPECT_EQ(std::vector<int>(group, group + 5), (std::vector<int>{0, 1, 0, 2, 1}));
  EXPECT_EQ(group_objects(w, 0, group), 0);

  // Points on one pixel are spread towards the middle, 2k pixels each.
  struct Case {
    const char* what;
    std::vector<DevPoint> in;
    std::vector<short> x;
  };
  const Case cases[] = {
      {"left half: to the right", {{100, 50}, {100, 50}, {100, 50}, {300, 9}}, {100, 102, 104, 300}},
      {"right half: to the left", {{500, 50}, {500, 50}}, {500, 498}},
      {"at the limit: 2 pixels inside it, the count starts again", {{637, 5}, {637, 5}, {637, 5}}, {637, 635, 633}},
      {"near the left limit", {{11, 5}, {11, 5}, {11, 5}, {11, 5}}, {11, 13, 15, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DevPoint> p = c.in;
    filtr(p.data(), int(p.size()), 320, 10, 639);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].x, c.x[i]) << i;
  }
  std::vector<DevPoint> edge = {{10 + 1, 5}, {10 + 1, 5}};
  filtr(edge.data(), 2, 5, 10, 639);  // moving left would leave the limits
  EXPECT_EQ(edge[1].x, 12);

  const std::string names = name_fields({"Black", "Brown", "TwelveLetter"});
  const int one[] = {2}, two[] = {0, 1};
  EXPECT_EQ(table_group_label(names.data(), one, 1), "TwelveLetter");
  EXPECT_EQ(table_group_label(names.data(), two, 2), "Black, Brown");
  EXPECT_EQ(table_group_label(names.data(), two, 3), "3");
}

TEST_F(CorrMapPlane, PointsInfoLinesAndPolylines) {
  int bx, by, gx, gy, rx, ry;
  pixel(0, 0, &bx, &by);
  pixel(1, -1, &gx, &gy);
  pixel(1, 1, &rx, &ry);
  const int h1 = font1.height, right = corMain.x + corMain.width - 2;
  struct Seen {
    int rows_at_points = 0, cols_at_points = 0, row_info = 0, col_info = 0, row_line = 0;
  };
  std::vector<Seen> seen;
  // The row polyline runs Black (origin), Brown (-1, -1), Red (1, 1):
  // its second part passes (0.5, 0.5).
  int mx, my;
  pixel(0.5, 0.5, &mx, &my);
  auto look = [&](size_t) {
    Seen s;
    s.rows_at_points = count_colour(rx - 3, ry - 3, rx + 3, ry + 3, graph::colors[2]);
    s.cols_at_points = count_colour(gx - 3, gy - 3, gx + 3, gy + 3, graph::colors[1]);
    s.row_info = count_colour(right - 120, corMain.y + 2 * h1 + 1, right, corMain.y + 3 * h1 + 2, graph::colors[2]);
    s.col_info = count_colour(right - 120, corMain.y + h1 + 1, right, corMain.y + 2 * h1, graph::colors[1]);
    s.row_line = count_colour(mx - 2, my - 2, mx + 2, my + 2, graph::colors[2]);
    seen.push_back(s);
  };
  // Start (Black under the cursor); far left (nothing); F6 rows on for
  // good; back: Esc.
  const int rc = show({kCtrlLeft, kCtrlLeft, kCtrlLeft, kF6, kEsc}, look);
  EXPECT_EQ(rc, 1);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_GT(seen[0].rows_at_points, 4) << "a row point: pixel and circle in the rows' colour";
  EXPECT_GT(seen[0].cols_at_points, 4) << "a column point in the columns' colour";
  EXPECT_GT(seen[0].row_info, 0) << "Black is named on the row line";
  EXPECT_EQ(seen[0].col_info, 0) << "no column under the cursor";
  EXPECT_GT(seen[0].row_line, 0) << "the row polyline shows while a row is under the cursor";
  EXPECT_EQ(seen[3].row_info, 0) << "the cursor moved off every point";
  EXPECT_EQ(seen[3].row_line, 0) << "and the polyline went with it";
  EXPECT_GT(seen[4].row_line, 0) << "F6 switched it on for good";
}

TEST_F(CorrMapPlane, LabelsAreDrawnDeletedAndMoved) {
  // Red at (-1, 1): the row polyline (shown while Black is under the
  // cursor) keeps off the labels' places.
  x_ = {0, -1, -1, 1, 1};
  y_ = {0, -1, 1, 1, -1};
  int bx, by, rx, ry;
  pixel(0, 0, &bx, &by);
  pixel(-1, 1, &rx, &ry);
  const int h1 = font1.height;
  // Label text sits above-right of its anchor (left and bottom justified).
  // The region leaves out the point's own circle.
  const int gap = graph::rcircle + 2;
  auto black_label = [&]() { return count_colour(bx + gap, by - h1, bx + 5 * font1.width, by - gap, graph::colors[2]); };
  auto red_label = [&]() {
    return count_colour(rx + gap, ry - h1, std::min(rx + 3 * font1.width, getmaxx()), ry - gap, graph::colors[2]);
  };
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    bool black, red;
    int moved_dy;  // with a move: Black's label this many pixels lower
  };
  const Case cases[] = {
      {"F8 draws every label", {kF8}, true, true, 0},
      {"Del deletes the one in the box", {kF8, kDel}, false, true, 0},
      {"Enter, five coarse steps down, Enter moves it", {kF8, kEnter, kDigit2, kDigit2, kDigit2, kDigit2, kDigit2, kDigit2, kDigit2, kEnter}, false, true, 35},
      {"a deleted label comes back when it is moved", {kF8, kDel, kEnter, kEnter}, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> keys = c.keys;
    const size_t last = keys.size();
    keys.push_back(kEsc);
    keys.push_back(kEsc);
    int black = -1, red = -1, moved = -1;
    const int rc = show(keys, [&](size_t given) {
      if (given != last) return;
      black = black_label();
      red = red_label();

      if (c.moved_dy)
        moved = count_colour(bx + gap, by + c.moved_dy - h1, bx + 5 * font1.width, by + c.moved_dy - gap, graph::colors[2]);
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(black > 0, c.black) << black;
    EXPECT_EQ(red > 0, c.red) << red;
    if (c.moved_dy) {
      EXPECT_GT(moved, 0) << "the label at its new place";
    }
  }
}

TEST_F(CorrMapPlane, HelpBarAfterALabelMoveIsTheLabelModesAgain) {
  // The label mode's help bar names F12 as well; moving a label shows the
  // mover's own help, and placing or cancelling it brings back the same
  // bar, pixel for pixel.
  auto bar = [] {
    std::vector<int> px;
    for (int y = getmaxy() - font1.height; y <= getmaxy(); ++y)
      for (int x = 0; x <= getmaxx(); ++x) px.push_back(bgi_screen_pixel(x, y));
    return px;
  };
  for (uint16_t end : {kEnter, kEsc}) {
    SCOPED_TRACE(end == kEnter ? "placed" : "cancelled");
    std::vector<int> before, moving, after;
    EXPECT_EQ(show({kF8, kEnter, end, kEsc, kEsc},
                   [&](size_t given) {
                     if (given == 1) before = bar();
                     if (given == 2) moving = bar();
                     if (given == 3) after = bar();
                   }),
              1);
    EXPECT_NE(before, moving) << "the mover's help is shown while it moves";
    EXPECT_EQ(before, after);
  }
}

TEST_F(CorrMapPlane, LeavingKeys) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int rc;
    int ch;
  };
  const Case cases[] = {
      {"Esc", {kEsc}, 1, 1},
      {"F10 and yes", {kF10, kEnter}, 0, 28},
      {"F10 and no stays", {kF10, kEsc, kEsc}, 1, 1},
      {"Alt+X and yes leaves the scan code of X", {kAltX, kEnter}, 0, 45},
      {"F10 yes in the label mode", {kF8, kF10, kEnter}, 0, 28},
      {"Esc leaves the label mode, not the map", {kF8, kEsc, kEsc}, 1, 1},
      {"F8 twice and Esc", {kF8, kF8, kEsc}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(show(c.keys), c.rc);
    EXPECT_EQ(CH, c.ch);
    EXPECT_EQ(alloc_live_blocks(), live_);
  }
}

TEST_F(CorrMapPlane, LeavingAsksWhatTheKeyDoes) {
  // F10 leaves the map (and the label mode, and the label mover): it asks
  // whether to leave. Alt+X ends the program: it asks whether to quit.
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;  // the last one opens the question
    const char* question;
  };
  const Case cases[] = {
      {"F10", {kF10}, "Leave?"},
      {"F10 in the label mode", {kF8, kF10}, "Leave?"},
      {"F10 while a label moves", {kF8, kEnter, kF10}, "Leave?"},
      {"Alt+X", {kAltX}, "Quit?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> keys = c.keys;
    const size_t at = keys.size();
    for (uint16_t k : {kEsc, kEsc, kEsc, kEsc}) keys.push_back(k);
    std::vector<std::string> shown;
    show(keys, [&](size_t given) {
      if (given != at) return;
      for (const BgiText& t : bgi_text_layer()) shown.push_back(t.text);
    });
    EXPECT_NE(std::find(shown.begin(), shown.end(), c.question), shown.end());
  }
}

TEST_F(CorrMapPlane, SeveralLabelsInTheBoxAreNotMoved) {
  // The box grows right and down until it holds Black and Green: Enter
  // says there are several (the message takes a key) and moves nothing.
  std::vector<uint16_t> keys = {kF8};
  for (int i = 0; i < 160; ++i) keys.push_back('3');
  keys.push_back(kEnter);
  const size_t at = keys.size();
  keys.push_back(kEsc);  // ends the message
  keys.push_back(kEsc);
  keys.push_back(kEsc);
  int gx, gy;
  pixel(1, -1, &gx, &gy);
  int frame = -1;
  EXPECT_EQ(show(keys, [&](size_t given) {
              if (given == at) frame = count_colour(gx - 40, gy - 20, gx, gy, 15);
            }),
            1);
  EXPECT_EQ(frame, 0) << "no label is being moved (no frame around one)";
}

TEST_F(CorrMapPlane, TransposedTableKeepsItsRowNames) {
  // The table was transposed for the analysis: its rows are the second
  // block. Black is still the point at the origin and named on the rows'
  // line.
  transpose = 1;
  x_ = {-1, 1, 0, -1, 1};
  y_ = {1, -1, 0, -1, 1};
  const int h1 = font1.height, right = corMain.x + corMain.width - 2;
  int row_info = -1;
  EXPECT_EQ(show({kEsc}, [&](size_t given) {
              if (!given)
                row_info = count_colour(right - 120, corMain.y + 2 * h1 + 1, right, corMain.y + 3 * h1 + 2, graph::colors[2]);
            }),
            1);
  EXPECT_GT(row_info, 0);
  transpose = 0;
}

TEST_F(CorrMapPlane, OnePointAndOnePixel) {
  // A single row and column at one place: the map still opens, the
  // window has the origin and a range of 0.01, nothing leaves corMain.
  ROWS = 1;
  COLUMNS = 1;
  x_ = {0.5, 0.5};
  y_ = {0.5, 0.5};
  int outside = -1;
  EXPECT_EQ(show({kF8, kEsc, kEsc}, [&](size_t given) {
              if (given != 1) return;
              outside = 0;
              for (int c : {graph::colors[1], graph::colors[2]})
                outside += count_colour(0, corMain.y + corMain.height + 1, getmaxx(), getmaxy() - font1.height - 1, c);
            }),
            1);
  EXPECT_EQ(outside, 0);
}

TEST_F(CorrMapPlane, RefusedMemoryLeavesNothing) {
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    alloc_fail_at(n);
    const int rc = show({kF8, kEsc, kEsc, kEsc});
    alloc_fail_at(0);
    pc::clear_keys();
    EXPECT_TRUE(rc == -1 || rc == 1) << rc;
    EXPECT_EQ(alloc_live_blocks(), live_);
  }
}

// The map of variables: objects grouped by their coordinates, categories
// of two variables and a supplementary one.
class CorrMapVars : public CorrMapPlane {
 protected:
  ActiveVars vars;
  void SetUp() override {
    CorrMapPlane::SetUp();
    // Six objects; A has 2 categories, B 2, S (supplementary) 2.
    vars.add_cat("A", 2, {0, 0, 1, 1, 0, 1});
    vars.add_cat("B", 2, {0, 1, 0, 1, 0, 1});
    vars.add_cat("S", 2, {0, 0, 0, 1, 1, 1});
    NO = 6;
    live_ = alloc_live_blocks();
  }
  int showv(std::vector<uint16_t> keys, std::function<void(size_t)> look = {}, bool sup = true) {
    Keys k(std::move(keys), std::move(look));
    pc::set_frontend(&k);
    const int varidx[] = {0, 1, sup ? 2 : -1};
    const int cum[] = {0, 2, 4};
    const int rc = disp_dia(4, X_.data(), Y_.data(), 0, 1, varidx, cum, true, true, sup, 2);
    pc::set_frontend(nullptr);
    EXPECT_FALSE(k.ran_out) << "asked for more keys than given";
    return rc;
  }
  // Objects 1, 2 and 5 share the point at the origin; the categories and
  // supplementary categories lie at the corners.
  std::vector<double> X_{0, 0, 1, 1, 0, -1, /*cat*/ -1, 1, -0.5, 0.5, /*sup*/ -0.8, 0.8},
      Y_{0, 0, 1, -1, 0, -1, /*cat*/ 1, -1, -1, 1, /*sup*/ 0.8, -0.8};
};

TEST_F(CorrMapVars, InformationLinesCountObjectsAndNameCategories) {
  const int h1 = font1.height, right = corMain.x + corMain.width - font1.width;
  int objects = -1, cats = -1;
  EXPECT_EQ(showv({kEsc}, [&](size_t given) {
              if (given) return;
              objects = count_colour(right - 100, corMain.y + 3 * h1 / 2, right, corMain.y + 5 * h1 / 2, graph::colors[0]);
              cats = count_colour(right - 100, corMain.y + 5 * h1 / 2, right, corMain.y + 7 * h1 / 2, graph::colors[1]);
            }),
            1);
  EXPECT_GT(objects, 0) << "three objects under the cursor";
  EXPECT_EQ(cats, 0) << "no category under it";
  EXPECT_EQ(showv({kF10, kEnter}), 0);
  EXPECT_EQ(showv({kAltX, kEnter}), 1) << "Alt+X confirmed: back with the scan code of X";
  EXPECT_EQ(CH, 45);
}

TEST_F(CorrMapVars, ListingNamesTheObjectsUnderTheCursor) {
  std::string row3;
  std::string head;
  const int rc = showv({kF7, kEsc, kEsc}, [&](size_t given) {
    if (given != 1) return;
    const unsigned char* page = pc::text_page();
    for (int c = 0; c < 80; ++c) row3 += static_cast<char>(page[2 * (2 * 80 + c)]);
    for (int c = 0; c < 80; ++c) head += static_cast<char>(page[2 * c]);
  });
  EXPECT_EQ(rc, 1);
  EXPECT_NE(head.find("AT THE CURSOR"), std::string::npos) << head;
  EXPECT_EQ(row3.substr(0, 18), "    1     2     5 ") << row3;
}

TEST_F(CorrMapVars, PolylineOfTheOneCategoryUnderTheCursorAndF6) {
  // Move the cursor onto category A = C0 at (-1, 1): its variable's line
  // to A = C1 at (1, -1) goes through the origin.
  int cx, cy, mx, my;
  X_.resize(12);
  x_ = X_;
  y_ = Y_;
  pixel(-1, 1, &cx, &cy);
  pixel(0.5, -0.5, &mx, &my);
  std::vector<uint16_t> keys;
  const int sx = (2 * 2 * graph::xcursor + 1) / 3;
  const int steps_x = ((corMain.x + corMain.width / 2) - cx) / sx;
  const int steps_y = (cy - (corMain.y + corMain.height / 2)) / sx;
  for (int i = 0; i < steps_x; ++i) keys.push_back(kLeft);
  for (int i = 0; i < -steps_y; ++i) keys.push_back(kUp);
  const size_t at = keys.size();
  int line_on = -1, line_after_f6 = -1;
  keys.push_back(kF6);
  keys.push_back(kF6);
  keys.push_back(kF6);
  keys.push_back(kF6);
  keys.push_back(kEsc);
  EXPECT_EQ(showv(keys, [&](size_t given) {
              if (given == at) line_on = count_colour(mx - 2, my - 2, mx + 2, my + 2, graph::colors[1]);
              if (given == at + 4) line_after_f6 = count_colour(mx - 2, my - 2, mx + 2, my + 2, graph::colors[1]);
            }),
            1);
  EXPECT_GT(line_on, 0) << "the line of A shows while A = C0 alone is under the cursor";
  EXPECT_GT(line_after_f6, 0) << "after the fourth F6 (A, B, S on, then all off) A's own line still shows";
}

TEST_F(CorrMapVars, LabelModeAndRefusals) {
  EXPECT_EQ(showv({kF8, kDel, kF7, kEsc, kEsc, kEsc}), 1) << "listing from the label mode, back into it";
  EXPECT_EQ(alloc_live_blocks(), live_);
  const int varidx[] = {0, 1, 2}, cum[] = {0, 2, 4};
  EXPECT_EQ(disp_dia(-1, X_.data(), Y_.data(), 0, 1, varidx, cum, true, true, true, 2), -1);
  EXPECT_EQ(disp_dia(4, X_.data(), Y_.data(), 0, 1, varidx, cum, true, true, true, 15), -1);
  for (int n = 1; n <= 14; ++n) {
    SCOPED_TRACE(n);
    alloc_fail_at(n);
    const int rc = showv({kF8, kEsc, kEsc, kEsc});
    alloc_fail_at(0);
    pc::clear_keys();
    EXPECT_TRUE(rc == -2 || rc == 1) << rc;
    EXPECT_EQ(alloc_live_blocks(), live_);
  }
}

TEST_F(CorrMapVars, BadInputStaysInsideTheMap) {
  // Every point of the map is drawn inside corMain: nothing of the points'
  // colours appears between the map's frame and the help line, nor left
  // of the frame (the labels may run to the screen's right edge, which is
  // the map's).
  for (int c = 0; c < 2; ++c) std::snprintf(V[0]->U.Q.cnm + 13 * c, 13, "%s", "TwelveLetter");
  struct Case {
    const char* what;
    std::vector<double> x, y;
  };
  const Case cases[] = {
      {"a second axis of no inertia", {0, 0, 1, 1, 0, -1, -1, 1, -0.5, 0.5, -0.8, 0.8}, std::vector<double>(12, 0)},
      {"every point at one place", std::vector<double>(12, 0.3), std::vector<double>(12, -0.2)},
      {"every point at the origin", std::vector<double>(12, 0), std::vector<double>(12, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    X_ = c.x;
    Y_ = c.y;
    int outside = -1;
    const int rc = showv({kF8, kDel, kF8, kF8, kEsc, kEsc}, [&](size_t given) {
      if (given != 1 && given != 3) return;
      int n = 0;
      for (int colour : {graph::colors[0], graph::colors[1], graph::colors[2]}) {
        n += count_colour(0, corMain.y + corMain.height + 1, getmaxx(), getmaxy() - font1.height - 1, colour);
        n += count_colour(0, 0, corMain.x - 1, getmaxy(), colour);
      }
      outside = std::max(outside, n);
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
