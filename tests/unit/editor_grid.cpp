// The spreadsheet engine on small columns: growing, inserting, deleting
// and copying rows, storing typed values and new categories, adding
// columns, and the whole-variable operations of the data editor.
#include <cstring>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "interchange/se.h"
#include "interchange/vred.h"

using namespace dbtest;
using namespace uitest;

namespace {

class Grid : public DbTest {
 protected:
  // The grid state only points at these three arrays, so a column's record, ownership mark and
  // variable number share one index.
  VARREF* cols[kSeCols] = {};
  // Nonzero marks a column that is not among the active variables and therefore has to be freed by
  // this fixture.
  unsigned char fresh[kSeCols] = {};
  int nums[kSeCols] = {};

  void SetUp() override {
    DbTest::SetUp();
    // Every slot starts out as not in V; attach clears the mark for the columns it takes from
    // there.
    for (auto& f : fresh) f = 1;
  }
  // Frees the columns the base class does not know of, then detaches the grid, and only then lets
  // the base class clean up. The new columns are reachable only through the state, so they must go
  // before ncol is reset.
  void TearDown() override {
    SeState& st = se_state();
    // Columns that never joined V are freed here.
    for (int c = 0; c < st.ncol; ++c)
      if (fresh[c] && st.col == cols) {
        // Values, description and record are separate blocks, and the kind of the variable decides
        // which pointer of the union holds the values. The record goes last because the other two
        // are read from it.
        VARREF* v = cols[c];
        _free(is_continuous(v) ? static_cast<void*>(v->U.C.ptr) : static_cast<void*>(v->U.Q.ptr), "test", 0);
        _free(v->inf, "test", 0);
        _free(v, "test", 0);
      }
    // The state is shared between tests while the arrays vanish with this fixture, so no pointer
    // to them may remain.
    st.col = nullptr;
    st.ncol = 0;
    st.fresh = nullptr;
    st.nums = nullptr;
    DbTest::TearDown();
  }
  // The given active variables become the grid's columns.
  void attach(std::vector<int> vars) {
    // Puts the cursor and the window at the first cell. Operations without a column argument, such
    // as the change of kind, thus work on the first variable given.
    SeState& st = se_state();
    st.col = cols;
    st.fresh = fresh;
    st.nums = nums;
    st.ncol = static_cast<int>(vars.size());
    st.maxcol = kSeCols;
    st.cur_col = st.cur_row = st.first_col = st.first_row = 0;
    for (size_t c = 0; c < vars.size(); ++c) {
      cols[c] = V[vars[c]];
      nums[c] = vars[c];
      // V owns this variable; a mark left set would make TearDown free it a second time.
      fresh[c] = 0;
      st.cont[c] = is_continuous(V[vars[c]]);
      st.digits[c] = 5;
    }
    // The object count is taken from the first column alone, and the lengths of the others are not
    // compared with it.
    st.nobj = vars.empty() ? 0 : static_cast<int>(V[vars[0]]->nval);
  }
  // A copy, so the comparison does not depend on a block that a later grow or shrink may replace.
  static std::vector<int> cats(int var) {
    const VARREF* v = V[var];
    return {v->U.Q.ptr, v->U.Q.ptr + v->nval};
  }
  static std::vector<double> reals(int var) {
    const VARREF* v = V[var];
    return {v->U.C.ptr, v->U.C.ptr + v->nval};
  }
  static std::string cell(int c, int r) {
    char t[16];
    se_cell_text(c, r, t);
    return t;
  }
};

constexpr int M = IMISVAL;
constexpr double D = DMISVAL;

TEST_F(Grid, RowOperationsKeepEveryColumnInStep) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and reach the columns only through
    // the shared state. They return void because ASSERT_EQ leaves the enclosing function.
    void (*op)();
    std::vector<int> a;
    std::vector<double> b;
  };
  // The overlapping copies show that the source must survive the move: rows 0 and 1 copied to 1
  // and 2 turn 1.5, 2.5, 3.5 into 1.5, 1.5, 2.5, whereas a simple front-to-back loop would leave
  // 1.5 three times.
  const Case cases[] = {
      {"insert two at 1", [] { ASSERT_EQ(se_insert_rows(1, 2), 1); }, {0, M, M, 1, 0}, {1.5, D, D, 2.5, 3.5}},
      {"insert at the end", [] { ASSERT_EQ(se_insert_rows(3, 1), 1); }, {0, 1, 0, M}, {1.5, 2.5, 3.5, D}},
      {"delete the middle", [] { se_delete_rows(1, 1); }, {0, 0}, {1.5, 3.5}},
      {"delete past the end is cut", [] { se_delete_rows(2, 5); }, {0, 1}, {1.5, 2.5}},
      {"copy down over overlap", [] { se_copy_rows(0, 1, 2); }, {0, 0, 1}, {1.5, 1.5, 2.5}},
      {"copy up over overlap", [] { se_copy_rows(1, 0, 2); }, {1, 0, 0}, {2.5, 3.5, 3.5}},
      {"grow fills missing", [] { ASSERT_EQ(se_grow_objects(5), 1); }, {0, 1, 0, M, M}, {1.5, 2.5, 3.5, D, D}},
      {"shrink", [] { se_shrink_objects(1); }, {0}, {1.5}},
  };
  for (const auto& c : cases) {
    clear_all();
    const int a = add_cat("A", {1, 2}, {0, 1, 0});
    const int b = add_con("B", {1.5, 2.5, 3.5});
    attach({a, b});
    c.op();
    EXPECT_EQ(cats(a), c.a) << c.name;
    EXPECT_EQ(reals(b), c.b) << c.name;
    // The grid's own count has to follow the columns, since later operations take their limits
    // from it.
    EXPECT_EQ(se_state().nobj, static_cast<int>(c.a.size())) << c.name;
    int missing = 0;
    for (int x : c.a) missing += x == M;
    // The stored number of missing values must match the data after each operation, both when gaps
    // are added and when rows vanish.
    EXPECT_EQ(V[a]->nmis, missing) << c.name;
  }
}

