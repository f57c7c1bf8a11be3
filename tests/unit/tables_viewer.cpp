// The table viewer's keys and screen, the layer dialogue, printing into
// the print file, driven by queued keys, and the marking of the extremes
// whatever the range of the values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "tables/table.h"
#include "tables/tprint.h"
#include "tables_fixture.h"

namespace {

// Runs the table viewer, the layer dialogue and the printing routines without a terminal. A
// scripted front end supplies a key whenever the program waits for one, and the tests then read
// the text page, the return code or the print file. The page has 25 rows of 80 cells, each a
// character byte followed by an attribute byte. Front end, SCR, IND4, PATHSAVE and DUMP are
// global, so the tests set them before use and put the front end and DUMP back afterwards.
constexpr uint16_t kEnterKey = 0x1C0D, kEscKey = 0x011B, kF4 = 62 << 8, kF5 = 63 << 8, kF9 = 67 << 8,
                   kDownKey = 80 << 8, kRightKey = 77 << 8, kF10 = 68 << 8;

// Rows count from 1 and take 160 bytes; the characters are at the even offsets, so row 2 starts at
// byte 160.
std::string row_text(int row) {
  std::string s;
  const uint8_t* p = pc::text_page();
  for (int c = 0; c < 80; ++c) s += static_cast<char>(p[(row - 1) * 160 + 2 * c]);
  return s;
}

std::string screen_text() {
  std::string s;
  // The line break keeps a search from matching across the end of one row and the start of the
  // next.
  for (int r = 1; r <= 25; ++r) s += row_text(r) + "\n";
  return s;
}

// Hands over one scripted key each time the program waits for one (keys
// queued in advance would be dropped by a question); Esc once they run out.
class Script : public pc::FrontEnd {
 public:
  std::vector<uint16_t> keys;
  size_t next = 0;
  void present() override {}
  void poll_input() override {}
  bool wait_input(int) override {
    // next moves only when a key is asked for, so a test can queue more keys after one call and
    // the following call goes on from there.
    pc::push_key(next < keys.size() ? keys[next++] : 0x011B);
    return true;
  }
};

Script g_script;

void key(uint16_t k) { g_script.keys.push_back(k); }

class TablesViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    SCR = pc::text_page();
    // A cleared page keeps text left by an earlier test from satisfying a search.
    std::memset(pc::text_page(), 0, pc::kPageBytes);
    pc::clear_keys();
    g_script.keys.clear();
    g_script.next = 0;
    pc::set_frontend(&g_script);
    // Labels lie 13 bytes apart, terminator included; the same list serves rows and columns.
    for (int i = 0; i < 400; ++i) std::snprintf(labels + 13 * i, 13, "L%d", i);
  }
  // Margins not given are passed as excluded cells. The caller's own table goes to prttab, which
  // may change it: excluded cells come back as 0.
  int show(std::vector<double>& t, int nr, int nc, int layout, std::vector<double>* rm = nullptr,
           std::vector<double>* cm = nullptr, double* total = nullptr) {
    static double none = EXCLUDED_CELL;
    std::vector<double> r(nr, EXCLUDED_CELL), c(nc, EXCLUDED_CELL);
    double tot = EXCLUDED_CELL;
    return prttab(labels, labels, nr, nc, t.data(), nullptr, rm ? rm->data() : r.data(), nullptr,
                  cm ? cm->data() : c.data(), nullptr, total ? total : &tot, &none, layout, 0, 2, "hint");
  }
  void TearDown() override { pc::set_frontend(nullptr); }
  char labels[13 * 400] = {};
};

}  // namespace

TEST_F(TablesViewer, KeysGiveTheirCodes) {
  struct Case { uint16_t key; int code; int ind4; };
  // Enter and Esc both return 1, and only IND4 tells them apart. F4 and F5 return their high byte
  // (62 and 63), but F10 returns 0.
  const Case cases[] = {{kEnterKey, 1, 0}, {kEscKey, 1, 1}, {kF4, 62, 0}, {kF5, 63, 0}, {kF10, 0, 0},
                        {0x1E61, 1, 0} /* a letter closes after a beep */};
  for (const auto& c : cases) {
    std::vector<double> t = {1, 2, 3, 4};
    key(c.key);
    // Esc leaves IND4 at 1, so it is reset before each key.
    IND4 = 0;
    EXPECT_EQ(show(t, 2, 2, 110), c.code) << std::hex << c.key;
    EXPECT_EQ(IND4, c.ind4) << std::hex << c.key;
  }
}

TEST_F(TablesViewer, WholeNumbersBlankZerosAndNoMarginColumn) {
  std::vector<double> t = {12, 0, EXCLUDED_CELL, 7};
  key(kEnterKey);
  show(t, 2, 2, 110);
  const std::string s = screen_text();
  EXPECT_NE(s.find("12"), std::string::npos);
  EXPECT_EQ(s.find("12."), std::string::npos);  // no decimal point
  EXPECT_EQ(s.find("777"), std::string::npos);  // excluded cell blank
  EXPECT_EQ(s.find("0."), std::string::npos);   // zero cell blank
  EXPECT_EQ(t[2], 0);                           // excluded cells come back as 0
}

