// The hypothesis-test commands (30-33) end to end with scripted keys: the
// statistics page of each test, the small-count mark, the excluded-cell
// dialogue, refusals of unfit tables, keeping the observed table, the
// name lists of independent variables and memory refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/hypot.h"
#include "database/common5.h"
#include "hypot_fixture.h"
#include "shell/commands.h"

namespace {

// The unsaved-variable list is kept by design; the tests drop it before
// they count the blocks a command left behind.
void forget_unsaved() {
  while (NEW > 0) unregist(NEW_NUMBS[0]);
}

using namespace uitest;
constexpr uint16_t kF6 = 0x4000;

struct Stats {
  double x2 = -1;
  int df = -1;
  std::string p, conclusion;
};

class HypotCommand : public hyptest::CommandTest {
 protected:
  int run(int cmd) {
    MET = cmd;
    return hypottst();
  }
  // The fields of row 8 of the last statistics page shown.
  Stats stats() const {
    Stats s;
    const std::string row = row_where(6, "Chi-square", 8);
    if (row.empty()) return s;
    s.x2 = std::stod(row.substr(3, 8));
    s.df = std::stoi(row.substr(17, 8));
    s.p = row.substr(30, 8);
    s.p = s.p.substr(0, s.p.find_last_not_of(' ') + 1);
    s.conclusion = row.substr(45, 12);
    s.conclusion = s.conclusion.substr(0, s.conclusion.find_last_not_of(' ') + 1);
    return s;
  }
};

TEST_F(HypotCommand, StatisticsPageOfEachTest) {
  struct Case {
    const char* what;
    int cmd, nr, nc;
    std::vector<int> counts;
    double x2;
    int df;
    const char* conclusion;
  };
  // Values as in the statistics tests; marginal homogeneity of a 2x2 table
  // is McNemar's test, of a symmetric table exactly 0.
  const Case cases[] = {
      {"independence", 30, 2, 2, {10, 20, 30, 40}, 0.79365, 1, "Accepted"},
      {"symmetry", 31, 2, 2, {794, 86, 150, 570}, 17.35593, 1, "Rejected"},
      {"quasi-symmetry", 32, 3, 3, {20, 10, 5, 3, 30, 8, 7, 2, 15}, 6.71717, 1, "Rejected"},
      {"marginal homogeneity 2x2", 33, 2, 2, {794, 86, 150, 570}, 17.35593, 1, "Rejected"},
      {"marginal homogeneity 3x3", 33, 3, 3, {20, 10, 5, 3, 30, 8, 7, 2, 15}, 0.98539, 2, "Accepted"},
      {"marginal homogeneity of a symmetric table", 33, 3, 3, {10, 5, 5, 5, 10, 5, 5, 5, 10}, 0, 2, "Accepted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveVars fresh;
    fe.screens.clear();
    vars_of_table(fresh, c.nr, c.nc, c.counts);
    // 30 asks about excluded cells first (Enter: no); 33 shows only the
    // statistics page, the others start with the menu.
    if (c.cmd == 30) script({kEnter});
    if (c.cmd != 33) script({kEnter});
    script({kEsc});
    EXPECT_EQ(run(c.cmd), c.cmd);
    const Stats s = stats();
    EXPECT_NEAR(s.x2, c.x2, 1e-4 * std::max(1.0, c.x2));
    EXPECT_EQ(s.df, c.df);
    EXPECT_EQ(s.conclusion, c.conclusion);
    EXPECT_FALSE(s.p.empty());
    forget_unsaved();
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

// Esc typed while the quasi-symmetry fit runs: the confirmation shows
// over the pass counter on row 23, and yes stops the test without a result.
TEST_F(HypotCommand, EscStopsTheQuasiSymmetryFit) {
  // Esc arrives once the pass label is on row 23.
  struct EscDuringTheFit : ScriptFrontEnd {
    bool sent = false;
    void poll_input() override {
      if (!sent && text_of({visible_page(), visible_page() + 4000}, 23, 40, 49) == "Iteration:") {
        sent = true;
        pc::push_key(kEsc);
      }
    }
  } esc;
  esc.keys = {ch('y')};
  pc::set_frontend(&esc);
  vars_of_table(3, 3, {20, 10, 5, 3, 30, 8, 7, 2, 15});
  EXPECT_EQ(run(32), 32);
  pc::set_frontend(&fe);
  // The only key wait is the confirmation; nothing is shown after it.
  ASSERT_EQ(esc.screens.size(), 1u);
  EXPECT_EQ(text_of(esc.screens[0], 12, 30, 50), "Stop the computation?");
  EXPECT_EQ(text_of(esc.screens[0], 23, 40, 57), "Iteration: 1      ");
  EXPECT_TRUE(esc.keys.empty());
  EXPECT_EQ(text(23, 40, 80), std::string(41, ' '));  // the counter is cleared
  forget_unsaved();
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(HypotCommand, SmallExpectedCountsAreMarked) {
  vars_of_table(2, 2, {3, 1, 1, 3});
  script({kEnter, kEnter, kEsc});
  EXPECT_EQ(run(30), 30);
  const std::string title = row_where(6, "Chi-square", 2);
  EXPECT_NE(title.find("ROWV x COLV (SMALL)"), std::string::npos);
  for (auto it = fe.screens.rbegin(); it != fe.screens.rend(); ++it)
    if (text_of(*it, 6).find("Chi-square") != std::string::npos) {
      EXPECT_EQ(attr_of(*it, 8, 31), 0x60);
      EXPECT_EQ(attr_of(*it, 8, 38), 0x60);
      break;
    }
}

TEST_F(HypotCommand, UnfitTablesAreRefusedWithoutATest) {
  struct Case {
    const char* what;
    int cmd;
    std::vector<int> rows, cols;
    int nr, nc;
    const char* message;
  };
  constexpr int M = IMISVAL;
  const Case cases[] = {
      {"symmetry of a 2x3 table", 31, {0, 1, 1}, {0, 1, 2}, 2, 3, "NONSQUARE"},
      {"quasi-symmetry of a 2x2 table", 32, {0, 1}, {0, 1}, 2, 2, "QS 2X2"},
      {"a variable with one category", 30, {0, 0, 0}, {0, 1, 1}, 1, 2, "ONE CAT"},
      {"every value missing", 31, {M, M, 0}, {0, 1, M}, 2, 2, "EMPTY"},
      {"variables of different length", 31, {0, 1}, {0, 1, 1}, 2, 2, "NVAL DIFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveVars fresh;
    fe.screens.clear();
    fe.waits.clear();
    fresh.add_cat("ROWV", c.nr, c.rows);
    fresh.add_cat("COLV", c.nc, c.cols);
    // After the message the list opens again; the keys run out (Esc).
    EXPECT_EQ(run(c.cmd), c.cmd);
    EXPECT_TRUE(seen(c.message));
    EXPECT_TRUE(row_where(6, "Chi-square", 8).empty());
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST_F(HypotCommand, ReadyMadeTable) {
  // Without category variables the ready-made table is taken at once.
  make_table(2, 2, {794, 86, 150, 570});
  script({kEnter, kEsc});
  EXPECT_EQ(run(31), 31);
  EXPECT_NEAR(stats().x2, 17.35593, 1e-4);
  // No variable names in the title of the ready-made table.
  EXPECT_EQ(trimmed(2), "");
  EXPECT_EQ(MTR, 0);

  make_table(2, 2, {5, -1, 2, 3});
  fe.screens.clear();
  EXPECT_EQ(run(31), 31);
  EXPECT_TRUE(seen("NEGATIVE"));
  EXPECT_TRUE(row_where(6, "Chi-square", 8).empty());
}

TEST_F(HypotCommand, KeepsTheObservedTable) {
  vars_of_table(2, 2, {794, 86, 150, 570});
  // Observed table, leave the viewer, answer yes.
  script({kDown, kEnter, kEsc, ch('y')});
  EXPECT_EQ(run(31), 31);
  ASSERT_EQ(IND5, 1);
  ASSERT_EQ(ROWS, 2);
  ASSERT_EQ(COLUMNS, 2);
  EXPECT_EQ(std::vector<double>(MATR, MATR + 4), (std::vector<double>{794, 86, 150, 570}));
  EXPECT_STREQ(RNAMES + 13, "C1");
  EXPECT_STREQ(CNAMES, "C0");
}

TEST_F(HypotCommand, IndependentPairsAreListedOnlyWithAComputedSignificance) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    const char* listed;
    bool p_shown;
  };
  const Case cases[] = {
      // p = 0.37: each variable names the other.
      {"independence", {kEnter, kEnter, kEsc}, "COLV", true},
      // Cell (C0, C0) excluded: the 2x2 table fits exactly with df = 0, so
      // there is no significance and nothing is concluded.
      {"quasi-independence without degrees of freedom", {ch('y'), kEnter, kEnter, kF6, kEnter, kEsc}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveVars fresh;
    fe.screens.clear();
    fe.waits.clear();
    vars_of_table(fresh, 2, 2, {10, 20, 30, 40});
    fe.keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(run(30), 30);
    EXPECT_STREQ(V[0]->U.Q.indep, c.listed);
    const Stats s = stats();
    EXPECT_EQ(!s.p.empty(), c.p_shown);
    EXPECT_EQ(!s.conclusion.empty(), c.p_shown);
    if (!c.p_shown) {
      EXPECT_TRUE(seen("NO DF"));
    }
    // A variable whose list of independent variables changed is unsaved.
    EXPECT_EQ(NEW, *c.listed ? 2 : 0);
    forget_unsaved();
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST_F(HypotCommand, ExcludingAWholeRowIsRefused) {
  vars_of_table(3, 3, {5, 5, 5, 5, 5, 5, 5, 5, 5});
  script({ch('y'),
          kDown, kEnter, kEnter,                // (C1, C0)
          ch('a'), kDown, kEnter, kEnter,       // (C1, C0) again: not added
          ch('a'), kDown, kEnter, kDown, kEnter,  // (C1, C1)
          ch('a'), kDown, kEnter, kDown, kDown, kEnter,  // (C1, C2)
          kF6});
  EXPECT_EQ(run(30), 30);
  EXPECT_TRUE(seen("ZERO:C1 OF ROWV"));
  EXPECT_TRUE(row_where(6, "Chi-square", 8).empty());
  // The list never held the repeated cell twice.
  for (const auto& s : fe.screens) {
    int copies = 0;
    for (int row = 4; row <= 7; ++row) copies += text_of(s, row).find("ROWV=C1; COLV=C0") != std::string::npos;
    EXPECT_LE(copies, 1);
  }
  EXPECT_TRUE(row_where(4, "ROWV=C1; COLV=C0", 6).find("ROWV=C1; COLV=C2") != std::string::npos);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(HypotCommand, EscBacksOutOfTheCellChoice) {
  vars_of_table(2, 2, {10, 20, 30, 40});
  // Yes to exclusion, Esc in the first category list: nothing is tested.
  script({ch('y'), kEsc});
  EXPECT_EQ(run(30), 30);
  EXPECT_TRUE(row_where(6, "Chi-square", 8).empty());
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(HypotCommand, EveryMemoryRefusalIsSurvived) {
  for (int cmd : {30, 32, 33}) {
    for (long n = 1; n <= 40; ++n) {
      SCOPED_TRACE(std::to_string(cmd) + " refusal " + std::to_string(n));
      ActiveVars fresh;
      fe.keys.clear();
      vars_of_table(fresh, 3, 3, {20, 10, 5, 3, 30, 8, 7, 2, 15});
      if (cmd == 30) script({kEnter});
      if (cmd != 33) script({kDown, kEnter, kEsc, ch('n')});
      const long before = alloc_requests();
      alloc_fail_at(n);
      const int r = run(cmd);
      alloc_fail_at(0);
      EXPECT_TRUE(r == cmd || r == 0);
      EXPECT_EQ(alloc_live_blocks(), live);
      if (alloc_requests() - before < n) break;
    }
  }
}

}  // namespace
