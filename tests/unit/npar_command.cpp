// The nonparametric command end to end with scripted keys: the signed-rank
// page with its small-sample marks, the rank-sum page under both null
// hypotheses, the Kruskal-Wallis page, the refusals of unfit data and the
// allocation refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/_alloc.h"
#include "hypot_fixture.h"
#include "shell/commands.h"

namespace {

using namespace uitest;
// A BIOS key code: the scan code 0x52 is in the high byte, and the low byte is zero because Ins
// produces no character.
constexpr uint16_t kIns = 0x5200;

// Starts from the entries shared by the command tests and lays the texts of this command over
// them. The tests find pages and messages by these strings, so a text changed here must be changed
// in the expectations too.
uitest::LexEntries npar_entries() {
  auto e = hyptest::entries();
  const uitest::LexEntries more = {
      {Lx::approximate, " (APPROX)"},
      {Lx::not_enough_suitable_variables, "TOO FEW"},
      {Lx::ins_mark_variable_enter_accept, "PICK SAMPLES"},
      {Lx::press_any_key, "PRESS A KEY"},
      {Lx::p_equals, "p = "},
      {Lx::test_statistic, "H = "},
      {Lx::doubtful_result, "Doubtful"},
      {Lx::choose_grouping_variable, "PICK GROUPS"},
      {Lx::too_many_variables, "TOO MANY"},
      {Lx::matched_samples, "Matched"},
      {Lx::independent_samples, "Independent"},
      {Lx::choose_two_continuous, "PICK PAIRS"},
      {Lx::wilcoxon_signed_rank_test, "SIGNED-RANK"},
      {Lx::h0_no_shift_between_samples, "H0: no shift"},
      {Lx::all_differences_are_zero, "ALL ZERO"},
      {Lx::too_few_objects, "TOO FEW OBJECTS"},
      {Lx::and_text_padded, " and "},
      {Lx::w_plus_label, "W+"},
      {Lx::w_minus_label, "W-"},
      {Lx::zero_differences, "Zeros"},
      {Lx::z_label, "z"},
      {Lx::signed_rank_p_label, "p"},
      {Lx::samples_differ_only_by_means, "differ by means"},
      {Lx::wilcoxon_rank_sum_test, "RANK-SUM"},
      {Lx::samples, "Samples: "},
      {Lx::shift, "Shift"},
      {Lx::w_upper, "W upper"},
      {Lx::w_lower, "W lower"},
      {Lx::rank_sum_p_label, "p"},
      {Lx::kruskal_wallis_test, "KRUSKAL-WALLIS"},
      {Lx::significant_difference, "Significant"},
      {Lx::no_significant_difference, "Not significant"}};
  // Assignment replaces the text of a key that the shared entries already hold, where an insert
  // would keep the old one.
  for (const auto& [k, v] : more) e[k] = v;
  return e;
}

// Runs npartest() on scripted keys and reads the outcome from the captured screens. The return
// value tells only how the command ended: in these tests 39 after Esc and 0 after F10.
class NparCommand : public hyptest::CommandTest {
 protected:
  // Constructed after the base class and before SetUp(), so these texts exist before any command
  // runs.
  FakeLexicon lexicon3{npar_entries()};
  void SetUp() override {
    CommandTest::SetUp();
    MET = 39;
  }
  // Some tests run the command several times, so MET is put back before each call and no run
  // depends on what the previous one left there.
  int run() {
    MET = 39;
    return npartest();
  }
  // Row `row` of the last captured screen with `key` on row `key_row`.
  std::string field(int key_row, const std::string& key, int row, int from, int to) const {
    // The search goes from the newest screen back, so when a page was drawn more than once its
    // latest state is read. A page that never appeared gives an empty string.
    for (auto it = fe.screens.rbegin(); it != fe.screens.rend(); ++it)
      if (text_of(*it, key_row).find(key) != std::string::npos) {
        std::string s = text_of(*it, row, from, to);
        // Trimming both ends lets numbers be compared whatever their alignment. On a blank field
        // find_first_not_of gives npos and everything is erased; find_last_not_of then gives npos
        // too, and npos + 1 wraps to 0, so the result is empty.
        s.erase(0, s.find_first_not_of(' '));
        return s.substr(0, s.find_last_not_of(' ') + 1);
      }
    return "";
  }
  // The pointer leads into fe.screens, so it must not be used after the screens are cleared or the
  // command runs again. It is null when no screen matches.
  const std::vector<unsigned char>* screen_with(int row, const std::string& key) const {
    for (auto it = fe.screens.rbegin(); it != fe.screens.rend(); ++it)
      if (text_of(*it, row).find(key) != std::string::npos) return &*it;
    return nullptr;
  }
};

TEST_F(NparCommand, SignedRankPageOfTenPairs) {
  // Differences 1.5 -0.25 3 2.25 -4.5 0.75 6 -1 2.75 5.5 rank the
  // negative ones 1, 3 and 8: W+ 43, W- 12, z -1.5799, p 0.0571.
  const std::vector<double> d = {1.5, -0.25, 3.0, 2.25, -4.5, 0.75, 6.0, -1.0, 2.75, 5.5};
  std::vector<double> y(10, 10), x(10);
  // The differences are multiples of 0.25, which doubles hold exactly, so x - y gives them back
  // without rounding and no ties arise.
  for (int i = 0; i < 10; ++i) x[i] = y[i] + d[i];
  vars.add_con("A", x);
  vars.add_con("B", y);
  // No keys choose the pair: with just two continuous variables the page follows the choice of the
  // test directly.
  script({kEnter, kEsc});
  EXPECT_EQ(run(), 39);
  EXPECT_EQ(field(3, "SIGNED-RANK", 5, 1, 80), "Samples: A and B");
  EXPECT_EQ(field(3, "SIGNED-RANK", 7, 47, 55), "43");
  EXPECT_EQ(field(3, "SIGNED-RANK", 8, 47, 55), "12");
  EXPECT_EQ(field(3, "SIGNED-RANK", 9, 47, 55), "0.00000");
  // The smaller sum, 12, is compared with its mean 10 * 11 / 4 = 27.5: -15.5 / sqrt(21 * 10 * 11 /
  // 24) = -15.5 / 9.8107 = -1.5799.
  EXPECT_EQ(field(3, "SIGNED-RANK", 10, 47, 55), "-1.57991");
  EXPECT_EQ(field(3, "SIGNED-RANK", 11, 47, 55), ".0570642");  // 0.05706416
  EXPECT_EQ(field(3, "SIGNED-RANK", 12, 25, 55), "Doubtful");
  // Ten pairs are few for the normal law: the note and the marked p row.
  const auto* s = screen_with(3, "SIGNED-RANK");
  ASSERT_NE(s, nullptr);
  EXPECT_NE(text_of(*s, 25).find("(SMALL) (APPROX)"), std::string::npos);
  EXPECT_EQ(attr_of(*s, 11, 30), 0x60);
  // The row of z must stay unmarked, which shows that the mark belongs to the p row and not to the
  // whole page.
  EXPECT_NE(attr_of(*s, 10, 30), 0x60);
}

TEST_F(NparCommand, RefusedDataGoesBackToTheChoiceOfTheTest) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> con;
    std::vector<int> groups;  // a grouping variable with 2 categories, if any
    std::vector<uint16_t> keys;
    const char* message;
  };
  const std::vector<double> a = {1, 2, 3, 4, 5, 6};
  // In the second case a value missing on either side drops its pair, so only (1, 2) and (2, 1)
  // remain of four. In the third all six objects fall in the first category and the second stays
  // empty.
  const Case cases[] = {
      {"identical matched variables", {a, a}, {}, {kEnter}, "ALL ZERO"},
      {"two matched pairs", {{1, 2, DMISVAL, 4}, {2, 1, 5, DMISVAL}}, {}, {kEnter}, "TOO FEW OBJECTS"},
      {"a grouping with an empty group", {a}, {0, 0, 0, 0, 0, 0}, {kDown, kEnter, kEnter}, "TOO FEW OBJECTS"},
      {"every value the same", {{2, 2, 2}, {2, 2}, {2, 2, 2}}, {}, {kDown, kEnter, kEnter}, "TOO FEW OBJECTS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveVars fresh;
    // Without this a message or page from an earlier case could satisfy the checks below.
    fe.screens.clear();
    fe.waits.clear();
    const char* names[] = {"A", "B", "C"};
    for (size_t i = 0; i < c.con.size(); ++i) fresh.add_con(names[i], c.con[i]);
    if (!c.groups.empty()) fresh.add_cat("G", 2, c.groups);
    // For the three samples, Down Enter Enter grows to Down Enter Ins Ins Ins Enter, and the Esc
    // added last leaves the command.
    fe.keys.assign(c.keys.begin(), c.keys.end());
    // Three samples take every name marked (Ins on each) before Enter.
    if (c.con.size() == 3) fe.keys.insert(fe.keys.end() - 1, {kIns, kIns, kIns});
    fe.keys.push_back(kEsc);
    EXPECT_EQ(run(), 39);
    EXPECT_TRUE(seen(c.message));
    EXPECT_FALSE(seen("p = "));
    // After the message the choice of the test is offered again.
    EXPECT_NE(text_of(fe.screens.back(), 7).find("Matched"), std::string::npos);
  }
}

