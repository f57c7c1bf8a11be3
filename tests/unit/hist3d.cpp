// Three-dimensional bar chart: refusals, the cursor keys and their
// wrapping, thickness limits, zero cells, leaving codes and memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "graphics/graph.h"
#include "graphics/hist3d.h"
#include "platform/bgi/graphics.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "shell/re_data.h"
#include "support/chart_keys.h"

namespace {

using Script = charttest::ScriptedKeys;
using charttest::name_fields;

// Runs hist3d on small tables with scripted keys and checks its return code, the globals it sets
// and the frames captured while it waits. Frame 0 is the chart before the first key and frame i
// the chart after i keys, so a key is tested by comparing whole frames or counting pixels of one
// colour. Charts are run through the fixture's run(), which also checks that the script sufficed,
// that text mode is back and that the number of live blocks equals the baseline in live_. The last
// test checks the layout numbers without drawing.
constexpr uint16_t kLeft = 75 << 8, kRight = 77 << 8, kUp = 72 << 8, kDown = 80 << 8;
constexpr uint16_t kHome = 71 << 8, kPgUp = 73 << 8, kEnd = 79 << 8, kPgDn = 81 << 8;
constexpr uint16_t kF10 = 68 << 8, kAltX = 45 << 8, kEnter = 0x1C0D, kEsc = 0x011B;
// The low byte is the character, 0x2B for '+' and 0x2D for '-'; the cursor and function keys above
// have 0 there and just the scan code in the high byte.
constexpr uint16_t kPlus = 0x0D2B, kMinus = 0x0C2D;

class Hist3d : public charttest::ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here.
    if (HasFatalFailure()) return;
    live_ = alloc_live_blocks();
  }
  void TearDown() override {
    pc::set_frontend(nullptr);
    // The environment belongs to the whole process, so an adapter chosen by one test would
    // otherwise reach the next.
    unsetenv("TAVO_GRAPH");
    ChartTest::TearDown();
  }
  // v holds R x K values row by row. Names are supplied for three rows and four columns, enough
  // for the tables these tests expect to see drawn.
  int run(Script& s, const std::vector<double>& v, int R, int K) {
    pc::set_frontend(&s);
    std::string rn = name_fields({"men", "women", "children"}), cn = name_fields({"first", "second", "third", "crew"});
    int rc = hist3d(v.data(), R, K, rn.c_str(), cn.c_str(), "Survivors", "Sex", "Class", "Count");
    pc::set_frontend(nullptr);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_FALSE(s.ran_out) << "the chart asked for more keys than scripted";
    EXPECT_TRUE(pc::is_text_mode()) << "graphics closed on leaving";
    EXPECT_EQ(alloc_live_blocks(), live_) << "nothing left allocated";
    return rc;
  }
  static size_t count(const std::vector<uint8_t>& f, uint8_t colour) {
    size_t n = 0;
    for (uint8_t c : f) n += c == colour;
    return n;
  }
  long live_ = 0;
};

TEST_F(Hist3d, RefusesTablesItCannotShow) {
  struct Case { std::vector<double> v; int R, K; };
  const Case cases[] = {
      {{1, 2}, 0, 2},                 // no rows
      {std::vector<double>(22, 1), 11, 2},  // too many rows
      {{1}, 1, 1},                    // one column
      {std::vector<double>(36, 1), 1, 36},  // too many columns
      {{1, -2, 3, 4}, 2, 2},          // a negative value
      {{0, 0, 0, 0}, 2, 2},           // nothing positive
      {std::vector<double>(30, 1), 1, 30},  // columns too narrow to draw
  };
  for (const Case& c : cases) {
    Script s({0x3920});  // a key ends the warning
    EXPECT_EQ(run(s, c.v, c.R, c.K), -1) << c.R << "x" << c.K;
    EXPECT_TRUE(s.frames.empty()) << "refused before graphics open";
  }
  setenv("TAVO_GRAPH", "cga", 1);  // 200 lines leave room for two rows only
  std::string error;
  // Has to follow setenv, so that the setup sees the newly chosen adapter.
  ASSERT_EQ(setup_graph_checked(error), 0);
  Script s({0x3920});
  EXPECT_EQ(run(s, std::vector<double>(9, 1), 3, 3), -1);
  // The scale caption does not fit the short band: its message takes a key.
  Script ok({0x3920, kEsc});
  EXPECT_EQ(run(ok, std::vector<double>(6, 1), 2, 3), 1);
  EXPECT_FALSE(ok.ran_out);
}

