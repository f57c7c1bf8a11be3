// Correspondence analysis (command 15) end to end with scripted keys: the
// eigenvalue table of the simple and the multiple form, the order of the
// chosen variables, the ready-made table (also transposed), refusals of
// unfit data, the per-axis reports, saved object scores, the supplementary
// variable and memory refusals.
//
// Reference values come from a short script during development (Jacobi
// rotations on the standardised residuals of the hair x eye table and on
// the standardised Burt matrix of hair, eye and sex, 592 students).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "corran_fixture.h"
#include "multivariate/add.h"
#include "shell/commands.h"

namespace {

using namespace uitest;
constexpr uint16_t kIns = 0x5200;

const std::vector<int> kHairEye = {68, 20, 15, 5, 119, 84, 54, 29, 26, 17, 14, 14, 7, 94, 10, 16};

class CorranCommand : public corrtest::CorrTest {
 protected:
  void precise() {
    EPS4 = 1e-10;
    ITER3 = 100000;
  }
  // Keys of the results menu that choose its line k (0-based) alone.
  void choose_line(int k) {
    for (int i = 0; i < k; ++i) script({kDown});
    script({kEnter});
  }
};

TEST_F(CorranCommand, SimpleFormOfTwoVariables) {
  precise();
  vars_of_table(4, 4, kHairEye);
  // Mark both, go on after the computation, show the eigenvalue table,
  // leave the viewer, cancel the menu.
  script({kIns, kIns, kEnter, kEnter});
  choose_line(3);
  script({kEnter, kEsc});
  EXPECT_EQ(corran(), 15);
  const auto ev = eigenvalues();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_NEAR(ev[0], 0.2087726517, 1e-8);
  EXPECT_NEAR(ev[1], 0.0222266146, 1e-8);
  EXPECT_NEAR(ev[2], 0.0025984392, 1e-8);
  EXPECT_EQ(ordin, 1);
  EXPECT_NEAR(spur, 0.2335977054, 1e-9);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(CorranCommand, MultipleFormOfThreeVariables) {
  precise();
  hair_eye_sex();
  script({kIns, kIns, kIns, kEnter, kEnter});
  choose_line(3);
  script({kEnter, kEsc});
  EXPECT_EQ(corran(), 15);
  const double expected[] = {0.4890814101, 0.3860923392, 0.3530055629, 0.3320457359,
                             0.3162024789, 0.2821315579, 0.1747742484};
  const auto ev = eigenvalues();
  ASSERT_EQ(ev.size(), 7u);
  for (size_t k = 0; k < 7; ++k) EXPECT_NEAR(ev[k], expected[k], 1e-7) << k;
  EXPECT_EQ(ordin, 0);
  EXPECT_NEAR(spur, 10.0 / 3 - 1, 1e-12);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(CorranCommand, UnusedCategoryTakesNoPartInTheMultipleForm) {
  // SEX declared with a third category that no object has: the same
  // eigenvalues as without it, and nothing that is not a number.
  precise();
  std::vector<int> h, e, s;
  for (int x = 0; x < 2; ++x)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < corrtest::kHairEyeSex[x][i][j]; ++k) {
          h.push_back(i);
          e.push_back(j);
          s.push_back(x);
        }
  vars.add_cat("HAIR", 4, h);
  vars.add_cat("EYE", 4, e);
  vars.add_cat("SEX", 3, s);
  base = NV;
  script({kIns, kIns, kIns, kEnter, kEnter});
  choose_line(3);
  script({kEnter, kEsc});
  EXPECT_EQ(corran(), 15);
  const auto ev = eigenvalues();
  ASSERT_GE(ev.size(), 1u);
  EXPECT_NEAR(ev[0], 0.4890814101, 1e-7);
  for (double x : ev) EXPECT_TRUE(std::isfinite(x));
}

TEST_F(CorranCommand, EitherOrderOfTwoVariablesGivesTheSameAnalysis) {
  // HAIR (4 categories) gives the rows whichever is chosen first; the rows
  // report shows the hair colours with their values on the one axis.
  struct Case {
    const char* what;
    std::vector<uint16_t> pick;
  };
  const Case cases[] = {{"HAIR then SEX", {kIns, kDown, kIns, kEnter}},
                        {"SEX then HAIR", {kDown, kDown, kIns, kUp, kUp, kIns, kEnter}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveVars fresh;
    hair_eye_sex();
    precise();
    fe.keys.clear();
    fe.screens.clear();
    fe.keys.insert(fe.keys.end(), c.pick.begin(), c.pick.end());
    script({kEnter});
    choose_line(4);
    // The axis list (one line), then the rows report; Esc back to the menu.
    script({kEnter, kEsc, kEsc});
    EXPECT_EQ(corran(), 15);
    const auto head = screen_with(2, "HAIR");
    ASSERT_FALSE(head.empty());
    const auto blond = report_line("Blond");
    ASSERT_TRUE(blond.found);
    EXPECT_NEAR(std::fabs(blond.coord), 0.218519, 1e-5);
    EXPECT_NEAR(blond.quality, 1.0, 1e-5);
    EXPECT_NEAR(blond.contribution, 0.758584, 1e-5);
    const auto black = report_line("Black");
    ASSERT_TRUE(black.found);
    EXPECT_NEAR(std::fabs(black.coord), 0.094626, 1e-5);
    EXPECT_LT(black.coord * blond.coord, 0);
    EXPECT_NEAR(black.contribution, 0.120966, 1e-5);
    EXPECT_EQ(alloc_live_blocks(), live);
    NV = 0;
  }
}

TEST_F(CorranCommand, ReportOfTheMultipleForm) {
  precise();
  // Eigenvectors converge as the square root of the eigenvalues.
  EPS4 = 1e-13;
  hair_eye_sex();
  script({kIns, kIns, kIns, kEnter, kEnter});
  choose_line(4);
  // Axis 1; the HAIR report is the first of three.
  script({kEnter, kEsc, kEsc});
  EXPECT_EQ(corran(), 15);
  const auto blond = report_line("Blond");
  ASSERT_TRUE(blond.found);
  EXPECT_NEAR(std::fabs(blond.coord), 1.578449, 1e-5);
  EXPECT_NEAR(blond.quality, 0.680475, 1e-5);
  EXPECT_NEAR(blond.contribution, 0.364285, 1e-5);
  const auto red = report_line("Red");
  EXPECT_NEAR(std::fabs(red.coord), 0.250166, 1e-5);
  EXPECT_NEAR(red.quality, 0.008529, 1e-5);
  EXPECT_NEAR(red.contribution, 0.005116, 1e-5);
  // The header names the variable and its share of the inertia (3/7).
  const auto s = screen_with(3, "\"HAIR\"");
  ASSERT_FALSE(s.empty());
  EXPECT_NE(text_of(s, 3).find("share"), std::string::npos);
  EXPECT_NE(text_of(s, 3).find(".42857"), std::string::npos);
}

TEST_F(CorranCommand, ReadyMadeTableTransposed) {
  // 2 x 4 is analysed as its 4 x 2 transpose: the same inertia as the
  // HAIR x SEX table, and the report on the matrix's rows is headed
  // "Rows" with the matrix's row names.
  precise();
  make_table(2, 4, {56, 143, 34, 46, 52, 143, 37, 81});
  script({kEnter});
  choose_line(2);
  // Axis 1: the analysis rows (the matrix's columns), Enter, then the
  // analysis columns (the matrix's rows), Esc; leave with Esc.
  script({kEnter, kEnter, kEsc, kEsc});
  EXPECT_EQ(corran(), 15);
  EXPECT_EQ(transpose, 1);
  EXPECT_EQ(MTR, 1);
  const auto rows = screen_with(6, "Rows");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(text_of(rows, 8, 5, 6), "R0");
  EXPECT_EQ(text_of(rows, 9, 5, 6), "R1");
  const auto cols = screen_with(6, "Columns");
  ASSERT_FALSE(cols.empty());
  EXPECT_EQ(text_of(cols, 11, 5, 6), "K3");
  const auto k3 = report_line("K3");
  EXPECT_NEAR(std::fabs(k3.coord), 0.218519, 1e-5);
  EXPECT_NEAR(k3.contribution, 0.758584, 1e-5);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(CorranCommand, UnfitDataIsRefused) {
  struct Case {
    const char* what;
    int kind;  // 0 variables of a table, 1 ready-made table
    int nr, nc, grd_rows;
    std::vector<int> counts;
    const char* message;
    int result;
  };
  const Case cases[] = {
      {"a row category without objects", 0, 2, 2, 3, {5, 3, 2, 7}, "EMPTY", 15},
      {"negative cell of the ready-made table", 1, 2, 2, 0, {5, -1, 2, 7}, "NEGATIVE", 15},
      {"independent variables", 0, 2, 2, 0, {10, 20, 30, 60}, "NOTHING LEFT", 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveVars fresh;
    fe.keys.clear();
    fe.screens.clear();
    fe.waits.clear();
    if (c.kind == 0) {
      vars_of_table(c.nr, c.nc, c.counts, c.grd_rows);
      script({kIns, kIns, kEnter});
    } else {
      make_table(c.nr, c.nc, std::vector<double>(c.counts.begin(), c.counts.end()));
    }
    script({kEnter});
    EXPECT_EQ(corran(), c.result);
    EXPECT_TRUE(seen(c.message));
    EXPECT_EQ(alloc_live_blocks(), live);
    drop_table();
    live = alloc_live_blocks();
    NV = 0;
  }
}

TEST_F(CorranCommand, VariablesOfDifferentLengthAskAgain) {
  vars.add_cat("A", 2, {0, 1, 0, 1});
  vars.add_cat("B", 2, {0, 1, 1});
  base = NV;
  // Mark both: refused; a key asks again; F10 in the list leaves.
  script({kIns, kIns, kEnter, kEnter, kF10});
  EXPECT_EQ(corran(), 0);
  EXPECT_TRUE(seen("NVAL DIFF"));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(CorranCommand, PairsNotedAsIndependent) {
  struct Case {
    const char* what;
    int vars;
    std::vector<uint16_t> keys;
    int result;
    bool too_many;
  };
  // B's list names A. With three variables one pair goes on (then C's
  // list names A too: two pairs of three are too many); with two
  // variables a single pair is already too many.
  const Case cases[] = {{"two variables", 2, {kIns, kIns, kEnter, kEnter, kEnter}, 0, true},
                        {"Esc asks again", 2, {kIns, kIns, kEnter, kEsc, kF10}, 0, false},
                        {"three variables", 3, {kIns, kIns, kIns, kEnter, kEnter, kEnter, kEnter}, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveVars fresh;
    fe.keys.clear();
    fe.screens.clear();
    const std::vector<int> a = {0, 1, 0, 1, 1, 0}, b = {0, 1, 1, 1, 0, 0};
    fresh.add_cat("A", 2, a);
    fresh.add_cat("B", 2, b);
    std::snprintf(V[1]->U.Q.indep, sizeof V[1]->U.Q.indep, "X,A");
    if (c.vars == 3) {
      fresh.add_cat("C", 2, {1, 1, 0, 1, 0, 0});
      std::snprintf(V[2]->U.Q.indep, sizeof V[2]->U.Q.indep, "A");
    }
    fe.keys.insert(fe.keys.end(), c.keys.begin(), c.keys.end());
    EXPECT_EQ(corran(), c.result);
    EXPECT_TRUE(seen("\"A\" and \"B\" DEPENDENT"));
    EXPECT_EQ(seen("TOO MANY DEP"), c.too_many);
    EXPECT_EQ(alloc_live_blocks(), live);
    NV = 0;
  }
}

TEST_F(CorranCommand, SavedObjectScores) {
  // Two axes of the multiple form saved: continuous variables Axis1 and
  // Axis2 whose scores over the 592 students have mean 0 and mean square
  // 1; a student with no category known is missing, not 0.
  precise();
  std::vector<int> h, e, s;
  for (int x = 0; x < 2; ++x)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < corrtest::kHairEyeSex[x][i][j]; ++k) {
          h.push_back(i);
          e.push_back(j);
          s.push_back(x);
        }
  h.push_back(IMISVAL);
  e.push_back(IMISVAL);
  s.push_back(IMISVAL);
  vars.add_cat("HAIR", 4, h);
  vars.add_cat("EYE", 4, e);
  vars.add_cat("SEX", 2, s);
  base = NV;
  script({kIns, kIns, kIns, kEnter, kEnter});
  choose_line(5);
  // Axes 1 and 2; name and note of each accepted with Enter.
  script({kIns, kIns, kEnter, kEnter, kEnter, kEnter, kEnter, kEsc});
  EXPECT_EQ(corran(), 15);
  ASSERT_EQ(NV, base + 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const VARREF* v = V[base + k];
    EXPECT_EQ(std::string(v->name), "Axis" + std::to_string(k + 1));
    EXPECT_EQ(std::string(v->inf), "Axis " + std::to_string(k + 1));
    EXPECT_STREQ(v->scale, "con");
    EXPECT_EQ(v->nval, 593u);
    EXPECT_EQ(v->nmis, 1);
    EXPECT_EQ(v->U.C.ptr[592], DMISVAL);
    double sum = 0, ss = 0;
    for (int o = 0; o < 592; ++o) {
      sum += v->U.C.ptr[o];
      ss += v->U.C.ptr[o] * v->U.C.ptr[o];
    }
    EXPECT_NEAR(sum / 592, 0, 1e-6);
    EXPECT_NEAR(ss / 592, 1, 1e-6);
    EXPECT_NEAR(v->U.C.mean, 0, 1e-6);
  }
  EXPECT_EQ(NEW, 2);
}

TEST_F(CorranCommand, SavedScoresOfTheSimpleFormMatchTheMap) {
  // Two variables: the saved scores are the objects of the map, divided by
  // sqrt((sqrt(lambda) + 1) / 2), so their mean square is 1 as well.
  precise();
  vars_of_table(4, 4, kHairEye);
  script({kIns, kIns, kEnter, kEnter});
  choose_line(5);
  script({kEnter, kEnter, kEnter, kEsc});
  EXPECT_EQ(corran(), 15);
  ASSERT_EQ(NV, base + 1);
  const VARREF* v = V[base];
  double ss = 0;
  for (int o = 0; o < 592; ++o) ss += v->U.C.ptr[o] * v->U.C.ptr[o];
  EXPECT_NEAR(ss / 592, 1, 1e-6);
}

TEST_F(CorranCommand, MapsAndSupplementaryVariable) {
  struct Case {
    const char* what;
    int analysed;  // HAIR, EYE (2) or HAIR, EYE, SEX (3)
    int line;
    const char* message;
  };
  // Objects of HAIR x EYE with SEX as the supplementary variable (the only
  // candidate, taken without asking); with every variable analysed there
  // is no candidate.
  // A one-axis map opens in graphics (Esc leaves it); the placeholder of
  // the maps still to come is not shown.
  const Case cases[] = {{"supplementary", 2, 2, nullptr},
                        {"no candidate", 3, 2, "NO SUPP"},
                        {"categories", 3, 1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveVars fresh;
    hair_eye_sex();
    fe.keys.clear();
    fe.screens.clear();
    fe.waits.clear();
    script({kIns, kIns});
    if (c.analysed == 3) script({kIns});
    script({kEnter, kEnter});
    choose_line(c.line);
    script({kEnter});
    if (!c.message) script({kEsc});  // leaves the map
    script({kEsc});
    EXPECT_EQ(corran(), 15);
    if (c.message) {
      EXPECT_TRUE(seen(c.message));
    } else {
      EXPECT_FALSE(seen("NO MAP"));
    }
    EXPECT_EQ(alloc_live_blocks(), live);
    NV = 0;
  }
}

TEST_F(CorranCommand, ObjectLimitIsThatOfTheDatabase) {
  struct Case {
    int objects;
    bool refused;
  };
  const Case cases[] = {{8001, false}, {32767, false}, {32768, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.objects);
    ActiveVars fresh;
    fe.keys.clear();
    fe.waits.clear();
    std::vector<int> a(c.objects), b(c.objects);
    for (int o = 0; o < c.objects; ++o) {
      a[o] = o % 3;
      b[o] = (o % 3 == 0) ? 0 : o % 2;
    }
    fresh.add_cat("A", 3, a);
    fresh.add_cat("B", 2, b);
    script({kIns, kIns, kEnter, kEsc});
    EXPECT_EQ(corran(), 15);
    EXPECT_EQ(seen("TOO MANY OBJECTS"), c.refused);
    NV = 0;
  }
}

TEST_F(CorranCommand, PointsOfObjectsCategoriesAndSupplementaryVariable) {
  // Two variables of two categories and a supplementary one with a missing
  // value; axis with eigenvalue 0.25 and standard coordinates (1, -1) and
  // (2, -2). The divisor is sqrt((sqrt(0.25) + 1) / 2) = sqrt(0.75); the
  // objects score (a + b) / (2 d) = (3, -1, 1, -3) / (2 d); a supplementary
  // category's point is the mean of its objects whose category is known.
  vars.add_cat("A", 2, {0, 0, 1, 1});
  vars.add_cat("B", 2, {0, 1, 0, 1});
  const int sup = vars.add_cat("S", 2, {0, 0, 1, IMISVAL});
  base = NV;
  ordin = 1;
  MTR = 0;
  CorrRun run;
  run.Q = 2;
  run.J = run.G = 4;
  run.m = 1;
  run.vars = TrackedArray<int>(3, "test", 0);
  run.cum = TrackedArray<int>(3, "test", 0);
  run.values = TrackedArray<double>(1, "test", 0);
  run.coords = TrackedArray<double>(4, "test", 0);
  run.vars[0] = 0;
  run.vars[1] = 1;
  run.cum[1] = 2;
  run.cum[2] = 4;
  run.values[0] = 0.25;
  const double a[] = {1, -1, 2, -2};
  for (int j = 0; j < 4; ++j) run.coords[j] = a[j];
  const double d = std::sqrt(0.75);
  double out[10] = {};
  ASSERT_EQ(corr_points(run, 0, d, true, true, sup, 0, out), 10);
  const double expected[] = {3 / (2 * d), -1 / (2 * d), 1 / (2 * d), -3 / (2 * d),  // objects
                             d, -d, 2 * d, -2 * d,                                  // categories
                             1 / (2 * d), 1 / (2 * d)};                             // S = 0, S = 1
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[i], expected[i], 1e-12) << i;
}

TEST_F(CorranCommand, SurvivesEveryRefusedAllocation) {
  // Each path of the results menu after the analysis of two and of three
  // variables: the eigenvalue table, the reports on axis 1, saving the
  // scores of axis 1, a map with the supplementary variable.
  struct Path {
    const char* what;
    int line;
    std::vector<uint16_t> keys;
  };
  const Path paths[] = {{"eigenvalue table", 3, {kEnter}},
                        {"reports", 4, {kEnter, kEnter, kEnter, kEnter}},
                        {"saved scores", 5, {kEnter, kEnter, kEnter}},
                        {"supplementary variable", 2, {kEnter}}};
  hair_eye_sex();
  for (const int q : {2, 3})
    for (const auto& p : paths) {
      SCOPED_TRACE(std::string(p.what) + (q == 2 ? ", two variables" : ", three variables"));
      for (long n = 1; n < 400; ++n) {
        fe.keys.clear();
        script({kIns, kIns});
        if (q == 3) script({kIns});
        script({kEnter, kEnter});
        choose_line(p.line);
        fe.keys.insert(fe.keys.end(), p.keys.begin(), p.keys.end());
        script({kEsc});
        const long before = alloc_requests();
        alloc_fail_at(n);
        const int r = corran();
        alloc_fail_at(0);
        EXPECT_TRUE(r == 15 || r == 0);
        drop_new();
        while (NEW > 0) unregist(NEW_NUMBS[0]);
        EXPECT_EQ(alloc_live_blocks(), live) << n;
        if (alloc_requests() - before < n) break;
      }
    }
}

}  // namespace
