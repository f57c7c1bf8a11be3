// The settings screen of the iteration limits and tolerances, driven by
// scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/globals.h"
#include "shell/commands.h"
#include "ui_fixture.h"

using namespace uitest;

namespace {

// Runs param() on queued keys and checks the globals EPS1 to EPS4 and ITER1 to ITER4, the return
// value and the captured screens. Enter stores all edited fields together, while Esc and F10 drop
// them all. One setting can stand on several rows, so the scripts depend on the order of the
// fields: Tab moves through them across the rows, Up and Down stay in one column.
constexpr uint16_t kShiftTab = 0x0F00, kBackspace = 0x0E08, kSpace = 0x3920;

class Param : public UiTest {
 protected:
  FakeLexicon words{{{Lx::status_line, "STATUS"},
                     {Lx::iterative_methods, "ITERATIVE METHODS"},
                     {Lx::correspondence_analysis, "Correspondence"},
                     {Lx::quasi_symmetry_models, "Quasi-symmetry"},
                     {Lx::tolerance_iterations, "Tolerance  Iterations"},
                     {Lx::tab_next_field_enter_store_esc, "Tab Enter Esc"},
                     {Lx::value_out_of_range, "OUT OF RANGE"}}};

  // Also called again by the table-driven test before each case, because a case that stores would
  // otherwise change the starting values of the next.
  void SetUp() override {
    UiTest::SetUp();
    ITER1 = 40, ITER2 = 200, ITER3 = 1000, ITER4 = 3000;
    EPS1 = 0.1, EPS2 = 0.01, EPS3 = 0.001, EPS4 = 0.0001;
    // param() returns this value when the program stays in the command and 0 when F10 leaves it,
    // so 44 tells the two apart.
    MET = 44;
  }
  void keys(const std::vector<uint16_t>& k) { fe.keys.insert(fe.keys.end(), k.begin(), k.end()); }
  void type(const std::string& s) {
    for (char c : s) fe.keys.push_back(ch(c));
  }
  // The tolerance (iteration) field of screen row `row` on a captured page.
  static std::string tol(const std::vector<unsigned char>& p, int row) { return text_of(p, row, 47, 55); }
  static std::string iter(const std::vector<unsigned char>& p, int row) { return text_of(p, row, 59, 63); }
  // Searches every captured page, not just the last, because the warning is gone again once a key
  // has closed it.
  bool warned() const {
    // The warning box may space the letters out.
    for (const auto& p : fe.screens) {
      std::string row = text_of(p, 13);
      std::erase(row, ' ');
      if (row.find("OUTOFRANGE") != std::string::npos) return true;
    }
    return false;
  }
};

// The values expected after a run; ITER2 and ITER4 are compared with constants instead.
struct Settings {
  double e1, e2, e3, e4;
  int i1, i3;
};
// Must agree with the values set in SetUp, since it stands for nothing having been stored.
constexpr Settings kStart{0.1, 0.01, 0.001, 0.0001, 40, 1000};

// Each script edits from the first field (row 6, tolerance) and ends with
// Enter (store) or leaves; ITER2 and ITER4 are never on the screen and never
// change.
TEST_F(Param, KeysEditAndStoreTheSettings) {
  // Where a value is refused, the next key closes the warning and the field is edited again with
  // its text kept. In the case of 2 the keys are Enter, Space for the warning, Backspace to remove
  // the 2, then .3 and Enter, which stores 0.3. Down from row 6 reaches EPS4 on row 8 because row
  // 7 has no tolerance, and Shift-Tab from the first field reaches ITER3 on row 14.
  const struct {
    const char* name;
    std::vector<uint16_t> keys;
    int result;
    Settings want;
    bool warning;
  } cases[] = {
      {"first field is EPS3", {ch('0'), ch('.'), ch('5'), kEnter}, 44, {0.1, 0.01, 0.5, 0.0001, 40, 1000}, false},
      {"Enter stores from the field list", {ch('0'), ch('.'), ch('5'), kTab, kEnter}, 44,
       {0.1, 0.01, 0.5, 0.0001, 40, 1000}, false},
      {"Tab reaches ITER3", {kTab, ch('7'), ch('7'), kEnter}, 44, {0.1, 0.01, 0.001, 0.0001, 40, 77}, false},
      {"Down in the iteration column", {kTab, kDown, ch('1'), ch('2'), kEnter}, 44,
       {0.1, 0.01, 0.001, 0.0001, 12, 1000}, false},
      {"Down skips rows without a tolerance", {kDown, ch('.'), ch('5'), kEnter}, 44,
       {0.1, 0.01, 0.001, 0.5, 40, 1000}, false},
      {"Up wraps to the last row", {kUp, ch('.'), ch('2'), kEnter}, 44, {0.2, 0.01, 0.001, 0.0001, 40, 1000}, false},
      {"Shift-Tab wraps to the last field", {kShiftTab, ch('9'), kEnter}, 44, {0.1, 0.01, 0.001, 0.0001, 40, 9},
       false},
      {"upper bounds are allowed", {ch('1'), kTab, ch('3'), ch('2'), ch('0'), ch('0'), ch('0'), kEnter}, 44,
       {0.1, 0.01, 1.0, 0.0001, 40, 32000}, false},
      {"Esc in a field stores nothing", {ch('0'), ch('.'), ch('5'), kEsc}, 44, kStart, false},
      {"Esc after a Tab stores nothing", {ch('0'), ch('.'), ch('5'), kTab, kEsc}, 44, kStart, false},
      {"F10 leaves the command", {ch('.'), ch('5'), kTab, kF10}, 0, kStart, false},
      {"tolerance above 1 is edited again",
       {ch('2'), kEnter, kSpace, kBackspace, ch('.'), ch('3'), kEnter}, 44, {0.1, 0.01, 0.3, 0.0001, 40, 1000}, true},
      {"tolerance 0 is refused", {ch('0'), kEnter, kEsc, kEsc}, 44, kStart, true},
      {"not one number is refused", {ch('.'), ch('1'), ch('.'), kEnter, kSpace, kEsc}, 44, kStart, true},
      {"iterations 0 is refused", {kTab, ch('0'), kEnter, kSpace, kBackspace, ch('5'), kEnter}, 44,
       {0.1, 0.01, 0.001, 0.0001, 40, 5}, true},
      {"iterations above 32000 are refused",
       {kTab, ch('3'), ch('2'), ch('0'), ch('0'), ch('1'), kEnter, kSpace, kEsc}, 44, kStart, true},
      {"F10 at the warning leaves", {ch('7'), kEnter, kF10}, 0, kStart, true},
  };
  for (const auto& c : cases) {
    SetUp();
    fe.keys.clear();
    // warned() looks through all stored pages, so a warning from the previous case would count for
    // this one.
    fe.screens.clear();
    keys(c.keys);
    EXPECT_EQ(param(), c.result) << c.name;
    EXPECT_DOUBLE_EQ(EPS1, c.want.e1) << c.name;
    EXPECT_DOUBLE_EQ(EPS2, c.want.e2) << c.name;
    EXPECT_DOUBLE_EQ(EPS3, c.want.e3) << c.name;
    EXPECT_DOUBLE_EQ(EPS4, c.want.e4) << c.name;
    EXPECT_EQ(ITER1, c.want.i1) << c.name;
    EXPECT_EQ(ITER3, c.want.i3) << c.name;
    EXPECT_EQ(ITER2, 200) << c.name;
    EXPECT_EQ(ITER4, 3000) << c.name;
    EXPECT_EQ(warned(), c.warning) << c.name;
  }
}

TEST_F(Param, ScreenShowsEachSettingOnItsRows) {
  // EPS1 stands on rows 9, 10 and 14; ITER1 on rows 7, 9, 10 and 13.
  keys({kUp});  // row 14's EPS1
  type(".25");
  // Tab goes to row 14's iterations, the first Shift-Tab back to its tolerance, and the second to
  // row 13, which has only an iteration field.
  keys({kTab, kShiftTab, kShiftTab});  // back to row 13's ITER1
  type("66");
  // Tab ends the edit of 66, so the last page drawn before Esc shows both new values on every row
  // that shares them.
  keys({kTab, kEsc});
  param();
  const auto& last = fe.screens.back();
  EXPECT_EQ(text_of(last, 3).find("ITERATIVE METHODS") != std::string::npos, true);
  // Entry r belongs to screen row 6 + r. Rows 7 and 13 have no tolerance and must stay blank, and
  // the typed .25 is shown as 0.25.
  const char* tols[] = {"0.001    ", "         ", "0.0001   ", "0.25     ", "0.25     ",
                        "0.01     ", "0.0001   ", "         ", "0.25     "};
  const char* iters[] = {"1000 ", "66   ", "1000 ", "66   ", "66   ", "1000 ", "1000 ", "66   ", "1000 "};
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(tol(last, 6 + r), tols[r]) << "row " << 6 + r;
    EXPECT_EQ(iter(last, 6 + r), iters[r]) << "row " << 6 + r;
  }
  EXPECT_EQ(text_of(last, 6, 5, 18), "Correspondence");
  EXPECT_EQ(text_of(last, 14, 5, 18), "Quasi-symmetry");
  // Left with Esc: nothing was stored.
  EXPECT_DOUBLE_EQ(EPS1, 0.1);
  // The page showed 66, yet the global keeps 40: edits live in the screen's own copy until Enter.
  EXPECT_EQ(ITER1, 40);
}

TEST_F(Param, CurrentFieldIsMarked) {
  keys({kTab, kDown, kEsc});
  param();
  const auto& last = fe.screens.back();
  EXPECT_EQ(attr_of(last, 7, 59), 0x30);  // row 7's ITER1 after Tab, Down
  // Tab passed through this field and the script began in the one at column 47, so both must be
  // back in the normal colour.
  EXPECT_EQ(attr_of(last, 6, 59), 0x17);
  EXPECT_EQ(attr_of(last, 6, 47), 0x17);
}

}  // namespace
