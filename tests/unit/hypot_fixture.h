// Fixture of the table-command tests (hypothesis tests, multi-way table):
// the text-interface fixture, the entries of the lexicon the commands show,
// small active variables, and finders for texts on the captured screens
// and message boxes.
#pragma once
#include <map>
#include <string>

#include "database/_alloc.h"
#include "database/common5.h"
#include "database/globals.h"
#include "support/table_command.h"
#include "tables_fixture.h"
#include "ui_fixture.h"

namespace hyptest {

inline std::map<int, std::string> entries() {
  auto e = uitest::default_entries();
  const std::map<int, std::string> more = {
      {0, "MOVE"},        {9, "ONE CAT"},      {21, "LAYER"},        {22, "NEXT LAYER"},
      {31, "COMPUTING"},  {39, "TOO FEW"},     {43, "Iteration:"},   {64, " Esc - return"},
      {80, "NVAL DIFF"},  {84, "Total"},  {187, "PICK TWO"},   {201, "KEEP?"},       {203, "NONSQUARE"},
      {204, "EMPTY"},     {205, "NO CONV"},    {239, "NO DF"},       {240, "UNDERFLOW"},
      {241, " (SMALL)"},  {250, "PICK THREE"}, {251, "LAYER KEYS"},  {300, "QS 2X2"},
      {301, "VIEW KEYS"}, {302, "Statistic"},  {303, "Observed"},    {304, "Fitted"},
      {305, "Contrib"},   {306, "  Chi-square       df            p           Conclusion"},
      {307, "Rejected"},  {308, "Doubtful"},   {309, "Accepted"},    {310, "F5 - menu"},
      {311, "OBS"},       {312, "FIT"},        {313, "CONTRIB"},     {314, "EXCLUDE"},
      {316, "CELL KEYS"}, {317, "NEG DF"},     {318, "ZERO:"},       {319, " OF "},
      {323, "TOO MANY DF"}, {416, "TOO MANY CELLS"}, {579, "NEGATIVE"}, {629, "EXCLUDE?"},
      {674, "NO CHAIN OF THREE"}, {675, "NO CHAIN OF TWO"}};
  e.insert(more.begin(), more.end());
  return e;
}

using tablecmd::spaced;

class CommandTest : public tablecmd::TableCommandTest {
 protected:
  uitest::FakeLexicon lexicon2{entries()};

  void SetUp() override {
    UiTest::SetUp();
    IND2 = 1;
    IND5 = 0;
    MTR = 0;
    ITER1 = 40;
    ITER3 = 1000;
    EPS1 = 0.1;
    EPS2 = 0.01;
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
  static void vars_of_table(ActiveVars& av, int nr, int nc, const std::vector<int>& counts) {
    table_vars(av, nr, nc, counts);
  }
  // Row `row` of the last captured screen whose row `key_row` holds key.
  std::string row_where(int key_row, const std::string& key, int row) const {
    for (auto it = fe.screens.rbegin(); it != fe.screens.rend(); ++it)
      if (text_of(*it, key_row).find(key) != std::string::npos) return text_of(*it, row);
    return "";
  }
};

}  // namespace hyptest