TEST_F(Hist3d, LeavingKeysGiveTheirCodes) {
  const std::vector<double> v{1, 2, 3, 4, 5, 6};
  struct Case { uint16_t key; int rc, ind4, ch; };
  // The expected CH is the high byte of the key, for example 0x1C of 0x1C0D. F10 alone returns 0,
  // and Esc alone sets IND4 to 1.
  const Case cases[] = {{kEnter, 1, 0, 0x1C}, {kEsc, 1, 1, 0x01}, {kF10, 0, 0, 68}, {kAltX, 1, 0, 45}};
  for (const Case& c : cases) {
    Script s({c.key});
    // A value that no case expects, so that an IND4 of 0 proves the chart wrote it.
    IND4 = 7;
    EXPECT_EQ(run(s, v, 2, 3), c.rc) << c.key;
    EXPECT_EQ(IND4, c.ind4) << c.key;
    EXPECT_EQ(CH, c.ch) << c.key;
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_GT(count(s.frames[0], 5), 0u) << "pillar faces drawn";
  }
}

TEST_F(Hist3d, CursorWrapsAndComesBack) {
  const std::vector<double> v{1, 2, 3, 4, 5, 6};
  // Frames: start, then after each key.
  Script s({kRight, kLeft, kLeft, kPgUp, kHome, kUp, kEnd, kDown, kPgDn, kHome, kEsc});
  // Positions as row, column: start 1,1; Right 1,2; Left 1,1; Left wraps to 1,3; PgUp stays at
  // 1,3; Home 1,1; Up wraps to 2,1; End stays at 2,1; Down wraps to 1,1. Equal positions must give
  // identical frames, so each move has to erase the old cursor completely.
  ASSERT_EQ(run(s, v, 2, 3), 1);
  ASSERT_EQ(s.frames.size(), 11u);
  const auto& start = s.frames[0];
  EXPECT_NE(s.frames[1], start) << "the cursor moved";
  EXPECT_EQ(s.frames[2], start) << "moving back restores the screen";
  EXPECT_EQ(s.frames[3], s.frames[4]) << "Left from column 1 is the last column (PgUp: row 1, last column)";
  EXPECT_EQ(s.frames[5], start);
  EXPECT_EQ(s.frames[6], s.frames[7]) << "Up from row 1 is the last row (End: last row, column 1)";
  EXPECT_EQ(s.frames[8], start) << "Down from the last row is row 1";
  EXPECT_NE(s.frames[9], start);
  EXPECT_EQ(s.frames[10], start);
}

TEST_F(Hist3d, FieldLabelsWholeAndCaptionsReadableBesideTheBand) {
  ASSERT_GT(re_data(), 0) << "the installation files, for the field labels";
  // re_data leaves blocks allocated, so without a new baseline run() would count them as left
  // behind by the chart.
  live_ = alloc_live_blocks();  // the lexicon stays
  const std::vector<double> v{10, 20, 30, 40, 50, 60};
  Script s({kEsc});
  ASSERT_EQ(run(s, v, 2, 3), 1);
  ASSERT_EQ(s.texts.size(), 1u);
  const std::vector<BgiText>& t = s.texts[0];
  const std::vector<uint8_t>& f = s.frames[0];
  // Matches the whole text and returns a pointer into s.texts, valid while s is unchanged, or null
  // when the text was not drawn.
  auto find = [&](const std::string& text) -> const BgiText* {
    for (const BgiText& x : t)
      if (x.text == text) return &x;
    return nullptr;
  };
  // The cursor starts on the first cell, so the field shows its names and its value, v[0] = 10.
  for (const char* label : {"Row:", "Column:", "Value:", "men", "first", "10"})
    EXPECT_NE(find(label), nullptr) << label;
  // The column caption under the floor and the row caption, one character
  // at a time up the slope, in the colour of the names, with no pixel of the
  // name band (colour 3) around them.
  const BgiText* cls = find("Class");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->color, 7);
  for (const char* ch : {"S", "e", "x"}) {
    const BgiText* c = find(ch);
    ASSERT_NE(c, nullptr) << ch;
    EXPECT_EQ(c->color, 7);
    size_t band = 0;
    // Both corners of the box are included. Frames are stored in rows of 640 pixels, so the pixel
    // at x 5, y 2 is element 2 * 640 + 5 = 1285.
    for (int y = c->y1; y <= c->y2; ++y)
      for (int x = c->x1; x <= c->x2; ++x) band += f[size_t(y) * 640 + size_t(x)] == 3;
    EXPECT_EQ(band, 0u) << ch << " reaches into the band";
  }
}

