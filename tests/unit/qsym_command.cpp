// The quasi-symmetry command end to end with scripted keys: too few
// variables, the statistics page of a chain, a chain without moves,
// keeping a parameter table as the ready-made table, the transition of a
// pair that ends the chain, and memory refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/hypot.h"
#include "analyses/qsym.h"
#include "hypot_fixture.h"
#include "shell/commands.h"

namespace {

using namespace uitest;
constexpr uint16_t kIns = 0x5200;

uitest::LexEntries qsym_entries() {
  auto e = hyptest::entries();
  const uitest::LexEntries more = {
      {Lx::please_wait, "WAIT"},
      {Lx::choose_variables_of_chain, "PICK CHAIN"},
      {Lx::choose_two_variables_of_chain, "PICK PAIR"},
      {Lx::sum_of, "SUM OF"},
      {Lx::qsym_statistics, "Statistics"},
      {Lx::qsym_destination_effects, "Destinations"},
      {Lx::qsym_origin_effects, "Origins"},
      {Lx::qsym_association, "Association"},
      {Lx::qsym_observed_table, "Observed"},
      {Lx::qsym_fitted_table, "Fitted"},
      {Lx::qsym_contributions_one, "One step"},
      {Lx::qsym_contributions_all, "All steps"},
      {Lx::quasi_symmetry_model, "QS MODEL"},
      {Lx::destination_effects_title, "DEST EFFECTS"},
      {Lx::origin_effects_title, "ORIG EFFECTS"},
      {Lx::association_between_states, "ASSOC"},
      {Lx::nothing_is_left_to_analyse, "NOTHING LEFT"}};
  e.insert(more.begin(), more.end());
  return e;
}

class QsymCommand : public hyptest::CommandTest {
 protected:
  FakeLexicon lexicon3{qsym_entries()};
  int iter2 = 0;
  void SetUp() override {
    CommandTest::SetUp();
    iter2 = ITER2;
    ITER2 = 5000;
    EPS1 = 1e-7;
  }
  void TearDown() override {
    ITER2 = iter2;
    EPS1 = 0.1;
    CommandTest::TearDown();
  }
  int run() {
    MET = 40;
    return q_s_models();
  }
  // A chain X1, X2, X3 of three states whose transitions have the given
  // move counts (3 x 3 each); every object moves in one transition only,
  // and `stay` objects never move.
  void chain(ActiveVars& av, const std::vector<int>& first, const std::vector<int>& second, int stay = 0) {
    std::vector<int> x1, x2, x3;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < first[i * 3 + j]; ++k) {
          x1.push_back(i);
          x2.push_back(j);
          x3.push_back(j);
        }
        for (int k = 0; k < second[i * 3 + j]; ++k) {
          x1.push_back(i);
          x2.push_back(i);
          x3.push_back(j);
        }
      }
    for (int k = 0; k < stay; ++k) {
      x1.push_back(k % 3);
      x2.push_back(k % 3);
      x3.push_back(k % 3);
    }
    av.add_cat("X1", 3, x1);
    av.add_cat("X2", 3, x2);
    av.add_cat("X3", 3, x3);
  }
  const std::vector<int> t1 = {0, 6, 3, 4, 0, 5, 2, 7, 0}, t2 = {0, 3, 6, 5, 0, 2, 4, 4, 0};
};

