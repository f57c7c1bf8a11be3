// Counting two-way tables, conditional tables, margins and model slices.
#include <gtest/gtest.h>

#include <vector>

#include "tables/table.h"
#include "tables_fixture.h"

namespace {
// Checks the counting engines on tables small enough to work out by hand: two-way counts, margins,
// counts under control variables and slices of a multi-way model. Most tests register variables
// through ActiveVars and pass the returned indices to the engine, which fills a row-major buffer
// owned by the test. NO, MATR, ROWS and COLUMNS are globals shared with the engines, so a test
// sets them before the call and clears a borrowed MATR afterwards.
constexpr int M = IMISVAL;
}

TEST(TablesCount, CountsPairsAndSkipsMissingOrOutOfRange) {
  struct Case {
    const char* what;
    std::vector<int> row, col;
    std::vector<double> cells;
    double total;
  };
  // In "missing either", objects 0 and 1 each lack one value, leaving the pairs (1,1), (1,0) and
  // (0,0), hence cells {1, 0, 1, 1} and total 3.
  const Case cases[] = {
      {"plain", {0, 0, 1, 1, 1}, {0, 1, 1, 1, 0}, {1, 1, 1, 2}, 5},
      {"missing either", {0, M, 1, 1, 0}, {M, 1, 1, 0, 0}, {1, 0, 1, 1}, 3},
      {"all missing", {M, M, M}, {0, 1, 0}, {0, 0, 0, 0}, 0},
      {"index out of range", {0, 2, -3, 1}, {1, 0, 0, 5}, {0, 1, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    ActiveVars vars;
    const int r = vars.add_cat("R", 2, c.row);
    const int k = vars.add_cat("K", 2, c.col);
    // add_cat has already set NO to the number of objects, so it is zeroed here to prove that
    // conttb sets it itself.
    NO = 0;
    // Starting from -1 shows that conttb clears the cells before counting; the all-missing case
    // would otherwise keep -1.
    std::vector<double> t(4, -1);
    EXPECT_EQ(conttb(t.data(), r, k, 0), c.total) << c.what;
    EXPECT_EQ(t, c.cells) << c.what;
    EXPECT_EQ(NO, static_cast<int>(c.row.size())) << c.what;
  }
}

TEST(TablesCount, ShorterColumnVariableIsNotReadPastItsEnd) {
  ActiveVars vars;
  const int r = vars.add_cat("R", 2, {0, 1, 1, 0});
  const int k = vars.add_cat("K", 2, {1, 1});
  std::vector<double> t(4);
  // Only the first two objects have both values, giving the pairs (0,1) and (1,1); objects 2 and 3
  // of R are left out.
  EXPECT_EQ(conttb(t.data(), r, k, 0), 2);
  EXPECT_EQ(t, (std::vector<double>{0, 1, 0, 1}));
}

TEST(TablesCount, ReadyMadeTableIsCopiedAndMustFit) {
  ActiveVars vars;
  const int r = vars.add_cat("R", 2, {0, 1});
  double matr[6] = {1, 2, 3, 4, 5, 6.5};
  // MATR only borrows this local array, so it has to be reset before the test returns.
  MATR = matr;
  ROWS = 2;
  COLUMNS = 3;
  int nr = 0, nc = 0;
  // The argument 1 selects the ready-made table: the size comes from ROWS and COLUMNS (2 x 3), not
  // from R's two categories.
  table_dims(r, r, 1, &nr, &nc);
  EXPECT_EQ(nr, 2);
  EXPECT_EQ(nc, 3);
  std::vector<double> t(6);
  // A ready-made table involves no objects, so this marker value must survive the call.
  NO = 99;
  EXPECT_EQ(conttb(t.data(), r, r, 1, 6), 21.5);
  EXPECT_EQ(t, std::vector<double>(matr, matr + 6));
  EXPECT_EQ(NO, 99);
  // A table sized from the variables' categories (2 x 2) cannot take it.
  std::vector<double> small(4, -1);
  // The last argument is the room in the buffer: 4 cells cannot hold the 6 of MATR, so the call
  // returns -1 and writes nothing.
  EXPECT_EQ(conttb(small.data(), r, r, 1, 4), -1);
  EXPECT_EQ(small, std::vector<double>(4, -1));
  MATR = nullptr;
  ROWS = COLUMNS = 0;
}

TEST(TablesCount, MarginsLeaveOutExcludedCells) {
  struct Case {
    std::vector<double> cells;
    std::vector<double> rows, cols;
    double total;
  };
  const double X = EXCLUDED_CELL;
  // An excluded cell adds nothing to a margin: in the second case the rows give 1 + 3 = 4 and 5 +
  // 6 = 11. A line made up entirely of excluded cells sums to 0, not to the exclusion mark.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6}, {6, 15}, {5, 7, 9}, 21},
      {{1, X, 3, X, 5, 6}, {4, 11}, {1, 5, 9}, 15},
      {{X, X, X, X, X, X}, {0, 0}, {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    std::vector<double> rm(2, -1), cm(3, -1);
    double total = -1;
    comp_margs(c.cells.data(), 2, 3, rm.data(), cm.data(), &total);
    EXPECT_EQ(rm, c.rows);
    EXPECT_EQ(cm, c.cols);
    EXPECT_EQ(total, c.total);
  }
}

TEST(TablesCount, ConditionalTablesAndConditions) {
  ActiveVars vars;
  const int r = vars.add_cat("R", 2, {0, 1, 0, 1, 0, 1});
  const int k = vars.add_cat("K", 2, {0, 0, 1, 1, 1, 0});
  const int a = vars.add_cat("A", 3, {0, 0, 1, 1, 2, M});
  const int b = vars.add_cat("B", 2, {1, 1, 1, 0, 1, 1});
  const int16_t controls[2] = {static_cast<int16_t>(a), static_cast<int16_t>(b)};
  struct Case { int n; int16_t cats[2]; std::vector<double> cells; };
  // n counts the row and column variables as well, so 3 means one control and 4 means two; unused
  // entries of cats are ignored. In the "nobody" case object 4 has A = 2, but its B is 1 and not
  // 0.
  const Case cases[] = {
      {3, {0, 0}, {1, 0, 1, 0}},  // A = 0: objects 0 and 1
      {3, {1, 0}, {0, 1, 0, 1}},  // A = 1: objects 2 and 3
      {4, {1, 1}, {0, 1, 0, 0}},  // A = 1 and B = 1: object 2
      {4, {2, 0}, {0, 0, 0, 0}},  // nobody
      {2, {0, 0}, {1, 2, 2, 1}},  // no controls: everything
  };
  for (const auto& c : cases) {
    std::vector<double> t(4, -1);
    compcont(r, k, c.n, controls, c.cats, t.data());
    EXPECT_EQ(t, c.cells) << c.n << " " << c.cats[0] << " " << c.cats[1];
  }
  // A missing control value never matches; k = 0 always holds.
  const int16_t two[1] = {2};
  EXPECT_EQ(ifcond(5, 1, controls, two), 0);
  EXPECT_EQ(ifcond(5, 0, controls, two), 1);
  const int16_t accept_a[2] = {0, 2};
  const int16_t accept_b[1] = {1};
  const int16_t* lists[2] = {accept_a, accept_b};
  const int16_t counts[2] = {2, 1};
  // An object passes when each control value is in its own list: A in {0, 2} and B in {1}. Object
  // 4 (A = 2, B = 1) passes, object 2 (A = 1) does not, and object 5 fails because its A is
  // missing.
  const int expect[6] = {1, 1, 0, 0, 1, 0};
  for (int obj = 0; obj < 6; ++obj) EXPECT_EQ(ifconda(obj, 2, controls, counts, lists), expect[obj]) << obj;
  const int16_t only_first[2] = {1, 1};
  EXPECT_EQ(ifconda(4, 2, controls, only_first, lists), 0);  // 2 is beyond the first entry
}

TEST(TablesCount, ModelSliceFindsThePairInEitherOrder) {
  // Three variables with 2, 3 and 2 categories; cell value = its index.
  const int16_t var[3] = {4, 7, 9};
  const int16_t g[3] = {2, 3, 2};
  std::vector<uint16_t> obs(12);
  std::vector<float> fit(12);
  // The first variable varies fastest, so the index is c4 + 2 * c7 + 6 * c9. With variable 7 at
  // category 2 the slice is 4 + row + 6 * column, that is 4, 10, 5, 11. The extra 0.5 tells fitted
  // values from observed ones.
  for (int i = 0; i < 12; ++i) {
    obs[i] = static_cast<uint16_t>(i);
    fit[i] = i + 0.5f;
  }
  const LlaView model{3, var, g, obs.data(), fit.data()};
  const int16_t controls[1] = {7};
  const int16_t cats[1] = {2};
  std::vector<double> o(4), f(4);
  // Rows variable 4 (stride 1), columns variable 9 (stride 6), 7 fixed at 2 (stride 2).
  ASSERT_EQ(compcont1(4, 9, 3, controls, cats, o.data(), f.data(), model), 1);
  EXPECT_EQ(o, (std::vector<double>{4, 10, 5, 11}));
  EXPECT_EQ(f, (std::vector<double>{4.5, 10.5, 5.5, 11.5}));
  // Swapping the row and column variables must give the transposed slice.
  ASSERT_EQ(compcont1(9, 4, 3, controls, cats, o.data(), f.data(), model), 1);
  EXPECT_EQ(o, (std::vector<double>{4, 5, 10, 11}));
  // Variable 5 is not in the model, so no slice exists and the result is 0.
  EXPECT_EQ(compcont1(4, 5, 3, controls, cats, o.data(), f.data(), model), 0);
}
