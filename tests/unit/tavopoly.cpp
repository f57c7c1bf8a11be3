// Polygon charts: refusals, the column names that fit the band, the value
// axis, the current polygon and point moved by the keys, markers, leaving
// codes, and nothing left allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "graphics/tavopoly.h"
#include "platform/bgi/graphics.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "support/chart_keys.h"

namespace {

using Script = charttest::ScriptedKeys;

constexpr uint16_t kLeft = 75 << 8, kRight = 77 << 8, kUp = 72 << 8, kDown = 80 << 8;
constexpr uint16_t kHome = 71 << 8, kEnd = 79 << 8, kPgUp = 73 << 8, kPgDn = 81 << 8;
constexpr uint16_t kTab = 0x0F09, kShiftTab = 15 << 8;
constexpr uint16_t kF10 = 68 << 8, kAltX = 45 << 8, kEnter = 0x1C0D, kEsc = 0x011B;

std::string names(int n, const char* stem) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    std::string f(13, '\0');
    std::snprintf(f.data(), 13, "%s%d", stem, i + 1);
    s += f;
  }
  return s;
}

class Poligons : public charttest::ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    if (HasFatalFailure()) return;
    live_ = alloc_live_blocks();
    IND4 = 0;
  }
  void TearDown() override {
    pc::set_frontend(nullptr);
    alloc_fail_at(0);
    unsetenv("TAVO_GRAPH");
    ChartTest::TearDown();
  }
  int run(Script& s, const std::vector<double>& v, int b, int c) {
    pc::set_frontend(&s);
    std::string rn = names(b, "row"), cn = names(c, "col");
    int rc = poligons(v.data(), b, c, rn.c_str(), cn.c_str(), "Profiles", "Tab - next row, F10 - leave",
                      "Share", "Columns");
    pc::set_frontend(nullptr);
    EXPECT_FALSE(s.ran_out) << "the chart asked for more keys than scripted";
    EXPECT_TRUE(pc::is_text_mode()) << "graphics closed on leaving";
    EXPECT_EQ(alloc_live_blocks(), live_) << "nothing left allocated";
    return rc;
  }
  // Screen position of point i of row j, as the chart places it.
  static void point(const std::vector<double>& v, int c, int j, int i, int& x, int& y) {
    double lo = v[0], hi = v[0];
    for (double d : v) lo = std::min(lo, d), hi = std::max(hi, d);
    const int w = plot_rect.right - plot_rect.left, h = plot_rect.bottom - plot_rect.top;
    x = plot_rect.left + int(nearroundf(double(i) * w / (c - 1)));
    y = plot_rect.top + h - int(std::floor((v[size_t(j * c + i)] - lo) * std::fabs(h / (hi - lo))));
  }
  long live_ = 0;
};

TEST_F(Poligons, RefusesWhatItCannotShow) {
  struct Case { std::vector<double> v; int b, c; };
  const Case cases[] = {
      {{1, 2}, 0, 2},
      {std::vector<double>(22, 1), 11, 2},
      {{1}, 1, 1},
      {std::vector<double>(351, 1), 1, 351},
  };
  for (const Case& c : cases) {
    Script s({0x3920});  // a key ends the warning
    EXPECT_EQ(run(s, c.v, c.b, c.c), -1) << c.b << "x" << c.c;
    EXPECT_TRUE(s.frames.empty()) << "refused before graphics open";
  }
  // All values equal: refused once the frame is up.
  Script same({0x3920});
  EXPECT_EQ(run(same, {2, 2, 2, 2, 2, 2}, 2, 3), -1);
  // No memory for the point table.
  for (int n = 1; n <= 2; ++n) {
    Script s({0x3920});
    alloc_fail_at(n);
    EXPECT_EQ(run(s, {1, 2, 3, 4}, 2, 2), -1);
    alloc_fail_at(0);
  }
  // A 200-line screen leaves no room for the plot.
  setenv("TAVO_GRAPH", "cga", 1);
  std::string error;
  ASSERT_EQ(setup_graph_checked(error), 0);
  Script small({0x3920, 0x3920, 0x3920, 0x3920});
  EXPECT_EQ(run(small, {1, 2, 3, 4}, 2, 2), -1);
}

