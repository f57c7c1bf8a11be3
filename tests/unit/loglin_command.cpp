// The log-linear workbench and the joint variable with scripted keys: a
// model built in the panes and fitted, the order model, the limit of marks
// in a configuration, deleting the only configuration, too few variables,
// every memory refusal; the joint variable's categories, codes, data and
// kind, its refusals and a refused name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analyses/logmul.h"
#include "database/common5.h"
#include "database/delvar.h"
#include "hypot_fixture.h"
#include "shell/commands.h"

namespace {

using namespace uitest;
constexpr uint16_t kF5 = 0x3F00, kDel = 0x5300, kIns = 0x5200;

uitest::LexEntries more_entries() {
  auto e = hyptest::entries();
  const uitest::LexEntries mine = {
      {Lx::not_enough_suitable_variables, "TOO FEW"},
      {Lx::too_many_categories, "TOO MANY CATS"},
      {Lx::variables_differ_in_number, "NVAL DIFF"},
      {Lx::not_possible_while_data, "ON DISK"},
      {Lx::variable_name, "Name: "},
      {Lx::number_of_categories, "Categories: "},
      {Lx::choose_two_vars_to_combine, "PICK TWO"},
      {Lx::combination_of, "Joint of \""},
      {Lx::and_quoted, "\" and \""},
      {Lx::leave, "Leave"},
      {Lx::note, "Note:"},
      {Lx::fitting_model, "FITTING"},
      {Lx::too_many_config_variables, "TOO MANY MARKED"},
      {Lx::build_configurations, "Build"},
      {Lx::browse_model, "Model"},
      {Lx::effects_of_configuration, "Effects"},
      {Lx::order_model, "Order"},
      {Lx::number_of_passes, "Passes"},
      {Lx::tolerance, "Tolerance"},
      {Lx::fit_model, "Fit"},
      {Lx::fit_test_heading, "RESULTS"},
      {Lx::model_fits_data, "FITS"},
      {Lx::model_is_rejected, "REJECTED"},
      {Lx::saturated_model_nothing, "SATURATED"},
      {Lx::pairwise_independence_item, "Pairs"},
      {Lx::configuration, "CONF "},
      {Lx::do_you_want_to_leave, "LEAVE?"}};
  e.insert(mine.begin(), mine.end());
  return e;
}

// Once the script is used up, F10 and Enter (yes) in turn leave any
// dialogue of the workbench.
class LeavingFrontEnd : public ScriptFrontEnd {
 public:
  int extra = 0;
  bool wait_input(int timeout_ms) override {
    if (timeout_ms < 0 && keys.empty() && extra < 400) keys.push_back(extra++ % 2 ? kEnter : kF10);
    return ScriptFrontEnd::wait_input(timeout_ms);
  }
};

class LoglinCommand : public hyptest::CommandTest {
 protected:
  uitest::FakeLexicon lexicon3{more_entries()};
  LeavingFrontEnd lfe;
  void SetUp() override {
    CommandTest::SetUp();
    // The window kit draws on the platform's page: the whole command does.
    unsigned char* p = pc::text_page();
    for (int i = 0; i < 2000; ++i) {
      p[2 * i] = ' ';
      p[2 * i + 1] = 0x07;
    }
    SCR = SCR1 = SCR2 = p;
    pc::set_frontend(&lfe);
    LLAITER = 10;
    LLAEPS = 0.001;
  }
  void keys(std::initializer_list<uint16_t> k) { lfe.keys.insert(lfe.keys.end(), k); }
  bool shown(const std::string& text) const {
    for (const auto& s : lfe.screens) {
      std::string chars;
      for (size_t i = 0; i < s.size(); i += 2) chars += static_cast<char>(s[i]);
      if (chars.find(text) != std::string::npos || chars.find(hyptest::spaced(text)) != std::string::npos)
        return true;
    }
    for (const auto& w : lfe.waits)
      if (w.find(text) != std::string::npos || w.find(hyptest::spaced(text)) != std::string::npos) return true;
    return false;
  }
  // A (2) x B (3) with rows [10 20 30] and [20 20 20], and C (2) split
  // evenly within every cell.
  void three_vars() {
    const int counts[2][3] = {{10, 20, 30}, {20, 20, 20}};
    std::vector<int> a, b, c;
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < counts[i][j]; ++k) {
          a.push_back(i);
          b.push_back(j);
          c.push_back(k % 2);
        }
    vars.add_cat("A", 2, a);
    vars.add_cat("B", 3, b);
    vars.add_cat("C", 2, c);
  }
};

