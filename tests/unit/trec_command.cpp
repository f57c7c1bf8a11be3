// The trajectories command with scripted keys: no variables, a chain with
// too many categories asked again, leaving the chain dialogue, and every
// memory refusal survived with nothing left allocated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hypot_fixture.h"
#include "multivariate/trec.h"
#include "shell/commands.h"

namespace {

using namespace uitest;

class TrecCommand : public hyptest::CommandTest {
 protected:
  FakeLexicon lexicon3{more()};
  static uitest::LexEntries more() {
    auto e = hyptest::entries();
    e[Lx::too_few_variables_marked] = "TOO FEW MARKED";
    e[Lx::too_many_categories] = "TOO MANY CATS";
    e[Lx::choose_variables_of_chain] = "PICK CHAIN";
    return e;
  }
  int run() {
    MET = 37;
    return trec();
  }
  // Three times, three categories, every category present at every time.
  void chain(ActiveVars& av, int grd = 3) {
    std::vector<int> a, b, c;
    for (int o = 0; o < 2 * grd; ++o) {
      a.push_back(o % grd);
      b.push_back((o + 1) % grd);
      c.push_back((o / 2) % grd);
    }
    av.add_cat("T1", grd, a);
    av.add_cat("T2", grd, b);
    av.add_cat("T3", grd, c);
    NO = 2 * grd;
  }
};

TEST_F(TrecCommand, NoVariablesIsReported) {
  EXPECT_EQ(run(), 37);
  EXPECT_TRUE(seen("NO CHAIN OF THREE"));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(TrecCommand, LeavingTheChainDialogue) {
  struct Case { uint16_t key; int result; };
  const Case cases[] = {{kEsc, 37}, {kF10, 0}};
  for (const Case& c : cases) {
    ActiveVars fresh;
    chain(fresh);
    fe.keys.clear();
    script({c.key});
    EXPECT_EQ(run(), c.result) << c.key;
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST_F(TrecCommand, TooManyCategoriesAsksForTheChainAgain) {
  chain(vars, 17);
  // All three marked; refused; Esc in the second dialogue.
  script({ch('+'), kEnter, kEsc});
  EXPECT_EQ(run(), 37);
  EXPECT_TRUE(seen("TOO MANY CATS"));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(TrecCommand, EveryMemoryRefusalIsSurvived) {
  for (long n = 1; n <= 30; ++n) {
    SCOPED_TRACE("refusal " + std::to_string(n));
    ActiveVars fresh;
    chain(fresh);
    fe.keys.clear();
    fe.waits.clear();
    fe.screens.clear();
    script({ch('+'), kEnter, kEsc, kEsc, kEsc});
    const long before = alloc_requests();
    alloc_fail_at(n);
    const int r = run();
    alloc_fail_at(0);
    EXPECT_TRUE(r == 37 || r == 0) << r;
    EXPECT_EQ(alloc_live_blocks(), live);
    if (alloc_requests() - before < n) break;
    EXPECT_TRUE(seen("NO MEMORY"));
  }
}

}  // namespace