TEST_F(Poligons, LeavingKeysGiveTheirCodes) {
  struct Case { uint16_t key; int rc, ind4, ch; };
  const Case cases[] = {{kEnter, 1, 0, 0x1C}, {kEsc, 1, 1, 0x01}, {kF10, 0, 0, 68}, {kAltX, 1, 0, 45}};
  for (const Case& c : cases) {
    IND4 = 0;
    Script s({c.key});
    EXPECT_EQ(run(s, {1, 2, 3, 4, 5, 6}, 2, 3), c.rc) << c.key;
    EXPECT_EQ(IND4, c.ind4) << c.key;
    EXPECT_EQ(CH, c.ch) << c.key;
  }
}

TEST_F(Poligons, KeysChooseThePolygonAndItIsDrawnHighlighted) {
  // Rows of constant height never cross; the cursor stays on point 0, so
  // point 2 of every row shows the row's colour unmixed.
  const std::vector<double> v{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  struct Case { std::vector<uint16_t> keys; int current; };
  const Case cases[] = {
      {{}, 0},
      {{kTab}, 1},
      {{kUp, kUp, kUp}, 0},     // after the last, the first
      {{kDown}, 2},             // before the first, the last
      {{kShiftTab, kShiftTab}, 1},
      {{kPgDn}, 2},
      {{kTab, kPgUp}, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> keys = c.keys;
    keys.push_back(kEnter);
    Script s(keys);
    ASSERT_EQ(run(s, v, 3, 4), 1);
    ASSERT_EQ(s.frames.size(), keys.size());
    const size_t last = s.frames.size() - 1;
    for (int j = 0; j < 3; ++j) {
      int x, y;
      point(v, 4, j, 2, x, y);
      EXPECT_EQ(s.at(last, x, y), j == c.current ? 15 : 3) << "row " << j << " after " << c.keys.size() << " keys";
    }
  }
}

TEST_F(Poligons, TwoPolygonsSwapWithPgUpAndPgDn) {
  const std::vector<double> v{1, 1, 1, 4, 4, 4};
  Script s({kPgUp, kPgUp, kPgDn, kEnter});
  ASSERT_EQ(run(s, v, 2, 3), 1);
  const int expected[] = {0, 1, 0, 1};
  for (size_t f = 0; f < 4; ++f) {
    int x, y;
    point(v, 3, 1, 2, x, y);
    EXPECT_EQ(s.at(f, x, y), expected[f] == 1 ? 15 : 3) << "frame " << f;
  }
}

TEST_F(Poligons, CursorWalksThePointsAndWraps) {
  const std::vector<double> v{1, 3, 2, 5, 4};
  struct Case { std::vector<uint16_t> keys; int point; };
  const Case cases[] = {
      {{}, 0}, {{kRight}, 1}, {{kLeft}, 4}, {{kEnd}, 4}, {{kEnd, kRight}, 0}, {{kRight, kRight, kHome}, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> keys = c.keys;
    keys.push_back(kEnter);
    Script s(keys);
    ASSERT_EQ(run(s, v, 1, 5), 1);
    const size_t last = s.frames.size() - 1;
    for (int i = 0; i < 5; ++i) {
      int x, y;
      point(v, 5, 0, i, x, y);
      // The cursor is drawn in exclusive-or: 14 over the highlighted 15.
      EXPECT_EQ(s.at(last, x, y) == (15 ^ 14), i == c.point) << "point " << i;
    }
  }
}

TEST_F(Poligons, MarkersOnlyForUpTo25Points) {
  for (int c : {25, 26}) {
    std::vector<double> v(size_t(2 * c));
    for (int i = 0; i < c; ++i) v[size_t(i)] = 1, v[size_t(c + i)] = 2;
    Script s({kEnter});
    ASSERT_EQ(run(s, v, 2, c), 1);
    int x, y;
    point(v, c, 0, 3, x, y);  // the lower row: its markers are not clipped
    const int r = font1.width / 2;
    int top = 0;
    for (int k = 1; k <= r + 2; ++k) top += s.at(0, x, y - k) != 0;
    EXPECT_EQ(top > 0, c <= 25) << c << " points, r " << r << " at " << x << "," << y;
  }
}

TEST_F(Poligons, ColumnNamesFitTheBand) {
  int d = DETECT, m = 0;
  initgraph(&d, &m, "");
  const int w1 = font1.width, h2 = font2.height;
  const int x0 = h2 / 4 + h2 + w1 / 2 + 8 * w1;
  struct Case { int e, c; int rc, count, step; std::vector<int> indices; };
  const Case cases[] = {
      {57, 4, 0, 4, 15, {0, 1, 2, 3}},         // every name in full, 3 blanks apart
      {42, 4, 0, 4, 11, {0, 1, 2, 3}},         // cut to 8
      {53, 4, 0, 4, 14, {0, 1, 2, 3}},         // cut to 11
      {41, 8, 0, 4, 11, {0, 2, 5, 7}},         // every r-th name, r = 7/3 rounded half up
      {15, 10, 0, 1, 11, {0}},                 // room for one name: column 0 alone
      {18, 10, 0, 1, 11, {0}},
      {10, 4, -1, 4, 0, {}},                   // band too short
      {131, 4, -1, 4, 0, {}},                  // band too long
  };
  const std::string cn = names(10, "col");
  for (const Case& c : cases) {
    devmax_x = x0 + w1 + c.e * w1;
    int count = c.c, step = 0;
    int indices[10] = {};
    EXPECT_EQ(out_colnames(cn.c_str(), &count, &step, indices, 7, 0), c.rc) << c.e;
    if (c.rc != 0) continue;
    EXPECT_EQ(count, c.count) << c.e;
    EXPECT_EQ(step, c.step) << c.e;
    EXPECT_EQ(std::vector<int>(indices, indices + count), c.indices) << c.e;
  }
  closegraph();
}

TEST_F(Poligons, ValueAxisSetsThePlotAndMarksTheColumns) {
  int d = DETECT, m = 0;
  initgraph(&d, &m, "");
  devmax_x = getmaxx();
  devmax_y = getmaxy();
  const int w1 = font1.width;
  ASSERT_EQ(out_vertnums(0, 12, 4, 15, 7, 0), 0);
  const PlotRect r = plot_rect;
  EXPECT_EQ(r.right - r.left, 3 * 15 * w1);
  EXPECT_GT(r.bottom - r.top, 50);
  // The frame, a column tick under it, and a scale mark left of it.
  EXPECT_EQ(getpixel(r.left, r.top), 7u);
  EXPECT_EQ(getpixel(r.right, r.bottom), 7u);
  EXPECT_EQ(getpixel(r.left + 15 * w1, r.bottom + 1), 7u);
  const int y12 = r.top;  // the tick of the maximum lies on the top edge
  EXPECT_EQ(getpixel(r.left - 1, y12), 7u);
  const double s = double(r.bottom - r.top) / 12;
  EXPECT_EQ(getpixel(r.left - 1, r.top + int(std::floor(6 * s))), 7u) << "the tick of 6";
  EXPECT_EQ(out_vertnums(3, 3, 4, 15, 7, 0), -1) << "no range";
  closegraph();
}

TEST_F(Poligons, ProfilesOfATableDrawInThePlotOnly) {
  const std::vector<double> v{0.1, 0.5, 0.2, 0.2, 0.4, 0.1, 0.3, 0.3, 0.3, 0.1, 0.3, 0.3};
  Script s({kEnter});
  ASSERT_EQ(run(s, v, 3, 4), 1);
  const auto& f = s.frames[0];
  size_t in_plot = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      int c = f[size_t(y) * 640 + size_t(x)];
      if (c != 3 && c != 15) continue;
      bool inside = x >= plot_rect.left && x <= plot_rect.right && y >= plot_rect.top && y <= plot_rect.bottom;
      // Markers may stand out of the plot by their radius; values and
      // captions use 15 too, so count only the plot's own colour 3.
      if (c == 3) (inside ? in_plot : outside) += 1;
    }
  EXPECT_GT(in_plot, 200u);
  EXPECT_EQ(outside, 0u) << "polygons clipped to the plot";
}

}  // namespace