TEST_F(LoglinCommand, FitsAModelBuiltInThePanes) {
  // [A][B][C]: C is independent of both, so X2 is that of A x B (5.3333,
  // see the fitting tests) and df = 11 - 1 - 1 - 2 - 1 = 7; P(X2 <= 5.33
  // with 7 df) = 0.38, so the model fits.
  three_vars();
  MET = 28;
  keys({ch('+'), kEnter,                       // all three variables
        kEnter, ch('a'), kEnter, ch('b'), kEnter, ch('c'), kEnter, kF5,  // build A, B, C
        ch('F'), kEnter, kEsc,                 // fit, results, back to the menu
        ch('L')});
  EXPECT_EQ(loglan(), 28);
  EXPECT_TRUE(shown("5.333333"));
  EXPECT_TRUE(shown("7.0"));
  EXPECT_TRUE(shown("Note: FITS"));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(LoglinCommand, FitPaneShowsTheStepsOfTheFit) {
  auto e = more_entries();
  e[Lx::computing_esc_stop] = "ESC STOPS";
  e[Lx::sizing_configurations] = "SIZING";
  e[Lx::pass] = "PASS:";
  e[Lx::degrees_of_freedom] = "DF:";
  e[Lx::chi_square] = "CHI2:";
  e[Lx::significance_computed] = "P DONE";
  e[Lx::starting_values_set] = "STARTED";
  uitest::FakeLexicon lexicon4{e};
  three_vars();
  MET = 28;
  keys({ch('+'), kEnter, kEnter, ch('a'), kEnter, ch('b'), kEnter, ch('c'), kEnter, kF5, ch('F'), kEnter, kEsc,
        ch('L')});
  EXPECT_EQ(loglan(), 28);
  // The screen at the key wait after the fit: one step per row of the pane.
  bool found = false;
  for (const auto& s : lfe.screens) {
    auto row = [&](int r) {
      std::string t;
      for (int c = 1; c <= 80; ++c) t += static_cast<char>(s[(r - 1) * 160 + (c - 1) * 2]);
      return t;
    };
    for (int r = 2; r + 5 <= 24 && !found; ++r) {
      const size_t col = row(r).find("SIZING");
      if (col == std::string::npos || row(r + 5).find("P DONE") != col) continue;
      found = true;
      EXPECT_EQ(row(r + 1).substr(col, 7), "STARTED");
      EXPECT_EQ(row(r + 2).substr(col, 12), "PASS:  2 A  ");
      EXPECT_EQ(row(r + 3).substr(col, 14), "CHI2: 5.333333");
      EXPECT_EQ(row(r + 4).substr(col, 12), "DF: 7.0     ");
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(LoglinCommand, OrderModelOfThreeVariables) {
  three_vars();
  MET = 28;
  keys({ch('+'), kEnter, ch('O'), ch('2'), kEnter, kEsc, ch('L')});
  EXPECT_EQ(loglan(), 28);
  // The prompt names the largest order; the model pane lists the pairs.
  EXPECT_TRUE(shown("1-2:"));
  bool listed = false;
  for (const auto& s : lfe.screens) {
    auto cell = [&](int row, int col) { return static_cast<char>(s[(row - 1) * 160 + (col - 1) * 2]); };
    std::string r7, r8, r9;
    for (int c = 41; c <= 42; ++c) {
      r7 += cell(7, c);
      r8 += cell(8, c);
      r9 += cell(9, c);
    }
    listed = listed || (r7 == "AB" && r8 == "AC" && r9 == "BC");
  }
  EXPECT_TRUE(listed);
}

TEST_F(LoglinCommand, ConfigurationsHoldFewerVariablesThanTheModel) {
  // With three variables a configuration takes at most two: marking C
  // after A and B is refused, so Enter adds AB.
  three_vars();
  MET = 28;
  keys({ch('+'), kEnter, kEnter, ch('a'), ch('b'), ch('c'), kEnter, kF5, ch('L')});
  EXPECT_EQ(loglan(), 28);
  EXPECT_TRUE(shown("TOO MANY MARKED"));
  EXPECT_TRUE(shown("CONF AB"));
  EXPECT_FALSE(shown("CONF ABC"));
}

TEST_F(LoglinCommand, DeletingTheOnlyConfigurationDisablesFitting) {
  three_vars();
  MET = 28;
  // Build A, go to the model pane, delete it; back in the menu the fit
  // letter does nothing.
  keys({ch('+'), kEnter, kEnter, ch('a'), kEnter, kTab, kDel, ch('F'), ch('L')});
  EXPECT_EQ(loglan(), 28);
  EXPECT_FALSE(shown("FITTING"));
}

TEST_F(LoglinCommand, TooFewVariables) {
  vars.add_cat("A", 2, {0, 1});
  vars.add_cat("B", 2, {0, 1});
  MET = 28;
  EXPECT_EQ(loglan(), 28);
  EXPECT_TRUE(shown("TOO FEW"));
}

TEST_F(LoglinCommand, WorkbenchSurvivesEveryMemoryRefusal) {
  three_vars();
  MET = 28;
  const long before_all = alloc_live_blocks();
  for (int n = 1; n < 200; ++n) {
    lfe.keys.clear();
    lfe.extra = 0;
    keys({ch('+'), kEnter, kEnter, ch('a'), ch('b'), kEnter, ch('c'), kEnter, kF5, ch('i'), kEnter, ch('F'),
          kEnter, kEsc, ch('L')});
    const long before = alloc_requests();
    alloc_fail_at(n);
    const int r = loglan();
    alloc_fail_at(0);
    EXPECT_TRUE(r == 28 || r == 0) << n;
    EXPECT_EQ(alloc_live_blocks(), before_all) << "refusal " << n;
    if (alloc_requests() - before < n) break;
  }
}

class LoglinJoint : public LoglinCommand {};

TEST_F(LoglinJoint, CombinesTwoVariables) {
  // Every combination occurs, so no category is removed afterwards; object
  // 6 is missing on the second variable.
  vars.add_cat("FIRST", 2, {0, 0, 0, 1, 1, 1, 0}, "ord");
  vars.add_cat("SECOND", 3, {0, 1, 2, 0, 1, 2, IMISVAL}, "int");
  MET = 18;
  // With only two category variables the choice needs no keys.
  keys({kEnter, kEnter});
  EXPECT_EQ(logmul(), 18);
  ASSERT_EQ(NV, 3);
  const VARREF* v = V[2];
  EXPECT_STREQ(v->name, "V3");
  EXPECT_STREQ(v->scale, "ord");
  EXPECT_STREQ(v->inf, "Joint of \"FIRST\" and \"SECOND\"");
  ASSERT_EQ(v->U.Q.grd, 6);
  const char* names[6] = {"C0_C0", "C0_C1", "C0_C2", "C1_C0", "C1_C1", "C1_C2"};
  const int codes[6] = {101, 102, 103, 201, 202, 203};  // codes of the fixture are index + 1
  for (int c = 0; c < 6; ++c) {
    EXPECT_STREQ(v->U.Q.cnm + 13 * c, names[c]);
    EXPECT_EQ(v->U.Q.z[c], codes[c]);
    EXPECT_DOUBLE_EQ(v->U.Q.freq[c], 1.0 / 6);
  }
  const int data[7] = {0, 1, 2, 3, 4, 5, IMISVAL};
  for (int o = 0; o < 7; ++o) EXPECT_EQ(v->U.Q.ptr[o], data[o]) << o;
  EXPECT_EQ(v->nmis, 1);
  EXPECT_EQ(v->nval, 7u);
  EXPECT_EQ(NEW, 1);
  delete_var(2);
  unregist(2);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(LoglinJoint, KindAndLongNames) {
  const struct {
    const char *s1, *s2, *kind;
  } cases[] = {{"ord", "ord", "ord"}, {"int", "ord", "ord"}, {"nom", "ord", "nom"}, {"int", "int", "nom"}};
  for (const auto& c : cases) {
    ActiveVars local;
    local.add_cat("P", 1, {0, 0}, c.s1);
    local.add_cat("Q", 1, {0, 0}, c.s2);
    std::snprintf(V[0]->U.Q.cnm, 13, "Abcdefghij");
    std::snprintf(V[1]->U.Q.cnm, 13, "Klmnopqrst");
    lfe.keys.clear();
    keys({kEnter, kEnter});
    EXPECT_EQ(logmul(), 18);
    ASSERT_EQ(NV, 3);
    EXPECT_STREQ(V[2]->scale, c.kind) << c.s1 << " " << c.s2;
    EXPECT_STREQ(V[2]->U.Q.cnm, "Abcde_Klmnop");
    delete_var(2);
    unregist(2);
  }
}

TEST_F(LoglinJoint, Refusals) {
  const struct {
    int g1, g2, n1, n2;
    int disk;
    const char* message;
  } cases[] = {
      {17, 19, 2, 2, 0, "TOO MANY CATS"},  // 323 combinations
      {2, 3, 2, 3, 0, "NVAL DIFF"},
      {2, 2, 2, 2, 1, "ON DISK"},
  };
  for (const auto& c : cases) {
    ActiveVars local;
    local.add_cat("P", c.g1, std::vector<int>(c.n1, 0));
    local.add_cat("Q", c.g2, std::vector<int>(c.n2, 0));
    EACHREAD = c.disk;
    lfe.keys.clear();
    lfe.screens.clear();
    lfe.waits.clear();
    keys({kF10});
    logmul();
    EACHREAD = 0;
    EXPECT_TRUE(shown(c.message)) << c.message;
    EXPECT_EQ(NV, 2) << c.message;
  }
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(LoglinJoint, RefusedNameDropsTheVariable) {
  vars.add_cat("P", 2, {0, 1});
  vars.add_cat("Q", 2, {1, 0});
  keys({kEsc});
  EXPECT_EQ(logmul(), 18);
  EXPECT_EQ(NV, 2);
  EXPECT_EQ(V[2], nullptr);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST(LoglinJointCodes, DistinctCombinationsNeverShareACode) {
  const struct {
    std::vector<int> z1, z2, out;
  } cases[] = {
      {{1, 2}, {1, 2, 3}, {101, 102, 103, 201, 202, 203}},
      {{1, 2}, {5, 105}, {1005, 1105, 2005, 2105}},  // 100 * 1 + 105 would be 205
      {{1, 2}, {-1, 3}, {1, 2, 3, 4}},               // negative codes: numbered
      {{30000000}, {1, 2}, {1, 2}},                  // would overflow: numbered
  };
  for (const auto& c : cases) {
    std::vector<int> out(c.out.size());
    joint_codes(c.z1.data(), static_cast<int>(c.z1.size()), c.z2.data(), static_cast<int>(c.z2.size()), out.data());
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
