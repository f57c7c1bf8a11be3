// The generated config.tvo of the installation: a menu tree every command
// of the dispatch table can be reached in, laid out inside the work area.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "shell/globals.h"
#include "shell/re_data.h"
#include "shell/tavo.h"
#include "shell/vers0.h"

namespace {

// Fixture that reads the generated file into the global tables (node, win, rep, head) before each
// test, so the tests look at those globals and not at a returned object. A failed ASSERT in SetUp
// makes googletest skip the test body, so the bodies can count on filled tables.
class InstalledConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream f(std::string(TAVO_INSTALL_TREE) + "/config.tvo", std::ios::binary);
    ASSERT_TRUE(f) << "config.tvo not generated";
    bytes_.assign(std::istreambuf_iterator<char>(f), {});
    nodes_ = read_config_mem(bytes_.data(), bytes_.size());
    // The root and its four headings are nodes 0 to 4, so a usable tree has more than four nodes.
    // A refused file gives a negative number and stops here as well.
    ASSERT_GT(nodes_, 4);
    // The box count is the first number of the file.
    boxes_ = std::stoi(bytes_);
  }
  std::string bytes_;
  int nodes_ = 0;
  int boxes_ = 0;
};

TEST_F(InstalledConfig, SizesStayInsideTheTables) {
  EXPECT_LE(nodes_, kMaxNodes);
  EXPECT_LE(boxes_, kMaxBoxes);
  for (int k = 0; k < nodes_; ++k) EXPECT_LE(node[k].count, kMaxChildren) << "node " << k;
}

TEST_F(InstalledConfig, EveryCommandIsListedOnceAndReachable) {
  // A multiset keeps repeats: a command listed in two menus, or twice in one, counts 2 and fails
  // the check for exactly 1.
  std::multiset<int> listed;
  for (int k = 0; k < nodes_; ++k)
    for (int i = 0; i < node[k].count; ++i) listed.insert(node[k].children[i]);
  std::set<int> reachable;
  std::vector<int> todo = {0};
  while (!todo.empty()) {
    int n = todo.back();
    todo.pop_back();
    // A node seen before is not expanded again; without this a loop in the child lists would keep
    // the walk running for ever.
    if (!reachable.insert(n).second) continue;
    for (int i = 0; i < node[n].count; ++i) todo.push_back(node[n].children[i]);
  }
  for (const Command& c : command_table()) {
    // The second quit code has no node of its own (nodes are 0 to 59).
    if (c.code == Cmd::quit_without_node) continue;
    const int code = c.code;
    EXPECT_TRUE(is_command_code(code)) << code;
    EXPECT_EQ(listed.count(code), 1u) << "command " << code;
    EXPECT_TRUE(reachable.count(code)) << "command " << code;
    EXPECT_EQ(node[code].count, 0) << "a command opens no box: " << code;
    EXPECT_GE(node[node[code].parent].box, 0) << "command " << code << " sits in a box";
  }
  // The loop passes over the second quit code, so its number, the first one past the nodes, is
  // asked for here.
  EXPECT_TRUE(is_command_code(60));
  for (int t = 1; t <= 4; ++t) {
    EXPECT_EQ(node[0].children[t - 1], t);
    EXPECT_GE(node[t].box, 0);
  }
}

// The menu's commands are its items that open no box; each has exactly one
// row in the dispatch table, and the table has no row the menu lacks except
// the second quit code.
TEST_F(InstalledConfig, DispatchTableHasOneRowPerMenuCommand) {
  std::multiset<int> rows;
  for (const Command& c : command_table()) rows.insert(c.code);
  // The set drops the repeats that rows keeps, so the two together reveal a code with two rows.
  // The later loops compare both ways: a menu command without a row, then a row without a menu
  // command.
  const std::set<int> codes(rows.begin(), rows.end());
  for (int code : codes) EXPECT_EQ(rows.count(code), 1u) << "two rows for code " << code;

  std::set<int> menu_commands;
  for (int k = 0; k < nodes_; ++k)
    for (int i = 0; i < node[k].count; ++i)
      if (node[node[k].children[i]].count == 0) menu_commands.insert(node[k].children[i]);
  for (int code : menu_commands) EXPECT_EQ(rows.count(code), 1u) << "menu command " << code;
  for (int code : codes) {
    if (code != Cmd::quit_without_node) {
      EXPECT_EQ(menu_commands.count(code), 1u) << "row " << code;
    }
  }
  EXPECT_EQ(rows.count(Cmd::quit_without_node), 1u);
  EXPECT_GE(Cmd::quit_without_node, kMaxNodes);
}

// The root's own list is not compared, as k starts at 1. Other tests find an item's box through
// its parent, so parent has to name the node whose list holds the item.
TEST_F(InstalledConfig, ParentsMatchTheListsTheyAppearIn) {
  for (int k = 1; k < nodes_; ++k)
    for (int i = 0; i < node[k].count; ++i) EXPECT_EQ(node[node[k].children[i]].parent, k);
}

