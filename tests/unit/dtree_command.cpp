// The decision tree command through its dialogues: the automatic chain on
// a small table, memory refusals on every path, and the object count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db_fixture.h"
#include "multivariate/determ_a.h"
#include "shell/commands.h"
#include "shell/globals.h"

namespace {

using namespace uitest;

constexpr uint16_t kIns = 0x5200;

class DtreeCommand : public dbtest::DbTest {
 protected:
  void small() {
    // (A, B, T) per object; see dtree_engine.cpp for the lifts by hand.
    add_cat("A", {1, 2}, {0, 0, 0, 1, 1, 1, 0, 1});
    add_cat("B", {1, 2, 3}, {0, 0, 1, 1, 2, 2, 1, 0});
    add_cat("T", {0, 1}, {1, 1, 0, 1, 0, 0, 0, 0});
  }
  // Automatic mode, target T (third in the list) with category 1, every
  // predictor, Enter in the viewer.
  void automatic() { script({kDown, kEnter, kDown, kDown, kIns, kDown, kEnter, ch('+'), kEnter, kEnter}); }
  // A timed message or a message waiting for a key showed `s` (short ones
  // letter-spaced).
  bool said(const std::string& s) const {
    std::string spaced;
    for (char c : s) spaced += spaced.empty() ? std::string(1, c) : std::string(" ") + c;
    for (const auto& w : fe.waits)
      if (w.find(s) != std::string::npos || w.find(spaced) != std::string::npos) return true;
    for (const auto& screen : fe.screens) {
      std::string all(screen.size() / 2, ' ');
      for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(screen[i * 2]);
      if (all.find(s) != std::string::npos || all.find(spaced) != std::string::npos) return true;
    }
    return false;
  }
  bool screen_has(const std::string& s) const {
    for (int r = 1; r <= 25; ++r)
      if (text(r).find(s) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DtreeCommand, FewerThanTwoCategoryVariablesDoNothing) {
  add_cat("A", {1, 2}, {0, 1});
  add_con("X", {1.5, 2.5});
  const long live = alloc_live_blocks();
  MET = 12;
  determ_a();
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(DtreeCommand, AutomaticChainShownAndCommandStays) {
  small();
  const long live = alloc_live_blocks();
  automatic();
  MET = 12;
  EXPECT_EQ(determ_a(), 12);
  // Level 1: B (lift 2/3 - 3/8 = .2917), level 2 within B=0 (base 2/3):
  // A=0 holds 2 of 2, lift 1/3; then no candidate is left.
  EXPECT_EQ(text(4, 6, 13), "T       ");
  EXPECT_EQ(text(7, 6, 13), "B       ");
  EXPECT_NE(text(8, 1, 13).find(".2917"), std::string::npos) << text(8);
  EXPECT_EQ(text(10, 6, 13), "A       ");
  EXPECT_NE(text(11, 1, 13).find(".3333"), std::string::npos) << text(11);
  EXPECT_EQ(alloc_live_blocks(), live);
}

// Every refusal, the copies of the screen the dialogues keep included, is
// said with "not enough memory" and survived with nothing left allocated:
// the automatic tree, its object list (F7), and the predictor combinations.
TEST_F(DtreeCommand, EveryMemoryRefusalIsSurvived) {
  small();
  const long live = alloc_live_blocks();
  const int no = NO;
  constexpr uint16_t kF7 = 0x4100;
  const struct { const char* what; std::vector<uint16_t> keys; } paths[] = {
      {"automatic", {kDown, kEnter, kDown, kDown, kIns, kDown, kEnter, ch('+'), kEnter, kEnter}},
      {"object list", {kDown, kEnter, kDown, kDown, kIns, kDown, kEnter, ch('+'), kEnter, kF7, kEsc, kEnter}},
      {"combinations", {kDown, kDown, kEnter, kDown, kDown, kIns, ch('+'), kEnter, kDown, kEsc}},
  };
  for (const auto& path : paths) {
    for (long n = 1; n <= 80; ++n) {
      SCOPED_TRACE(std::string(path.what) + ", refusal " + std::to_string(n));
      fe.keys.assign(path.keys.begin(), path.keys.end());
      fe.waits.clear();
      fe.screens.clear();
      pc::clear_keys();
      // Wherever a refusal ends the run, F10 leaves the command (keys that
      // run out would answer Esc, which steps back and asks again).
      script({kF10, kF10, kF10, kF10});
      MET = 12;
      const long before = alloc_requests();
      alloc_fail_at(n);
      const int r = determ_a();
      alloc_fail_at(0);
      EXPECT_TRUE(r == 12 || r == 0) << r;
      EXPECT_EQ(alloc_live_blocks(), live);
      EXPECT_EQ(NO, no);
      if (alloc_requests() - before < n) break;
      EXPECT_TRUE(said("NO MEMORY"));
    }
  }
}

}  // namespace
