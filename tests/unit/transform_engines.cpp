// The engines behind the transformation commands: placing values into
// intervals, the overlap rule of intervals, merging categories and the
// order check of ordinal merges, the condition test and its note text, and
// keeping a subset of objects in every active variable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/common5.h"
#include "db_fixture.h"
#include "transform/aggreg.h"
#include "transform/categ.h"
#include "transform/transf.h"

using namespace dbtest;

namespace {

constexpr int M = IMISVAL;

TEST(TransformCateg, ValuesGoToTheFirstIntervalHoldingThem) {
  struct Case {
    const char* what;
    std::vector<std::array<double, 2>> iv;
    std::vector<double> x;
    std::vector<int> expected;
    int nmis;
  };
  const Case cases[] = {
      {"shared bound goes to the earlier interval; beyond the last is missing",
       {{0, 10}, {10, 20}},
       {10, 20.5, 0, 20, 15, DMISVAL},
       {0, M, 0, 1, 1, M},
       2},
      {"input order decides, not the order of the bounds",
       {{10, 20}, {0, 10}},
       {10, 5, 20},
       {0, 1, 0},
       0},
      {"a gap between intervals loses its values",
       {{0, 1}, {2, 3}},
       {1.5, 0.5, 2.5, -1},
       {M, 0, 1, M},
       2},
      {"every value missing", {{0, 1}, {1, 2}}, {DMISVAL, 7}, {M, M}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int k = static_cast<int>(c.iv.size()), n = static_cast<int>(c.x.size());
    std::vector<double> flat;
    for (auto& b : c.iv) flat.insert(flat.end(), b.begin(), b.end());
    std::vector<int> out(n);
    std::vector<double> freq(k, -1);
    const int nmis = categorize(c.x.data(), n, reinterpret_cast<const double(*)[2]>(flat.data()), k, out.data(),
                                freq.data());
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(nmis, c.nmis);
    // Relative frequencies over the values placed; all 0 when none is.
    for (int i = 0; i < k; ++i) {
      int count = 0;
      for (int v : c.expected) count += v == i;
      EXPECT_DOUBLE_EQ(freq[i], n > nmis ? static_cast<double>(count) / (n - nmis) : 0.0) << "category " << i;
    }
  }
}

TEST(TransformCateg, OverlappingIntervalsAreFound) {
  const double earlier[][2] = {{0, 10}, {20, 30}};
  struct Case {
    double lo, hi;
    int expected;
  } cases[] = {
      {10, 20, -1},   // touching both neighbours
      {0, 5, 0},      // same lower bound
      {5, 15, 0},     // lower bound inside
      {15, 25, 1},    // upper bound inside
      {-5, 35, 0},    // encloses both earlier intervals
      {12, 18, -1},   // in the gap
      {30, 40, -1},   // starts at an upper bound
      {-10, 0, -1},   // ends at a lower bound
  };
  for (const auto& c : cases)
    EXPECT_EQ(interval_overlap(c.lo, c.hi, earlier, 2), c.expected) << "[" << c.lo << ", " << c.hi << "]";
  EXPECT_EQ(interval_overlap(0, 5, earlier, 0), -1) << "nothing to overlap yet";
}

TEST(TransformAggreg, MergesOldCategoriesAndTheRest) {
  // Four old categories (indices 0..3); lists of two new categories.
  constexpr int g = 4;
  const int lists[2 * g] = {0, 1, -1, -1, 3, -1, -1, -1};
  const int counts[2] = {2, 1};
  const std::vector<int> src = {0, 1, 2, 3, M, 2, 0};
  struct Case {
    bool rest;
    std::vector<int> expected;
    int nmis;
    std::vector<double> freq;
  } cases[] = {
      // Without a rest, old category 2 and the missing object are missing.
      {false, {0, 0, M, 1, M, M, 0}, 3, {0.75, 0.25}},
      // The rest takes old category 2 and the missing object too.
      {true, {0, 0, 2, 1, 2, 2, 0}, 0, {3.0 / 7, 1.0 / 7, 3.0 / 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest ? "rest" : "no rest");
    std::vector<int> out(src.size());
    std::vector<double> freq(3, -1);
    const int nmis = merge_values(src.data(), static_cast<int>(src.size()), lists, counts, 2, g, c.rest, out.data(),
                                  freq.data());
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(nmis, c.nmis);
    for (size_t i = 0; i < c.freq.size(); ++i) EXPECT_DOUBLE_EQ(freq[i], c.freq[i]) << i;
  }
  EXPECT_EQ(merge_overlap(lists, counts, 2, g), -1);
  const int twice[2 * g] = {0, 1, -1, -1, 1, 3, -1, -1};
  const int twice_counts[2] = {2, 2};
  EXPECT_EQ(merge_overlap(twice, twice_counts, 2, g), 1);
}

TEST(TransformAggreg, OrdinalOrderOfMerges) {
  constexpr int g = 4;
  const int z[g] = {1, 2, 3, 4};
  struct Case {
    const char* what;
    int lists[3 * g];
    int counts[3];
    int m;
    bool kept;
  } cases[] = {
      {"{1,2} then {3,4}", {0, 1, -1, -1, 2, 3, -1, -1}, {2, 2}, 2, true},
      {"{3,4} then {1,2}", {2, 3, -1, -1, 0, 1, -1, -1}, {2, 2}, 2, false},
      {"{1,3} then {2,4}: interleaved", {0, 2, -1, -1, 1, 3, -1, -1}, {2, 2}, 2, false},
      {"{1} {2,3} {4}", {0, -1, -1, -1, 1, 2, -1, -1, 3, -1, -1, -1}, {1, 2, 1}, 3, true},
      {"{2,1} then {4,3}: order inside a list does not matter", {1, 0, -1, -1, 3, 2, -1, -1}, {2, 2}, 2, true},
  };
  for (const auto& c : cases) EXPECT_EQ(merge_keeps_order(z, c.lists, c.counts, c.m, g), c.kept) << c.what;
}

class TransformObjects : public DbTest {};

TEST_F(TransformObjects, ConditionsNeedEveryVariableAndNoMissing) {
  const int a = add_cat("A", {1, 2, 3}, {0, 1, 2, M, 0, 1});
  const int b = add_cat("B", {1, 2}, {0, 0, 1, 0, M, 1});
  Condition c;
  c.n = 2;
  c.vars[0] = a;
  c.counts[0] = 2;
  c.lists[0][0] = 0;
  c.lists[0][1] = 1;
  c.vars[1] = b;
  c.counts[1] = 1;
  c.lists[1][0] = 0;
  const std::vector<int> expected = {1, 1, 0, 0, 0, 0};
  for (int o = 0; o < 6; ++o) EXPECT_EQ(ifconda(o, c), expected[o]) << "object " << o;
  c.n = 1;
  EXPECT_EQ(ifconda(3, c), 0) << "a missing value is in no set";
  EXPECT_EQ(ifconda(5, c), 1);
}

TEST_F(TransformObjects, ConditionTextOfSelectionAndDeletion) {
  const int a = add_cat("SEX", {1, 2}, {0, 1});
  const int b = add_cat("AGE", {1, 2}, {0, 1});
  std::snprintf(V[a]->U.Q.cnm, 13, "Male");
  std::snprintf(V[a]->U.Q.cnm + 13, 13, "Female");
  std::snprintf(V[b]->U.Q.cnm + 13, 13, "Adult       ");
  Condition c;
  c.n = 2;
  c.vars[0] = a;
  c.counts[0] = 2;
  c.lists[0][0] = 1;
  c.lists[0][1] = 0;
  c.vars[1] = b;
  c.counts[1] = 1;
  c.lists[1][0] = 1;
  EXPECT_EQ(condition_text(c, false), " / SEX = Female U Male & AGE = Adult");
  EXPECT_EQ(condition_text(c, true), std::string(" / SEX \xD8") + "Female U Male & AGE \xD8" + "Adult");
}

TEST_F(TransformObjects, KeptObjectsStayInStepInEveryVariable) {
  // Ten objects, four of them M; a second category variable whose
  // category "b" occurs only among the others; a continuous variable.
  const int sex = add_cat("SEX", {1, 2}, {0, 1, 1, 0, 1, 1, 0, 1, 1, 0});
  const int t = add_cat("T", {5, 6, 7}, {0, 1, 1, 2, 1, M, 0, 1, 1, 2});
  const int x = add_con("X", {1, 2, 3, DMISVAL, 5, 6, 3, 8, 9, 4});
  std::snprintf(V[t]->U.Q.cnm, 13, "a");
  std::snprintf(V[t]->U.Q.cnm + 13, 13, "b");
  std::snprintf(V[t]->U.Q.cnm + 26, 13, "c");
  std::vector<unsigned char> keep(10);
  for (int o = 0; o < 10; ++o) keep[o] = V[sex]->U.Q.ptr[o] == 0;
  const long live = alloc_live_blocks();
  ASSERT_EQ(keep_objects(keep.data()), 1);
  EXPECT_EQ(alloc_live_blocks(), live);
  EXPECT_EQ(NO, 4);
  for (int d = 0; d < NV; ++d) EXPECT_EQ(V[d]->nval, 4u) << V[d]->name;
  // SEX keeps only its first category.
  EXPECT_EQ(V[sex]->U.Q.grd, 1);
  EXPECT_EQ(std::vector<int>(V[sex]->U.Q.ptr, V[sex]->U.Q.ptr + 4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(V[sex]->U.Q.freq[0], 1.0);
  // T kept objects 0, 3, 6, 9: a, c, a, c; "b" is gone and "c" moves down
  // with its code.
  EXPECT_EQ(V[t]->U.Q.grd, 2);
  EXPECT_EQ(std::vector<int>(V[t]->U.Q.ptr, V[t]->U.Q.ptr + 4), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_STREQ(V[t]->U.Q.cnm + 13, "c");
  EXPECT_EQ(V[t]->U.Q.z[1], 7);
  EXPECT_EQ(V[t]->nmis, 0);
  // X kept 1, missing, 3, 4: mean 8/3, sample sd 1.5275.
  EXPECT_EQ(V[x]->nmis, 1);
  EXPECT_DOUBLE_EQ(V[x]->U.C.mean, 8.0 / 3);
  EXPECT_NEAR(V[x]->U.C.stdev, std::sqrt(7.0 / 3), 1e-12);
  EXPECT_DOUBLE_EQ(V[x]->U.C.min, 1);
  EXPECT_DOUBLE_EQ(V[x]->U.C.max, 4);
}

TEST_F(TransformObjects, StatisticsOfLargeAndConstantValues) {
  struct Case {
    const char* what;
    std::vector<double> values;
    double mean, sd, min, max;
    int nmis;
  } cases[] = {
      // Extremes come from the values themselves, not from a fixed start.
      {"all above 99999", {200000, 300000}, 250000, std::sqrt(5e9), 200000, 300000, 0},
      {"all below -99999", {-300000, -200000, DMISVAL}, -250000, std::sqrt(5e9), -300000, -200000, 1},
      {"large and close: two passes keep the spread", {1e8 + 1, 1e8 + 2, 1e8 + 3}, 1e8 + 2, 1, 1e8 + 1, 1e8 + 3, 0},
      {"one value", {7}, 7, 0, 7, 7, 0},
      {"constant", {3, 3, 3}, 3, 0, 3, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int x = add_con("X", c.values);
    con_stats(V[x]);
    EXPECT_DOUBLE_EQ(V[x]->U.C.mean, c.mean);
    EXPECT_NEAR(V[x]->U.C.stdev, c.sd, 1e-9 * std::max(1.0, c.sd));
    EXPECT_DOUBLE_EQ(V[x]->U.C.min, c.min);
    EXPECT_DOUBLE_EQ(V[x]->U.C.max, c.max);
    EXPECT_EQ(V[x]->nmis, c.nmis);
    delete_var(x);
  }
}

TEST_F(TransformObjects, NotesGrowOnlyWithinTheirLimit) {
  const int a = add_cat("A", {1}, {0});
  ASSERT_EQ(set_note(V[a], "abc"), 1);
  EXPECT_EQ(append_note(V[a], "de", 6), 1);
  EXPECT_STREQ(V[a]->inf, "abcde");
  EXPECT_EQ(append_note(V[a], "f", 6), 0) << "would reach the limit";
  EXPECT_STREQ(V[a]->inf, "abcde");
  alloc_fail_at(1);
  EXPECT_EQ(append_note(V[a], "f", 100), 0);
  alloc_fail_at(0);
  EXPECT_STREQ(V[a]->inf, "abcde") << "a refused note is left as it was";
  ASSERT_EQ(set_note(V[a], std::string(400, 'x')), 1);
  EXPECT_EQ(std::strlen(V[a]->inf), 320u);
}

}  // namespace
