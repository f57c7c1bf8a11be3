// The main menu on the installed menu tree: arrow keys, letters, Alt hot
// keys, Esc and F10, the left-opening submenus, and what is drawn.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/globals.h"
#include "shell/re_data.h"
#include "shell/tavo.h"
#include "shell/vers0.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;

// Key words carry the scan code in the high byte and 0 as the character: 0x2D00 is scan 45 and
// 0x7800 is scan 120, the numbers used for CH in WhatCommResolvesAltKeys.
constexpr uint16_t kAltX = 0x2D00, kAltT = 0x1400, kAlt1 = 0x7800, kAltMinus = 0x8200, kAltEquals = 0x8300, kAltBracket = 0x1A00,
                   kCtrlF1 = 0x5E00;

class Menu : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::ifstream f(std::string(TAVO_INSTALL_TREE) + "/config.tvo", std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(f), {});
    ASSERT_GT(read_config_mem(bytes.data(), bytes.size()), 0);
    make_table(NODES);
    // Says that no information screen is open; with 1 the help keys behave differently, as a later
    // test shows.
    IND1 = 0;
  }
  // The front end stores a screen when a key is read, so this is the picture just before the last
  // key took effect. Valid only after at least one key was read.
  const std::vector<unsigned char>& last_screen() { return fe.screens.back(); }
};

struct Walk {
  const char* name;
  int start;
  std::vector<uint16_t> keys;
  int result;
};

class MenuWalk : public Menu, public ::testing::WithParamInterface<Walk> {};

TEST_P(MenuWalk, ReturnsTheChosenNode) {
  const Walk& w = GetParam();
  MET = w.start;
  fe.keys.assign(w.keys.begin(), w.keys.end());
  EXPECT_EQ(vers0(), w.result);
  // A walk that returns the right node too early still fails, because its remaining keys are left
  // over.
  EXPECT_TRUE(fe.keys.empty()) << "keys left unread";
}

