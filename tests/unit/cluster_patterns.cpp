// The pattern classes of the initial partitions: the list of response
// patterns, the classes founded by the marked patterns, the objects
// joining the most similar founder, the extra class, and the refusals.
#include <string>

#include "db_fixture.h"
#include "multivariate/classerv.h"
#include "transform/etalon.h"

namespace {

using dbtest::DbTest;
using uitest::kEnter;
using uitest::kEsc;
using uitest::kF10;

class PatternClasses : public DbTest {
 protected:
  int vars[3] = {};
  int sizes[32] = {}, members[16] = {}, classOf[16] = {};
  // Eleven objects over three variables of three categories:
  // (0,0,0) x4 from object 0, (1,1,1) x3 from 4, (0,1,1) x2 from 7,
  // (1,0,0) once (9) and (2,2,2) once (10).
  void SetUp() override {
    DbTest::SetUp();
    const int rows[11][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1},
                             {1, 1, 1}, {0, 1, 1}, {0, 1, 1}, {1, 0, 0}, {2, 2, 2}};
    const char* names[3] = {"T1", "T2", "T3"};
    for (int v = 0; v < 3; ++v) {
      std::vector<int> values;
      for (const auto& r : rows) values.push_back(r[v]);
      vars[v] = add_cat(names[v], {1, 2, 3}, values);
      VARREF* var = V[vars[v]];
      for (int c = 0; c < 3; ++c) {
        std::snprintf(var->U.Q.cnm + 13 * c, 13, "Cat%dlong", c);
        int n = 0;
        for (int x : values) n += x == c;
        var->U.Q.freq[c] = n / 11.0;
      }
    }
  }
  int run(int k) {
    k_ = k;
    return autocls(3, &k_, vars, sizes, members, classOf);
  }
  int k_ = 0;
};

TEST_F(PatternClasses, ListLineOfAPattern) {
  char line[81] = {};
  pattern_line(3, vars, 7, 2, 10, line);
  // From column 10: a blank, the object number in 5, a bar, a blank, four
  // characters of each category and a blank, a blank, a bar, a blank and
  // the count in 5.
  EXPECT_EQ(std::string(line, 80).substr(9, 31),
            std::string(" ") + "    8" + "\xB3" + " " + "Cat0 Cat1 Cat1 " + " \xB3 " + "    2");
  EXPECT_EQ(std::string(line, 9), std::string(9, ' '));
}

TEST_F(PatternClasses, MarkedPatternsFoundClassesAndTheOthersJoinTheMostSimilar) {
  // Class 1: Ins marks (0,0,0), Enter. Class 2: Enter takes the current
  // line, (1,1,1). The message about the extra class takes a key.
  script({0x5200, kEnter, kEnter, kEnter});
  ASSERT_EQ(run(2), 1);
  EXPECT_EQ(k_, 3) << "two classes and the extra one for (2,2,2)";
  // (0,1,1) shares two categories of weight 11/5 with (1,1,1) and one of
  // weight 11/6 with (0,0,0); (1,0,0) the other way round.
  const int want[11] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 2};
  for (int o = 0; o < 11; ++o) EXPECT_EQ(classOf[o], want[o]) << o;
  EXPECT_EQ(sizes[0], 5);
  EXPECT_EQ(sizes[1], 5);
  EXPECT_EQ(sizes[2], 1);
  EXPECT_EQ(members[0], 0);
  EXPECT_EQ(members[5], 4);
  EXPECT_EQ(members[10], 10);
}

TEST_F(PatternClasses, EmptyListEndsTheClasses) {
  // '+' marks every pattern for class 1: the list is empty, one class is
  // made (the message of the empty list and of the extra class take keys).
  script({uitest::ch('+'), kEnter, kEnter, kEnter});
  ASSERT_EQ(run(3), 1);
  EXPECT_EQ(k_, 2);
  for (int o = 0; o < 10; ++o) EXPECT_EQ(classOf[o], 0) << o;
  EXPECT_EQ(classOf[10], 1);
}

TEST_F(PatternClasses, LeavingAndRefusals) {
  script({kEsc});
  EXPECT_EQ(run(2), -1) << "Esc in the list";
  script({kF10});
  EXPECT_EQ(run(2), 0) << "F10 in the list";
  const long live = alloc_live_blocks();
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    alloc_fail_at(n);
    script({kEnter, kEsc, kEsc});
    const int r = run(2);
    alloc_fail_at(0);
    fe.keys.clear();
    EXPECT_TRUE(r == -1 || r == 0) << r;
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST_F(PatternClasses, NoFrequentPattern) {
  clear_all();
  for (int v = 0; v < 3; ++v) vars[v] = add_cat("U", {1, 2, 3}, {0, 1, 2});
  script({kEnter});
  EXPECT_EQ(run(2), -1);
}

}  // namespace
