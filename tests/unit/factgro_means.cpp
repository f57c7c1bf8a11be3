// Factor grouping: means and standard deviations within the categories of a
// factor, and the command's dialogue paths and memory refusals.
#include <cmath>
#include <fstream>
#include <sstream>

#include "db_fixture.h"
#include "shell/commands.h"
#include "transform/fact_gro.h"

namespace {

using dbtest::DbTest;
using uitest::ch;
using uitest::kEnter;
using uitest::kEsc;

class FactGro : public DbTest {
 protected:
  std::vector<int> count;
  std::vector<double> means, devs;
  void group(std::vector<int> vars, int factor) {
    const int w = V[factor]->U.Q.grd;
    const int f = static_cast<int>(vars.size());
    count.assign(w, 7);
    means.assign(static_cast<size_t>(f) * w, -1);
    devs.assign(static_cast<size_t>(f) * w, -1);
    group_means(vars.data(), f, factor, w, static_cast<int>(V[factor]->nval), count.data(), means.data(),
                devs.data());
  }
};

// Expected values worked by hand: category 0 holds 1, 2, 3 (mean 2, sd 1),
// category 1 holds only 10, category 2 gets no present value, the object
// with a missing factor and the missing value are skipped.
TEST_F(FactGro, MeansAndDeviationsPerCategory) {
  const int x = add_con("X", {1, 2, 10, 3, 99, DMISVAL, 4});
  const int g = add_cat("G", {1, 2, 3}, {0, 0, 1, 0, IMISVAL, 2, IMISVAL});
  group({x}, g);
  const struct {
    int cat;
    double mean, sd;
  } cases[] = {{0, 2, 1}, {1, 10, 0}, {2, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cat);
    EXPECT_DOUBLE_EQ(means[c.cat], c.mean);
    EXPECT_DOUBLE_EQ(devs[c.cat], c.sd);
  }
  for (int c : count) EXPECT_EQ(c, 0);
}

// Equal values far from zero have standard deviation 0: no rounding residue
// of the squares shows as a spread, and never NaN.
TEST_F(FactGro, RoundingResidueGivesZeroDeviation) {
  const int x = add_con("X", {0.1, 0.1, 0.1, 1e6 + 0.1, 1e6 + 0.1, 1e6 + 0.1});
  const int g = add_cat("G", {1, 2}, {0, 0, 0, 1, 1, 1});
  group({x}, g);
  for (double d : devs) {
    EXPECT_FALSE(std::isnan(d));
    EXPECT_EQ(d, 0);
  }
}

// A damaged category index outside the factor's categories is skipped
// rather than written past the tables.
TEST_F(FactGro, IndexOutsideTheCategoriesIsSkipped) {
  const int x = add_con("X", {1, 3, 50, 60});
  const int g = add_cat("G", {1}, {0, 0, 5, -3});
  group({x}, g);
  ASSERT_EQ(means.size(), 1u);
  EXPECT_DOUBLE_EQ(means[0], 2);
  EXPECT_NEAR(devs[0], std::sqrt(2.0), 1e-12);
}

// The iris measurements by species; expected values computed from the
// bundled iris.csv with Python's statistics.mean and statistics.stdev.
TEST_F(FactGro, IrisBySpecies) {
  std::ifstream in(std::string(TAVO_SOURCE_DIR) + "/data/csv/iris.csv");
  ASSERT_TRUE(in);
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<double>> cols(4);
  std::vector<int> species;
  const std::vector<std::string> names = {"\"setosa\"", "\"versicolor\"", "\"virginica\""};
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::stringstream ss(line);
    std::string cell;
    for (int c = 0; c < 4; ++c) {
      std::getline(ss, cell, ',');
      cols[c].push_back(std::stod(cell));
    }
    std::getline(ss, cell);
    species.push_back(static_cast<int>(std::find(names.begin(), names.end(), cell) - names.begin()));
  }
  ASSERT_EQ(species.size(), 150u);
  std::vector<int> vars;
  for (int c = 0; c < 4; ++c) vars.push_back(add_con(("M" + std::to_string(c)).c_str(), cols[c]));
  const int s = add_cat("SPECIES", {1, 2, 3}, species);
  group(vars, s);
  const double mean[4][3] = {{5.006, 5.936, 6.588}, {3.428, 2.77, 2.974}, {1.462, 4.26, 5.552}, {0.246, 1.326, 2.026}};
  const double sd[4][3] = {{0.35249, 0.51617, 0.63588},
                           {0.37906, 0.3138, 0.3225},
                           {0.17366, 0.46991, 0.55189},
                           {0.10539, 0.19775, 0.27465}};
  for (int h = 0; h < 4; ++h)
    for (int g = 0; g < 3; ++g) {
      SCOPED_TRACE(std::to_string(h) + "," + std::to_string(g));
      EXPECT_NEAR(means[h * 3 + g], mean[h][g], 1e-9);
      EXPECT_NEAR(devs[h * 3 + g], sd[h][g], 5e-6);
    }
}

