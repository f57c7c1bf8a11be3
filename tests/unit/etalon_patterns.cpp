// Reference cases: the pattern search, the list layout and the command's
// dialogue paths and memory refusals.
#include <string>

#include "db_fixture.h"
#include "shell/commands.h"
#include "transform/etalon.h"

namespace {

using dbtest::DbTest;
using uitest::ch;
using uitest::kEnter;
using uitest::kEsc;

// Fixture for the pattern search. One pair of result arrays serves each test: search() hands them
// to etalon(), which puts a pattern's object count in counts and the number of an object that
// shows it in reps. They are zeroed only when the fixture is built, so a second search in the same
// test starts with the first one's results still there.
class Etalon : public DbTest {
 protected:
  int counts[kMaxPatterns] = {};
  int reps[kMaxPatterns] = {};
  int search(std::vector<int> vars) { return etalon(static_cast<int>(vars.size()), vars.data(), counts, reps); }
  // A variable of n objects whose object o falls in category of(o).
  template <class F>
  int cat_of(const char* name, int n, int grd, F of) {
    // Codes are 1..grd but values are zero-based category indices, so of(o) must stay within
    // 0..grd-1.
    std::vector<int> codes(grd), values(n);
    for (int i = 0; i < grd; ++i) codes[i] = i + 1;
    for (int o = 0; o < n; ++o) values[o] = of(o);
    return add_cat(name, codes, values);
  }
};

TEST_F(Etalon, FrequencyThreshold) {
  // Below 100 objects a pair is enough; with 250 objects a pattern needs
  // more than 2 + 1 objects.
  const struct {
    const char* what;
    int objects;
    int shared;  // objects 0..shared-1 alike, all others distinct
    int found;
  } cases[] = {
      {"pair among few", 10, 2, 1},
      {"no two alike", 10, 1, -2},
      {"three of 250", 250, 3, -2},
      {"four of 250", 250, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_all();
    // There are as many categories as objects, so each object past the shared ones can have its
    // own. With 10 objects and 2 shared, objects 0 and 1 take category 0 and objects 2 to 9 take 2
    // to 9.
    const int v = cat_of("A", c.objects, c.objects, [&](int o) { return o < c.shared ? 0 : o; });
    EXPECT_EQ(search({v}), c.found);
    if (c.found == 1) {
      EXPECT_EQ(counts[0], c.shared);
      EXPECT_EQ(reps[0], 0);
    }
  }
}

TEST_F(Etalon, MostFrequentFirstTiesByFirstObject) {
  // Two variables; pattern (1,1) three times from object 2, (0,0) twice
  // from object 0, (0,1) twice from object 1, (1,0) once.
  const std::vector<int> a = {0, 0, 1, 0, 1, 1, 0, 1};
  const std::vector<int> b = {0, 1, 1, 0, 1, 1, 1, 0};
  const int va = add_cat("A", {1, 2}, a);
  const int vb = add_cat("B", {1, 2}, b);
  ASSERT_EQ(search({va, vb}), 3);
  const int want_counts[] = {3, 2, 2}, want_reps[] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(counts[i], want_counts[i]) << i;
    EXPECT_EQ(reps[i], want_reps[i]) << i;
  }
}

TEST_F(Etalon, AtMost32Patterns) {
  // 40 patterns of 2 objects each, plus one of 3 found last.
  const int v = cat_of("A", 83, 41, [](int o) { return o < 80 ? o % 40 : 40; });
  // There are 41 patterns for 32 places. The triple starting at object 80 comes first, then the
  // pairs starting at objects 0 to 30; those starting at 31 to 39 are dropped. A late but more
  // frequent pattern must therefore still displace an earlier one.
  ASSERT_EQ(search({v}), kMaxPatterns);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(reps[0], 80);
  for (int i = 1; i < kMaxPatterns; ++i) EXPECT_EQ(reps[i], i - 1) << i;
}

TEST_F(Etalon, MissingMatchesOnlyMissing) {
  // Objects 1, 3 and 4 share category 0; objects 0 and 2 are both missing and form a pattern of
  // their own.
  const int v = add_cat("A", {1}, {IMISVAL, 0, IMISVAL, 0, 0});
  ASSERT_EQ(search({v}), 2);
  EXPECT_EQ(counts[0], 3);
  EXPECT_EQ(reps[0], 1);
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(reps[1], 0);
}

TEST_F(Etalon, AllAlikeIsOneWholePattern) {
  const int v = add_cat("A", {1, 2}, std::vector<int>(7, 1));
  ASSERT_EQ(search({v}), 1);
  EXPECT_EQ(counts[0], 7);
  char lines[6 * 80];
  etalon_lines(1, &v, 1, counts, reps, 7, lines);
  // m = 1: t = 30, u = 43, e = 50.
  const std::string row(lines + 3 * 80, 80);
  EXPECT_EQ(row[30], static_cast<char>(VBAR));
  EXPECT_EQ(row[43], static_cast<char>(VBAR));
  EXPECT_EQ(row[50], static_cast<char>(VBAR));
  EXPECT_EQ(row.substr(44, 3), "100");
}

TEST_F(Etalon, ListLayoutOfFiveVariables) {
  std::vector<int> vars;
  for (const char* n : {"V1", "V2", "V3", "V4", "LONGNAME"}) vars.push_back(add_cat(n, {1, 2}, {0, 1, IMISVAL}));
  // Category names lie 13 bytes apart, so this overwrites the name of category 1, the one object 1
  // has. All 12 visible characters are filled and no terminating zero is copied.
  std::memcpy(V[vars[0]]->U.Q.cnm + 13, "Twelve chars", 12);
  const int cnt[] = {1}, rep[] = {1};
  char lines[6 * 80];
  // The percentage comes from the total passed here, not from the variables' three objects: 1 of 4
  // gives the 25 checked below.
  etalon_lines(5, vars.data(), 1, cnt, rep, 4, lines);
  // Read as unsigned, because a character code above 127 would compare as negative where char is
  // signed.
  auto at = [&](int line, int pos) { return static_cast<unsigned char>(lines[line * 80 + pos]); };
  // t = 4, u = 69, e = 76.
  const struct {
    int line, pos, c;
  } cells[] = {{0, 4, CORNLUP}, {0, 5, HBAR}, {0, 17, JOINDN}, {0, 69, JOINDN}, {0, 76, CORNRUP},
               {1, 4, VBAR},    {1, 72, '%'}, {1, 76, VBAR},   {2, 4, JOINRG},  {2, 56, CROSS},
               {2, 69, CROSS},  {2, 76, JOINLF}, {3, 17, VBAR}, {3, 76, VBAR},   {4, 4, CORNLDN},
               {4, 30, JOINUP}, {4, 69, JOINUP}, {4, 76, CORNRDN}, {0, 77, ' '}, {3, 3, ' '}};
  for (const auto& c : cells) EXPECT_EQ(at(c.line, c.pos), c.c) << c.line << "," << c.pos;
  EXPECT_EQ(std::string(lines + 80 + 57, 8), "LONGNAME");
  EXPECT_EQ(std::string(lines + 3 * 80 + 5, 12), "Twelve chars");
  EXPECT_EQ(std::string(lines + 3 * 80 + 70, 2), "25");
}

TEST_F(Etalon, MissingValueOfTheRepresentativeIsBlank) {
  const int v = add_cat("A", {1}, {IMISVAL, IMISVAL});
  const int cnt[] = {2}, rep[] = {0};
  char lines[6 * 80];
  etalon_lines(1, &v, 1, cnt, rep, 2, lines);
  EXPECT_EQ(std::string(lines + 3 * 80 + 31, 12), std::string(12, ' '));
}

// Runs the whole command from scripted keys. MET is set to 38, the value the tests expect back
// after Esc; F10 gives 0.
class EtalonCommand : public Etalon {
 protected:
  long live = 0;
  void SetUp() override {
    Etalon::SetUp();
    MET = 38;
  }
  int run() {
    // Counted after the test has added its variables, so the comparison covers only blocks the
    // command itself takes and must give back.
    live = alloc_live_blocks();
    const int r = etalons();
    EXPECT_EQ(alloc_live_blocks(), live);
    return r;
  }
};

TEST_F(EtalonCommand, NoCategoryVariable) {
  add_con("X", {1, 2});
  script({kEsc});
  EXPECT_EQ(run(), 38);
  script({uitest::kF10});
  EXPECT_EQ(run(), 0);
}

TEST_F(EtalonCommand, ListShownAndLeft) {
  add_cat("A", {1, 2}, {0, 0, 1, 1, 0});
  add_cat("B", {1, 2}, {1, 1, 0, 1, 1});
  script({ch('+'), kEnter, kEsc});
  EXPECT_EQ(run(), 38);
  // Before the Esc: the header names on row 5 and the one pattern, three
  // objects of five, on row 7.
  bool shown = false;
  // A screen row is 160 bytes with the character in the even ones; r counts from 1.
  auto row = [](const std::vector<unsigned char>& s, int r) {
    std::string t(80, ' ');
    for (int c = 0; c < 80; ++c) t[c] = static_cast<char>(s[(r - 1) * 160 + c * 2]);
    return t;
  };
  for (const auto& s : fe.screens)
    if (row(s, 5).find("A") != std::string::npos && row(s, 7).find("60") != std::string::npos) shown = true;
  EXPECT_TRUE(shown);
  EXPECT_EQ(NO, 5);
}

// The scan runs over the chosen variables' own objects and leaves the
// active set's object count as it was.
TEST_F(EtalonCommand, ObjectCountOfTheActiveSetIsKept) {
  add_cat("A", {1, 2}, {0, 0, 1, 1, 0});
  add_cat("B", {1, 2}, {0, 1, 1});
  // Deliberately different from A's five objects. Category 0 holds 3 of those 5, which is 60
  // percent; a scan cut to three objects would find 2 of 3 and never show 60.
  NO = 3;
  script({0x5200, kEnter, kEsc});
  EXPECT_EQ(run(), 38);
  EXPECT_EQ(NO, 3);
  bool shown = false;
  for (const auto& s : fe.screens) {
    std::string t(80, ' ');
    for (int c = 0; c < 80; ++c) t[c] = static_cast<char>(s[6 * 160 + c * 2]);
    if (t.find("60") != std::string::npos) shown = true;
  }
  EXPECT_TRUE(shown);
}

TEST_F(EtalonCommand, NothingFrequentEnough) {
  add_cat("A", {1, 2, 3}, {0, 1, 2});
  script({ch('+'), kEnter, kEsc});
  EXPECT_EQ(run(), 38);
}

TEST_F(EtalonCommand, EveryMemoryRefusalIsSurvived) {
  add_cat("A", {1, 2}, {0, 0, 1, 1, 0});
  // Each round refuses a later allocation, and run() checks that no block is left over.
  for (long n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    // Keys left unread by the previous round would otherwise drive this one.
    fe.keys.clear();
    script({ch('+'), kEnter, kEsc, kEsc});
    const long before = alloc_requests();
    alloc_fail_at(n);
    const int r = run();
    alloc_fail_at(0);
    EXPECT_TRUE(r == 38 || r == 0);
    // Fewer than n requests means the refusal was never reached, so each earlier one has been
    // tried.
    if (alloc_requests() - before < n) break;
  }
}

}  // namespace
