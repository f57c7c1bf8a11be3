// The pass counter of the iterative fits on the screen: the hint and label
// when the fit starts, the number after the label (or at a fixed column,
// and not past column 80), the row cleared only after a start, and the
// stop poll on Esc with its confirmation.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/keyboard.h"
#include "ui/fit_screen.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;

uitest::LexEntries entries(const std::string& label) {
  uitest::LexEntries e = default_entries();
  e[Lx::computing_esc_stop] = "Computing, Esc - stop";
  e[Lx::iteration] = label;
  return e;
}

class FitScreen : public UiTest {};

TEST_F(FitScreen, StartShowsTheHintAndLabelAndPassesTheNumber) {
  FakeLexicon lx(entries("Iteration:"));
  struct Case {
    int label_col, number_col;
    int shown_at;  // column of the number
  } cases[] = {{40, 52, 52}, {30, 0, 41}, {40, 0, 51}};
  for (const Case& c : cases) {
    clear_text_window(page, 23, 1, 24, 80);
    ScreenFitProgress p(c.label_col, c.number_col);
    p.start();
    EXPECT_EQ(trimmed(24).substr(trimmed(24).find_first_not_of(' ')), "Computing, Esc - stop");
    EXPECT_EQ(text(23, c.label_col, c.label_col + 9), "Iteration:");
    p.pass(7);
    EXPECT_EQ(text(23, c.shown_at, c.shown_at + 5), "7     ") << c.label_col << "/" << c.number_col;
    p.pass(123456);
    EXPECT_EQ(text(23, c.shown_at, c.shown_at + 5), "123456");
  }
}

TEST_F(FitScreen, NoNumberPastColumn80) {
  FakeLexicon lx(entries(std::string(45, 'L')));
  ScreenFitProgress p(40);
  p.start();
  const std::string row = text(23);
  p.pass(3);
  EXPECT_EQ(text(23), row);
}

TEST_F(FitScreen, ClearOnlyAfterAStart) {
  FakeLexicon lx(entries("Iteration:"));
  put(23, 1, std::string(80, 'x').c_str());
  ScreenFitProgress p(40, 52);
  p.clear();
  EXPECT_EQ(text(23), std::string(80, 'x'));
  p.start();
  p.pass(2);
  p.clear();
  EXPECT_EQ(text(23), std::string(39, 'x') + std::string(41, ' '));
}

TEST_F(FitScreen, StopRequestedOnEscAndYes) {
  FakeLexicon lx(entries("Iteration:"));
  ScreenFitProgress p(40, 52);
  EXPECT_FALSE(p.stop_requested());  // no key
  pc::push_key(ch('a'));
  EXPECT_FALSE(p.stop_requested());  // another key is swallowed
  pc::push_key(kEsc);
  script({ch('n')});
  EXPECT_FALSE(p.stop_requested());
  pc::push_key(kEsc);
  script({ch('y')});
  EXPECT_TRUE(p.stop_requested());
}

}  // namespace
