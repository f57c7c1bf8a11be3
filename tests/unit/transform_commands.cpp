// The transformation commands end to end with scripted keys: selecting and
// deleting objects in every variable, categorising a continuous variable,
// aggregating categories (with a rest and with ordinal codes), combining
// variables by conditions, refusals of bad input, and memory refusals that
// leave the data as they were.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "database/common5.h"
#include "db_fixture.h"
#include "shell/commands.h"
#include "transform/transf.h"

using namespace dbtest;
using namespace uitest;

namespace {

// Runs the transformation commands as a user would: a test builds small variables, queues the keys
// for the whole dialogue, calls the command and then checks its return code, the variable table
// and the captured screens. The commands share global state (V, NV, NO, NEW), so cases run in a
// loop start with clear_all and an emptied key queue. Keys are read in the order they were queued,
// so a script must match the order of the prompts exactly. Further tests give up half way or
// refuse single memory requests, and check that no half-made variable or block stays behind.
constexpr int M = IMISVAL;
constexpr uint16_t kIns = 0x5200;

uitest::LexEntries entries() {
  // Some of these texts also end up in the notes of new variables ("Merged", "Intervals of",
  // "Combination:"), so changing one changes the notes the tests expect, not just the messages
  // they look for.
  auto e = default_entries();
  const uitest::LexEntries more = {
      {Lx::every_object_meets_condition, "DELETE ALL?"},
      {Lx::every_old_category_is_used, "ALL USED, STOP?"},
      {Lx::not_enough_suitable_variables, "TOO FEW"},
      {Lx::note_cannot_be_stored, "NOTE FULL"},
      {Lx::type_category_name_enter, "NAME HINT"},
      {Lx::invalid_number, "BAD NUMBER"},
      {Lx::different_number_of_objects_in, "NVAL OF \""},
      {Lx::categories_overlap, "OVERLAP"},
      {Lx::not_possible_while_data, "ON DISK"},
      {Lx::choose_variables_of_condition, "COND HINT"},
      {Lx::objects_selected, "Selected:"},
      {Lx::objects_left, "Left:"},
      {Lx::variable_name, "Name: "},
      {Lx::combination_label, "Combination:"},
      {Lx::number_of_categories, "Count: "},
      {Lx::type_number_of_categories_range, "COUNT HINT"},
      {Lx::category_numbered, "Category"},
      {Lx::type_name_of_next_category_esc, "NEXT HINT"},
      {Lx::rest, "REST"},
      {Lx::rest_all_other_categories, " REST = others"},
      {Lx::objects_with_missing_values, "Missing: "},
      {Lx::choose_variable_to_transform, "PICK ONE"},
      {Lx::merging_categories_of, "Merging "},
      {Lx::merged_categories_of, "Merged \""},
      {Lx::ins_add_or_remove_category, "INS HINT"},
      {Lx::no_category_chosen, "NONE CHOSEN"},
      {Lx::intervals_of, "Intervals of \""},
      {Lx::lower_bound, "Low: "},
      {Lx::upper_bound, "High: "},
      {Lx::type_bounds_of_interval_enter, "BOUNDS HINT"},
      {Lx::lower_bound_must_be_below, "LOW >= HIGH"}};
  e.insert(more.begin(), more.end());
  return e;
}

class TransformCommand : public DbTest {
 protected:
  FakeLexicon lexicon2{entries()};

