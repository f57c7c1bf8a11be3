// The model record of the log-linear workbench: the size limits of the
// full table, marginal tables (with objects missing on some variables),
// the configuration list and its invariants, the order model, effects, the
// pairwise independence screening and the text forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loglin_fixture.h"
#include "ui/primit1.h"

namespace {

using lltest::ModelTest;

class Llad : public ModelTest {};

TEST_F(Llad, FullTableSizeLimits) {
  struct Case {
    std::vector<int> g;
    int cells;  // def_matr_size
  };
  const Case cases[] = {
      {{2, 3}, 6},
      {{181, 181}, 32761},  // the largest square table that fits
      {{128, 256}, -1},     // reaches 32768
      {{200, 200}, -1},     // 40000 cells
      {{300, 300, 2}, -1},  // refused before the product overflows
  };
  for (const Case& c : cases) {
    LlaTable x;
    x.m = static_cast<int>(c.g.size());
    std::vector<int> one(1, 0);
    ActiveVars local;
    for (size_t k = 0; k < c.g.size(); ++k) {
      local.add_cat(std::string(1, static_cast<char>('A' + k)), c.g[k], one);
      x.v[k] = LlaVar{static_cast<int16_t>(k), static_cast<int16_t>(c.g[k]), V[k]->U.Q.ptr};
    }
    x.n = 1;
    EXPECT_EQ(def_matr_size(x), c.cells) << c.g[0] << "x" << c.g[1];
    if (c.cells > 0) {
      EXPECT_EQ(x.full.cells, c.cells);
      EXPECT_EQ(x.full.nulls, c.cells - 1);
    }
    make_free_conf(x);
  }
}

TEST_F(Llad, MarginsAgreeWithTheFullTableWhenValuesAreMissing) {
  // A 2 x 2 x 2 table, plus two objects missing on C only and one missing
  // on A only. Both ways of counting (summing the full table when it has
  // fewer cells than objects, else reading the objects) must leave these
  // out, so that every margin sums to the full table's total.
  const std::vector<int> counts = {1, 2, 0, 4, 5, 0, 7, 8};
  add_table({2, 2, 2}, counts, {{0, 1, IMISVAL}, {1, 1, IMISVAL}, {IMISVAL, 0, 0}});
  ASSERT_EQ(make_model(), 8);
  EXPECT_EQ(t.full.nulls, 2);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(t.full.obs[c], counts[c]) << c;
  struct Case {
    const char* letters;
    std::vector<int> margin;
  };
  const Case cases[] = {
      {"B", {1 + 2 + 5, 0 + 4 + 7 + 8}},
      {"AC", {1 + 0, 2 + 4, 5 + 7, 0 + 8}},
      {"BC", {3, 4, 5, 15}},
  };
  for (bool from_objects : {false, true}) {
    // With the full table gone the objects are read.
    uint16_t* keep = t.full.obs;
    if (from_objects) t.full.obs = nullptr;
    for (const Case& c : cases) {
      LlaConf conf{mask(c.letters), nullptr, 0, 0};
      const int zeros = define_obs_conf(t, conf);
      ASSERT_GE(zeros, 0) << c.letters;
      ASSERT_EQ(conf.cells, static_cast<int>(c.margin.size()));
      int expected_zeros = 0;
      for (size_t i = 0; i < c.margin.size(); ++i) {
        EXPECT_EQ(conf.obs[i], c.margin[i]) << c.letters << " cell " << i << (from_objects ? " (objects)" : "");
        expected_zeros += c.margin[i] == 0;
      }
      EXPECT_EQ(zeros, expected_zeros);
      EXPECT_EQ(def1_null_numbers(t, conf.mask), expected_zeros);
      _free(conf.obs, "test", 0);
    }
    t.full.obs = keep;
  }
}

TEST_F(Llad, ConfigurationListStaysSortedWithoutContainedEntries) {
  add_table({2, 2, 2}, {1, 1, 1, 1, 1, 1, 1, 1});
  ASSERT_GT(make_model(), 0);
  struct Step {
    const char* add;
    const char* list;
    int current;
  };
  const Step steps[] = {
      {"C", "C", 0},       {"A", "A,C", 0},       {"B", "A,B,C", 1},
      {"AB", "AB,C", 0},   {"AC", "AB,AC", 1},    {"A", "AB,AC", 0},  // contained: AB becomes current
      {"BC", "AB,AC,BC", 2}, {"AC", "AB,AC,BC", 1}, {"ABC", "ABC", 0},
  };
  for (const Step& s : steps) {
    add(s.add);
    EXPECT_EQ(list(), s.list) << "after " << s.add;
    EXPECT_EQ(t.cur, s.current) << "after " << s.add;
  }
}

TEST_F(Llad, AnySequenceOfMasksKeepsTheListAnAntichain) {
  add_table({2, 2, 2, 2, 2}, std::vector<int>(32, 1));
  ASSERT_GT(make_model(), 0);
  // Every mask of five variables, in a scrambled order.
  std::vector<uint16_t> added;
  for (int i = 0; i < 31; ++i) {
    const uint16_t m = static_cast<uint16_t>((i * 17 + 5) % 31 + 1);
    t.pending = m;
    modify_suffconf(t);
    added.push_back(m);
    for (int a = 0; a < t.nconf; ++a) {
      if (a + 1 < t.nconf) {
        const int oa = bitsum(t.conf[a].mask), ob = bitsum(t.conf[a + 1].mask);
        EXPECT_TRUE(oa > ob || (oa == ob && t.conf[a].mask > t.conf[a + 1].mask)) << "step " << i;
      }
      for (int b = 0; b < t.nconf; ++b) {
        if (a != b) {
          EXPECT_FALSE(lla_contains(t.conf[a].mask, t.conf[b].mask)) << "step " << i;
        }
      }
    }
    ASSERT_LE(t.nconf, t.conf_cap);
    for (uint16_t x : added) {
      bool covered = false;
      for (int a = 0; a < t.nconf; ++a) covered = covered || lla_contains(t.conf[a].mask, x);
      EXPECT_TRUE(covered) << "mask " << x << " lost at step " << i;
    }
  }
}

TEST_F(Llad, DeletingFreesTheMarginalTable) {
  add_table({2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_GT(make_model(), 0);
  add("AB");
  add("C");
  ASSERT_GE(define_obs_conf(t, t.conf[1]), 0);
  const long before = alloc_live_blocks();
  delete_conf(t, 1);
  EXPECT_EQ(alloc_live_blocks(), before - 1);
  EXPECT_EQ(list(), "AB");
  delete_conf(t, 0);
  EXPECT_EQ(t.nconf, 0);
  EXPECT_EQ(t.cur, 0);
}

TEST_F(Llad, OrderModels) {
  add_table({2, 2, 2, 2}, std::vector<int>(16, 1));
  ASSERT_GT(make_model(), 0);
  add("ABC");
  const struct {
    int order;
    int result;
    const char* list;
  } cases[] = {
      {1, 0, "A,B,C,D"},
      {2, 0, "AB,AC,AD,BC,BD,CD"},
      {3, 0, "ABC,ABD,ACD,BCD"},
      {0, -1, "ABC,ABD,ACD,BCD"},  // refused: the list is kept
  };
  for (const auto& c : cases) {
    t.order = c.order;
    EXPECT_EQ(find_order_configurations(t), c.result) << c.order;
    EXPECT_EQ(list(), c.list) << c.order;
  }
}

TEST_F(Llad, EffectsGroupedByOrderThenMask) {
  add_table({2, 2, 2, 2}, std::vector<int>(16, 1));
  ASSERT_GT(make_model(), 0);
  const struct {
    const char* conf;
    const char* effects;
  } cases[] = {
      {"ABD", "ABD,AB,AD,BD,A,B,D"},
      {"C", "C"},
      {"ABCD", "ABCD,ABC,ABD,ACD,BCD,AB,AC,AD,BC,BD,CD,A,B,C,D"},  // more than the list's first size
  };
  for (const auto& c : cases) {
    const int n = def_effects(t, mask(c.conf));
    std::string s;
    char buf[16];
    for (int i = 0; i < n; ++i) {
      if (i) s += ',';
      std::string l = str_conf(t.m, t.eff[i], buf, 10);
      s += l.substr(0, l.find(' '));
    }
    EXPECT_EQ(s, c.effects);
    EXPECT_EQ(n, (1 << bitsum(mask(c.conf))) - 1);
  }
}

TEST_F(Llad, PairScreening) {
  // A = B everywhere (strongly dependent); A x C = [[12, 8], [8, 12]] with
  // X2 = 1.6 (P from the chi-square law with 1 df: erf(sqrt(0.8)) =
  // 0.7941); E uses its last category only on an object where B is
  // missing; D x E has 65 x 65 cells.
  std::vector<int> a, b, c, e;
  auto push = [&](int x, int y, int z, int w, int times) {
    for (int i = 0; i < times; ++i) {
      a.push_back(x);
      b.push_back(y);
      c.push_back(z);
      e.push_back(w);
    }
  };
  push(0, 0, 0, 0, 12);
  push(0, 0, 1, 0, 8);
  push(1, 1, 0, 0, 8);
  push(1, 1, 1, 0, 12);
  push(IMISVAL, IMISVAL, IMISVAL, 64, 1);
  vars.add_cat("A", 2, a);
  vars.add_cat("B", 2, b);
  vars.add_cat("C", 2, c);
  vars.add_cat("D", 65, std::vector<int>(a.size(), 0));
  vars.add_cat("E", 65, e);
  t.m = 5;
  for (int k = 0; k < t.m; ++k) t.v[k] = LlaVar{static_cast<int16_t>(k), static_cast<int16_t>(V[k]->U.Q.grd), V[k]->U.Q.ptr};
  t.n = static_cast<int>(a.size());
  ASSERT_EQ(alloc_lla_arrays(t), 1);
  init_pairs(t);
  ASSERT_EQ(t.npairs, 10);
  char label[8];
  EXPECT_STREQ(str_adv(t.m, t.pairs[0].mask, label, t.pairs[0].code), "  <AB>");
  const struct {
    const char* pair;
    int result, code;
    const char* label;
  } cases[] = {
      {"AB", 1, 64, " - AB "},
      {"AC", 1, -1, "   AC "},
      {"BE", 100, kPairZeroMargin, " ! BE "},
      {"DE", -1, kPairTooLarge, " H DE "},
  };
  for (const auto& cs : cases) {
    int i = 0;
    while (i < t.npairs && t.pairs[i].mask != mask(cs.pair)) ++i;
    ASSERT_LT(i, t.npairs) << cs.pair;
    EXPECT_EQ(test_undep(t, i), cs.result) << cs.pair;
    EXPECT_EQ(t.pairs[i].code, cs.code) << cs.pair;
    EXPECT_STREQ(str_adv(t.m, t.pairs[i].mask, label, t.pairs[i].code), cs.label) << cs.pair;
    if (std::string(cs.pair) == "AC") {
      EXPECT_NEAR(t.pairs[i].p, 0.79410, 1e-4);
    }
  }
}

TEST_F(Llad, PairWithASingleCategoryHasNothingToTest) {
  // No degrees of freedom: the pair is neither dependent nor suspiciously
  // independent.
  add_table({2, 1}, {3, 5});
  ASSERT_GT(make_model(), 0);
  init_pairs(t);
  EXPECT_EQ(test_undep(t, 0), 1);
  EXPECT_EQ(t.pairs[0].code, -1);
  char label[8];
  EXPECT_STREQ(str_adv(t.m, t.pairs[0].mask, label, t.pairs[0].code), "   AB ");
}

TEST_F(Llad, PairScreeningSurvivesRefusedMemory) {
  add_table({2, 2}, {3, 4, 5, 6});
  ASSERT_GT(make_model(), 0);
  init_pairs(t);
  const long before = alloc_live_blocks();
  alloc_fail_at(1);
  EXPECT_EQ(test_undep(t, 0), 0);
  alloc_fail_at(0);
  EXPECT_EQ(alloc_live_blocks(), before);
  EXPECT_EQ(t.pairs[0].code, kPairUntested);
}

TEST(LladText, NumbersFitTheirWidth) {
  const struct {
    double x;
    int width;
    const char* text;
  } cases[] = {
      {0.5, 8, "0.5"},
      {2.0, 8, "2.0"},
      {0.0, 8, "0.0"},
      {1234.5678905, 8, "1234.567"},
      {12345678.25, 8, "12345678"},
      {1234567.5, 8, "1234567"},
      {123456789.0, 8, "1.23e+08"},  // digits are never dropped from the integer part
      {-0.25, 12, "-0.25"},
  };
  for (const auto& c : cases) {
    char buf[32];
    EXPECT_STREQ(a1_double_to_str(c.x, buf, c.width), c.text) << c.x;
  }
  char buf[32];
  EXPECT_STREQ(a1_double_to_str(0.0 / 0.0, buf, 8), "");
  EXPECT_STREQ(str_conf(4, 0b1010, buf, 5), "AC   ");
  EXPECT_STREQ(str_conf(10, 0x3FF, buf, 8), "ABCDEFGH");
}

}  // namespace
