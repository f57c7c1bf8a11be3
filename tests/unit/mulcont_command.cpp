// The multi-way table command with scripted keys: the counts of a layer,
// layers changed with F5, one-category controls fixed without a dialogue,
// an empty layer, the title, going back from the layer dialogue, keeping
// the table, too few variables and memory refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/table.h"
#include "hypot_fixture.h"
#include "shell/commands.h"

namespace {

using namespace uitest;
constexpr uint16_t kF5 = 0x3F00, kIns = 0x5200;

class Mulcont : public hyptest::CommandTest {
 protected:
  // Row A (2 categories), column B (2), controls C (2) and D (1).
  void SetUp() override {
    CommandTest::SetUp();
    MET = 14;
    vars.add_cat("A", 2, {0, 0, 1, 1, 0, 1, 1, IMISVAL});
    vars.add_cat("B", 2, {0, 1, 0, 1, 1, 1, 0, 0});
    vars.add_cat("C", 2, {0, 0, 0, 0, 1, 1, 1, 1});
    vars.add_cat("D", 1, {0, 0, 0, 0, 0, 0, 0, 0});
  }
  // The table's rows (blanks squeezed) on the first screen whose row 2
  // holds the title, before any box covers it.
  std::string table_rows(const std::string& title) const {
    for (auto it = fe.screens.begin(); it != fe.screens.end(); ++it)
      if (text_of(*it, 2).find(title) != std::string::npos) {
        std::string s;
        for (int row = 3; row <= 23; ++row) {
          const std::string t = text_of(*it, row);
          if (t.find("C0  ") != std::string::npos || t.find("C1  ") != std::string::npos ||
              t.find("Total") != std::string::npos) {
            std::string squeezed;
            for (char ch : t)
              if (ch != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += ch;
            s += squeezed + "|";
          }
        }
        return s;
      }
    return "";
  }
};

TEST_F(Mulcont, LayersOfTheControls) {
  // Mark all four, Enter; layer C = C0 (D is fixed); F5, layer C = C1.
  script({ch('+'), kEnter, kEnter, kF5, kDown, kEnter, kEsc, ch('n')});
  EXPECT_EQ(mulcont(), 14);
  // C = C0: objects 0-3 give A x B = [[1, 1], [1, 1]].
  EXPECT_FALSE(table_rows("A x B/C=C0;D=C0;").empty());
  EXPECT_NE(table_rows("A x B/C=C0;D=C0;").find("C0 \xB3" "1 \xB3" "1 \xB3" "2"), std::string::npos)
      << table_rows("A x B/C=C0;D=C0;");
  // C = C1: objects 4-6 count (7 has A missing): [[0, 1], [1, 1]].
  const std::string c1 = table_rows("A x B/C=C1;D=C0;");
  EXPECT_NE(c1.find("C1 \xB3" "1 \xB3" "1 \xB3" "2"), std::string::npos) << c1;
  // Only C was asked: D has one category.
  for (const auto& s : fe.screens) EXPECT_EQ(text_of(s, 11).find("D="), std::string::npos);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(Mulcont, AnEmptyLayerShowsZeroMargins) {
  vars.add_cat("E", 3, {0, 0, 0, 0, 1, 1, 1, 1});  // category 2 is empty
  // Mark A, B, E; choose E = C2.
  script({kIns, kIns, kDown, kDown, kIns, kEnter, kDown, kDown, kEnter, kEsc, ch('n')});
  EXPECT_EQ(mulcont(), 14);
  const std::string rows = table_rows("A x B/E=C2;");
  EXPECT_NE(rows.find("C0 \xB3 \xB3 \xB3" "0"), std::string::npos) << rows;
  EXPECT_NE(rows.find("Total"), std::string::npos) << rows;
}

TEST_F(Mulcont, TitleStopsAfterFortyFiveCharacters) {
  ActiveVars many;
  std::vector<int16_t> controls;
  std::vector<int16_t> cats;
  many.add_cat("ROWNAME1", 2, {0, 1});
  many.add_cat("COLNAME1", 2, {0, 1});
  for (int i = 0; i < 4; ++i) {
    controls.push_back(static_cast<int16_t>(many.add_cat("CONTROL" + std::to_string(i), 2, {0, 1})));
    cats.push_back(1);
  }
  // Each control adds "CONTROLk=C1;" (12 characters) after the 20 of the
  // pair and "/": before the fourth the title is 56 characters long.
  EXPECT_EQ(layer_title(0, 1, 4, controls.data(), cats.data()),
            "ROWNAME1 x COLNAME1/CONTROL0=C1;CONTROL1=C1;CONTROL2=C1;...");
}

TEST_F(Mulcont, EscInTheLayerDialogue) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int result;
    bool table;
  };
  const Case cases[] = {
      // Before any table: the command ends and the menu reopens on it.
      {"first layer", {ch('+'), kEnter, kEsc}, 14, false},
      // After a table: back to the table last shown, then leave.
      {"later layer", {ch('+'), kEnter, kEnter, kF5, kEsc, kEsc, ch('n')}, 14, true},
      // F10 leaves the command for the menu's first node.
      {"F10", {ch('+'), kEnter, kF10}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fe.screens.clear();
    fe.keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(mulcont(), c.result);
    EXPECT_EQ(seen("KEEP?"), c.table);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

TEST_F(Mulcont, KeepsTheLayer) {
  script({ch('+'), kEnter, kDown, kEnter, kEsc, ch('y')});
  EXPECT_EQ(mulcont(), 14);
  ASSERT_EQ(IND5, 1);
  ASSERT_EQ(ROWS, 2);
  ASSERT_EQ(COLUMNS, 2);
  EXPECT_EQ(std::vector<double>(MATR, MATR + 4), (std::vector<double>{0, 1, 1, 1}));
  EXPECT_STREQ(RNAMES + 13, "C1");
}

TEST_F(Mulcont, TooFewOrUnequalVariables) {
  {
    ActiveVars two;
    two.add_cat("A", 2, {0, 1});
    two.add_cat("B", 2, {0, 1});
    script({kEsc});
    EXPECT_EQ(mulcont(), 14);
    EXPECT_TRUE(seen("TOO FEW"));
  }
  {
    ActiveVars unequal;
    unequal.add_cat("A", 2, {0, 1});
    unequal.add_cat("B", 2, {0, 1});
    unequal.add_cat("C", 2, {0, 1, 1});
    script({ch('+'), kEnter, kF10});
    EXPECT_EQ(mulcont(), 0);
    EXPECT_TRUE(seen("NVAL DIFF"));
  }
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(Mulcont, EveryMemoryRefusalIsSurvived) {
  const long before_all = alloc_live_blocks();
  for (long n = 1; n <= 30; ++n) {
    SCOPED_TRACE("refusal " + std::to_string(n));
    fe.keys.clear();
    script({ch('+'), kEnter, kEnter, kEsc, ch('y')});
    const long before = alloc_requests();
    alloc_fail_at(n);
    const int r = mulcont();
    alloc_fail_at(0);
    EXPECT_TRUE(r == 14 || r == 0);
    // Only a kept table may stay.
    drop_table();
    EXPECT_EQ(alloc_live_blocks(), before_all);
    if (alloc_requests() - before < n) break;
  }
}

}  // namespace