TEST_F(QsymCommand, FewerThanThreeVariablesAreRefused) {
  vars_of_table(2, 2, {1, 2, 3, 4});
  EXPECT_EQ(run(), 40);
  EXPECT_TRUE(seen("NO CHAIN OF THREE"));
  EXPECT_FALSE(seen("Statistics"));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(QsymCommand, StatisticsOfAChain) {
  chain(vars, t1, t2, 4);
  // Mark the whole chain, open the statistics, leave.
  script({ch('+'), kEnter, kEnter, kEsc});
  EXPECT_EQ(run(), 40);
  // Reference X^2 by iterative proportional fitting of the cells (a
  // separate script): 1.637862 on (2L - 1)(a - 1)(a - 2)/2 - L + 1 = 2 df.
  const std::string row = row_where(6, "Chi-square", 8);
  ASSERT_FALSE(row.empty());
  EXPECT_NEAR(std::stod(row.substr(3, 8)), 1.637862, 1e-5);
  EXPECT_EQ(std::stoi(row.substr(17, 8)), 2);
  EXPECT_NE(row.find("Accepted"), std::string::npos);
  EXPECT_NE(row_where(6, "Chi-square", 2).find("QS MODEL"), std::string::npos);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(QsymCommand, AChainWithoutMovesHasNothingToFit) {
  chain(vars, std::vector<int>(9, 0), std::vector<int>(9, 0), 9);
  script({ch('+'), kEnter});
  EXPECT_EQ(run(), 40);
  EXPECT_TRUE(seen("NOTHING LEFT"));
  EXPECT_FALSE(seen("Statistics"));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(QsymCommand, OriginEffectsKeptAsTheReadyMadeTable) {
  chain(vars, t1, t2);
  // Row 8 (origin effects), leave the viewer, keep the table.
  script({ch('+'), kEnter, kDown, kDown, kEnter, kEsc, ch('y')});
  EXPECT_EQ(run(), 40);
  EXPECT_TRUE(seen("ORIG EFFECTS"));
  ASSERT_EQ(IND5, 1);
  ASSERT_EQ(ROWS, 3);
  ASSERT_EQ(COLUMNS, 2);
  EXPECT_STREQ(CNAMES, "1");
  EXPECT_STREQ(CNAMES + 13, "2");
  EXPECT_STREQ(RNAMES + 26, "C2");
  // The normalised origin effects sum to 1 over states and transitions.
  double sum = 0;
  for (int k = 0; k < 6; ++k) sum += MATR[k];
  EXPECT_NEAR(sum, 1, 1e-9);
}

TEST_F(QsymCommand, EscInTheKeepQuestionReturnsToTheTable) {
  chain(vars, t1, t2);
  // Origin effects, leave the viewer, Esc in the question, leave again, keep.
  script({ch('+'), kEnter, kDown, kDown, kEnter, kEsc, kEsc, kEsc, ch('y')});
  EXPECT_EQ(run(), 40);
  int viewers = 0;
  for (const auto& screen : fe.screens)
    if (text_of(screen, 2).find("ORIG EFFECTS") != std::string::npos &&
        text_of(screen, 24).find("VIEW KEYS") != std::string::npos)
      ++viewers;
  EXPECT_GE(viewers, 2);
  EXPECT_EQ(COLUMNS, 2);
}

TEST_F(QsymCommand, PairEndingTheChainUsesTheLastTransition) {
  chain(vars, t1, t2);
  // Row 11 (fitted table): X3 marked first, then X2.
  script({ch('+'), kEnter, kDown, kDown, kDown, kDown, kDown, kEnter, kDown, kDown, kIns, kUp, kIns, kEnter,
          kEsc, ch('n')});
  EXPECT_EQ(run(), 40);
  EXPECT_TRUE(seen("FIT X3 x X2"));
  EXPECT_FALSE(IND5);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(QsymCommand, EveryMemoryRefusalIsSurvived) {
  for (long n = 1; n <= 40; ++n) {
    SCOPED_TRACE("refusal " + std::to_string(n));
    ActiveVars fresh;
    fe.keys.clear();
    chain(fresh, t1, t2);
    script({ch('+'), kEnter, kDown, kEnter, kEsc, ch('n')});
    const long before = alloc_requests();
    alloc_fail_at(n);
    const int r = run();
    alloc_fail_at(0);
    EXPECT_TRUE(r == 40 || r == 0);
    EXPECT_EQ(alloc_live_blocks(), live);
    if (alloc_requests() - before < n) break;
  }
}

}  // namespace
