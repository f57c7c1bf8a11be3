// Commands 34 and 35 end to end with scripted keys: too few variables, the
// summary of each test, a layer of the first-order test in the viewer and
// kept as the ready-made table, and memory refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "hypot_fixture.h"
#include "multivariate/evold.h"
#include "shell/commands.h"

namespace {

using namespace uitest;
constexpr uint16_t kF5 = 0x3F00;

uitest::LexEntries evol_entries() {
  auto e = hyptest::entries();
  const uitest::LexEntries more = {{Lx::choose_variables_of_chain, "PICK CHAIN"},
                                   {Lx::f4_format_f6_chart_esc_back, "KEYS"},
                                   {Lx::contributions_summed_over, "Whole test"},
                                           {Lx::homogeneity_of_transitions, "STATIONARITY"},
                                           {Lx::first_order_markov_test, "FIRST ORDER"},
                                           {Lx::choose_two_variables_of_chain, "PICK PAIR"},
                                           {Lx::sum_of, "SUM OF"}};
  e.insert(more.begin(), more.end());
  return e;
}

class EvolCommand : public hyptest::CommandTest {
 protected:
  FakeLexicon lexicon3{evol_entries()};
  int run(int cmd) {
    MET = cmd;
    return evhyp();
  }
  // X1, X2, X3 of two categories: with X2 = 1 the past-by-future table is
  // the diagonal 10/10, with X2 = 2 uniform 5/5/5/5. Both transitions are
  // 10 in every cell, so the chain is homogeneous in time.
  using Objs = std::vector<std::vector<int>>;
  const Objs first_order = {{0, 0, 0, 10}, {1, 0, 1, 10}, {0, 1, 0, 5}, {0, 1, 1, 5}, {1, 1, 0, 5}, {1, 1, 1, 5}};
  // Transitions [[8, 2], [2, 8]] then [[2, 8], [8, 2]]: pooled P is 0.5
  // everywhere.
  const Objs turning = {{0, 0, 1, 8}, {0, 1, 1, 2}, {1, 0, 0, 2}, {1, 1, 0, 8}};
  void chain(ActiveVars& av) { chain(av, first_order); }
  void chain(ActiveVars& av, const Objs& objs) {
    std::vector<int> x, y, z;
    for (const auto& o : objs)
      for (int i = 0; i < o[3]; ++i) {
        x.push_back(o[0]);
        y.push_back(o[1]);
        z.push_back(o[2]);
      }
    av.add_cat("X1", 2, x);
    av.add_cat("X2", 2, y);
    av.add_cat("X3", 2, z);
  }
  struct Summary {
    double x2 = -1;
    int df = -1;
    std::string verdict;
  };
  Summary summary() const {
    Summary s;
    const std::string row = row_where(6, "Chi-square", 8);
    if (row.empty()) return s;
    s.x2 = std::stod(row.substr(3, 8));
    s.df = std::stoi(row.substr(17, 8));
    s.verdict = row.substr(45, 12);
    s.verdict = s.verdict.substr(0, s.verdict.find_last_not_of(' ') + 1);
    return s;
  }
};

TEST_F(EvolCommand, FewerThanThreeVariablesAreRefused) {
  for (int cmd : {34, 35}) {
    SCOPED_TRACE(cmd);
    vars_of_table(2, 2, {1, 2, 3, 4});
    script({kEnter});
    EXPECT_EQ(run(cmd), cmd);
    EXPECT_TRUE(seen("NO CHAIN OF THREE"));
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST_F(EvolCommand, SummaryOfEachTest) {
  struct Case {
    int cmd;
    bool turning;
    const char* title;
    double x2;
    int df;
    const char* verdict;
  };
  // By hand: command 34 compares two identical transition tables with
  // their pool (X^2 0 on (tables - 1)(k^2 - k) = 2 df); command 35 gets 20 from the diagonal layer
  // on k (k - 1)^2 = 2 df, p = exp(-10). The turning chain: each of the
  // four rows adds 10 (0.3^2 / 0.5) twice, X^2 14.4, p = exp(-7.2).
  const Case cases[] = {{34, false, "STATIONARITY", 0, 2, "Accepted"},
                        {34, true, "STATIONARITY", 14.4, 2, "Rejected"},
                        {35, false, "FIRST ORDER", 20, 2, "Rejected"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd);
    ActiveVars fresh;
    fe.screens.clear();
    chain(fresh, c.turning ? turning : first_order);
    script({ch('+'), kEnter, kEsc});
    EXPECT_EQ(run(c.cmd), c.cmd);
    const Summary s = summary();
    EXPECT_NEAR(s.x2, c.x2, 1e-6);
    EXPECT_EQ(s.df, c.df);
    EXPECT_EQ(s.verdict, c.verdict);
    EXPECT_NE(row_where(6, "Chi-square", 2).find(c.title), std::string::npos);
    EXPECT_FALSE(IND5);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST_F(EvolCommand, SingleCategoryHasNoSignificance) {
  // Zero degrees of freedom: the p and verdict fields stay blank.
  for (int cmd : {34, 35}) {
    SCOPED_TRACE(cmd);
    ActiveVars fresh;
    fe.screens.clear();
    fresh.add_cat("X1", 1, std::vector<int>(6, 0));
    fresh.add_cat("X2", 1, std::vector<int>(6, 0));
    fresh.add_cat("X3", 1, std::vector<int>(6, 0));
    script({ch('+'), kEnter, kEsc});
    EXPECT_EQ(run(cmd), cmd);
    const std::string row = row_where(6, "Chi-square", 8);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(std::stoi(row.substr(17, 8)), 0);
    EXPECT_EQ(row.substr(30, 8), std::string(8, ' '));
    EXPECT_EQ(row.substr(45, 12), std::string(12, ' '));
  }
}

TEST_F(EvolCommand, TooManyDegreesOfFreedom) {
  // 60 categories: 60 * 59^2 = 208860 degrees of freedom, beyond the
  // chi-square routine; the warning, then the summary without p.
  std::vector<int> v(120);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(i % 60);
  vars.add_cat("X1", 60, v);
  vars.add_cat("X2", 60, v);
  vars.add_cat("X3", 60, v);
  script({ch('+'), kEnter, kEnter, kEsc});
  EXPECT_EQ(run(35), 35);
  EXPECT_TRUE(seen("NO DF"));
  const std::string row = row_where(6, "Chi-square", 8);
  ASSERT_FALSE(row.empty());
  EXPECT_EQ(std::stoi(row.substr(17, 8)), 208860);
  EXPECT_EQ(row.substr(30, 8), std::string(8, ' '));
  EXPECT_NE(row.find("TOO MANY DF"), std::string::npos);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(EvolCommand, LayerOfTheFirstOrderTestKept) {
  chain(vars);
  // Summary, F5, observed table, the first category of X2, leave, keep.
  script({ch('+'), kEnter, kF5, kDown, kEnter, kEnter, kEsc, ch('y')});
  EXPECT_EQ(run(35), 35);
  EXPECT_TRUE(seen("OBS X1 x X3 / X2=C0"));
  ASSERT_EQ(IND5, 1);
  ASSERT_EQ(ROWS, 2);
  ASSERT_EQ(COLUMNS, 2);
  EXPECT_EQ(std::vector<double>(MATR, MATR + 4), (std::vector<double>{10, 0, 0, 10}));
  EXPECT_STREQ(RNAMES + 13, "C1");
  EXPECT_STREQ(CNAMES, "C0");
}

TEST_F(EvolCommand, EveryMemoryRefusalIsSurvived) {
  for (int cmd : {34, 35})
    for (long n = 1; n <= 40; ++n) {
      SCOPED_TRACE("command " + std::to_string(cmd) + " refusal " + std::to_string(n));
      ActiveVars fresh;
      fe.keys.clear();
      chain(fresh);
      script({ch('+'), kEnter, kF5, kDown, kDown, kEnter, kEsc, ch('y'), kEnter, kEnter, kEnter});
      const long before = alloc_requests();
      alloc_fail_at(n);
      const int r = run(cmd);
      alloc_fail_at(0);
      EXPECT_TRUE(r == cmd || r == 0);
      drop_table();
      EXPECT_EQ(alloc_live_blocks(), live);
      if (alloc_requests() - before < n) break;
    }
}

}  // namespace