TEST_F(InstalledConfig, BoxesLieInTheWorkAreaWithRoomForTheirItems) {
  for (int k = 0; k < nodes_; ++k) {
    if (node[k].box < 0) continue;
    const MenuBox& b = win[node[k].box];
    // The box and the one-cell margin that is blanked around it.
    EXPECT_GE(b.top - 1, 2) << "node " << k;
    EXPECT_LE(b.bottom + 1, 23) << "node " << k;
    EXPECT_GE(b.left - 1, 1) << "node " << k;
    EXPECT_LE(b.right + 1, 80) << "node " << k;
    EXPECT_EQ(b.bottom - b.top + 1, node[k].count) << "one row per item, node " << k;
    for (int i = 0; i < node[k].count; ++i) {
      int c = node[k].children[i];
      // One cell stays free on each side of the text: a box from column 2 to column 20 takes up to
      // 17 characters.
      EXPECT_LE(static_cast<int>(strlen(rep[c])), b.right - b.left - 1) << "text of node " << c;
    }
  }
}

TEST_F(InstalledConfig, SubmenusOpenBesideTheirItem) {
  for (int k = 5; k < nodes_; ++k) {
    if (node[k].box < 0) continue;
    const MenuBox& b = win[node[k].box];
    const MenuBox& pb = win[node[node[k].parent].box];
    // Stays -1 when the parent does not list the node, and then no box row can match it.
    int row = -1;
    for (int i = 0; i < node[node[k].parent].count; ++i)
      if (node[node[k].parent].children[i] == k) row = pb.top + i;
    EXPECT_EQ(b.top, row) << "node " << k << " opens at the row of its item";
    // One free column between the boxes takes the arrow: a box ending in column 27 has its submenu
    // start in 29. Nodes 27 and 29 mirror this to the left.
    if (k == 27 || k == 29)
      EXPECT_EQ(b.right + 2, pb.left) << "node " << k << " opens to the left";
    else
      EXPECT_EQ(b.left - 2, pb.right) << "node " << k << " opens to the right";
  }
  // The loop skips nodes without a box, so the loss of these two left-opening boxes would
  // otherwise go unnoticed.
  EXPECT_GE(node[27].box, 0);
  EXPECT_GE(node[29].box, 0);
}

TEST_F(InstalledConfig, LettersPickOneItemPerBox) {
  for (int k = 0; k < nodes_; ++k) {
    if (node[k].box < 0) continue;
    std::set<char> seen;
    for (int i = 0; i < node[k].count; ++i) {
      const char* s = rep[node[k].children[i]];
      while (*s && !(*s >= 'A' && *s <= 'Z')) ++s;
      ASSERT_TRUE(*s) << "item without a capital letter: node " << node[k].children[i];
      EXPECT_TRUE(seen.insert(*s).second) << "letter " << *s << " twice in the box of node " << k;
    }
  }
}

TEST_F(InstalledConfig, AltKeysAreUniqueAndShownInTheirItem) {
  std::set<char> seen;
  int with_keys = 0;
  for (int k = 0; k < nodes_; ++k) {
    char l = node[k].letter;
    if (!l) continue;
    ++with_keys;
    EXPECT_TRUE(seen.insert(l).second) << "hot key " << l << " twice";
    std::string text = rep[k];
    EXPECT_EQ(text.substr(text.size() - 5), std::string("Alt-") + l) << "node " << k;
  }
  EXPECT_GE(with_keys, 20) << "the main items carry hot keys";
  make_table(nodes_);
  for (int k = 0; k < nodes_; ++k)
    if (node[k].letter) {
      // The index is the character code minus 45, the code of '-': '-' is at 0, '1' at 4, '=' at
      // 16 and 'A' at 20.
      EXPECT_EQ(LETtoMET[node[k].letter - 45], k);
    }
}

TEST_F(InstalledConfig, BarHasFourHeadingsAndLineFrames) {
  for (int t = 0; t < 4; ++t) {
    // Each heading owns 20 columns. For t = 1, index 22 is column 23 and index 39 is column 40.
    EXPECT_NE(head[t * 20 + 2], ' ') << "heading " << t + 1 << " starts at column " << t * 20 + 3;
    EXPECT_EQ(head[t * 20 + 19], ' ') << "heading " << t + 1 << " keeps column " << t * 20 + 20 << " free";
  }
  EXPECT_EQ(CORNLUP, 218);
  EXPECT_EQ(CORNRUP, 191);
  EXPECT_EQ(CORNLDN, 192);
  EXPECT_EQ(CORNRDN, 217);
  EXPECT_EQ(HBAR, 196);
  EXPECT_EQ(VBAR, 179);
  EXPECT_EQ(CROSS, 197);
}

}  // namespace
