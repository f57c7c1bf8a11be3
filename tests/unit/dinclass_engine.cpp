// Transition matrices, likelihoods, reallocation and the listing of the
// dynamic classification. Expected values worked out by hand from the
// transition counts of the small chains below.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "database/globals.h"
#include "multivariate/dinclass.h"
#include "shell/globals.h"

namespace {

// Missing value under a one-letter name, so that gaps can be written inside the short literal
// sequences below.
constexpr int M = IMISVAL;

// Partition storage for no objects of d values over g categories.
struct Fixture {
  // These vectors own all the storage; p holds raw pointers into them. Once p is set no vector may
  // be resized, and a copied Fixture would still point into the original.
  std::vector<int> seqs, sizes, members, classOf;
  std::vector<double> mats, lik;
  DynPartition p;
  Fixture(std::vector<std::vector<int>> rows, int g, std::vector<int> cls, int t) {
    const int no = static_cast<int>(rows.size());
    const int d = static_cast<int>(rows[0].size());
    for (auto& r : rows) seqs.insert(seqs.end(), r.begin(), r.end());
    // Each per-class array gets t + 1 slots, one more than the number of classes passed in.
    sizes.assign(t + 1, 0);
    // Class j owns the no entries from j * no on, enough for a class that holds all objects; only
    // its first sizes[j] entries count.
    members.assign(static_cast<size_t>(no) * (t + 1), -1);
    mats.assign(static_cast<size_t>(g) * g * (t + 1), 0.0);
    lik.assign(t + 1, 0.0);
    classOf = cls;
    p = {no, d, g, t, seqs.data(), sizes.data(), members.data(), mats.data(), classOf.data(), lik.data()};
    // Sizes start at 0 and members at -1, so the class lists the tests read can only come from
    // this call, which derives them from classOf.
    dyn_fill(p);
  }
  // Returns the members in stored order, unsorted, so a comparison with a literal list also checks
  // the order in which objects joined the class.
  std::vector<int> list(int j) const {
    return std::vector<int>(members.begin() + j * p.no, members.begin() + j * p.no + sizes[j]);
  }
};

TEST(DinclassMatrix, EstimatesRowsAndSkipsMissingPairs) {
  // Transitions: 0->0 x4, 0->1 x1, 1->0 x1, 1->1 x2 (the 2->? of object 4
  // has no valid value: its pairs are all skipped).
  const std::vector<int> chain = {0, 0, 0, /**/ 0, 0, 0, /**/ 1, 1, 1, /**/ 0, 1, 0, /**/ M, 1, M};
  std::vector<double> mat(4);
  const std::vector<int> all = {0, 1, 2, 3, 4};
  stattran(3, 2, 5, chain.data(), mat.data(), all.data());
  // Row 0 has 4 + 1 = 5 transitions, hence 4/5 and 1/5; row 1 has 1 + 2 = 3, hence 1/3 and 2/3.
  // Each row is divided by its own total.
  EXPECT_DOUBLE_EQ(mat[0], 0.8);
  EXPECT_DOUBLE_EQ(mat[1], 0.2);
  EXPECT_DOUBLE_EQ(mat[2], 1.0 / 3);
  EXPECT_DOUBLE_EQ(mat[3], 2.0 / 3);
  // x = (0.64 + 0.64 + 4/9 + 0.2/3 + 1) / 5
  std::vector<double> pooled(4);
  // The result is the mean likelihood of the objects under the one matrix pooled over all of them.
  // The object with no valid pair counts as 1 and still belongs to the divisor 5.
  EXPECT_NEAR(pooled_reference(5, 3, 2, chain.data(), pooled.data()), (1.28 + 4.0 / 9 + 0.2 / 3 + 1.0) / 5, 1e-12);
  EXPECT_EQ(pooled, mat);

  // A row without transitions stays zero.
  const std::vector<int> one = {0};
  stattran(3, 2, 1, chain.data(), mat.data(), one.data());
  // Object 0 gives only 0->0. The cells of row 1 held 1/3 and 2/3 from the call before, so they
  // must be cleared, and the empty row must not be divided by its zero total.
  EXPECT_EQ(mat, (std::vector<double>{1, 0, 0, 0}));
}

TEST(DinclassMatrix, LikelihoodOfSequences) {
  const std::vector<double> mat = {0.8, 0.2, 1.0 / 3, 2.0 / 3};
  struct Case { std::vector<int> seq; double expected; };
  // The likelihood is the product over neighbouring pairs with both values present. A gap is not
  // bridged: {0, M, 1} gives 1, not the 0.2 of 0->1, and {1, M, 1, 1} keeps only its last pair,
  // 2/3.
  const Case cases[] = {
      {{0, 0, 0}, 0.64},
      {{0, 1, 0}, 0.2 / 3},
      {{M, M, M}, 1.0},       // no transition at all
      {{0, M, 1}, 1.0},       // missing in every pair
      {{1, M, 1, 1}, 2.0 / 3},
  };
  for (const auto& c : cases) {
    const int d = static_cast<int>(c.seq.size());
    EXPECT_NEAR(likelihood(0, d, 2, c.seq.data(), mat.data()), c.expected, 1e-12);
    EXPECT_NEAR(loglikelihood(0, d, 2, c.seq.data(), mat.data()), std::log(c.expected), 1e-12);
  }
  // With this matrix 0->1 is impossible: the product is exactly 0 and its logarithm infinite, a
  // value that imax must be able to compare.
  const std::vector<double> zero = {1, 0, 0, 1};
  const std::vector<int> seq = {0, 1};
  EXPECT_EQ(likelihood(0, 2, 2, seq.data(), zero.data()), 0.0);
  EXPECT_TRUE(std::isinf(loglikelihood(0, 2, 2, seq.data(), zero.data())));
}

TEST(DinclassMatrix, LongChainsAreComparedWithoutUnderflow) {
  // 300 transitions at 0.05 and at 0.06 both multiply to 0 in doubles;
  // the second matrix must still win.
  const int d = 301, g = 20;
  std::vector<int> seq(d);
  for (int k = 0; k < d; ++k) seq[k] = k % g;
  std::vector<double> a(g * g, 0.05), b(g * g, 0.04);
  // The sequence runs 0, 1, ..., 19, 0, ... and so uses only the cells from i to i + 1. Those are
  // 0.06 here against 0.05 in the first matrix; the 0.04 elsewhere never enters.
  for (int i = 0; i < g; ++i) b[i * g + (i + 1) % g] = 0.06;
  EXPECT_EQ(likelihood(0, d, g, seq.data(), a.data()), 0.0);
  EXPECT_EQ(likelihood(0, d, g, seq.data(), b.data()), 0.0);
  // The products are near 1e-390 and 1e-367, below the smallest double, while the sums of
  // logarithms are about -898.7 and -844.0 and keep their order.
  const double v[] = {loglikelihood(0, d, g, seq.data(), a.data()), loglikelihood(0, d, g, seq.data(), b.data())};
  EXPECT_EQ(imax(v, 2), 1);
}

TEST(DinclassHelpers, ImaxTakesTheFirstOnTies) {
  const double inf = INFINITY;
  struct Case { std::vector<double> v; int expected; };
  // The search has to start from the first element and replace it only on a strictly greater
  // value. A start from 0 would miss -2.0 in {-inf, -2.0}, and two infinite entries must still
  // give a valid index.
  const Case cases[] = {
      {{0.1, 0.3, 0.3}, 1}, {{0, 0, 0}, 0}, {{-inf, -inf}, 0}, {{-inf, -2.0}, 1}, {{5.0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(imax(c.v.data(), static_cast<int>(c.v.size())), c.expected);
}

TEST(DinclassHelpers, IshiftRemovesOneElement) {
  struct Case { int i; std::vector<int> expected; };
  // Indices 0 to 2 close the gap and lower n to 2. Index 3, equal to n, and -1 lie outside the
  // list and must change neither the elements nor n.
  const Case cases[] = {{0, {2, 3}}, {1, {1, 3}}, {2, {1, 2}}, {3, {1, 2, 3}}, {-1, {1, 2, 3}}};
  for (const auto& c : cases) {
    int a[] = {1, 2, 3};
    int n = 3;
    ishift(a, &n, c.i);
    EXPECT_EQ(std::vector<int>(a, a + n), c.expected) << "i=" << c.i;
  }
}

TEST(DinclassPartition, RemovingAClassMovesTheLaterOnesDown) {
  Fixture f({{0, 0}, {1, 1}, {0, 1}, {1, 0}}, 2, {0, 2, 1, 2}, 3);
  // Class 2 takes over number 1, so its member list, its matrix and the class numbers of objects 1
  // and 3 have to move together.
  dyn_remove_class(f.p, 1);
  EXPECT_EQ(f.p.t, 2);
  EXPECT_EQ(f.list(1), (std::vector<int>{1, 3}));
  EXPECT_EQ(f.classOf, (std::vector<int>{0, 1, -1, 1}));  // object 2 awaits its new class
  // The moved matrix is the one of objects 1 and 3: 1->1 and 1->0.
  EXPECT_DOUBLE_EQ(f.mats[4 + 2], 0.5);
  // Matrices take g * g = 4 cells each, so class 1 starts at cell 4 and its row for category 1 is
  // cells 6 and 7.
  EXPECT_DOUBLE_EQ(f.mats[4 + 3], 0.5);
}

// Stayers 000 and 111 against switchers 010 and 101, started mixed.
std::vector<std::vector<int>> mixed() { return {{0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 1}, {0, 0, 0}, {1, 0, 1}}; }

TEST(DinclassRealloc, SeparatesStayersFromSwitchers) {
  // Under the starting matrices 010 has likelihood 1/3 * 1/3 = 1/9 in class 0 and 1/2 * 1 in class
  // 1, so object 2 moves; 000 has 4/9 against 1/4, so object 4 moves the other way.
  Fixture f(mixed(), 2, {0, 0, 0, 1, 1, 1}, 2);
  std::vector<std::pair<int, int>> shown;
  DynHooks h;
  h.show = [&](int pass, int moves) { shown.push_back({pass, moves}); };
  int passes = 0;
  EXPECT_EQ(dyn_reallocate(f.p, 40, h, &passes), kDynSettled);
  // The first pass makes the moves; a second one without any is needed to find the partition
  // settled, and it is counted and shown too.
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(f.list(0), (std::vector<int>{0, 1, 4}));
  // Object 2 joined last and stands at the end: newcomers are appended, not sorted in.
  EXPECT_EQ(f.list(1), (std::vector<int>{3, 5, 2}));
  EXPECT_EQ(f.classOf, (std::vector<int>{0, 0, 1, 1, 0, 1}));
  EXPECT_EQ(shown.back(), (std::pair<int, int>{2, 0}));
  // Class 0 now only stays and class 1 only switches, so each transition has probability 1 in its
  // own class.
  EXPECT_NEAR(dyn_class_mean(f.p, 0), 1.0, 1e-12);
  EXPECT_NEAR(dyn_class_mean(f.p, 1), 1.0, 1e-12);
}

TEST(DinclassRealloc, EndsOnTheLimitOrTheStopKey) {
  struct Case { int maxPass; bool stop; int expected; };
  // The mixed start needs two passes to settle. One allowed pass therefore ends on the limit, and
  // a stop request takes effect after the first pass, which still counts.
  const Case cases[] = {{1, false, kDynIterLimit}, {40, true, kDynStopped}};
  for (const auto& c : cases) {
    Fixture f(mixed(), 2, {0, 0, 0, 1, 1, 1}, 2);
    DynHooks h;
    h.stop = [&] { return c.stop; };
    int passes = 0;
    EXPECT_EQ(dyn_reallocate(f.p, c.maxPass, h, &passes), c.expected);
    EXPECT_EQ(passes, 1);
  }
}

TEST(DinclassRealloc, EqualLikelihoodsGoToTheLowerClass) {
  // Under both matrices object 1 (000) has likelihood 1: it joins class 0.
  // Object 0 is already there and stays; object 2 (111) stays in class 1.
  Fixture f({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, 2, {0, 1, 1}, 2);
  int passes = 0;
  EXPECT_EQ(dyn_reallocate(f.p, 40, DynHooks{}, &passes), kDynSettled);
  EXPECT_EQ(f.list(0), (std::vector<int>{0, 1}));
  // Class 0 has seen no transition out of category 1, so that row is zero and 111 has likelihood 0
  // there.
  EXPECT_EQ(f.list(1), (std::vector<int>{2}));
}

TEST(DinclassRealloc, EmptiedClassesAreReportedAndRemoved) {
  // Classes 1 and 2 each lose their only member to class 0; the second
  // removal would leave one class.
  struct Case { bool goOn; bool menu; int expected; std::vector<int> reported; };
  const Case cases[] = {
      {true, true, kDynMenu, {2, 2}},
      {true, false, kDynLeave, {2, 2}},
      {false, true, kDynLeave, {2}},
  };
  for (const auto& c : cases) {
    // Class 0 holds 000 and 111 and gives both likelihood 1, so objects 1 and 3 tie with their own
    // classes and go to the lower one. After class 1 is removed, class 2 has become class 1, which
    // is why number 2 is reported twice.
    Fixture f({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}}, 2, {0, 1, 0, 2}, 3);
    std::vector<int> reported;
    DynHooks h;
    h.on_empty = [&](int J) { reported.push_back(J + 1); return c.goOn; };
    h.on_too_few = [&] { return c.menu; };
    int passes = 0;
    EXPECT_EQ(dyn_reallocate(f.p, 40, h, &passes), c.expected);
    EXPECT_EQ(reported, c.reported);
  }
  Fixture f({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}}, 2, {0, 1, 0, 2}, 3);
  DynHooks h;
  h.on_empty = [](int) { return true; };
  h.on_too_few = [] { return true; };
  int passes = 0;
  dyn_reallocate(f.p, 40, h, &passes);
  EXPECT_EQ(f.p.t, 2);  // the first removal was done
  EXPECT_EQ(f.list(0), (std::vector<int>{0, 2, 1, 3}));
  // Object 3 has already joined class 0 when the second empty class is reported, although t still
  // counts that class.
  EXPECT_EQ(f.classOf, (std::vector<int>{0, 0, 0, 0}));
}

TEST(DinclassListing, LinesAreFramedAndWrapped) {
  std::vector<std::vector<int>> rows(40, std::vector<int>{0, 1});
  std::vector<int> cls(40, 0);
  cls[39] = 1;
  Fixture f(rows, 2, cls, 2);
  // Each class runs from its bound to one below the next: 4 and 7 give "4,6]", 7 and 9 give
  // "7,8]".
  const int bounds[] = {4, 7, 9};
  const auto lines = displgrps_lines(f.p, 8, bounds, 1.0);
  for (const auto& l : lines) EXPECT_EQ(l.size(), 80u) << l;
  // x; class 1: head, top, two member lines, bottom, blank; class 2: five.
  ASSERT_EQ(lines.size(), 1u + 6 + 5);
  EXPECT_NE(lines[1].find("39"), std::string::npos);
  EXPECT_NE(lines[1].find("4,6]"), std::string::npos);
  EXPECT_NE(lines[7].find("7,8]"), std::string::npos);
  // The casts make the frame characters compare equal whether or not plain char is signed.
  EXPECT_EQ(static_cast<unsigned char>(lines[2][0]), static_cast<unsigned>(CORNLUP));
  // Objects 1..28 fill the first line (2 + 9 * 2 + 19 * 3 = 77 columns).
  EXPECT_EQ(lines[3].substr(0, 5), std::string(1, static_cast<char>(VBAR)) + " 1 2");
  // Numbers 1 to 9 take columns 1 to 18 and 10 to 28 take columns 19 to 75, so 28 stands in 74 and
  // 75, with three blanks before the frame in column 79.
  EXPECT_EQ(lines[3].substr(74, 6), "28  " + std::string(1, ' ') + std::string(1, static_cast<char>(VBAR)));
  EXPECT_EQ(lines[4].substr(1, 4), " 29 ");
  EXPECT_EQ(static_cast<unsigned char>(lines[4][79]), static_cast<unsigned>(VBAR));
  EXPECT_EQ(static_cast<unsigned char>(lines[5][0]), static_cast<unsigned>(CORNLDN));
  EXPECT_EQ(lines[9].substr(0, 5), std::string(1, static_cast<char>(VBAR)) + " 40 ");
}

TEST(DinclassKeep, NoteAndFreeName) {
  EXPECT_EQ(dyn_note({"T1", "T2", "T3"}), std::string(lex(Lx::classes_by)) + "T1, T2, T3.");
  struct Case { std::string base; std::set<std::string> taken; std::string expected; };
  const std::set<std::string> full9 = {"DYNCLASS", "DYNCLAS1", "DYNCLAS2", "DYNCLAS3", "DYNCLAS4",
                                       "DYNCLAS5", "DYNCLAS6", "DYNCLAS7", "DYNCLAS8", "DYNCLAS9"};
  // A number is appended while the name fits in eight characters; otherwise the base is cut to
  // make room. DYNCLASS loses one letter for 1 and two for 10.
  const Case cases[] = {
      {"CLASS", {}, "CLASS"},
      {"CLASS", {"CLASS", "CLASS1"}, "CLASS2"},
      {"DYNCLASS", {"DYNCLASS"}, "DYNCLAS1"},
      {"DYNCLASS", full9, "DYNCLA10"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dyn_name(c.base, [&](const std::string& n) { return c.taken.count(n) > 0; }), c.expected);
}

}  // namespace