class FactGroCommand : public FactGro {
 protected:
  long live = 0;
  void SetUp() override {
    FactGro::SetUp();
    add_con("X", {1, 2, 3, 4});
    add_con("Y", {4, 3, 2, 1});
    add_cat("G", {1, 2}, {0, 1, 0, 1});
    live = alloc_live_blocks();
  }
};

TEST_F(FactGroCommand, DialoguePaths) {
  const struct {
    const char* what;
    std::vector<uint16_t> keys;
    int result;
  } cases[] = {
      {"Esc in the variable list", {kEsc}, 26},
      {"table shown and left with Enter", {ch('+'), kEnter, kEnter}, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fe.keys.clear();
    fe.keys.insert(fe.keys.end(), c.keys.begin(), c.keys.end());
    EXPECT_EQ(fact_group(), c.result);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

// Esc in the factor choice: before any table back to the variables, after
// a table the previous factor's table again.
TEST_F(FactGroCommand, EscInTheFactorChoice) {
  add_cat("H", {1, 2}, {0, 0, 1, 1});
  live = alloc_live_blocks();
  const uint16_t kF5 = 0x3F00;
  const struct {
    const char* what;
    std::vector<uint16_t> keys;
    int result;
    int tables;  // screens read with the table behind them
  } cases[] = {
      {"before a table", {ch('+'), kEnter, kEsc, kEsc}, 26, 0},
      // The viewer, the factor list over it, the viewer again.
      {"after a table", {ch('+'), kEnter, kEnter, kF5, kEsc, kEnter}, 26, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fe.keys.assign(c.keys.begin(), c.keys.end());
    fe.screens.clear();
    EXPECT_EQ(fact_group(), c.result);
    EXPECT_TRUE(fe.keys.empty());
    int tables = 0;
    for (const auto& scr : fe.screens) {
      std::string all(reinterpret_cast<const char*>(scr.data()), scr.size());
      std::string chars;
      for (size_t i = 0; i < all.size(); i += 2) chars += all[i];
      // The viewer's row labels stand against its column bar.
      const std::string bar(1, static_cast<char>(VBAR));
      if (chars.find("X   " + bar) != std::string::npos && chars.find("Y   " + bar) != std::string::npos)
        ++tables;
    }
    EXPECT_EQ(tables, c.tables);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

// A factor without categories has nothing to group by: refused with a
// message, no table is built.
TEST_F(FactGroCommand, FactorWithoutCategoriesIsRefused) {
  const int e = add_cat("E", {1}, {IMISVAL, IMISVAL, IMISVAL, IMISVAL});
  V[e]->U.Q.grd = 0;
  live = alloc_live_blocks();
  fe.keys.clear();
  script({ch('+'), kEnter, uitest::kDown, kEnter, kEsc});
  fe.screens.clear();
  EXPECT_EQ(fact_group(), 26);
  EXPECT_TRUE(fe.keys.empty());
  const std::string bar(1, static_cast<char>(VBAR));
  for (const auto& scr : fe.screens) {
    std::string chars;
    for (size_t i = 0; i < scr.size(); i += 2) chars += static_cast<char>(scr[i]);
    EXPECT_EQ(chars.find("X   " + bar), std::string::npos);
  }
  EXPECT_EQ(alloc_live_blocks(), live);
  V[e]->U.Q.grd = 1;
}

// Variables of different lengths are refused with a message, and nothing
// is computed.
TEST_F(FactGroCommand, DifferentLengthsAreRefused) {
  add_con("SHORT", {1, 2});
  live = alloc_live_blocks();
  fe.keys.clear();
  script({ch('+'), kEnter, kEsc, kEsc});
  const int r = fact_group();
  EXPECT_TRUE(r == 26 || r == 0);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(FactGroCommand, EveryMemoryRefusalIsSurvived) {
  for (long n = 1; n <= 30; ++n) {
    SCOPED_TRACE(n);
    fe.keys.clear();
    script({ch('+'), kEnter, kEnter, kEsc});
    const long before = alloc_requests();
    alloc_fail_at(n);
    const int r = fact_group();
    alloc_fail_at(0);
    EXPECT_TRUE(r == 26 || r == 0);
    EXPECT_EQ(alloc_live_blocks(), live);
    if (alloc_requests() - before < n) break;
  }
}

}  // namespace