TEST_F(NparCommand, RankSumUnderBothHypotheses) {
  // 1.1 2.2 3.3 4.4 against 2.5 3.5 5.5 6.5 7.5: the smaller first sample
  // has ranks 1 2 4 6, so W = 13 and n_s(N+1) - W = 27, p = 0.0571.
  vars.add_con("A", {1.1, 2.2, 3.3, 4.4});
  vars.add_con("B", {2.5, 3.5, 5.5, 6.5, 7.5});
  // Down and Enter choose independent samples, two Ins and Enter mark both variables, and the next
  // Enter takes the first null hypothesis.
  script({kDown, kEnter, kIns, kIns, kEnter, kEnter, kEsc});
  EXPECT_EQ(run(), 39);
  EXPECT_EQ(field(3, "RANK-SUM", 4, 1, 80), "H0: no shift");
  EXPECT_EQ(field(3, "RANK-SUM", 7, 52, 60), "0.00000");
  // Of the two sums 13 and 27 the page shows the larger.
  EXPECT_EQ(field(3, "RANK-SUM", 8, 52, 60), "27");
  EXPECT_EQ(field(3, "RANK-SUM", 9, 52, 60), ".0571286");
  EXPECT_EQ(field(3, "RANK-SUM", 10, 52, 60), "27");
  EXPECT_EQ(field(3, "RANK-SUM", 12, 25, 60), "Not significant");
  const auto* s = screen_with(3, "RANK-SUM");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(attr_of(*s, 10, 30), 0x60);
  EXPECT_EQ(attr_of(*s, 11, 30), 0x60);

  // Shifted by the difference of the means (2.75 - 5.1): the first sample
  // becomes 3.45 4.55 5.65 6.75, ranks 2 4 6 8, W = 20 on either side.
  fe.screens.clear();
  // The extra Down before the last Enter moves to the second null hypothesis.
  script({kDown, kEnter, kIns, kIns, kEnter, kDown, kEnter, kEsc});
  EXPECT_EQ(run(), 39);
  EXPECT_EQ(field(3, "RANK-SUM", 4, 1, 80), "H0: differ by means");
  EXPECT_EQ(field(3, "RANK-SUM", 7, 52, 60), "-2.35000");
  EXPECT_EQ(field(3, "RANK-SUM", 8, 52, 60), "20");
  EXPECT_EQ(field(3, "RANK-SUM", 10, 52, 60), "20");
}

