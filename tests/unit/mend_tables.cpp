// Marking of the extremes in the table viewer, whatever the range of the
// values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "tables/table.h"

namespace {

// Keeps the page as it stood at the first key the viewer waited for.
class Snapshot : public pc::FrontEnd {
 public:
  std::vector<unsigned char> page;
  void present() override {}
  void poll_input() override {}
  bool wait_input(int timeout_ms) override {
    if (timeout_ms >= 0) return false;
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fe.page.clear();
    show(c.t, 2, 2);
    ASSERT_FALSE(fe.page.empty());
    EXPECT_EQ(attr_of(c.max), 0x60);
    EXPECT_EQ(attr_of(c.min), 0x20);
  }
}

}  // namespace
