// The key reader: push-back, every key typed ahead read in order, type-ahead
// dropped when a message or question appears, and the stop poll.
#include <gtest/gtest.h>

#include <vector>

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

TEST_F(UiTest, KeycodeSplitsTheKey) {
  struct Case {
    uint16_t key;
    int character, scan;
  } cases[] = {
      {kEnter, 13, 28}, {kF1, 0, 59}, {uint16_t(45 << 8), 0, 45}, {ch('z'), 'z', 0}, {kEsc, 27, 1},
  };
  for (const Case& c : cases) {
    script({c.key});
    int character = -1, scan = -1;
    keycode(&character, &scan);
    EXPECT_EQ(character, c.character) << std::hex << c.key;
    EXPECT_EQ(scan, c.scan) << std::hex << c.key;
  }
}

// A paste or a burst of arrows brings many keys at once: every one of them
// reaches the dialogue, in order.
TEST_F(UiTest, KeysTypedAheadAreAllRead) {
  for (uint16_t k : {ch('d'), ch('a'), kDown, kDown, kEnter}) pc::push_key(k);
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) {
    int character = -1, scan = -1;
    keycode(&character, &scan);
    got.push_back(scan << 8 | character);
  }
  EXPECT_EQ(got, (std::vector<int>{'d', 'a', kDown, kDown, kEnter}));
  EXPECT_TRUE(fe.screens.empty());  // nothing had to be waited for
}

// Type-ahead goes only when a message or a question appears: a key typed
// before the question cannot answer it.
TEST_F(UiTest, WarningsAndQuestionsDropTypeAhead) {
  pc::push_key(ch('y'));
  script({ch('n')});
  EXPECT_EQ(yes_no("Save?"), 0);
  pc::push_key(ch('n'));
  script({ch('y')});
  EXPECT_EQ(no_yes("Save?"), 1);
  pc::push_key(ch('q'));
  warn1("Gone", 2);
  EXPECT_EQ(pc::queued_keys(), 0);
  pc::push_key(ch('q'));
  warn("Stays");
  EXPECT_EQ(pc::queued_keys(), 0);
  script({ch('r')});
  EXPECT_EQ(ifsmth(-1, " "), 1);
  EXPECT_EQ(CL, 'r');
}

// Ctrl-C asks to quit as Alt-X does; while the quit question is asked it
// stays Ctrl-C, and in any question it never says yes: it counts as Esc.
TEST_F(UiTest, CtrlCIsAltXExceptWhileQuitIsAsked) {
  constexpr uint16_t kCtrlC = 0x2E03, kAltX = 0x2D00;
  script({kCtrlC});
  EXPECT_EQ(agetch(), kAltX);
  set_quit_asked(true);
  script({kCtrlC});
  EXPECT_EQ(agetch(), kCtrlC);
  script({kCtrlC});
  EXPECT_EQ(yes_no("Quit?"), 27);
  set_quit_asked(false);
}

TEST_F(UiTest, StopPollWithoutAKeyGoesOnAtOnce) {
  script({ch('k')});
  EXPECT_EQ(stopit(), 0);
  EXPECT_TRUE(fe.screens.empty());
  EXPECT_EQ(fe.keys.size(), 1u);
}

// Keys typed during a computation wait for the next dialogue; an Esc among
// them asks to stop.
TEST_F(UiTest, StopPollKeepsOtherKeys) {
  pc::push_key(ch('q'));
  EXPECT_EQ(stopit(), 0);
  EXPECT_EQ(pc::queued_keys(), 1);
  EXPECT_TRUE(fe.screens.empty());
  EXPECT_EQ(ifsmth(-1, " "), 1);
  EXPECT_EQ(CL, 'q');
  pc::push_key(ch('q'));
  pc::push_key(kEsc);
  script({ch('y')});
  EXPECT_EQ(stopit(), 1);
  EXPECT_EQ(pc::queued_keys(), 0);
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