TEST_F(NparCommand, IndependentSamplesTakeUpToTheDatabaseLimitOfValues) {
  // Two samples of 16,384 and 16,383 values (32,767 together) are ranked;
  // one value more is refused and the samples are asked for again.
  struct Case { int second; bool ranked; } cases[] = {{16383, true}, {16384, false}, {15617, true}};
  // The limit of 32,767 is also the largest int16_t, the element type of the permutation passed to
  // nrwrst. The third case, 32,001 values together, lies inside it.
  for (const auto& c : cases) {
    std::vector<double> a(16384), b(size_t(c.second));
    for (size_t i = 0; i < a.size(); ++i) a[i] = double(i);
    // The halves fall between the whole numbers of the first sample, so no two values are tied.
    for (size_t i = 0; i < b.size(); ++i) b[i] = double(i) + 0.5;
    ActiveVars av;
    av.add_con("A", a);
    av.add_con("B", b);
    fe.screens.clear();
    fe.waits.clear();
    if (c.ranked) {
      script({kDown, kEnter, kIns, kIns, kEnter, kEnter, kEsc});
    } else {
      // The choice of hypothesis is not reached after a refusal, so its Enter is left out and two
      // Esc keys leave from the repeated samples dialogue.
      script({kDown, kEnter, kIns, kIns, kEnter, kEsc, kEsc});
    }
    EXPECT_EQ(run(), 39);
    EXPECT_EQ(seen("TOO MANY"), !c.ranked) << c.second;
    EXPECT_EQ(screen_with(3, "RANK-SUM") != nullptr, c.ranked) << c.second;
    if (c.ranked) {
      EXPECT_EQ(field(3, "RANK-SUM", 5, 1, 80), "Samples: A and B") << c.second;
    }
  }
}

