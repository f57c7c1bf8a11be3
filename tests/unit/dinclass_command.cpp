// The dynamic classification command with scripted keys: too few
// variables, a refused number of classes, the listing of a partition and
// every memory refusal on the way to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hypot_fixture.h"
#include "shell/commands.h"
#include "shell/globals.h"

namespace {

using namespace uitest;

// A member line of the listing as it stands on the screen.
std::string members(const std::string& list) { return std::string(1, static_cast<char>(VBAR)) + " " + list; }

class DinclassCommand : public hyptest::CommandTest {
 protected:
  FakeLexicon lexicon3{more()};
  static uitest::LexEntries more() {
    auto e = hyptest::entries();
    e.insert({{Lx::invalid_number, "BAD NUMBER"},
              {Lx::fewer_than_two_classes_remain, "TOO FEW CLASSES"},
              {Lx::mean_likelihood_of_partition, "Mean:"},
              {Lx::class_numbered, "Class"},
              {Lx::size, "Size:"},
              {Lx::constant, "constant"},
              {Lx::rising, "rising"},
              {Lx::mean_likelihood, "Lik:"}});
    return e;
  }
  int run() {
    MET = 36;
    return dinclass();
  }
  // A chain of three times over six objects (categories 0..2).
  void chain(ActiveVars& av) {
    av.add_cat("T1", 3, {0, 0, 1, 2, 0, 1});
    av.add_cat("T2", 3, {1, 0, 1, 1, 2, 2});
    av.add_cat("T3", 3, {2, 0, 2, 0, 1, 2});
  }
};

TEST_F(DinclassCommand, NeedsMoreThanTwoCategoryVariables) {
  vars.add_cat("A", 2, {0, 1});
  vars.add_cat("B", 2, {1, 0});
  script({kEnter});
  EXPECT_EQ(run(), 36);
  EXPECT_TRUE(seen("NO CHAIN OF THREE"));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(DinclassCommand, DirectionClassesAreListed) {
  chain(vars);
  // All three variables, the direction method, Esc on the listing.
  script({ch('+'), kEnter, kDown, kDown, kDown, kDown, kEnter, kEsc});
  EXPECT_EQ(run(), 36);
  // Objects 2 (constant) and 1, 3 (rising) head the listing.
  EXPECT_TRUE(seen("Class1"));
  EXPECT_TRUE(seen("constant"));
  EXPECT_TRUE(seen(members("2 ")));
  EXPECT_TRUE(seen(members("1 3 ")));
  EXPECT_EQ(NV, 3);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(DinclassCommand, NumberOfClassesOutOfRangeIsAskedAgain) {
  chain(vars);
  // Blocks of objects: 1 and 7 are refused, 3 makes three blocks of two.
  script({ch('+'), kEnter, kEnter, ch('1'), kEnter, kEnter, ch('7'), kEnter, kEnter, ch('3'), kEnter, kEsc});
  EXPECT_EQ(run(), 36);
  EXPECT_TRUE(seen("BAD NUMBER"));
  EXPECT_TRUE(seen(members("5 6 ")));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(DinclassCommand, EveryMemoryRefusalIsSurvived) {
  for (long n = 1; n <= 40; ++n) {
    SCOPED_TRACE("refusal " + std::to_string(n));
    ActiveVars fresh;
    chain(fresh);
    fe.keys.clear();
    script({ch('+'), kEnter, kDown, kDown, kDown, kDown, kEnter, kEsc, kEsc, kEsc, kEsc});
    const long before = alloc_requests();
    alloc_fail_at(n);
    const int r = run();
    alloc_fail_at(0);
    EXPECT_TRUE(r == 36 || r == 0);
    EXPECT_EQ(alloc_live_blocks(), live);
    if (alloc_requests() - before < n) {
      EXPECT_GT(n, 5);  // the run got as far as the listing
      break;
    }
  }
}

}  // namespace