TEST_F(Grid, RefusedMemoryOrObjectLimitChangesNothing) {
  const int a = add_cat("A", {1, 2}, {0, 1, 0});
  const int b = add_con("B", {1.5, 2.5, 3.5});
  attach({a, b});
  const long live = alloc_live_blocks();
  // Two columns need room, so the second request is refused as well: by then one column may
  // already have been given its new block, and it must not end up longer than the other.
  for (int nth : {1, 2}) {
    alloc_fail_at(nth);
    EXPECT_EQ(se_insert_rows(1, 1), 0) << nth;
    alloc_fail_at(0);
    EXPECT_EQ(cats(a), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(reals(b), (std::vector<double>{1.5, 2.5, 3.5}));
    EXPECT_EQ(alloc_live_blocks(), live);
  }
  // The limit applies to the resulting count: kMaxObjects rows inserted into three objects are too
  // many, while growing to exactly kMaxObjects is allowed.
  EXPECT_EQ(se_grow_objects(kMaxObjects + 1), 0);
  EXPECT_EQ(se_insert_rows(0, kMaxObjects), 0);
  EXPECT_EQ(se_state().nobj, 3);
  EXPECT_EQ(se_grow_objects(kMaxObjects), 1);
  EXPECT_EQ(se_state().nobj, kMaxObjects);
}

TEST_F(Grid, TypedValuesAreCheckedAndStored) {
  const int a = add_cat("A", {1, 5, 9}, {0, 1, 2});
  const int b = add_con("B", {1.5, 2.5, 3.5});
  attach({a, b});
  // In a numeric column leading blanks are skipped, empty text stores a missing value, and text
  // that is not wholly a number is refused with the cell unchanged. In a category column the text
  // is looked up as a name: M3 is the third category, index 2.
  const struct { int col, row; const char* text; int ok; } cases[] = {
      {1, 0, "  -4.25", 1}, {1, 1, "", 1}, {1, 2, "1-2", 0}, {1, 2, "abc", 0},
      {0, 0, "M3", 1}, {0, 1, "", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(se_store_text(c.col, c.row, c.text), c.ok) << c.text;
  EXPECT_EQ(reals(b), (std::vector<double>{-4.25, D, 3.5}));
  EXPECT_EQ(V[b]->nmis, 1);
  EXPECT_EQ(cats(a), (std::vector<int>{2, M, 2}));
  EXPECT_EQ(NEW, 2);  // both variables are marked for saving
}

TEST_F(Grid, TypingJustAfterTheLastObjectAddsOneToEveryColumn) {
  const int a = add_cat("A", {1, 2}, {0, 1});
  const int b = add_con("B", {1.5, 2.5});
  attach({a, b});
  // Row 2 is the first one after two objects, so storing there lengthens both columns, and the one
  // not typed into gets a missing value.
  ASSERT_EQ(se_store_text(1, 2, "7"), 1);
  EXPECT_EQ(reals(b), (std::vector<double>{1.5, 2.5, 7}));
  EXPECT_EQ(cats(a), (std::vector<int>{0, 1, M}));
  EXPECT_EQ(V[a]->nmis, 1);
  // A missing value is shown as an empty cell.
  EXPECT_EQ(cell(0, 2), "");
  EXPECT_EQ(cell(1, 2), "7");
  // Beyond the object limit the value is refused and nothing grows.
  EXPECT_EQ(se_store_text(1, kMaxObjects, "1"), 0);
  EXPECT_EQ(se_state().nobj, 3);
}

TEST_F(Grid, NewCategoryTakesItsPlaceByCode) {
  // The code comes from the digits the name starts with, 0 if there are none. Data hold indices,
  // not codes, so an insertion raises all indices from that place on: with x in front, 0, 1, 2
  // become 1, 2, 3.
  const struct { const char* scale; const char* name; int accept; std::vector<int> codes; std::vector<int> data; int index; } cases[] = {
      // Ordinal: code 7 goes between 5 and 9; the data of code 9 moves to index 3.
      {"ord", "7", 1, {1, 5, 7, 9}, {0, 1, 3, 2}, 2},
      // A taken code moves up to the next free one.
      {"ord", "5b", 1, {1, 5, 6, 9}, {0, 1, 3, 2}, 2},
      // Nominal: at the end, whatever its code.
      {"nom", "3", 1, {1, 5, 9, 3}, {0, 1, 2, 3}, 3},
      {"ord", "x", 1, {0, 1, 5, 9}, {1, 2, 3, 0}, 0},
      // Declined: nothing changes and the text is refused.
      {"ord", "7", 0, {1, 5, 9}, {0, 1, 2, 2}, -1},
  };
  for (const auto& c : cases) {
    clear_all();
    const int a = add_cat("A", {1, 5, 9}, {0, 1, 2, 2});
    std::snprintf(V[a]->scale, sizeof V[a]->scale, "%s", c.scale);
    attach({a});
    fe.keys.clear();
    // Answers the question whether to add the category: Enter accepts, Esc declines. The queue is
    // emptied first so that no key of the previous case answers instead.
    script({c.accept ? kEnter : kEsc});
    const int ok = se_store_text(0, 3, c.name);
    EXPECT_EQ(ok, c.accept) << c.name;
    EXPECT_EQ(std::vector<int>(V[a]->U.Q.z, V[a]->U.Q.z + V[a]->U.Q.grd), c.codes) << c.scale << c.name;
    std::vector<int> want = c.data;
    // Object 3 is the cell typed into, so it holds the new category; if declined it keeps its old
    // index 2.
    if (c.index >= 0) want[3] = c.index;
    EXPECT_EQ(cats(a), want) << c.scale << c.name;
    if (c.index >= 0) {
      // Names lie in slots of 13 characters, in the same order as the codes, and must have moved
      // along with them.
      EXPECT_STREQ(V[a]->U.Q.cnm + 13 * c.index, c.name);
    }
  }
}

TEST_F(Grid, NewColumnIsNamedByTheFirstFreeNumber) {
  const int a = add_cat("3", {1}, {0, 0});  // NV + 1 = 2 is free, 3 is taken
  attach({a});
  ASSERT_EQ(se_add_column(), 1);
  ASSERT_EQ(se_add_column(), 1);
  SeState& st = se_state();
  ASSERT_EQ(st.ncol, 3);
  // The first new column is not yet in V but already uses the name 2, and the variable in V uses
  // 3. The search has to look at both places, which makes the second name 4.
  EXPECT_STREQ(st.col[1]->name, "2");
  EXPECT_STREQ(st.col[2]->name, "4");  // after the current column, the first new one
  EXPECT_EQ(st.col[1]->nval, 2u);
  EXPECT_EQ(st.col[1]->nmis, 2);
  EXPECT_EQ(st.col[1]->U.Q.ptr[1], IMISVAL);
  // With the limit equal to the present number of columns no further one may be added.
  st.maxcol = 3;
  EXPECT_EQ(se_add_column(), 0);
}

TEST_F(Grid, ChangingTheKindConvertsTheValues) {
  const int c = add_con("C", {2.4, 2.6, D, -2.4});
  attach({c});
  std::strcpy(V[c]->scale, "nom");
  // The scale already names the new kind and the argument the old one: c for continuous values to
  // be turned into categories, n for the way back.
  ASSERT_EQ(se_change_var_type('c'), 0);
  const VARREF* v = V[c];
  ASSERT_EQ(v->U.Q.grd, 3);
  EXPECT_EQ(std::vector<int>(v->U.Q.z, v->U.Q.z + 3), (std::vector<int>{-1, 2, 3}));
  EXPECT_STREQ(v->U.Q.cnm + 13, "M2");
  // The codes are the distinct whole numbers in ascending order and the data are positions among
  // them, so 2.4 becomes code 2 at index 1. The missing value stays missing and gets no category.
  EXPECT_EQ(cats(c), (std::vector<int>{1, 2, M, 0}));
  EXPECT_EQ(v->nmis, 1);
  EXPECT_EQ(se_state().cont[0], 0);

  std::strcpy(V[c]->scale, "con");
  ASSERT_EQ(se_change_var_type('n'), 0);
  // Going back yields the codes, not the first values: the fractions are lost, so 2.4 returns as
  // 2.
  EXPECT_EQ(reals(c), (std::vector<double>{2, 3, D, -1}));
  EXPECT_EQ(se_state().cont[0], 1);
}

TEST_F(Grid, ConversionsThatCannotBeDoneKeepTheData) {
  std::vector<double> many;
  // 321 different whole numbers would need as many categories, which is refused with 42; values
  // beyond the range of codes give 635.
  for (int i = 0; i < 321; ++i) many.push_back(i);
  const struct { std::vector<double> values; int result; } cases[] = {
      {{1, 32000.5}, 635}, {{1, -32001}, 635}, {many, 42},
  };
  for (const auto& k : cases) {
    clear_all();
    const int c = add_con("C", k.values);
    attach({c});
    const long live = alloc_live_blocks();
    std::strcpy(V[c]->scale, "ord");
    EXPECT_EQ(se_change_var_type('c'), k.result);
    EXPECT_EQ(reals(c), k.values);
    // A refused conversion must also release whatever it had allocated on the way.
    EXPECT_EQ(alloc_live_blocks(), live);
  }
  // Without objects the category part is set up empty.
  clear_all();
  const int c = add_con("E", {});
  attach({c});
  std::strcpy(V[c]->scale, "nom");
  EXPECT_EQ(se_change_var_type('c'), 0);
  EXPECT_EQ(V[c]->U.Q.grd, 0);
  EXPECT_EQ(V[c]->U.Q.ptr, nullptr);
}

TEST_F(Grid, StatisticsOfAColumn) {
  const int c = add_con("C", {2e6, 3e6, D});
  const int q = add_cat("Q", {1, 2}, {1, 1, M, 0});
  attach({c, q});
  cut_var(0);
  EXPECT_DOUBLE_EQ(V[c]->U.C.min, 2e6);  // extremes from the data, not from fixed seeds
  EXPECT_DOUBLE_EQ(V[c]->U.C.max, 3e6);
  EXPECT_DOUBLE_EQ(V[c]->U.C.mean, 2.5e6);
  // The deviations are 5e5 on either side of the mean and the divisor is n - 1 = 1, so the result
  // is the square root of 5e11. The missing value enters neither the sum nor n.
  EXPECT_NEAR(V[c]->U.C.stdev, 707106.78, 0.01);
  EXPECT_EQ(V[c]->nmis, 1);
  cut_var(1);
  // Shares are taken of the three valid objects, not of all four.
  EXPECT_NEAR(V[q]->U.Q.freq[0], 1.0 / 3, 1e-12);
  EXPECT_NEAR(V[q]->U.Q.freq[1], 2.0 / 3, 1e-12);
}

TEST_F(Grid, ReorderingCategoriesMovesNamesAndData) {
  const int q = add_cat("Q", {1, 2, 3}, {0, 1, 2, M});
  std::strcpy(V[q]->U.Q.cnm, "a");
  std::strcpy(V[q]->U.Q.cnm + 13, "b");
  std::strcpy(V[q]->U.Q.cnm + 26, "c");
  // order[old] is the new position: a goes to 2, b to 0 and c to 1. Data indices are mapped the
  // same way, and a missing value must not be used as an index.
  const int order[] = {2, 0, 1};
  ASSERT_EQ(update_value_with_new_codes(V[q], order), 1);
  EXPECT_EQ(cats(q), (std::vector<int>{2, 0, 1, M}));
  EXPECT_STREQ(V[q]->U.Q.cnm, "b");
  EXPECT_STREQ(V[q]->U.Q.cnm + 26, "a");
  EXPECT_EQ(V[q]->U.Q.z[0], 1);  // codes stay by position
}

TEST_F(Grid, CommonLengthDropsOnlyObjectsEmptyEverywhere) {
  const struct { std::vector<double> a, b, other; int nobj, want; } cases[] = {
      {{1, D, D}, {1, 2, D}, {}, 3, 2},
      {{1, D, D}, {1, D, D}, {}, 3, 1},
      {{D, D}, {D, D}, {}, 2, 2},          // nothing at all: the length stays
      {{1, D, D}, {1, D, D}, {1, 1, 1}, 3, 3},  // another variable still holds object 3
  };
  for (const auto& c : cases) {
    clear_all();
    const int a = add_con("A", c.a);
    const int b = add_con("B", c.b);
    // This variable is active but not among the columns passed in, so the length has to be judged
    // over V as well.
    if (!c.other.empty()) add_con("O", c.other);
    attach({a, b});
    EXPECT_EQ(se_common_length(cols, 2, c.nobj), c.want);
  }
}

TEST_F(Grid, TrimmingDropsTrailingMissingValues) {
  const int a = add_con("A", {1, D, 2, D, D});
  const int b = add_con("B", {D, D});
  clean_var(V[a]);
  clean_var(V[b]);
  // Only the run of missing values at the end is dropped. The one inside stays because it holds
  // the place of its object, and it is the only one still counted.
  EXPECT_EQ(reals(a), (std::vector<double>{1, D, 2}));
  EXPECT_EQ(V[a]->nmis, 1);
  // A variable with nothing but missing values keeps its length instead of shrinking to none.
  EXPECT_EQ(V[b]->nval, 2u);
}

}  // namespace