TEST_F(NparCommand, OneVariableSplitByGroups) {
  // The values 1..9 in three groups by position mod 3 and in two groups
  // (1-4 against 5-9): Kruskal-Wallis H = 0.8 (no ties) with p = 0.7000
  // from the beta law, rank-sum W = 10 and 30 with p = 0.00737.
  std::vector<double> x;
  std::vector<int> three, two;
  for (int i = 0; i < 9; ++i) {
    x.push_back(i + 1);
    // The values are their own ranks, so the groups have rank sums 12, 15 and 18, and H = 12 / 90
    // * (144 + 225 + 324) / 3 - 30 = 0.8.
    three.push_back(i % 3);
    two.push_back(i < 4 ? 0 : 1);
  }
  {
    ActiveVars av;
    av.add_con("X", x);
    av.add_cat("G", 3, three);
    script({kDown, kEnter, kEsc});
    EXPECT_EQ(run(), 39);
    // This page has the samples on row 3 and its title on row 5, while the two-sample pages have
    // the title on row 3.
    const auto* s = screen_with(3, "Samples: C0, C1, C2");
    ASSERT_NE(s, nullptr);
    EXPECT_NE(text_of(*s, 5).find("KRUSKAL-WALLIS"), std::string::npos);
    EXPECT_NE(text_of(*s, 7).find("H =  .8000"), std::string::npos);
    EXPECT_NE(text_of(*s, 8).find("p = .7000"), std::string::npos);
    EXPECT_NE(text_of(*s, 11).find("Not significant"), std::string::npos);
  }
  {
    ActiveVars av;
    av.add_con("X", x);
    av.add_cat("G", 2, two);
    fe.screens.clear();
    // Two groups lead to the rank-sum test, which needs one more Enter for the null hypothesis
    // than the three groups above.
    script({kDown, kEnter, kEnter, kEsc});
    EXPECT_EQ(run(), 39);
    EXPECT_EQ(field(3, "RANK-SUM", 5, 1, 80), "Samples: C0 and C1");
    // The first group has the ranks 1 to 4, so W = 10 and the larger sum is 4 * 10 - 10 = 30.
    EXPECT_EQ(field(3, "RANK-SUM", 10, 52, 60), "30");
    EXPECT_EQ(field(3, "RANK-SUM", 12, 25, 60), "Significant");
  }
}

TEST_F(NparCommand, WithoutContinuousVariablesNothingStarts) {
  vars.add_cat("G", 2, {0, 1, 0, 1});
  script({kEsc});
  EXPECT_EQ(run(), 39);
  EXPECT_TRUE(seen("TOO FEW"));
  EXPECT_FALSE(seen("Matched"));
  ActiveVars one;
  one.add_con("A", {1, 2, 3});
  script({kF10});
  EXPECT_EQ(run(), 0);
}

TEST_F(NparCommand, F10InTheResultLeavesTheCommand) {
  vars.add_con("A", {1, 2, 3, 4, 5});
  // The differences -1 -1 2 -3 0 include a tie and a zero, and the page must still appear.
  vars.add_con("B", {2, 3, 1, 7, 5});
  script({kEnter, kF10});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(seen("SIGNED-RANK"));
}

// Refuses the first allocation of a path, then the second and so on, until a run ends without
// reaching the refused one. Each run must give back all its memory.
TEST_F(NparCommand, EveryRefusedAllocationIsReportedAndFreed) {
  vars.add_con("A", {1.1, 2.2, 3.3, 4.4, 5});
  vars.add_con("B", {2.5, 3.5, 5.5, 6.5, 7.5});
  vars.add_con("C", {0.5, 1.5, 2.5, 3.5, 4.5});
  const std::vector<std::vector<uint16_t>> paths = {
      {kEnter, kIns, kIns, kEnter},                  // matched pairs
      {kDown, kEnter, kIns, kIns, kEnter, kEnter},   // rank-sum
      {kDown, kEnter, kIns, kIns, kIns, kEnter}};  // Kruskal-Wallis
  for (size_t p = 0; p < paths.size(); ++p)
    for (long n = 1; n < 20; ++n) {
      SCOPED_TRACE(std::to_string(p) + "/" + std::to_string(n));
      fe.keys.assign(paths[p].begin(), paths[p].end());
      fe.waits.clear();
      fe.screens.clear();
      const long before = alloc_requests();
      alloc_fail_at(n);
      const int r = run();
      alloc_fail_at(0);
      // After a refusal the remaining keys may meet a different dialogue than planned, so either
      // way of ending is accepted.
      EXPECT_TRUE(r == 39 || r == 0);
      EXPECT_EQ(alloc_live_blocks(), live);
      // Fewer than n requests means that nothing was refused and the path is covered. The exit
      // comes after the leak check, which holds for this run too, but before the message check,
      // which does not.
      if (alloc_requests() - before < n) break;
      EXPECT_TRUE(seen("NO MEMORY"));
    }
}

}  // namespace