// Walks with an ignored key end in Enter, so that the returned node proves the bar did not move.
// Leaving a menu sideways returns the heading, not an item: Right on 52 gives 2, which dispatch()
// then turns into 16. Esc from 5 lands on item 6 of the box above, and Enter returns it.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuWalk,
    ::testing::Values(
        Walk{"EnterRunsTheItem", 52, {kEnter}, 52},
        Walk{"DownOnLastWrapsToFirst", 56, {kDown, kEnter}, 6},
        Walk{"UpOnFirstWrapsToLast", 6, {kUp, kEnter}, 56},
        Walk{"LetterRunsTheItem", 52, {ch('m')}, 53},
        Walk{"CapitalLetterToo", 52, {ch('Q')}, 56},
        Walk{"LetterOpensASubmenu", 52, {ch('f')}, 6},
        Walk{"LetterWithoutItemIsIgnored", 52, {ch('z'), kEnter}, 52},
        Walk{"LeftInFirstMenuDoesNothing", 52, {kLeft, kEnter}, 52},
        Walk{"RightInLastMenuDoesNothing", 42, {kRight, kEnter}, 42},
        Walk{"RightOnACommandOpensTheNextMenu", 52, {kRight}, 2},
        Walk{"LeftOnACommandOpensThePreviousMenu", 16, {kLeft}, 1},
        Walk{"RightOnASubmenuOpensIt", 6, {kRight}, 6},
        Walk{"EscInAFirstLevelBoxGivesItsHeading", 52, {kEsc}, 1},
        Walk{"EscInASubmenuClimbsToItsItem", 5, {kEsc, kEnter}, 6},
        Walk{"LeftInASubmenuClimbsToo", 8, {kLeft, kEnter}, 6},
        Walk{"SecondLevelWraps", 55, {kDown, kEnter}, 5},
        Walk{"LeftOpensALeftSubmenu", 27, {kLeft}, 27},
        Walk{"RightOnALeftSubmenuOpensTheNextMenu", 27, {kRight}, 4},
        Walk{"RightInALeftSubmenuClimbsBack", 31, {kRight, kEnter}, 27},
        Walk{"LeftInALeftSubmenuOpensThePreviousMenu", 31, {kLeft}, 2},
        Walk{"AltKeyFromASubmenu", 5, {kAltT}, 16},
        Walk{"AltDigit", 52, {kAlt1}, 30},
        Walk{"AltKeysWithoutNodeAreIgnored", 52, {kAltBracket, kEnter}, 52},
        Walk{"AltMinusChoosesTheDataFileExport", 52, {kAltMinus}, 57},
        Walk{"AltEqualsChoosesTheDataFileImport", 52, {kAltEquals}, 50},
        Walk{"F10LeavesForTheFirstNode", 5, {kF10}, 0},
        Walk{"DeclinedQuitStaysInTheMenu", 52, {kAltX, ch('n'), kEnter}, 52},
        Walk{"HelpThatIsMissingStaysInTheMenu", 52, {kF1, kEnter}, 52},
        Walk{"HeadingNodeStartsItsMenu", 3, {}, 3},
        Walk{"NodeOutsideTheTreeStartsAfresh", 99, {}, 1},
        Walk{"UnusedNodeStartsAfresh", 58, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, HelpKeysInsideAnInformationScreenOpenTheFirstMenu) {
  IND1 = 1;
  MET = 52;
  script({kCtrlF1});
  EXPECT_EQ(vers0(), 1);
  // The help key must not stay pending, or the next command pass would take it up again.
  EXPECT_EQ(CH, 0);
}

TEST_F(Menu, DrawsTheChainOfBoxesAndTheBar) {
  MET = 5;
  script({kEnter});
  ASSERT_EQ(vers0(), 5);
  const auto& s = last_screen();
  EXPECT_EQ(text_of(s, 1), std::string(head, 80));
  for (int c = 1; c <= 19; ++c) EXPECT_EQ(attr_of(s, 1, c), 0x30) << "heading 1, column " << c;
  EXPECT_EQ(attr_of(s, 1, 20), 0x17);
  EXPECT_EQ(attr_of(s, 1, 21), 0x17);
  // Here 0x1F is a character code, the down-pointing arrow in the character half of the cell; in
  // the checks of attr_of the same number is a colour.
  EXPECT_EQ(s[(2 - 1) * 160 + (2 - 1) * 2], 0x1F) << "arrow under the heading";
  EXPECT_EQ(text_of(s, 3, 3, 7), "Files");
  EXPECT_EQ(attr_of(s, 3, 2), 0x1F) << "the submenu's item is lit in its box";
  EXPECT_EQ(attr_of(s, 4, 2), 0x17);
  // Column 28 is the gap between the menu's box, which ends at 27, and the submenu, which starts
  // at 29.
  EXPECT_EQ(s[(3 - 1) * 160 + (28 - 1) * 2], 0x10) << "arrow into the submenu";
  EXPECT_EQ(text_of(s, 3, 30, 43), "Load variables");
  EXPECT_EQ(attr_of(s, 3, 29), 0x1F);
  EXPECT_EQ(attr_of(s, 4, 29), 0x17);
  EXPECT_EQ(attr_of(s, 15, 10), 0x71) << "the rest of the work area";
}

TEST_F(Menu, ArrowOfAPreviewAndOfAnOpenBoxIsTheSame) {
  struct Case {
    int start;
    uint16_t move;
    int row, col, arrow;
  };
  for (const Case& c : {Case{6, kDown, 4, 28, 0x10}, Case{28, kDown, 4, 40, 0x11}, Case{41, kDown, 7, 40, 0x11}}) {
    // Drop the screens of the run before, so that last_screen() belongs to this one.
    fe.screens.clear();
    MET = c.start;
    script({c.move, kEnter});
    // The move puts the bar on an item whose submenu is drawn but not entered; Enter returns that
    // item, so its number need not be written in the table.
    int preview = vers0();
    ASSERT_GE(preview, 5);
    unsigned char shown = last_screen()[(c.row - 1) * 160 + (c.col - 1) * 2];
    EXPECT_EQ(shown, c.arrow) << "preview of node " << preview;

    fe.screens.clear();
    // Starting on the first child opens the same box for real, and the arrow cell must look as it
    // did in the preview.
    MET = node[preview].children[0];
    script({kEnter});
    vers0();
    EXPECT_EQ(last_screen()[(c.row - 1) * 160 + (c.col - 1) * 2], c.arrow) << "open box of node " << preview;
  }
}

TEST_F(Menu, MovingAwayBlanksThePreview) {
  MET = 6;
  // The walk passes item 6 and the one below it, both with a submenu, and ends on 53, which has
  // none. The cells checked include the arrow column 28.
  script({kDown, kDown, kDown, kEnter});
  ASSERT_EQ(vers0(), 53);
  const auto& s = last_screen();
  for (int row = 3; row <= 7; ++row)
    for (int col = 28; col <= 61; ++col) ASSERT_EQ(attr_of(s, row, col), 0x71) << row << "," << col;
}

struct Hot {
  int cl, ch, result;
};

// A non-zero CL is an ordinary character and gives -2, whatever CH holds. With CL 0 the scan code
// decides: -1 for keys that are no Alt keys of the menu, -3 for an Alt key without a node,
// otherwise the node, as 45 gives 56.
TEST_F(Menu, WhatCommResolvesAltKeys) {
  for (const Hot& h : {Hot{'a', 30, -2}, Hot{0, 2, -1}, Hot{0, 59, -1}, Hot{0, 26, -3}, Hot{0, 20, 16},
                       Hot{0, 45, 56}, Hot{0, 120, 30}, Hot{0, 129, 44}, Hot{0, 130, 57}, Hot{0, 131, 50}, Hot{0, 132, -3}}) {
    CL = h.cl;
    CH = h.ch;
    EXPECT_EQ(what_comm(), h.result) << "CL " << h.cl << " CH " << h.ch;
  }
}

}  // namespace