TEST_F(Hist3d, ThicknessStopsAtItsLimits) {
  const std::vector<double> v{1, 2, 3, 4};
  std::vector<uint16_t> keys(9, kPlus);  // 3 -> 10, then two more
  keys.insert(keys.end(), 11, kMinus);   // 10 -> 1, then two more
  keys.push_back(kEsc);
  Script s(keys);
  ASSERT_EQ(run(s, v, 2, 2), 1);
  ASSERT_EQ(s.frames.size(), keys.size());
  // Frame 7 follows seven pluses, 3 + 7 = 10, and frames 8 and 9 the two without effect. Frame 9 +
  // j follows j minuses, so frame 18 is at 10 - 9 = 1 and frame 19 must equal it. Changing the
  // starting thickness or either limit shifts these indices.
  EXPECT_GT(count(s.frames[7], 5), count(s.frames[0], 5)) << "thicker pillars";
  EXPECT_EQ(s.frames[7], s.frames[8]) << "no change above 10";
  EXPECT_EQ(s.frames[8], s.frames[9]);
  EXPECT_LT(count(s.frames[18], 5), count(s.frames[0], 5)) << "thinner pillars";
  EXPECT_EQ(s.frames[18], s.frames[19]) << "no change below 1";
}

TEST_F(Hist3d, ZeroCellsHaveNoPillar) {
  Script full({kPgDn, kEsc}), holes({kPgDn, kEsc});
  ASSERT_EQ(run(full, {4, 4, 4, 4}, 2, 2), 1);
  ASSERT_EQ(run(holes, {0, 4, 4, 0}, 2, 2), 1);
  // With the cursor away from the zero cells, half of the front faces remain.
  size_t a = count(full.frames[1], 5), b = count(holes.frames[1], 5);
  // Two of four equal pillars are gone, so about a / 2 is expected and the bounds leave slack on
  // both sides: for a = 900, b must lie between 300 and 600.
  EXPECT_GT(b, a / 3);
  EXPECT_LT(b, a * 2 / 3);
  Script one({kEsc});
  EXPECT_EQ(run(one, {1, 0, 2}, 1, 3), 1) << "a single row is drawn";
}

TEST_F(Hist3d, RefusedMemoryIsReportedAndNothingLeaks) {
  // The single key answers the message. run() also compares the live blocks, so a refusal has to
  // free whatever was taken before it.
  Script s({0x3920});
  alloc_fail_at(1);
  EXPECT_EQ(run(s, {1, 2, 3, 4}, 2, 2), -1);
  alloc_fail_at(0);
  // The first chart takes the first request and succeeds; plus forces a redraw, whose request is
  // the second and fails. The other key answers the message.
  Script t({kPlus, 0x3920});
  alloc_fail_at(2);  // the cursor buffer of the redrawn chart
  EXPECT_EQ(run(t, {1, 2, 3, 4}, 2, 2), -1);
  alloc_fail_at(0);
}

TEST_F(Hist3d, LayoutFollowsTheScreen) {
  for (const char* adapter : {"vga", "ega"}) {
    setenv("TAVO_GRAPH", adapter, 1);
    std::string error;
    ASSERT_EQ(setup_graph_checked(error), 0);
    Hist3dLayout L = hist3d_layout(3, 4, 8, 3);
    EXPECT_TRUE(L.fits) << adapter;
    // The depth D is one step m for each of the 3 rows, and the width T one step u for each of the
    // 4 columns.
    EXPECT_EQ(L.D, 3 * L.m);
    EXPECT_EQ(L.T, 4 * L.u);
    EXPECT_LT(L.p * 3 / 4, L.m) << "pillar depth stays within its row";
    // xmax is the last column, so xmax + 1 is the screen width. The left side is the first column
    // after names of 8 characters, and may therefore equal it.
    EXPECT_LE(L.Xl + L.T + L.S + 8 * font1.width, graph::xmax + 1) << "chart and row names fit across";
  }
}

}  // namespace
