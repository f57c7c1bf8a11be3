// Fixture of the table-command tests (hypothesis tests, multi-way table):
// the text-interface fixture, the entries of the lexicon the commands show,
// small active variables, and finders for texts on the captured screens
// and message boxes.
#pragma once
#include <map>
#include <string>

#include "base/_alloc.h"
#include "database/common5.h"
#include "database/globals.h"
#include "support/table_command.h"
#include "tables_fixture.h"
#include "ui_fixture.h"

namespace hyptest {

// Builds the text table for the scripted commands. Short marker texts such as "NO DF" let a test
// tell from the screen which message came up, while texts whose layout matters, such as the
// chi-square heading, keep their column spacing because tests read fields by position.
inline uitest::LexEntries entries() {
  auto e = uitest::default_entries();
  const uitest::LexEntries more = {
      {Lx::up_down_choose_esc_back, "MOVE"},
      {Lx::only_one_category_in_variable, "ONE CAT"},
      {Lx::choose_layer_category, "LAYER"},
      {Lx::choose_category_of_next, "NEXT LAYER"},
      {Lx::computing_esc_stop, "COMPUTING"},
      {Lx::not_enough_suitable_variables, "TOO FEW"},
      {Lx::iteration, "Iteration:"},
      {Lx::esc_return, " Esc - return"},
      {Lx::variables_differ_in_number, "NVAL DIFF"},
      {Lx::total, "Total"},
      {Lx::choose_two_vars_or_table, "PICK TWO"},
      {Lx::keep_table_as_ready_made_table, "KEEP?"},
      {Lx::numbers_of_categories_differ, "NONSQUARE"},
      {Lx::row_or_column_of_table, "EMPTY"},
      {Lx::no_convergence, "NO CONV"},
      {Lx::degrees_of_freedom_out, "NO DF"},
      {Lx::probability_is_too_small, "UNDERFLOW"},
      {Lx::small_expected_counts, " (SMALL)"},
      {Lx::choose_three_or_more_category, "PICK THREE"},
      {Lx::f4_format_f5_layer_f6_chart, "LAYER KEYS"},
      {Lx::quasi_symmetry_needs_2x2, "QS 2X2"},
      {Lx::f4_format_f5_menu_f6_chart_esc, "VIEW KEYS"},
      {Lx::test_statistic, "Statistic"},
      {Lx::observed_table, "Observed"},
      {Lx::fitted_table, "Fitted"},
      {Lx::contributions_to_chi_square, "Contrib"},
      {Lx::chi_square_test_heading, "  Chi-square       df            p           Conclusion"},
      {Lx::hypothesis_rejected, "Rejected"},
      {Lx::doubtful_result, "Doubtful"},
      {Lx::hypothesis_not_rejected, "Accepted"},
      {Lx::f5_menu, "F5 - menu"},
      {Lx::observed, "OBS"},
      {Lx::fitted, "FIT"},
      {Lx::chi_square_contributions, "CONTRIB"},
      {Lx::choose_cells_to_exclude, "EXCLUDE"},
      {Lx::f6_end_esc_remove_last_cell, "CELL KEYS"},
      {Lx::too_many_cells_excluded, "NEG DF"},
      {Lx::zero_margin, "ZERO:"},
      {Lx::of_tail, " OF "},
      {Lx::too_many_degrees_of_freedom, "TOO MANY DF"},
      {Lx::too_many_cells_for_data, "TOO MANY CELLS"},
      {Lx::table_holds_negative_value_2, "NEGATIVE"},
      {Lx::exclude_cells_from_table, "EXCLUDE?"},
      {Lx::need_chain_of_three, "NO CHAIN OF THREE"}, {Lx::need_chain_of_two, "NO CHAIN OF TWO"}};
  // insert leaves a key that is already present alone, so a default text wins over one listed here
  // for the same key.
  e.insert(more.begin(), more.end());
  return e;
}

using tablecmd::spaced;

class CommandTest : public tablecmd::TableCommandTest {
 protected:
  // Constructed after the base fixture's members and destroyed before them.
  uitest::FakeLexicon lexicon2{entries()};

  void SetUp() override {
    // Calls the UiTest level directly, passing over any SetUp of TableCommandTest, so the state a
    // command needs is set below.
    UiTest::SetUp();
    IND2 = 1;
    // Starts without a ready-made table; a test that keeps one sees IND5 become 1.
    IND5 = 0;
    MTR = 0;
    // Pass limit of the quasi-symmetry fit, which stops once cells change by less than EPS1.
    ITER1 = 40;
    ITER3 = 1000;
    EPS1 = 0.1;
    EPS2 = 0.01;
    // Baseline for the leak checks: blocks allocated up to here do not count against a command.
    live = alloc_live_blocks();
  }
  void TearDown() override {
    drop_table();
    // Commands that note independent pairs leave the variables unsaved.
    while (NEW > 0) unregist(NEW_NUMBS[0]);
    IND2 = 0;
    UiTest::TearDown();
  }
  // Variables whose table is the given counts (row-major nr x nc).
  void vars_of_table(int nr, int nc, const std::vector<int>& counts) { table_vars(vars, nr, nc, counts); }
  // Takes the caller's variables so that a loop can use a fresh set for each case. With nr = nc =
  // 2, counts {10, 20, 30, 40} put 10 and 20 in the first row.
  static void vars_of_table(ActiveVars& av, int nr, int nc, const std::vector<int>& counts) {
    table_vars(av, nr, nc, counts);
  }
  // Row `row` of the last captured screen whose row `key_row` holds key.
  std::string row_where(int key_row, const std::string& key, int row) const {
    // Searches from the newest screen back, so a later menu or message does not hide the page
    // wanted: key "Chi-square" in row 6 finds the last statistics page, and row 8 gives its
    // figures.
    for (auto it = fe.screens.rbegin(); it != fe.screens.rend(); ++it)
      if (text_of(*it, key_row).find(key) != std::string::npos) return text_of(*it, row);
    // An empty result means no captured screen matched, which tests use to prove that no
    // statistics page appeared.
    return "";
  }
};

}  // namespace hyptest
