// Active variables and their bookkeeping: making, finding, recoding,
// statistics, name lists, unsaved lists, and the string and number helpers.
#include <cmath>

#include "database/common5.h"
#include "database/selchn.h"
#include "db_fixture.h"
#include "ui/primit1.h"

using namespace dbtest;

namespace {

// Exercises the routines that work on the array V of active variables and its count NV. Most tests
// build variables with the fixture's add_cat or add_con, call one routine, and compare the codes,
// indices, counts or return value it leaves. sinit prepares the slot V[NV] without counting it, so
// NV has to be raised afterwards, by the test or by the routine under test, before the variable is
// part of the set. The globals outlive a test, so loops that reuse the set call clear_all between
// cases.
class Common : public DbTest {};

TEST_F(Common, SinitRefusesOnlyPastTheLastSlot) {
  while (NV < kMaxActive - 1) ASSERT_EQ(add_con("X", {1}) >= 0, true);
  EXPECT_EQ(sinit(0), 1);
  // The call above left NV at kMaxActive - 1, so the last slot is counted by hand here. Only then
  // is the set full and the next sinit refused.
  ++NV;
  EXPECT_EQ(sinit(0), -1);  // Esc on the warning (the fixture's keys run out with Esc)
  EXPECT_EQ(NV, kMaxActive);
}

TEST_F(Common, NewNamesNeverDuplicateAndLookupIgnoresCase) {
  add_cat("V1", {1}, {0});
  add_cat("AGE", {1}, {0});
  ASSERT_EQ(sinit(2), 1);
  EXPECT_STREQ(V[NV]->name, "V2");
  // The labels of a variable share one block with 13 bytes for each category, so cnm + 13 is the
  // label of the second one.
  EXPECT_STREQ(V[NV]->U.Q.cnm + 13, "M2");
  ++NV;
  ASSERT_EQ(sinit(2), 1);
  EXPECT_STREQ(V[NV]->name, "V3");
  ++NV;
  EXPECT_EQ(searchname("age"), 1);
  EXPECT_EQ(searchname("AGEX"), -1);
}

TEST_F(Common, ZformAcceptsAtMost320Codes) {
  std::vector<int> data;
  // The values run down from 1000 to 681, all different, so codes[0] == 681 also shows that zform
  // sorts its result. The missing code appended next is not counted as a category.
  for (int i = 0; i < 320; ++i) data.push_back(1000 - i);
  data.push_back(IMISVAL);
  int codes[kMaxCats], count = 0;
  EXPECT_EQ(zform(codes, data.data(), &count, static_cast<int>(data.size())), 1);
  EXPECT_EQ(count, 320);
  EXPECT_EQ(codes[0], 681);
  // 5 is the 321st distinct code, which makes zform return -1 instead of a shortened list.
  data.push_back(5);
  EXPECT_EQ(zform(codes, data.data(), &count, static_cast<int>(data.size())), -1);
}

TEST_F(Common, RecodTurnsCodesIntoIndices) {
  const int codes[] = {1, 4, 9};
  // Frequencies are shares of the objects that end with a valid index. In the first case two of
  // three present values are code 4, giving 2/3; in the last, 5 drops out of the base, so code 1
  // has frequency 1. With nothing present the shares are 0, not the result of a division by zero.
  const struct { std::vector<int> in, out; std::vector<double> freq; } cases[] = {
      {{4, 9, 4, IMISVAL}, {1, 2, 1, IMISVAL}, {0, 2.0 / 3, 1.0 / 3}},
      {{IMISVAL, IMISVAL}, {IMISVAL, IMISVAL}, {0, 0, 0}},
      {{1, 5}, {0, IMISVAL}, {1, 0, 0}},  // an unknown code is missing
  };
  for (const auto& c : cases) {
    std::vector<int> d = c.in;
    double freq[3];
    recod(d.data(), codes, 3, freq, static_cast<int>(d.size()));
    EXPECT_EQ(d, c.out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(freq[i], c.freq[static_cast<size_t>(i)], 1e-12);
  }
}

TEST_F(Common, ElemstatIsExactOnHardData) {
  // The deviation divides by n - 1: for 2e7 and 3e7 the squares 2.5e13 + 2.5e13 are divided by 1.
  // A single value gives 0. In the last case the squares are near 1e16, where a double no longer
  // holds every integer, so subtracting large sums of squares could lose the true deviation of 1.
  const struct { std::vector<double> x; double mean, sd, min, max; } cases[] = {
      {{1, 2, 3, DMISVAL}, 2, 1, 1, 3},
      {{2e7, 3e7}, 2.5e7, std::sqrt(5e13), 2e7, 3e7},
      {{5}, 5, 0, 5, 5},
      {{1e8 + 1, 1e8 + 2, 1e8 + 3}, 1e8 + 2, 1, 1e8 + 1, 1e8 + 3},
  };
  for (const auto& c : cases) {
    clear_all();
    int i = add_con("X", c.x);
    V[i]->nmis = 0;  // a stray missing code not counted in nmis is still skipped
    EXPECT_EQ(elemstat(i), 1);
    EXPECT_DOUBLE_EQ(V[i]->U.C.mean, c.mean);
    // The tolerance grows with the expected deviation but stays at 1e-9 when that is 0.
    EXPECT_NEAR(V[i]->U.C.stdev, c.sd, 1e-9 * (1 + c.sd));
    EXPECT_EQ(V[i]->U.C.min, c.min);
    EXPECT_EQ(V[i]->U.C.max, c.max);
  }
}

TEST_F(Common, NameListsCompareWholeElementsAndStayWithin80) {
  char list[90] = "";
  EXPECT_EQ(write_list(list, "AGE"), 1);
  EXPECT_EQ(write_list(list, "AGE"), 0);
  EXPECT_STREQ(list, "AGE");
  EXPECT_EQ(write_list(list, "AGEGRP"), 1);
  EXPECT_STREQ(list, "AGE,AGEGRP");
  EXPECT_EQ(read_list("AGEGRP", "AGE"), 0);
  EXPECT_EQ(read_list("X,AGE", "AGE"), 1);
  // The separating comma counts towards the limit: 78 + 1 + 1 = 80 fits, and one more name would
  // need another two characters. A refused name leaves the list as it was.
  std::string full(78, 'A');
  std::snprintf(list, sizeof list, "%s", full.c_str());
  EXPECT_EQ(write_list(list, "B"), 1);   // 80 characters
  EXPECT_EQ(write_list(list, "C"), 0);   // would be 82
  EXPECT_EQ(std::strlen(list), 80u);
}

TEST_F(Common, VariableNamesThatMayBecomeFiles) {
  // The name has to serve as a file name too, as in A.TVD, so separators, wildcards and blanks are
  // refused. NINECHARS has nine characters, one more than the eight that fit a 9-byte name with
  // its terminator.
  const struct { const char* name; int ok; } cases[] = {
      {"AGE", 1}, {"a_1", 1}, {"", 0}, {"TOO-LONG", 0}, {"A\\B", 0}, {"A:B", 0},
      {"A?", 0},  {"A<", 0},  {"NINECHARS", 0}, {"A B", 0}};
  for (const auto& c : cases) EXPECT_EQ(valid_varname(c.name), c.ok) << c.name;
}

TEST_F(Common, UnsavedListFollowsDeletions) {
  for (int i = 0; i < 6; ++i) add_cat("X", {1}, {0});
  new_regist(5);
  new_regist(2);
  // Registering the same variable again adds no second entry, hence two entries after three calls.
  new_regist(2);
  EXPECT_EQ(NEW, 2);
  delete_var(2);
  EXPECT_EQ(NEW, 1);
  // Deleting variable 2 removes its own entry and moves the later variables down one place, so the
  // entry for 5 has to become 4.
  EXPECT_EQ(NEW_NUMBS[0], 4);
  alloc_fail_at(1);
  new_regist(0);  // refused: the unsaved count is kept
  EXPECT_EQ(NEW, 1);
  // Removing the last entry also frees the list and leaves a null pointer.
  unregist(4);
  EXPECT_EQ(NEW, 0);
  EXPECT_EQ(NEW_NUMBS, nullptr);
}

TEST_F(Common, DummycatGivesBothVariablesTheUnionOfCodes) {
  // WRN is a global and keeps its value after the test. Only EXPECT checks stand before the line
  // that sets it back to 1, so a failed check does not skip it.
  WRN = 0;
  int a = add_cat("A", {1, 2, 3}, {0, 1, 2});
  int b = add_cat("B", {4, 1, 2}, {1, 2, 0});  // codes out of order
  std::snprintf(V[b]->U.Q.cnm, 13, "four");
  // One call extends the first variable with the codes found only in the second. It returns 2 when
  // it added some and 1 when there was nothing to add, as in the repeated call below.
  EXPECT_EQ(dummycat(a, b), 2);
  EXPECT_EQ(std::vector<int>(V[a]->U.Q.z, V[a]->U.Q.z + 4), (std::vector<int>{1, 2, 3, 4}));
  // Code 4 lands at index 3, so its label, taken over from B, starts at 3 * 13 = 39. No object of
  // A has this code, so its frequency is 0, and A's stored indices stay valid because the new code
  // sorts last.
  EXPECT_STREQ(V[a]->U.Q.cnm + 39, "four");
  EXPECT_EQ(V[a]->U.Q.freq[3], 0.0);
  EXPECT_EQ(std::vector<int>(V[a]->U.Q.ptr, V[a]->U.Q.ptr + 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(dummycat(a, b), 1);
  WRN = 1;
}

TEST_F(Common, DummycatShiftsStoredIndices) {
  WRN = 0;
  int a = add_cat("A", {1, 2, 3}, {0, 1, 2});
  int b = add_cat("B", {1, 2, 4}, {2, 2, IMISVAL});
  EXPECT_EQ(dummycat(a, b), 2);
  // Inserting code 3 before code 4 moves code 4 from index 2 to 3. The stored indices have to move
  // with it, or both objects would silently change to code 3; the missing value is left alone.
  EXPECT_EQ(dummycat(b, a), 2);
  EXPECT_EQ(std::vector<int>(V[b]->U.Q.z, V[b]->U.Q.z + 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(std::vector<int>(V[b]->U.Q.ptr, V[b]->U.Q.ptr + 3), (std::vector<int>{3, 3, IMISVAL}));
  WRN = 1;
}

TEST_F(Common, ZerfreqCountsValuesNotStoredFrequencies) {
  int i = add_cat("A", {1, 2, 3}, {1, 1, IMISVAL});
  V[i]->U.Q.freq[0] = 0.5;  // stale: no object has category 0
  // Only index 1 occurs in the data, so categories 0 and 2 go. Code 2 becomes the single category,
  // and the objects that had index 1 now hold 0.
  zerfreq(3, 1, 80);
  EXPECT_EQ(V[i]->U.Q.grd, 1);
  EXPECT_EQ(V[i]->U.Q.z[0], 2);
  EXPECT_EQ(std::vector<int>(V[i]->U.Q.ptr, V[i]->U.Q.ptr + 3), (std::vector<int>{0, 0, IMISVAL}));
}

TEST_F(Common, BinomialCoefficients) {
  // C(17,8) = 24310 is still returned, while C(18,9) = 48620 comes back as 0, just like a k below
  // 0 or above n.
  const struct { int k, n, c; } cases[] = {{2, 5, 10}, {8, 16, 12870}, {8, 17, 24310}, {9, 18, 0},
                                           {-1, 5, 0}, {6, 5, 0},      {0, 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(acnk(c.k, c.n), c.c) << c.k << " " << c.n;
  // The set bits by hexadecimal digit are 4 + 0 + 4 + 1 = 9.
  EXPECT_EQ(bitsum(0xF0F1), 9);
}

TEST_F(Common, NumberTexts) {
  char buf[32];
  EXPECT_STREQ(a_double_to_str(2.5, buf, 10, 0), "2.5");
  EXPECT_STREQ(a_double_to_str(3.0, buf, 10, 0), "3.0");
  EXPECT_STREQ(a_double_to_str(0.0, buf, 10, 0), "");
  // With a width of 6 the six integer digits fill the field, and the point and decimals are
  // dropped.
  EXPECT_STREQ(a_double_to_str(123456.5, buf, 6, 0), "123456");
  // The text stands left and the number right-aligned before a closing blank, 8 characters in all.
  // A negative number fills the same five columns with asterisks.
  EXPECT_STREQ(make_string(buf, "ab", 8, 42), "ab   42 ");
  EXPECT_STREQ(make_string(buf, "ab", 8, -1), "ab***** ");
}

// A command's classes kept as a new variable: the codes and labels given
// (clusters) or 0..k-1 labelled 1..k (classes), objects without a class
// missing, and the variable on the unsaved list; Esc on the renaming
// leaves no variable and the classes with the caller.
TEST_F(Common, KeptClassVariable) {
  const struct { const char* what; std::vector<int> codes; const char* labels[2]; } cases[] = {
      {"codes given", {4, 9}, {"4", "9"}}, {"codes 0..k-1", {}, {"1", "2"}}};
  for (const auto& c : cases) {
    clear_all();
    add_cat("X", {1}, {0, 0, 0, 0});
    // keep_class_var completes the slot that sinit has prepared and raises NV itself, so sinit
    // must come first and NV is not touched here.
    ASSERT_EQ(sinit(2), 1) << c.what;
    TrackedArray<int> classes(4, "test", __LINE__);
    const int given[] = {0, -1, 1, 1}, sizes[] = {1, 2};
    std::copy(given, given + 4, classes.get());
    NewClassVar nv;
    nv.note = "Classes by X.";
    nv.name = "CLASS";
    nv.k = 2;
    nv.sizes = sizes;
    // A null pointer selects the codes 0..k-1 with labels 1..k; otherwise the given codes serve as
    // labels too.
    nv.codes = c.codes.empty() ? nullptr : c.codes.data();
    nv.classes = classes.get();
    script({uitest::kEnter, uitest::kEnter, uitest::kEnter});
    ASSERT_EQ(keep_class_var(nv), KeepClassVar::kKept) << c.what;
    ASSERT_EQ(NV, 2);
    const VARREF* v = V[1];
    EXPECT_STREQ(v->name, "CLASS");
    EXPECT_STREQ(v->inf, "Classes by X.");
    EXPECT_EQ(v->nval, 4u);
    EXPECT_EQ(v->nmis, 1);
    // The array is taken over, not copied, and the class -1 of object 1 is turned into the missing
    // code in place.
    EXPECT_EQ(v->U.Q.ptr, classes.get());
    EXPECT_EQ(v->U.Q.ptr[1], IMISVAL);
    EXPECT_EQ(v->U.Q.z[0], c.codes.empty() ? 0 : 4) << c.what;
    EXPECT_EQ(v->U.Q.z[1], c.codes.empty() ? 1 : 9) << c.what;
    EXPECT_STREQ(v->U.Q.cnm, c.labels[0]) << c.what;
    EXPECT_STREQ(v->U.Q.cnm + 13, c.labels[1]) << c.what;
    // sizes[1] = 2 is divided by all four objects, the one without a class included.
    EXPECT_DOUBLE_EQ(v->U.Q.freq[1], 0.5);
    ASSERT_EQ(NEW, 1);
    EXPECT_EQ(NEW_NUMBS[0], 1);
    classes.release();  // the variable owns them
  }
  clear_all();
  add_cat("X", {1}, {0, 0});
  ASSERT_EQ(sinit(2), 1);
  // These arrays are on the stack, so an escaped call must neither keep nor free them.
  int classes[] = {0, 1}, sizes[] = {1, 1};
  NewClassVar nv;
  nv.k = 2;
  nv.sizes = sizes;
  nv.classes = classes;
  EXPECT_EQ(keep_class_var(nv), KeepClassVar::kEscaped);  // the keys run out with Esc
  EXPECT_EQ(NV, 1);
  EXPECT_EQ(NEW, 0);
  EXPECT_EQ(classes[1], 1);
}

// ---- Empty categories ----------------------------------------------------------

TEST_F(Common, VariableLeftWithoutCategoriesGoesOnlyWhenTheUserAgrees) {
  const struct {
    uint16_t answer;
    int left;
  } cases[] = {{uitest::ch('N'), 1}, {uitest::kEsc, 1}, {uitest::ch('Y'), 0}};
  for (const auto& c : cases) {
    clear_all();
    // Keys left over from the previous case would answer the question in place of this one's.
    fe.keys.clear();
    const int i = add_cat("EMPTY", {1, 2}, {IMISVAL, IMISVAL, IMISVAL});
    new_regist(i);
    script({c.answer});
    // All three values are missing, so no category would remain and the user is asked. Y deletes
    // the variable and with it the entry in the unsaved list; N and Esc keep both.
    zerfreq(3, 1, 80);
    EXPECT_EQ(NV, c.left) << std::hex << c.answer;
    EXPECT_EQ(NEW, c.left) << std::hex << c.answer;
  }
}

// ---- Statistics ------------------------------------------------------------------

TEST_F(Common, ElemstatAtTheEdgesOfTheData) {
  const struct {
    const char* what;
    std::vector<double> x;
    int result;
    double mean, sd, min, max;
  } cases[] = {
      {"all above the old seeds", {200000, 300000, 250000}, 1, 250000, 50000, 200000, 300000},
      {"all negative", {-30000, -20000}, 1, -25000, std::sqrt(5e7), -30000, -20000},
      {"one value among missing", {DMISVAL, 7, DMISVAL}, 1, 7, 0, 7, 7},
      {"nothing but missing", {DMISVAL, DMISVAL}, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_all();
    const int i = add_con("X", c.x);
    // The preset 99 matches no expected result, so a routine that left the fields untouched would
    // be noticed.
    V[i]->U.C.mean = V[i]->U.C.stdev = 99;
    EXPECT_EQ(elemstat(i), c.result);
    // A result of 0 means there was no value to describe, and the statistics are then not
    // compared.
    if (c.result == 1) {
      EXPECT_DOUBLE_EQ(V[i]->U.C.mean, c.mean);
      EXPECT_NEAR(V[i]->U.C.stdev, c.sd, 1e-9 * (1 + c.sd));
      EXPECT_EQ(V[i]->U.C.min, c.min);
      EXPECT_EQ(V[i]->U.C.max, c.max);
    }
  }
}

TEST_F(Common, CodeEqualToTheEmptySlotMarkerIsAnOrdinaryCode) {
  const std::vector<int> data = {9876, 3, 9876, IMISVAL, 1};
  int codes[kMaxCats];
  int count = 0;
  ASSERT_EQ(zform(codes, data.data(), &count, static_cast<int>(data.size())), 1);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(codes, codes + 3), (std::vector<int>{1, 3, 9876}));
  std::vector<int> d = data;
  double freq[3];
  recod(d.data(), codes, 3, freq, static_cast<int>(d.size()));
  // 9876 sorts last and gets index 2 like any other code. It holds two of the four present values,
  // hence the frequency 0.5.
  EXPECT_EQ(d, (std::vector<int>{2, 1, 2, IMISVAL, 0}));
  EXPECT_DOUBLE_EQ(freq[2], 0.5);
}

}  // namespace
