// The forms of the two-way table: proportions, percentages, profiles,
// deviations, the table scaled to equal margins, and cell means.
#include <gtest/gtest.h>

#include <vector>

#include "analyses/bicont.h"
#include "base/_alloc.h"
#include "platform/video.h"
#include "tables/table.h"
#include "tables_fixture.h"

namespace {

// Checks the forms preprint derives from a two-way table, the fitting of margins by marfit, and
// the cell means of classmean and meandif. form_of sizes the buffers with table_dims, runs one
// form and returns cells, margins and total for comparison with hand-worked values. EXCLUDED_CELL
// marks results that have no value. ITER3 is a global limit on the fitting passes, so a test that
// lowers it must raise it again.
constexpr int M = IMISVAL;
const double X = EXCLUDED_CELL;

struct Result {
  std::vector<double> t, rm, cm;
  double total;
};

Result form_of(int form, int row, int col) {
  int nr, nc;
  table_dims(row, col, 0, &nr, &nc);
  Result r{std::vector<double>(nr * nc), std::vector<double>(nr), std::vector<double>(nc), 0};
  int whole = 0, profile = 0;
  // whole and profile are outputs too: whole is 1 only for the plain counts of form 6 and 2 for
  // the others, and profile is set from form 9 on.
  EXPECT_EQ(preprint(form, row, col, r.t.data(), r.rm.data(), r.cm.data(), &r.total, &whole, &profile), 1);
  EXPECT_EQ(profile, form >= 9 ? 1 : 0);
  EXPECT_EQ(whole, form == 6 ? 1 : 2);
  return r;
}

void expect_near(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
}

class TablesForms : public ::testing::Test {
 protected:
  void SetUp() override { SCR = pc::text_page(); }
  ActiveVars vars;
};

}  // namespace

TEST_F(TablesForms, FormsOfATableWithAnEmptyRow) {
  // Counts [[2, 3], [0, 0]].
  const int r = vars.add_cat("R", 2, {0, 0, 0, 0, 0});
  const int k = vars.add_cat("K", 2, {0, 0, 1, 1, 1});
  struct Case { int form; Result want; };
  // Forms 8, 9 and 10 divide by the grand total, the row total and the column total: the count 2
  // becomes 2/5 = 40, 2/5 = 40 and 2/2 = 100. Form 9 shows a row margin of 100 even for the empty
  // row, whose cells stay 0.
  const Case cases[] = {
      {6, {{2, 3, 0, 0}, {5, 0}, {2, 3}, 5}},
      {7, {{.4, .6, 0, 0}, {1, 0}, {.4, .6}, 1}},
      {8, {{40, 60, 0, 0}, {100, 0}, {40, 60}, 100}},
      {9, {{40, 60, 0, 0}, {100, 100}, {40, 60}, 100}},
      {10, {{100, 100, 0, 0}, {100, 0}, {100, 100}, 100}},
      {11, {{0, 0, 0, 0}, {0, 0}, {0, 0}, 0}},
  };
  for (const auto& c : cases) {
    const Result got = form_of(c.form, r, k);
    expect_near(got.t, c.want.t, "cells");
    expect_near(got.rm, c.want.rm, "rows");
    expect_near(got.cm, c.want.cm, "columns");
    EXPECT_NEAR(got.total, c.want.total, 1e-9) << c.form;
  }
}

TEST_F(TablesForms, DeviationsAndStandardisedTable) {
  // Counts [[3, 1], [1, 3]].
  const int r = vars.add_cat("R", 2, {0, 0, 0, 0, 1, 1, 1, 1});
  const int k = vars.add_cat("K", 2, {0, 0, 0, 1, 0, 1, 1, 1});
  const Result dev = form_of(11, r, k);
  // Each expected count is 4 * 4 / 8 = 2, so 3 deviates by 1 and 1 by -1.
  expect_near(dev.t, {1, -1, -1, 1}, "deviations");
  const Result std12 = form_of(12, r, k);
  // Rows and columns are scaled to 100, so 3 of 4 becomes 75.
  expect_near(std12.t, {75, 25, 25, 75}, "standardised");
  expect_near(std12.rm, {100, 100}, "standardised rows");
  EXPECT_EQ(std12.total, X);
}

TEST_F(TablesForms, StandardisedTableWithAnEmptyRowKeepsTheCounts) {
  const int r = vars.add_cat("R", 2, {0, 0, 0, 0, 0});
  const int k = vars.add_cat("K", 2, {0, 0, 1, 1, 1});
  const Result got = form_of(12, r, k);
  // An empty row cannot be scaled to 100, so the counts come back with their real total 5 instead
  // of the exclusion mark of a scaled table.
  expect_near(got.t, {2, 3, 0, 0}, "counts again");
  EXPECT_EQ(got.total, 5);
}

