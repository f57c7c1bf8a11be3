// Fixture of the correspondence-analysis tests: the text-interface fixture
// with the entries of the lexicon the command shows, the hair and eye
// colour data of 592 students as small active variables, the ready-made
// table, and readers of the eigenvalue table and the reports on screen.
#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/common5.h"
#include "database/globals.h"
#include "multivariate/corran.h"
#include "support/table_command.h"
#include "tables_fixture.h"
#include "ui_fixture.h"

namespace corrtest {

inline uitest::LexEntries entries() {
  auto e = uitest::default_entries();
  const uitest::LexEntries more = {
      {Lx::please_wait, "WAIT"},
      {Lx::computing_esc_stop, "COMPUTING"},
      {Lx::iteration, "Iteration:"},
      {Lx::note_cannot_be_stored, "NO NOTE"},
      {Lx::esc_return, " Esc - return"},
      {Lx::variables_differ_in_number, "NVAL DIFF"},
      {Lx::up_down_pgup_pgdn_scroll, "SCROLL"},
      {Lx::quality, "Quality"},
      {Lx::leave, "Leave"},
      {Lx::row_or_column_of_table, "EMPTY"},
      {Lx::no_convergence, "NO CONV"},
      {Lx::cos2, "(cos2)"},
      {Lx::press_any_key_to_go_on, "GO ON"},
      {Lx::category_axis_report, "Category"},
      {Lx::variable_padded, "Variable"},
      {Lx::contribution, "Contribution"},
      {Lx::choose_several_vars_enter, "PICK"},
      {Lx::and_quoted_2, "\" and \""},
      {Lx::are_dependent_see_their_lists, "\" DEPENDENT"},
      {Lx::too_many_dependent_variables, "TOO MANY DEP"},
      {Lx::eigenvalue_table_heading, "EIGEN"},
      {Lx::choose_axes_ins_mark_enter, "AXES"},
      {Lx::axis, "Axis"},
      {Lx::objects, "Objects"},
      {Lx::categories_heading, "Categories"},
      {Lx::supplementary_variable, "Supplementary"},
      {Lx::no_supplementary_variable, "NO SUPP"},
      {Lx::choose_supplementary_variable, "PICK SUPP"},
      {Lx::coordinate, "Coordinate"},
      {Lx::to_axis, "to axis"},
      {Lx::eigenvalues, "Eigenvalues"},
      {Lx::reports_on_axes, "Reports"},
      {Lx::share_of_inertia, "share"},
      {Lx::rows_axis, "Rows"},
      {Lx::columns_axis, "Columns"},
      {Lx::nothing_is_left_to_analyse, "NOTHING LEFT"},
      {Lx::save_object_scores, "Save scores"},
      {Lx::f9_print, "F9 - print"},
      {Lx::too_many_objects_for_analysis, "TOO MANY OBJECTS"},
      {Lx::table_holds_negative_value_2, "NEGATIVE"},
      {Lx::command_is_not_built_yet, "NO MAP"}};
  e.insert(more.begin(), more.end());
  return e;
}

// The hair x eye x sex counts of the 592 students (hair Black, Brown, Red,
// Blond; eye Brown, Blue, Hazel, Green; sex Male, Female).
inline const int kHairEyeSex[2][4][4] = {
    {{32, 11, 10, 3}, {53, 50, 25, 15}, {10, 10, 7, 7}, {3, 30, 5, 8}},
    {{36, 9, 5, 2}, {66, 34, 29, 14}, {16, 7, 7, 7}, {4, 64, 5, 8}}};

class CorrTest : public tablecmd::TableCommandTest {
 protected:
  uitest::FakeLexicon lexicon2{entries(), 660};

