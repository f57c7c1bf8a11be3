// The key reader: push-back, flushing of type-ahead before a dialogue key,
// and the stop poll of long computations.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;

TEST_F(UiTest, PushedBackKeyIsReadOnceMore) {
  script({ch('a'), ch('b')});
  EXPECT_EQ(agetch(), 'a');
  unagetch();
  EXPECT_EQ(agetch(), 'a');
  EXPECT_EQ(agetch(), 'b');
  EXPECT_EQ(fe.screens.size(), 2u);  // two real reads
}

TEST_F(UiTest, KeycodeSplitsAndDropsTypeAhead) {
  struct Case {
    uint16_t key;
    int character, scan;
  } cases[] = {
      {kEnter, 13, 28}, {kF1, 0, 59}, {uint16_t(45 << 8), 0, 45}, {ch('z'), 'z', 0}, {kEsc, 27, 1},
  };
  for (const Case& c : cases) {
    pc::push_key(ch('!'));  // typed before the dialogue appeared
    pc::push_key(ch('?'));
    script({c.key});
    int character = -1, scan = -1;
    keycode(&character, &scan);
    EXPECT_EQ(character, c.character) << std::hex << c.key;
    EXPECT_EQ(scan, c.scan) << std::hex << c.key;
    EXPECT_EQ(pc::queued_keys(), 0);
  }
}

TEST_F(UiTest, StopPollWithoutAKeyGoesOnAtOnce) {
  script({ch('k')});
  EXPECT_EQ(stopit(), 0);
  EXPECT_TRUE(fe.screens.empty());
  EXPECT_EQ(fe.keys.size(), 1u);
}

// A key other than Esc during a computation is swallowed and does not
// reach the next dialogue.
TEST_F(UiTest, StopPollSwallowsOtherKeys) {
  pc::push_key(ch('q'));
  EXPECT_EQ(stopit(), 0);
  EXPECT_EQ(pc::queued_keys(), 0);
  script({ch('r')});
  EXPECT_EQ(ifsmth(-1, " "), 1);
  EXPECT_EQ(CL, 'r');
}

TEST_F(UiTest, StopPollAsksOnEsc) {
  struct Case {
    uint16_t answer;
    int result;
  } cases[] = {{kEnter, 1}, {ch('y'), 1}, {ch('n'), 0}, {kEsc, 0}, {kF10, 0}};
  for (const Case& c : cases) {
    fe.screens.clear();
    set_window_attr(24, 1, 24, 80, 7, 1, 0);
    pc::push_key(kEsc);
    script({c.answer});
    EXPECT_EQ(stopit(), c.result) << std::hex << c.answer;
    ASSERT_EQ(fe.screens.size(), 1u);
    EXPECT_EQ(text_of(fe.screens[0], 12, 30, 50), "Stop the computation?");
    if (c.result == 0) {
      EXPECT_EQ(text(24, 1, 7), "WORKING") << std::hex << c.answer;
    }
  }
}

}  // namespace
