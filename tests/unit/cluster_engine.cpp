// The cluster engine: nearest-centre passes, dropping empty clusters, the
// correlation ratio, and the initial partitions from category variables.
// Expected values are worked by hand.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "db_fixture.h"
#include "multivariate/classerv.h"

namespace {

using Ints = std::vector<int>;

// Iterates passes to convergence from the given centres (one value per
// object, q = 1).
struct Iterated {
  Ints assign, sizes;
  std::vector<double> centres;
};
Iterated iterate(const std::vector<double>& x, std::vector<double> centres, const std::vector<unsigned char>& use) {
  const int no = static_cast<int>(x.size()), k = static_cast<int>(centres.size());
  Iterated r{Ints(no), Ints(k), {}};
  std::vector<double> sums(k);
  for (int i = 0; i < 50 && cluster_pass(x.data(), use.data(), no, 1, k, centres.data(), r.sizes.data(),
                                          sums.data(), r.assign.data());
       ++i) {
  }
  r.centres = centres;
  return r;
}

TEST(ClusterPass, AssignmentsTiesAndMissingObjects) {
  struct Case {
    const char* what;
    std::vector<double> x, centres;
    std::vector<unsigned char> use;
    Ints assign;
    std::vector<double> final_centres;
  };
  const Case cases[] = {
      {"two groups", {1, 2, 3, 10, 11}, {1, 11}, {1, 1, 1, 1, 1}, {0, 0, 0, 1, 1}, {2, 10.5}},
      // Object 2 lies half way between 0 and 4: the lower cluster wins.
      {"equal distances", {0, 2, 4}, {0, 4}, {1, 1, 1}, {0, 0, 1}, {1, 4}},
      // An object left out counts nowhere, whatever its stored value.
      {"a missing object", {1, 3, -777.777, 9}, {1, 9}, {1, 1, 0, 1}, {0, 0, kNoClass, 1}, {2, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Iterated r = iterate(c.x, c.centres, c.use);
    EXPECT_EQ(r.assign, c.assign);
    EXPECT_EQ(r.centres, c.final_centres);
  }
}

TEST(ClusterPass, IdenticalCentresLeaveAnEmptyClusterThatIsDropped) {
  const std::vector<double> x = {1, 1, 5, 6};
  std::vector<double> centres = {1, 1, 6}, sums(3);
  const std::vector<unsigned char> use(4, 1);
  Ints sizes(3), assign(4), numbers = {1, 2, 3};
  cluster_pass(x.data(), use.data(), 4, 1, 3, centres.data(), sizes.data(), sums.data(), assign.data());
  EXPECT_EQ(sizes, (Ints{2, 0, 2}));
  drop_cluster(1, 3, 1, centres.data(), numbers.data(), sizes.data(), assign.data(), 4);
  // The remaining clusters keep their first-given numbers.
  EXPECT_EQ(Ints(numbers.begin(), numbers.begin() + 2), (Ints{1, 3}));
  EXPECT_EQ(assign, (Ints{0, 0, 1, 1}));
  EXPECT_EQ(Ints(sizes.begin(), sizes.begin() + 2), (Ints{2, 2}));
  EXPECT_DOUBLE_EQ(centres[1], 5.5);
}

TEST(ClusterRatio, BetweenWithinAndSingletons) {
  // Values 1, 3 | 10: centres 2 and 10, mean 14/3. B = 2*4 + 100 - 3*(14/3)^2
  // = 108 - 65.333 = 42.667; W = 2; ratio 42.667 / 44.667.
  const std::vector<double> x = {1, 3, 10}, centres = {2, 10};
  const Ints assign = {0, 0, 1}, sizes = {2, 1};
  double B = 0, within[2];
  const double r = corrat(2, 1, x.data(), assign.data(), 3, sizes.data(), centres.data(), &B, within);
  EXPECT_NEAR(B, 108 - 3 * (14.0 / 3) * (14.0 / 3), 1e-12);
  EXPECT_NEAR(r, B / (B + 2), 1e-12);
  EXPECT_DOUBLE_EQ(within[0], 2.0);  // W_1 / (n_1 - 1)
  EXPECT_DOUBLE_EQ(within[1], 0.0);  // a cluster of one
  // A missing object is out of the mean as well: the same ratio results.
  const std::vector<double> x2 = {1, 3, -777.777, 10};
  const Ints assign2 = {0, 0, kNoClass, 1};
  double B2 = 0;
  EXPECT_NEAR(corrat(2, 1, x2.data(), assign2.data(), 4, sizes.data(), centres.data(), &B2, within), r, 1e-12);
  // All objects equal: nothing to explain, ratio 0 rather than 0/0.
  const std::vector<double> same = {4, 4}, c1 = {4};
  const Ints a1 = {0, 0}, s1 = {2};
  EXPECT_EQ(corrat(1, 1, same.data(), a1.data(), 2, s1.data(), c1.data(), &B, within), 0.0);
}

TEST(ClusterPartitions, BlocksIntervalsAndDirections) {
  {
    Ints sizes(3), members(7), cls(7);
    ASSERT_EQ(arbcls(3, 7, sizes.data(), members.data(), cls.data()), 1);
    EXPECT_EQ(sizes, (Ints{2, 2, 3}));
    EXPECT_EQ(cls, (Ints{0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(arbcls(0, 7, sizes.data(), members.data(), cls.data()), 0);
  }
  struct Case {
    const char* what;
    Ints score;
    int k;
    Ints bounds, cls;
  };
  const Case cases[] = {
      // r = 10, k = 3: widths 3, 3, 4.
      {"range 10 in 3", {0, 2, 3, 5, 6, 9}, 3, {0, 3, 6, 10}, {0, 0, 1, 1, 2, 2}},
      // r = 11, k = 3: r mod k = 2, so the first interval is one wider.
      {"range 11 in 3", {0, 3, 4, 10}, 3, {0, 4, 7, 11}, {0, 0, 1, 2}},
      {"scores far above 30000", {40000, 40001}, 2, {40000, 40001, 40002}, {0, 1}},
      {"an object without score", {1, INT_MIN, 2}, 2, {1, 2, 3}, {0, kNoClass, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int no = static_cast<int>(c.score.size());
    Ints sizes(c.k), members(no), cls(no), bounds(c.k + 1);
    interval_classes(c.score.data(), no, c.k, sizes.data(), members.data(), cls.data(), bounds.data());
    EXPECT_EQ(bounds, c.bounds);
    EXPECT_EQ(cls, c.cls);
  }
  const struct {
    Ints seq;
    int dir, changes;
  } seqs[] = {{{2, 2, 2}, 0, 0}, {{0, 1, 1}, 1, 1}, {{3, 1, 0}, 2, 2}, {{0, 2, 1}, 3, 2}};
  for (const auto& s : seqs) {
    EXPECT_EQ(direction_class(s.seq.data(), 3), s.dir);
    EXPECT_EQ(changes(s.seq.data(), 3), s.changes);
  }
  // A pair with a missing value says nothing about the direction.
  const struct {
    Ints seq;
    int dir;
  } gaps[] = {{{1, IMISVAL, 0, 2}, 1}, {{2, 1, IMISVAL, 3}, 2}, {{IMISVAL, 1, IMISVAL, 0}, 0}, {{IMISVAL, IMISVAL, IMISVAL, IMISVAL}, 0}};
  for (const auto& s : gaps) EXPECT_EQ(direction_class(s.seq.data(), 4), s.dir);
}

class ClusterVars : public dbtest::DbTest {};

TEST_F(ClusterVars, PartitionsOverVariablesAndSimilarity) {
  // Three times, five objects; object 4 misses the second time.
  const int a = add_cat("T1", {1, 2, 3}, {0, 0, 1, 2, 1});
  const int b = add_cat("T2", {1, 2, 3}, {0, 1, 1, IMISVAL, 2});
  const int c = add_cat("T3", {1, 2, 3}, {0, 2, 0, 2, 2});
  const int vars[3] = {a, b, c};
  Ints sizes(4), members(5), cls(5);
  dircls(3, vars, sizes.data(), members.data(), cls.data());
  // Object 4 (0, -, 2) has no pair of consecutive values: constant.
  EXPECT_EQ(cls, (Ints{0, 1, 2, 0, 1}));
  EXPECT_EQ(sizes, (Ints{2, 2, 1, 0}));
  EXPECT_EQ(members, (Ints{0, 3, 1, 4, 2}));
  // Sums of indices 0, 3, 2, -, 5: range 6 in 2 intervals of 3.
  int k = 2;
  ASSERT_EQ(abscls(3, &k, vars, sizes.data(), members.data(), cls.data()), 1);
  EXPECT_EQ(cls, (Ints{0, 1, 0, kNoClass, 1}));
  varcls(b, sizes.data(), members.data(), cls.data());
  EXPECT_EQ(cls, (Ints{0, 1, 1, kNoClass, 2}));
  V[a]->U.Q.freq[0] = 0.4;
  V[c]->U.Q.freq[2] = 0.6;
  V[c]->U.Q.freq[0] = 0;  // a frequency of 0 adds nothing
  // Objects 1 and 2 agree on T1 (category 0) and T3 (category 0).
  EXPECT_NEAR(simil(0, 1, 3, vars), 1 / 0.4, 1e-12);
  EXPECT_NEAR(simil(3, 4, 3, vars), 1 / 0.6, 1e-12);
}

TEST_F(ClusterVars, NarrowScoreRangeLowersTheNumberOfClasses) {
  const int a = add_cat("T1", {1, 2}, {0, 1, 1});
  const int b = add_cat("T2", {1, 2}, {0, 1, 0});
  const int vars[2] = {a, b};
  Ints sizes(4), members(3), cls(3), bounds(5);
  // Changes 0, 0, 1: range 2 for 4 classes; any key goes on with 2.
  int k = 4;
  script({uitest::kEnter});
  ASSERT_EQ(actcls(2, &k, vars, sizes.data(), members.data(), cls.data(), bounds.data()), 1);
  EXPECT_EQ(k, 2);
  EXPECT_EQ(cls, (Ints{0, 0, 1}));
  k = 4;
  script({uitest::kF10});
  EXPECT_EQ(abscls(2, &k, vars, sizes.data(), members.data(), cls.data()), 0);
}

}  // namespace