TEST_F(TablesForms, MarfitResultCodes) {
  const double targets[3] = {100, 100, 100};
  struct Case { const char* what; std::vector<double> t; int iter3; int code; };
  // The first table already has margins of 100. The second has a column summing to 0, which no
  // factor can raise. In the third, scaling the rows alone gives 90, 10, 20, 80 with column sums
  // 110 and 90, so one pass is not enough.
  const Case cases[] = {
      {"already fitted", {50, 50, 50, 50}, 1000, 1},
      {"zero column", {1, 0, 2, 0}, 1000, -1},
      {"too few passes", {9, 1, 2, 8}, 1, -3},
  };
  for (const auto& c : cases) {
    ITER3 = c.iter3;
    // marfit rescales its table in place, so it works on a copy of the constant case.
    std::vector<double> t = c.t;
    EXPECT_EQ(marfit(t.data(), 2, 2, targets, targets, 0.001), c.code) << c.what;
  }
  // The last case left the limit at 1, which would stop this fit and also affect later tests.
  ITER3 = 1000;
  std::vector<double> t = {9, 1, 2, 8};
  const int it = marfit(t.data(), 2, 2, targets, targets, 0.001);
  EXPECT_GT(it, 1);
  EXPECT_NEAR(t[0] + t[1], 100, 0.001);
  EXPECT_NEAR(t[0] + t[2], 100, 0.001);
}

TEST_F(TablesForms, CellMeansUseTheObjectsCounted) {
  // Rows A, B; columns X, Y; values per object.
  const int r = vars.add_cat("R", 2, {0, 0, 0, 0, 0, 1, 1, 1, 1});
  const int k = vars.add_cat("K", 2, {0, 1, M, M, M, 0, 1, 1, 0});
  const int z = vars.add_con("Z", {10, 30, 70, 80, 90, 40, 50, 60, DMISVAL});
  std::vector<double> t(4), rm(2), cm(2);
  double total = 0;
  ASSERT_EQ(classmean(r, k, z, t.data(), rm.data(), cm.data(), &total), 1);
  // Only objects with row, column and value count, so 70, 80 and 90 (no column) and the last
  // object (no value) drop out. Margins average objects, not cells: the second row is (40 + 50 +
  // 60) / 3 = 50, not (40 + 55) / 2 = 47.5.
  expect_near(t, {10, 30, 40, 55}, "cells");
  expect_near(rm, {20, 50}, "rows");
  expect_near(cm, {25, 140.0 / 3}, "columns");
  EXPECT_NEAR(total, 38, 1e-9);
  // An empty cell is excluded, and so is a row without objects.
  const int r2 = vars.add_cat("R2", 2, {0, 0, 0});
  const int k2 = vars.add_cat("K2", 2, {0, 0, 1});
  const int z2 = vars.add_con("Z2", {1, 3, DMISVAL});
  ASSERT_EQ(classmean(r2, k2, z2, t.data(), rm.data(), cm.data(), &total), 1);
  // Column 1 holds only object 2, whose value is missing, so its cell counts as empty.
  expect_near(t, {2, X, X, X}, "empty cells");
  expect_near(rm, {2, X}, "empty row");
  expect_near(cm, {2, X}, "empty column");
  const int w = vars.add_con("W", {0.5, 1, 4});
  ASSERT_EQ(meandif(r2, k2, w, z2, t.data(), rm.data(), cm.data(), &total), 1);
  // The mean of W - Z2 over objects 0 and 1 is (-0.5 - 2) / 2 = -1.25; object 2 drops out because
  // its Z2 is missing.
  expect_near(t, {-1.25, X, X, X}, "differences");
  EXPECT_NEAR(total, -1.25, 1e-12);
}

TEST_F(TablesForms, RefusedMemoryIsReportedAndNothingStays) {
  const int r = vars.add_cat("R", 2, {0, 1, 0});
  const int k = vars.add_cat("K", 2, {0, 1, 1});
  const int z = vars.add_con("Z", {1, 2, 3});
  std::vector<double> t(4), rm(2), cm(2);
  double total;
  const long live = alloc_live_blocks();
  alloc_fail_at(1);
  EXPECT_EQ(classmean(r, k, z, t.data(), rm.data(), cm.data(), &total), -1);
  // The refusal is a global setting and must be lifted before other tests allocate.
  alloc_fail_at(0);
  EXPECT_EQ(alloc_live_blocks(), live);
}
