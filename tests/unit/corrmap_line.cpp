// The one-axis display of objects, categories and supplementary
// categories: object groups by pixel, the histogram of the groups, the
// information lines, labels, the listing of the points in the box, the
// keys that leave, and refused memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/globals.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "multivariate/coran1d.h"
#include "multivariate/coran1t.h"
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

constexpr uint16_t kF4 = 62 << 8, kF7 = 65 << 8, kF8 = 66 << 8, kF10 = 68 << 8, kDel = 83 << 8, kEnter = 0x1C0D,
                   kEsc = 0x011B, kEnd = 79 << 8, kHome = 71 << 8;

std::string line_of(const std::vector<char>& lines, int line) {  // from 1
  std::string s(lines.data() + (line - 1) * 80, 80);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(CorrMapLineEngine, PixelGroupsAndListing) {
  const int px[] = {30, 10, 30, 10, 7};
  int group[5];
  // Groups are numbered in order of first appearance, not by pixel: 30 becomes 0, 10 becomes 1 and
  // 7 becomes 2. The return value is the number of groups.
  ASSERT_EQ(pixel_x_groups(px, 5, group), 3);
  EXPECT_EQ(std::vector<int>(group, group + 5), (std::vector<int>{0, 1, 0, 1, 2}));

  uitest::FakeLexicon lexicon({{Lx::more_not_shown, "MORE"}}, 660);
  const char* cats[] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"};
  const char* sups[] = {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"};
  std::vector<int> objs(300);
  for (int i = 0; i < 300; ++i) objs[i] = i;
  // The buffer starts as zeros and is used again for each case, while line_of cuts blanks only.
  // The exact comparisons therefore hold only if list_lines_1d fills the lines with blanks itself.
  std::vector<char> lines(20 * 80);
  struct Case {
    const char* what;
    int ncats, nsups, nobjs;
    std::vector<std::pair<int, std::string>> want;  // line (from 1), text
    int used;
  };
  const Case cases[] = {
      {"seven categories: the eighth line says there may be more", 7, 0, 0, {{7, "c7"}, {8, "MORE"}}, 8},
      {"a supplementary category takes the eighth line", 8, 1, 0, {{7, "c7"}, {8, "s1"}, {9, ""}}, 8},
      {"supplementary categories from the first line", 0, 9, 0, {{1, "s1"}, {9, "s9"}, {10, ""}}, 9},
      {"object numbers 13 to a line after the categories", 2, 0, 14,
       {{3, "    1     2     3     4     5     6     7     8     9    10    11    12    13"}, {4, "   14"}}, 4},
      {"objects that do not fit: more on line 20", 0, 0, 300, {{19, "  235"}, {20, "MORE"}}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int used = list_lines_1d(cats, c.ncats, sups, c.nsups, objs.data(), c.nobjs, lines.data());
    EXPECT_EQ(used, c.used);
    for (const auto& [line, text] : c.want) {
      if (line == 19) EXPECT_EQ(line_of(lines, line).substr(0, 5), text) << line;
      else EXPECT_EQ(line_of(lines, line), text) << line;
    }
  }
  // Fifteen lines of supplementary categories fill to line 15 and the
  // sixteenth says more.
  const char* many[16];
  for (auto& m : many) m = "s";
  EXPECT_EQ(list_lines_1d(cats, 0, many, 16, objs.data(), 0, lines.data()), 16);
  EXPECT_EQ(line_of(lines, 15), "s");
  EXPECT_EQ(line_of(lines, 16), "MORE");
}

uitest::LexEntries entries() {
  // Short words stand for the texts so that a test can find them on the screen; the name and value
  // entries keep their two %s slots.
  return {{Lx::no_memory, "NO MEMORY"},
          {Lx::esc_return, "Esc"},
          {Lx::objects, "Objects"},
          {Lx::categories_heading, "Categories"},
          {Lx::name_equals_value, "%s = %s"},
          {Lx::axis_numbered, "Axis"},
          {Lx::more_not_shown, "MORE"},
          {Lx::correspondence_map, "MAP"},
          {Lx::name_equals_value_supplementary, "%s = %s (s)"},
          {Lx::objects_at_cursor, "IN THE BOX"},
          {Lx::do_you_want_to_leave, "Leave?"},
          {Lx::yes_capital, "Yes"},
          {Lx::no_capital, "No"},
          {Lx::enter_move_label_del_delete, "LABELS"},
          {Lx::arrows_move_label_enter_place, "MOVE"},
          {Lx::several_labels_in_box_make_box, "SEVERAL"},
          {Lx::arrows_cursor_f8_labels_on_f9, "HELP"},
          {Lx::histogram_on_arrows_cursor_f9, "HISTOGRAM"}};
}

class CorrMapLine : public charttest::ChartTest {
 protected:
  ActiveVars vars;
  void SetUp() override {
    ChartTest::SetUp();
    if (HasFatalFailure()) return;
    free_all_list();
    pc::clear_keys();
    // The listing is written to the text page, so SCR must point at it while the display runs;
    // TearDown clears it again.
    SCR = pc::text_page();
    // Each list gives the category, from 0, of the six objects in turn. A and B supply the four
    // active categories, S the two supplementary ones.
    vars.add_cat("A", 2, {0, 0, 1, 1, 0, 1});
    vars.add_cat("B", 2, {0, 1, 0, 1, 0, 1});
    vars.add_cat("S", 2, {0, 0, 0, 1, 1, 1});
    NO = 6;
    // The count is taken after the variables are added, so their blocks belong to the baseline.
    // They are still alive when TearDown compares.
    live_ = alloc_live_blocks();
  }
  void TearDown() override {
    EXPECT_EQ(alloc_live_blocks(), live_) << "nothing left allocated";
    alloc_fail_at(0);
    pc::set_frontend(nullptr);
    pc::clear_keys();
    SCR = nullptr;
    ChartTest::TearDown();
  }
  int show(std::vector<uint16_t> keys, std::function<void(size_t)> look = {}) {
    Keys k(std::move(keys), std::move(look));
    pc::set_frontend(&k);
    // `cum` holds running totals of the category counts: 0 before A, 2 after it and 4 after B.
    // They have to agree with the order of the four values in cat_.
    const int varidx[] = {0, 1, 2}, cum[] = {0, 2, 4};
    const int rc = coran1d(obj_.data(), cat_.data(), sup_.data(), 4, varidx, cum, 2, 2, 0, true, true, true);
    pc::set_frontend(nullptr);
    EXPECT_FALSE(k.ran_out) << "asked for more keys than given";
    return rc;
  }
  // min -1, max 1: scale (639 - 10) / 2 = 314.5, v at (v + 1) * 314.5 + 5.
  // Objects 0, 1 and 4 at 0.03 (pixel 328, inside the box of 319..335 at
  // the start), 2 and 3 at 1 (pixel 634), 5 at -1 (pixel 5).
  std::vector<double> obj_{0.03, 0.03, 1, 1, 0.03, -1}, cat_{-0.5, 0.5, -0.9, 0.9}, sup_{-0.2, 0.2};
  uitest::FakeLexicon lexicon_{entries(), 660};
  long live_ = 0;
};

TEST_F(CorrMapLine, HistogramBarsFollowTheGroups) {
  const int Y = 480 / 2, h1 = font1.height;
  // The information lines: objects at 4 h1, categories and supplementary
  // ones 4 h1 / 3 apart; the bars grow up to H = Y - last line - 2 h1.
  const int H = Y - (4 * h1 + 2 * (4 * h1 / 3)) - 2 * h1;
  // The counts start at -1, so a stage that was never reached fails its check below instead of
  // passing as an empty area.
  int tall = -1, short_bar = -1, after = -1, info = -1;
  EXPECT_EQ(show({kF4, kF4, kEsc}, [&](size_t given) {
              if (given == 0) info = count_colour(639 - 25 * font1.width, 4 * h1, 639, 5 * h1, graph::colors[0]);
              if (given == 1) {
                // Three objects at pixel 328: the tallest bar reaches
                // Y - H - 2; two objects at 634 reach Y - 2H/3 - 2.
                tall = count_colour(328, Y - H - 2, 328, Y - H + 2, graph::colors[0]);
                short_bar = count_colour(634, Y - 2 * H / 3 - 2 + 2, 634, Y - 2 * H / 3 + 2, graph::colors[0]) +
                            count_colour(634, Y - H - 2, 634, Y - 2 * H / 3 - 8, graph::colors[0]);
              }
              // The same few pixels at the top of the tallest bar are read as before, now after
              // the second F4.
              if (given == 2) after = count_colour(328, Y - H - 2, 328, Y - H + 2, graph::colors[0]);
            }),
            1);
  EXPECT_GT(info, 0) << "three objects in the box are counted";
  EXPECT_GT(tall, 0) << "the largest group's bar is the tallest";
  EXPECT_GT(short_bar, 0);
  EXPECT_EQ(after, 0) << "F4 again takes the bars away";
}

TEST_F(CorrMapLine, ListingOfTheBoxAndLabels) {
  std::string row3, head;
  // End moves the box to the right end, 16 pixels wide (621..637): it
  // holds objects 3 and 4 (at 1, pixel 634) and nothing else.
  EXPECT_EQ(show({kEnd, kF7, kEsc, kEsc}, [&](size_t given) {
              // End and F7 have been handled, so the listing is open. The first Esc then closes it
              // and the second leaves the display.
              if (given != 2) return;
              const unsigned char* page = pc::text_page();
              for (int c = 0; c < 80; ++c) head += static_cast<char>(page[2 * c]);
              // Characters sit at even offsets, two bytes to a cell, and two full rows of 80 cells
              // come before the third.
              for (int c = 0; c < 80; ++c) row3 += static_cast<char>(page[2 * (2 * 80 + c)]);
            }),
            1);
  EXPECT_NE(head.find("IN THE BOX"), std::string::npos) << head;
  // The box holds no category, so object numbers begin on the first line of the listing. Indices 2
  // and 3 appear as 3 and 4, each in five columns and a blank. The nearest category, at 0.9, lies
  // at pixel 602, left of the box.
  EXPECT_EQ(row3.substr(0, 12), "    3     4 ") << row3;
}

TEST_F(CorrMapLine, LabelsDeletedAndToggled) {
  const int Y = 480 / 2, h1 = font1.height;
  // The object group at 328 is labelled "3" above the axis, centred.
  auto group_label = [&]() { return count_colour(321, Y - 2 * h1, 335, Y - h1, graph::colors[0]); };
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    bool left;
  };
  const Case cases[] = {
      {"labels are on at the start", {}, true},
      {"Del deletes the labels in the box", {kDel}, false},
      {"F8 takes every label away", {kF8}, false},
      {"F8 twice brings them back", {kF8, kF8}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint16_t> keys = c.keys;
    // Taken before Esc is added, this is the number of keys after which the screen is read; with
    // no keys that is the very first request.
    const size_t last = keys.size();
    keys.push_back(kEsc);
    int seen = -1;
    EXPECT_EQ(show(keys, [&](size_t given) {
                if (given == last) seen = group_label();
              }),
              1);
    EXPECT_EQ(seen > 0, c.left) << seen;
  }
}

TEST_F(CorrMapLine, LeavingAndRefusals) {
  EXPECT_EQ(show({kF10, kEnter}), 0);
  EXPECT_EQ(show({kF10, kEsc, kEsc}), 1);
  // Home puts the box at the left end, where the object at pixel 5 is alone; the nearest category,
  // at -0.9, is at 36. With one label in the box Enter starts moving it at once. The first Esc
  // cancels the move, the second leaves the display.
  EXPECT_EQ(show({kHome, kEnter, kEsc, kEsc}), 1) << "a label moved and put back";
  // All three sets must be made equal, since one differing point would give the axis a range.
  obj_.assign(6, 0.25);
  cat_.assign(4, 0.25);
  sup_.assign(2, 0.25);
  EXPECT_EQ(show({}), -1) << "every point at one place: nothing to show";
  // Restoring the objects is enough for the refusals below: they run from -1 to 1 again, while the
  // categories stay together at 0.25.
  obj_ = {0.03, 0.03, 1, 1, 0.03, -1};
  for (int n = 1; n <= 14; ++n) {
    SCOPED_TRACE(n);
    alloc_fail_at(n);
    const int rc = show({kEsc, kEsc});
    alloc_fail_at(0);
    pc::clear_keys();
    // Leaving the command, 0, is not accepted: a refused allocation must not look like the user's
    // choice to leave.
    EXPECT_TRUE(rc == -1 || rc == 1) << rc;
    EXPECT_EQ(alloc_live_blocks(), live_);
  }
}

}  // namespace