  // Variables still registered as unsaved are taken off the list one by one from its front before
  // the base class clears up.
  void TearDown() override {
    while (NEW > 0) unregist(NEW_NUMBS[0]);
    DbTest::TearDown();
  }
  // The letters go to the end of the same queue that holds the scripted keys, so calls must stand
  // in the order of the prompts.
  void type(const std::string& s) {
    for (char c : s) fe.keys.push_back(ch(c));
  }
  // A text on any captured screen or timed message (message boxes show
  // short texts letter-spaced).
  bool seen(const std::string& text) const {
    std::string spaced;
    // Builds the letter-spaced form, for example "O V E R L A P" for "OVERLAP".
    for (size_t i = 0; i < text.size(); ++i) (spaced += i ? " " : "") += text[i];
    auto holds = [&](const std::string& s) {
      return s.find(text) != std::string::npos || s.find(spaced) != std::string::npos;
    };
    for (const auto& s : fe.screens) {
      std::string chars;
      // A screen is stored as character and attribute pairs. Taking each second byte leaves the
      // plain text, with the rows joined without a break.
      for (size_t i = 0; i < s.size(); i += 2) chars += static_cast<char>(s[i]);
      if (holds(chars)) return true;
    }
    for (const auto& w : fe.waits)
      if (holds(w)) return true;
    return false;
  }
  static std::vector<int> values(int var) {
    return {V[var]->U.Q.ptr, V[var]->U.Q.ptr + V[var]->nval};
  }
  // Category names lie one after another in slots of 13 bytes: up to twelve characters and the
  // closing zero.
  static std::string cname(int var, int i) { return V[var]->U.Q.cnm + 13 * i; }
  // The sex-and-age fixture: ten objects, four of them M; two children.
  void people() {
    // Code 0 is M for SEX and Child for AGE. M are objects 0, 3, 6 and 9, the children are 2 and
    // 7, and object 5 has no AGE.
    add_cat("SEX", {1, 2}, {0, 1, 1, 0, 1, 1, 0, 1, 1, 0});
    add_cat("AGE", {1, 2}, {1, 1, 0, 1, 1, M, 1, 0, 1, 1});
    // X is the object number plus one, so the values left after a command show which objects were
    // kept.
    add_con("X", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    std::snprintf(V[0]->U.Q.cnm, 13, "M");
    std::snprintf(V[0]->U.Q.cnm + 13, 13, "F");
    std::snprintf(V[1]->U.Q.cnm, 13, "Child");
    std::snprintf(V[1]->U.Q.cnm + 13, 13, "Adult");
  }
};

TEST_F(TransformCommand, SelectingKeepsTheMatchingObjectsEverywhere) {
  people();
  // SEX (highlighted) from the list, then M with Ins, then the result box.
  script({kEnter, kIns, kEnter, kEnter});
  EXPECT_EQ(sel_obj(), 22);
  EXPECT_EQ(NO, 4);
  for (int d = 0; d < NV; ++d) EXPECT_EQ(V[d]->nval, 4u) << V[d]->name;
  EXPECT_EQ(V[0]->U.Q.grd, 1) << "category F is gone";
  // With no child left, Child is dropped and Adult moves down from code 1 to 0. Codes and names
  // must move together, which the name in slot 0 confirms.
  EXPECT_EQ(values(1), (std::vector<int>{0, 0, 0, 0})) << "M objects 0, 3, 6, 9 are all adults";
  EXPECT_EQ(V[1]->U.Q.grd, 1);
  EXPECT_EQ(cname(1, 0), "Adult");
  EXPECT_EQ(std::vector<double>(V[2]->U.C.ptr, V[2]->U.C.ptr + 4), (std::vector<double>{1, 4, 7, 10}));
  // The statistics must follow the shortened data: (1 + 4 + 7 + 10) / 4 = 5.5.
  EXPECT_DOUBLE_EQ(V[2]->U.C.mean, 5.5);
  for (int d = 0; d < NV; ++d) EXPECT_STREQ(V[d]->inf, " / SEX = M") << V[d]->name;
  EXPECT_TRUE(seen("Selected: 4"));
  EXPECT_EQ(NEW, NV) << "every shortened variable is unsaved";
}

TEST_F(TransformCommand, DeletingRemovesTheMatchingObjects) {
  people();
  // AGE = Child: objects 2 and 7 go; the missing AGE of object 5 stays.
  script({kDown, kEnter, kIns, kEnter, kEnter});
  EXPECT_EQ(del_obj(), 23);
  EXPECT_EQ(NO, 8);
  for (int d = 0; d < NV; ++d) EXPECT_EQ(V[d]->nval, 8u) << V[d]->name;
  // Objects 0, 1, 3, 4, 5, 6, 8 and 9 remain in their old order. Both sexes still occur, so the
  // SEX codes do not shift.
  EXPECT_EQ(values(0), (std::vector<int>{0, 1, 0, 1, 1, 0, 1, 0}));
  EXPECT_EQ(values(1), (std::vector<int>{0, 0, 0, 0, M, 0, 0, 0}));
  EXPECT_EQ(V[1]->nmis, 1);
  // The text is put together from two literals because C is a hexadecimal digit: written in one
  // piece, the escape would run on into "Child".
  EXPECT_EQ(std::string(V[0]->inf), std::string(" / AGE \xD8") + "Child");
  EXPECT_TRUE(seen("Left: 8"));
  EXPECT_EQ(NEW, NV) << "every shortened variable is unsaved";
}

TEST_F(TransformCommand, DeletingEveryObjectAsksFirst) {
  struct Case {
    const char* what;
    uint16_t answer;
    int nv;
  } cases[] = {{"yes empties the active set", kEnter, 0}, {"no leaves the data", ch('N'), 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_all();
    people();
    fe.keys.clear();
    // SEX = M or F holds for every object.
    script({kEnter, kIns, kIns, kEnter, c.answer});
    // The code is 23 for either answer, so it does not tell whether objects were deleted; NV does.
    EXPECT_EQ(del_obj(), 23);
    EXPECT_TRUE(seen("DELETE ALL?"));
    EXPECT_EQ(NV, c.nv);
    // After a yes there is no variable left, and V[0] must not be read.
    if (c.nv) {
      EXPECT_EQ(NO, 10);
      EXPECT_EQ(V[0]->nval, 10u);
      EXPECT_STREQ(V[0]->inf, "");
    }
  }
}

TEST_F(TransformCommand, RefusalsLeaveTheDataAlone) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int (*command)();
    const char* message;
  } cases[] = {
      {"selection of no object",
       [this] {
         people();
         V[0]->U.Q.grd = 2;
         // The only child category value is replaced: nobody is a child.
         for (int o = 0; o < 10; ++o)
           if (V[1]->U.Q.ptr[o] == 0) V[1]->U.Q.ptr[o] = 1;
         // The change above leaves Child as a category without objects, so it can still be marked
         // but selects nobody.
         script({kDown, kEnter, kIns, kEnter, kEnter, kEsc});
       },
       sel_obj, "Selected: 0"},
      {"variables of different lengths",
       [this] {
         people();
         // X claims nine objects against ten in the others, and the message must name it.
         V[2]->nval = 9;
         script({kEnter});
       },
       sel_obj, "NVAL OF \"X\""},
      {"data on disk", [this] { people(); EACHREAD = 1; script({kEnter}); }, del_obj, "ON DISK"},
      {"no category variable", [this] { add_con("X", {1, 2}); script({kEnter}); }, sel_obj, "TOO FEW"},
      {"categorisation without a continuous variable", [this] { add_cat("A", {1, 2}, {0, 1}); script({kEnter}); },
       categ, "TOO FEW"},
      {"aggregation without a category variable", [this] { add_con("X", {1, 2}); script({kEnter}); }, aggreg,
       "TOO FEW"},
      {"combination of one category variable", [this] { add_cat("A", {1}, {0}); script({kEnter}); }, combine,
       "TOO FEW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_all();
    fe.keys.clear();
    // Screens of an earlier case would otherwise satisfy the search for this case's message; TOO
    // FEW is expected in several cases.
    fe.screens.clear();
    c.setup();
    // Taken after the setup, because some setups change the data themselves and those changes must
    // survive the command.
    std::vector<std::vector<int>> before;
    for (int d = 0; d < NV; ++d)
      if (!is_continuous(V[d])) before.push_back(values(d));
    const int nv = NV, no = NO;
    c.command();
    // The flag is global, so it is cleared here or the next case would be refused for the wrong
    // reason.
    EACHREAD = 0;
    EXPECT_TRUE(seen(c.message));
    EXPECT_EQ(NV, nv);
    EXPECT_EQ(NO, no);
    // Counts category variables alone, as the saved list has no entry for continuous ones; the
    // variable number would point to the wrong entry.
    size_t k = 0;
    for (int d = 0; d < NV; ++d)
      if (!is_continuous(V[d])) {
        EXPECT_EQ(values(d), before[k++]) << V[d]->name;
      }
  }
}

TEST_F(TransformCommand, CategorisationMakesAnIntervalVariable) {
  add_con("X", {0, 5, 10, 15, 20, 20.5, DMISVAL});
  std::snprintf(V[0]->miss, sizeof V[0]->miss, "-9");
  V[0]->U.C.min = 0;
  // Name V2, two intervals; the second first overlaps the first ([0, 5]),
  // is refused, and is typed again as [10, 20] on the proposed bound.
  script({kEnter});
  type("2");
  // The three Enters take the count 2, the proposed category name M1 and the proposed lower bound;
  // 10 is then the upper bound.
  script({kEnter, kEnter, kEnter});
  type("10");
  script({kEnter});
  type("HIGH");
  script({kEnter});
  type("0");
  script({kEnter});
  type("5");
  // This run of Enters gets past the refusal, keeps the name HIGH and takes the proposed lower
  // bound 10, so that 20 goes into the upper bound.
  script({kEnter, kEnter, kEnter, kEnter});
  type("20");
  script({kEnter, kEnter});
  EXPECT_EQ(categ(), 21);
  EXPECT_TRUE(seen("OVERLAP"));
  ASSERT_EQ(NV, 2);
  const VARREF* v = V[1];
  EXPECT_STREQ(v->name, "V2");
  EXPECT_STREQ(v->scale, "int");
  EXPECT_STREQ(v->miss, "-9");
  EXPECT_EQ(v->U.Q.grd, 2);
  // A value on an upper bound counts in the interval it ends: 10 gets code 0 and 20 gets code 1.
  // 20.5 lies in no interval and becomes missing, like the value that was missing before.
  EXPECT_EQ(values(1), (std::vector<int>{0, 0, 0, 1, 1, M, M}));
  EXPECT_EQ(v->nmis, 2);
  // The share is taken of the five objects with a category, not of all seven: 3 / 5 = 0.6.
  EXPECT_DOUBLE_EQ(v->U.Q.freq[0], 0.6);
  EXPECT_EQ(cname(1, 1), "HIGH");
  // The first lower bound as proposed: the minimum in six characters.
  EXPECT_STREQ(v->inf, " Intervals of \"X\" M1:[0.000,10); HIGH:[10,20); ");
  EXPECT_TRUE(seen("Missing: 2"));
  EXPECT_EQ(NEW, 1);
}

TEST_F(TransformCommand, UneditedLowerBoundIsTheExactMinimum) {
  // The smallest value shows as a rounded text; accepting the text keeps
  // the smallest object in the first interval.
  add_con("X", {1.23456789, 2, 3});
  // If a shown text such as 1.235 were read back as the bound, it would lie above 1.23456789 and
  // the first object would become missing.
  V[0]->U.C.min = 1.23456789;
  script({kEnter});
  type("2");
  script({kEnter, kEnter, kEnter});
  type("2");
  script({kEnter, kEnter, kEnter});
  type("3");
  script({kEnter, kEnter});
  EXPECT_EQ(categ(), 21);
  ASSERT_EQ(NV, 2);
  EXPECT_EQ(values(1), (std::vector<int>{0, 0, 1}));
}

TEST_F(TransformCommand, LeavingHalfWayLeavesNothing) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int (*command)();
  } cases[] = {
      {"categorisation left at the second interval",
       [this] {
         add_con("X", {0, 5, 10});
         script({kEnter});
         type("2");
         script({kEnter, kEnter, kEnter});
         type("5");
         script({kEnter, kF10});
       },
       categ},
      {"aggregation given up in the chooser",
       [this] {
         add_cat("A", {1, 2, 3}, {0, 1, 2});
         script({kEnter});
         type("2");
         script({kEnter, kEnter, kF10});
       },
       aggreg},
      {"combination left at the second category",
       [this] {
         people();
         script({kEnter});
         type("2");
         script({kEnter, kEnter, kEnter, kIns, kEnter, kF10});
       },
       combine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_all();
    fe.keys.clear();
    c.setup();
    // Counted after the setup, so that the fixture's own blocks do not matter and any difference
    // comes from the command.
    const long live = alloc_live_blocks();
    const int nv = NV;
    EXPECT_EQ(c.command(), 0);
    EXPECT_EQ(NV, nv);
    // The slot behind the last variable is where a new one is built, so it must be empty again
    // after the command is left.
    EXPECT_EQ(V[NV], nullptr);
    EXPECT_EQ(alloc_live_blocks(), live);
    EXPECT_EQ(NEW, 0);
  }
}

TEST_F(TransformCommand, AggregationOfOrdinalCategories) {
  struct Case {
    const char* what;
    std::vector<uint16_t> first, second;  // keys in the chooser
    const char* scale;
    std::vector<int> expected;
  } cases[] = {
      // Ins marks and moves down; the remaining list shrinks.
      {"{1,2} then {3,4} stays ordinal", {kIns, kIns, kEnter}, {kIns, kIns, kEnter}, "ord", {0, 0, 1, 1, M, 0}},
      {"{3,4} then {1,2} becomes nominal", {kDown, kDown, kIns, kIns, kEnter}, {kIns, kIns, kEnter}, "nom",
       {1, 1, 0, 0, M, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_all();
    fe.keys.clear();
    const int a = add_cat("A", {1, 2, 3, 4}, {0, 1, 2, 3, M, 1});
    // The source has to be ordinal, or the test could not tell whether the command keeps the scale
    // or gives it up.
    std::strcpy(V[a]->scale, "ord");
    script({kEnter});
    type("2");
    // The first Enter takes the count 2, the second the proposed name of the first new category;
    // the chooser then reads its keys.
    script({kEnter, kEnter});
    for (auto k : c.first) fe.keys.push_back(k);
    script({kEnter});
    // Categories already used are gone from the list. After {3,4} the bar starts on 1, so this
    // script needs no Down.
    for (auto k : c.second) fe.keys.push_back(k);
    script({kEnter});
    EXPECT_EQ(aggreg(), 24);
    ASSERT_EQ(NV, 2);
    // Ordinal survives when the new codes rise with the old ones. Making {3,4} code 0 and {1,2}
    // code 1 turns the order round, so the scale becomes nominal.
    EXPECT_STREQ(V[1]->scale, c.scale);
    EXPECT_EQ(values(1), c.expected);
    EXPECT_EQ(V[1]->U.Q.grd, 2);
    EXPECT_EQ(V[1]->nmis, 1);
  }
}

TEST_F(TransformCommand, AggregationRestTakesUnlistedAndMissing) {
  const int a = add_cat("A", {1, 2, 3}, {0, 1, 2, M, 1});
  std::strcpy(V[a]->scale, "ord");
  std::snprintf(V[a]->U.Q.cnm + 13, 13, "two");
  // New category 1 = old category "two"; then the rest.
  script({kEnter});
  type("3");
  script({kEnter});
  type("B");
  script({kEnter, kDown, kIns, kEnter});
  // Typing the lexicon's word for the rest as a name makes this category take what is left and
  // ends the list, so two categories result although three were planned.
  type("REST");
  script({kEnter, kEnter});
  EXPECT_EQ(aggreg(), 24);
  ASSERT_EQ(NV, 2);
  EXPECT_EQ(V[1]->U.Q.grd, 2);
  EXPECT_STREQ(V[1]->scale, "nom");
  // B takes old code 1 (objects 1 and 4). Codes 0 and 2 and the missing value all go to the rest,
  // which is why no missing value remains.
  EXPECT_EQ(values(1), (std::vector<int>{1, 0, 1, 1, 0}));
  EXPECT_EQ(V[1]->nmis, 0);
  EXPECT_EQ(cname(1, 1), "REST");
  EXPECT_STREQ(V[1]->inf, "Merged \"A\" B: two; REST:  REST = others");
}

TEST_F(TransformCommand, CombinationByConditionsWithARest) {
  people();
  // Four planned categories; the third is the rest and ends the list.
  script({kEnter});
  type("4");
  script({kEnter});
  type("MA");
  // SEX and AGE marked in the list; SEX = M; AGE = Adult.
  script({kEnter, kIns, kIns, kEnter, kIns, kEnter, kDown, kIns, kEnter});
  type("FA");
  script({kEnter, kIns, kIns, kEnter, kDown, kIns, kEnter, kDown, kIns, kEnter});
  type("REST");
  script({kEnter, kEnter});
  EXPECT_EQ(combine(), 25);
  ASSERT_EQ(NV, 4);
  const int c = 3;
  EXPECT_EQ(V[c]->U.Q.grd, 3);
  // MA holds for objects 0, 3, 6 and 9, FA for 1, 4 and 8. The children 2 and 7 and object 5,
  // whose AGE is missing, meet neither condition and fall to the rest.
  EXPECT_EQ(values(c), (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 2, 1, 0}));
  EXPECT_EQ(V[c]->nmis, 0);
  EXPECT_EQ(cname(c, 2), "REST");
  EXPECT_STREQ(V[c]->inf, "Combination: MA:SEX=M&AGE=Adult / FA:SEX=F&AGE=Adult / REST: REST = others");
}

TEST_F(TransformCommand, CombinationRefusesOverlappingConditions) {
  people();
  // Category 1: SEX = M; category 2 first SEX = M again (refused), then
  // SEX = F. Objects with neither stay missing.
  script({kEnter});
  type("2");
  script({kEnter, kEnter, kEnter, kIns, kEnter});
  script({kEnter, kEnter, kIns, kEnter});
  script({kEnter, kDown, kIns, kEnter, kEnter});
  EXPECT_EQ(combine(), 25);
  EXPECT_TRUE(seen("OVERLAP"));
  ASSERT_EQ(NV, 4);
  // With M as category 1 and F as category 2, and no SEX missing, the new codes must equal those
  // of SEX itself.
  EXPECT_EQ(values(3), values(0));
}

TEST_F(TransformCommand, MemoryRefusalsLeaveNothingBehind) {
  struct Case {
    const char* what;
    std::function<void()> keys;
    int (*command)();
  } cases[] = {
      {"selection", [this] { script({kEnter, kIns, kEnter, kEnter}); }, sel_obj},
      {"categorisation",
       [this] {
         script({kEnter});
         type("2");
         script({kEnter, kEnter, kEnter});
         type("5");
         script({kEnter, kEnter, kEnter});
         type("10");
         script({kEnter, kEnter});
       },
       categ},
      {"aggregation",
       [this] {
         script({kEnter});
         type("2");
         script({kEnter, kEnter, kIns, kEnter, kEnter, kIns, kEnter, kEnter});
       },
       aggreg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round refuses a later request, so the command is made to fail at one step after
    // another; 100 is an upper limit in case the loop does not end by itself.
    for (long n = 1; n < 100; ++n) {
      clear_all();
      // A refused run may stop before it has read its whole script, and the leftover keys would
      // spoil the next round.
      fe.keys.clear();
      if (c.command == categ) add_con("X", {0, 5, 10});
      else people();
      while (NEW > 0) unregist(NEW_NUMBS[0]);
      const long live = alloc_live_blocks();
      const int nv = NV;
      // For the categorisation variable 0 is continuous, and its data must not be read as category
      // codes.
      const std::vector<int> first = c.command == categ ? std::vector<int>{} : values(0);
      c.keys();
      const long before = alloc_requests();
      alloc_fail_at(n);
      c.command();
      const long used = alloc_requests() - before;
      // Refusing is switched off before the checks and the next setup, which need memory
      // themselves.
      alloc_fail_at(0);
      if (used < n) break;  // nothing refused: every step is covered
      // A refused run either finished (one more variable for the new ones,
      // notes may have grown) or left everything as it was.
      if (c.command == sel_obj) {
        EXPECT_EQ(NV, nv) << "refusal " << n;
      } else {
        EXPECT_TRUE(NV == nv || NV == nv + 1) << "refusal " << n;
        // A finished run keeps the blocks of its new variable, so the count of live blocks has to
        // match just when no variable was added.
        if (NV == nv) {
          EXPECT_EQ(alloc_live_blocks(), live) << "refusal " << n;
        }
      }
      // Ten objects mean that the selection was not carried out; then the codes must be untouched,
      // not partly moved together.
      if (c.command == sel_obj && V[0]->nval == 10u) {
        EXPECT_EQ(values(0), first) << "refusal " << n;
      }
      EXPECT_EQ(V[NV], nullptr) << "refusal " << n;
    }
  }
}

}  // namespace