  void SetUp() override {
    UiTest::SetUp();
    IND2 = 1;
    IND5 = 0;
    MTR = 0;
    NO = 0;
    ITER3 = 1000;
    EPS3 = 0.001;
    EPS4 = 0.0001;
    MET = 15;
    live = alloc_live_blocks();
  }
  void TearDown() override {
    drop_table();
    drop_new();
    while (NEW > 0) unregist(NEW_NUMBS[0]);
    IND2 = 0;
    MTR = 0;
    UiTest::TearDown();
  }
  // Variables the command added go before the fixture's own.
  int base = 0;
  void drop_new() {
    while (NV > base && NV > 0 && is_continuous(V[NV - 1])) {
      VARREF* v = V[NV - 1];
      _free(v->U.C.ptr, "test", 0);
      _free(v->inf, "test", 0);
      _free(v, "test", 0);
      V[--NV] = nullptr;
    }
  }
  // The 592 students as HAIR, EYE and SEX (in that order).
  void hair_eye_sex() {
    std::vector<int> h, e, s;
    for (int x = 0; x < 2; ++x)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          for (int k = 0; k < kHairEyeSex[x][i][j]; ++k) {
            h.push_back(i);
            e.push_back(j);
            s.push_back(x);
          }
    vars.add_cat("HAIR", 4, h);
    vars.add_cat("EYE", 4, e);
    vars.add_cat("SEX", 2, s);
    const char* hn[] = {"Black", "Brown", "Red", "Blond"};
    for (int i = 0; i < 4; ++i) std::snprintf(V[0]->U.Q.cnm + 13 * i, 13, "%s", hn[i]);
    NO = static_cast<int>(h.size());
    base = NV;
  }
  // Variables whose table is the given counts (row-major nr x nc).
  void vars_of_table(int nr, int nc, const std::vector<int>& counts, int grd_rows = 0) {
    NO = table_vars(vars, nr, nc, counts, grd_rows);
    base = NV;
  }
  // The eigenvalues of the last eigenvalue table shown in the viewer
  // (column 25 on, while the hint line shows the viewer's keys).
  std::vector<double> eigenvalues() const {
    for (auto it = fe.screens.rbegin(); it != fe.screens.rend(); ++it) {
      if (text_of(*it, 24).find("SCROLL") == std::string::npos) continue;
      if (static_cast<unsigned char>(text_of(*it, 6, 19, 19)[0]) != 0xB3 || menu_open(*it)) continue;
      std::vector<double> v;
      for (int row = 6; row <= 21; ++row) {
        const std::string cell = text_of(*it, row, 25, 34);
        char* end = nullptr;
        const double x = std::strtod(cell.c_str(), &end);
        if (end == cell.c_str()) break;
        v.push_back(x);
      }
      if (!v.empty()) return v;
    }
    return {};
  }
  // The results menu covers part of the screen.
  static bool menu_open(const std::vector<unsigned char>& s) {
    return static_cast<unsigned char>(text_of(s, 6, 26, 26)[0]) == 0xDA;
  }
  // The last captured screen whose row `row` holds key.
  std::vector<unsigned char> screen_with(int row, const std::string& key) const {
    for (auto it = fe.screens.rbegin(); it != fe.screens.rend(); ++it)
      if (text_of(*it, row).find(key) != std::string::npos) return *it;
    return {};
  }
  // The numbers of a report line (coordinate, quality, contribution) for
  // the category name, on the last report screen showing it.
  struct Line {
    double coord = NAN, quality = NAN, contribution = NAN;
    bool found = false;
  };
  Line report_line(const std::string& name) const {
    Line l;
    for (auto it = fe.screens.rbegin(); it != fe.screens.rend() && !l.found; ++it) {
      if (menu_open(*it)) continue;
      for (int row = 8; row <= 22 && !l.found; ++row) {
        if (text_of(*it, row, 5, 16).find(name) != 0) continue;
        auto num = [&](int col) {
          const std::string s = text_of(*it, row, col, col + 7);
          char* end = nullptr;
          const double x = std::strtod(s.c_str(), &end);
          return end == s.c_str() ? NAN : x;
        };
        l.coord = num(20);
        l.quality = num(37);
        l.contribution = num(58);
        l.found = true;
      }
    }
    return l;
  }
};

}  // namespace corrtest
