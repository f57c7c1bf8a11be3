// The block-structure command end to end with scripted keys: blocks of
// two variables kept as the ready-made table, the objects lost by the
// blanking, the warning of a threshold that cannot separate blocks, the
// quasi-block ordering of the ready-made table, and memory refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/blockrev.h"
#include "hypot_fixture.h"
#include "shell/commands.h"

namespace {

using namespace uitest;
constexpr int M = IMISVAL;
constexpr uint16_t kF10k = 0x4400;

uitest::LexEntries block_entries() {
  auto e = hyptest::entries();
  const uitest::LexEntries more = {
      {Lx::please_wait, "WAIT"},
      {Lx::leave, "Leave"},
      {Lx::f4_format_f6_chart_esc_back, "TABLE KEYS"},
      {Lx::press_any_key_to_go_on, "ANY KEY"},
      {Lx::reveal_blocks, "Reveal"},
      {Lx::order_by_quasi_blocks, "Quasi"},
      {Lx::threshold, "Threshold:"},
      {Lx::type_threshold_for_high_cells, "TYPE T"},
      {Lx::searching_blocks_esc_stop, "SEARCHING"},
      {Lx::threshold_cannot_separate, "CANNOT SEPARATE"},
      {Lx::new_threshold, "New threshold"},
      {Lx::quasi_block_ordering_threshold, "Quasi with it"},
      {Lx::number_of_blocks, "Blocks: "},
      {Lx::nothing_is_left_to_analyse, "NOTHING LEFT"},
      {Lx::only_one_block, "ONE BLOCK"},
      {Lx::cells_lost_by_ordering, " LOST"},
      {Lx::key_not_allowed_here, "BAD NUMBER"}};
  e.insert(more.begin(), more.end());
  return e;
}

class BlockCommand : public hyptest::CommandTest {
 protected:
  FakeLexicon lexicon3{block_entries()};
  int run() {
    MET = 19;
    return blockrev();
  }
  // Keys that type a threshold into the box.
  void threshold(const char* t) {
    for (const char* p = t; *p; ++p) script({ch(*p)});
    script({kEnter});
  }
  // Row 12 at every timed wait (the block count stays there for one).
  std::string notices;
  void SetUp() override {
    CommandTest::SetUp();
    fe.on_timed_wait = [this] { notices += text(12) + "|"; };
  }
  bool noticed(const std::string& s) const { return notices.find(s) != std::string::npos; }
};

TEST_F(BlockCommand, CrossedBlocksOfTwoVariablesAreKept) {
  vars_of_table(2, 2, {0, 5, 5, 0});
  script({ch('+'), kEnter, kEnter});  // both variables, past the table
  threshold("1");
  script({kEnter, kEnter, ch('y')});  // block revealing, close, keep
  EXPECT_EQ(run(), 19);
  EXPECT_TRUE(noticed("Blocks: 2"));
  ASSERT_EQ(IND5, 1);
  ASSERT_EQ(ROWS, 2);
  ASSERT_EQ(COLUMNS, 2);
  EXPECT_EQ(std::vector<double>(MATR, MATR + 4), (std::vector<double>{5, 0, 0, 5}));
  EXPECT_STREQ(RNAMES, "C0");
  EXPECT_STREQ(CNAMES, "C1");  // the columns were exchanged
  EXPECT_STREQ(CNAMES + 13, "C0");
}

TEST_F(BlockCommand, ObjectsInLowCellsAreCountedAsLost) {
  // 3 x 3 counts with two blocks at threshold 3; three objects in cells
  // below it.
  vars_of_table(3, 3, {6, 0, 2, 0, 4, 1, 3, 0, 0});
  script({ch('+'), kEnter, kEnter});
  threshold("3");
  script({kEnter, kEnter, ch('n')});
  EXPECT_EQ(run(), 19);
  EXPECT_TRUE(seen("3 LOST"));
  EXPECT_FALSE(IND5);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(BlockCommand, AFullRowCannotSeparateBlocks) {
  vars_of_table(2, 3, {5, 4, 6, 0, 4, 0});
  script({ch('+'), kEnter, kEnter});
  threshold("1");
  // Block revealing; the warning; then leave through its choices.
  script({kEnter, kEnter, kDown, kDown, kEnter});
  EXPECT_EQ(run(), 19);
  EXPECT_TRUE(seen("CANNOT SEPARATE"));
  EXPECT_FALSE(noticed("Blocks:"));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(BlockCommand, BadThresholdIsAskedAgain) {
  vars_of_table(2, 2, {0, 5, 5, 0});
  script({ch('+'), kEnter, kEnter});
  threshold("1-2");
  threshold("1");
  script({kEnter, kEnter, ch('n')});
  EXPECT_EQ(run(), 19);
  EXPECT_TRUE(seen("BAD NUMBER"));
  EXPECT_TRUE(noticed("Blocks: 2"));
}

TEST_F(BlockCommand, QuasiBlocksOfTheReadyMadeTableTransposed) {
  // 3 x 2 ready-made table: turned to 2 x 3 before the ordering.
  make_table(3, 2, {0, 9, 8, 0, 0, 7});
  script({kEnter, kEnter});  // the table entry, past the viewer
  threshold("1");
  script({kDown, kEnter, kEnter, ch('y')});  // quasi-blocks, close, keep
  EXPECT_EQ(run(), 19);
  ASSERT_EQ(ROWS, 2);
  ASSERT_EQ(COLUMNS, 3);
  // The mass ends in the band i <= j <= i + 1, nothing lost.
  EXPECT_EQ(MATR[2], 0);
  EXPECT_EQ(MATR[3], 0);
  double sum = 0;
  for (int k = 0; k < 6; ++k) sum += MATR[k];
  EXPECT_EQ(sum, 24);
  drop_table();
}

TEST_F(BlockCommand, EscBacksOutStepByStep) {
  vars_of_table(2, 2, {0, 5, 5, 0});
  // Esc in the threshold goes back to the table; Esc there leaves.
  script({ch('+'), kEnter, kEnter, kEsc, kEsc});
  EXPECT_EQ(run(), 19);
  // F10 in the threshold leaves the command.
  fe.keys.clear();
  script({ch('+'), kEnter, kEnter, kF10k});
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(BlockCommand, AVariableWithoutCategoriesIsRefused) {
  vars.add_cat("EMPTY", 0, {M, M, M});
  vars.add_cat("OTHER", 2, {0, 1, 0});
  script({ch('+'), kEnter, kEnter, kEsc});  // the refusal, then Esc in the list
  EXPECT_EQ(run(), 19);
  EXPECT_TRUE(seen("NOTHING LEFT"));
  EXPECT_FALSE(seen("TABLE KEYS"));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(BlockCommand, EveryMemoryRefusalIsSurvived) {
  for (long n = 1; n <= 40; ++n) {
    SCOPED_TRACE("refusal " + std::to_string(n));
    ActiveVars fresh;
    fe.keys.clear();
    vars_of_table(fresh, 2, 2, {0, 5, 5, 0});
    script({ch('+'), kEnter, kEnter, ch('1'), kEnter, kEnter, kEnter, ch('n')});
    const long before = alloc_requests();
    alloc_fail_at(n);
    const int r = run();
    alloc_fail_at(0);
    EXPECT_TRUE(r == 19 || r == 0);
    EXPECT_EQ(alloc_live_blocks(), live);
    if (alloc_requests() - before < n) break;
  }
}

}  // namespace