TEST_F(TablesViewer, LargeTablesPageAndScrollWithinBounds) {
  const int n = 20;
  std::vector<double> t(n * n);
  for (int i = 0; i < n * n; ++i) t[i] = i + 1;
  std::vector<double> rm(n, 1), cm(n, 1);
  double total = 400;
  // Right 30 times and Down 30 times cannot go past the last page.
  for (int i = 0; i < 30; ++i) key(kRightKey);
  for (int i = 0; i < 30; ++i) key(kDownKey);
  key(kEnterKey);
  EXPECT_EQ(show(t, n, n, 110, &rm, &cm, &total), 1);
  const std::string s = screen_text();
  EXPECT_NE(s.find("400"), std::string::npos);  // last cell shown
  EXPECT_NE(s.find("L19"), std::string::npos);  // last row label shown
  EXPECT_EQ(s.find("L11 "), std::string::npos); // first rows scrolled away
}

TEST_F(TablesViewer, WideCellsStillShowOneColumn) {
  std::vector<double> t = {1e15, 2, 3, 4};
  key(kEnterKey);
  EXPECT_EQ(show(t, 2, 2, 110), 1);
  EXPECT_NE(screen_text().find("L0"), std::string::npos);
}

TEST_F(TablesViewer, RefusedWorkArraysReportAndLeaveNothing) {
  std::vector<double> t = {1, 2, 3, 4};
  const long live = alloc_live_blocks();
  // Refusing the third request means that earlier ones have already succeeded, so the block count
  // below also checks that those are given back.
  alloc_fail_at(3);
  EXPECT_EQ(show(t, 2, 2, 110), -1);
  alloc_fail_at(0);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(TablesViewer, F9AppendsTheTableToThePrintFile) {
  const std::string path = ::testing::TempDir() + "tables_print.txt";
  // Printing appends, so a file left by an earlier run would distort the checks.
  std::remove(path.c_str());
  std::snprintf(PATHSAVE, sizeof PATHSAVE, "%s", path.c_str());
  // DUMP is 1 while nothing has been printed; a successful print raises it and a failed one leaves
  // it at 1.
  DUMP = 1;
  std::vector<double> t = {5, 6, 7, 8};
  std::vector<double> rm = {11, 15}, cm = {12, 14};
  double total = 26;
  key(kF9);
  key(kEnterKey);
  show(t, 2, 2, 110, &rm, &cm, &total);
  std::ifstream in(path, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string out = buf.str();
  EXPECT_NE(out.find(std::string(80, '*')), std::string::npos);
  EXPECT_NE(out.find("L1"), std::string::npos);
  EXPECT_NE(out.find("26"), std::string::npos);
  EXPECT_GT(DUMP, 1);
  // A second print appends.
  const size_t first = out.size();
  key(kF9);
  key(kEnterKey);
  show(t, 2, 2, 110, &rm, &cm, &total);
  std::ifstream again(path, std::ios::binary);
  std::stringstream buf2;
  buf2 << again.rdbuf();
  EXPECT_GT(buf2.str().size(), first);
  // The first print must still stand unchanged at the start of the file, which rules out
  // overwriting as well as a lost beginning.
  EXPECT_EQ(buf2.str().substr(0, first), out);
  DUMP = 0;
  std::remove(path.c_str());
}

TEST_F(TablesViewer, UnwritablePrintFileIsReportedNotPrinted) {
  // The directory does not exist, so the file cannot be opened, and each of the three printing
  // calls must report 0.
  std::snprintf(PATHSAVE, sizeof PATHSAVE, "%s", "/nonexistent-dir/print.txt");
  DUMP = 1;
  EXPECT_EQ(prhead(), 0);
  EXPECT_EQ(prtext(std::string(80, 'x').c_str(), 1), 0);
  std::vector<double> t = {1, 2, 3, 4};
  EXPECT_EQ(print_tab(labels, labels, 2, 2, t.data(), nullptr, t.data(), nullptr, t.data(), nullptr, &t[0], &t[0], 110, 2), 0);
  EXPECT_EQ(DUMP, 1);
  DUMP = 0;
}

TEST_F(TablesViewer, FullDeviceIsAWriteErrorNotASuccess) {
  // On Linux this device can be opened, but writing to it fails for lack of space. With buffered
  // output the error may appear only at the flush or close, so a successful open or write call is
  // not yet proof of success.
  std::snprintf(PATHSAVE, sizeof PATHSAVE, "%s", "/dev/full");
  DUMP = 1;
  EXPECT_EQ(prtext(std::string(80, 'x').c_str(), 1), 0);
  DUMP = 0;
}

TEST_F(TablesViewer, FixcatsTakesSingleCategoriesAndChoosesWithKeys) {
  ActiveVars vars;
  vars.add_cat("ONE", 1, {0, 0, 0});
  vars.add_cat("THREE", 3, {0, 1, 2});
  // Names are packed 9 bytes apart: up to 8 characters and the terminator.
  char names[2 * 9] = {};
  std::strcpy(names, "ONE");
  std::strcpy(names + 9, "THREE");
  int16_t cats[2] = {-1, -1};
  // ONE has a single category, so it is set to 0 without using a key. Both Downs therefore go to
  // THREE and move from category 0 to 2.
  key(kDownKey);
  key(kDownKey);
  key(kEnterKey);
  EXPECT_EQ(fixcats(2, names, cats, 10, 35), 1);
  EXPECT_EQ(cats[0], 0);
  EXPECT_EQ(cats[1], 2);
  // Esc at the first asked variable cancels.
  key(kEscKey);
  EXPECT_EQ(fixcats(2, names, cats, 10, 35), 0);
}

// ---- Marking of the extremes, whatever the range of the values ----------

namespace {

// Keeps the page as it stood at the first key the viewer waited for.
class Snapshot : public pc::FrontEnd {
 public:
  std::vector<unsigned char> page;
  void present() override {}
  void poll_input() override {}
  bool wait_input(int timeout_ms) override {
    // A wait with a time limit is answered with "no input"; only an unlimited wait means that the
    // viewer has finished drawing and wants a key.
    if (timeout_ms >= 0) return false;
    // 4000 bytes are the 25 rows of 160. Later waits do not replace the page, so a test that shows
    // several tables must clear it in between.
    if (page.empty()) page.assign(pc::text_page(), pc::text_page() + 4000);
    pc::push_key(0x1C0D);
    return true;
  }
};

class Extremes : public ::testing::Test {
 protected:
  Snapshot fe;
  char labels[13 * 8] = {};
  void SetUp() override {
    SCR = pc::text_page();
    std::memset(pc::text_page(), 0, pc::kPageBytes);
    pc::clear_keys();
    pc::set_frontend(&fe);
    for (int i = 0; i < 8; ++i) std::snprintf(labels + 13 * i, 13, "L%d", i);
  }
  // The front end is a member of this fixture, so the global pointer must be dropped before the
  // fixture is destroyed.
  void TearDown() override { pc::set_frontend(nullptr); }

  // Attribute of the first character of `text` on the shown page.
  int attr_of(const std::string& text) const {
    for (int r = 0; r < 25; ++r) {
      std::string row;
      for (int c = 0; c < 80; ++c) row += static_cast<char>(fe.page[size_t(r * 160 + 2 * c)]);
      const size_t at = row.find(text);
      if (at != std::string::npos) return fe.page[size_t(r * 160 + 2 * at + 1)];
    }
    return -1;
  }
  // The table is taken by value because prttab changes excluded cells, and the cases are constant.
  // Margins and total are excluded, leaving only cells to be marked.
  void show(std::vector<double> t, int nr, int nc) {
    std::vector<double> rm(size_t(nr), EXCLUDED_CELL), cm(size_t(nc), EXCLUDED_CELL);
    double total = EXCLUDED_CELL, none = EXCLUDED_CELL;
    // Overall extremes only, whole numbers.
    prttab(labels, labels, nr, nc, t.data(), nullptr, rm.data(), nullptr, cm.data(), nullptr, &total, &none,
           110, 100, 0, "hint");
  }
};

TEST_F(Extremes, LargestAndSmallestAreMarkedWhateverTheRange) {
  const struct {
    const char* what;
    std::vector<double> t;
    const char *max, *min;
  } cases[] = {
      {"all above 99999", {150001, 400002, 300003, 200004}, "400002", "150001"},
      {"all below -99999", {-150001, -400002, -300003, -200004}, "-150001", "-400002"},
      {"small counts", {5, 9, 2, 7}, "9", "2"},
      // The blank excluded cell is neither the smallest nor the largest.
      {"an excluded cell", {EXCLUDED_CELL, 400002, 300003, 200004}, "400002", "200004"},
      {"small counts beside an excluded cell", {EXCLUDED_CELL, 41, 63, 87}, "87", "41"},
  };
  // Negative values are compared with their sign: -150001 is the largest and -400002 the smallest.
  // Tables lying wholly beyond 99999 on either side check that the search for extremes does not
  // start from a fixed bound.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fe.page.clear();
    show(c.t, 2, 2);
    // Stops here if no page was captured, since attr_of would read beyond an empty one.
    ASSERT_FALSE(fe.page.empty());
    EXPECT_EQ(attr_of(c.max), 0x60);
    EXPECT_EQ(attr_of(c.min), 0x20);
  }
}

}  // namespace
