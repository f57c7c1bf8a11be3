// The BIOS keyboard queue and its reads through the front end.
#include <gtest/gtest.h>

#include <vector>

#include "platform/frontend.h"
#include "platform/keyboard.h"

namespace {

// A front end that types the next of its keys on each wait, and counts.
class FakeFrontEnd : public pc::FrontEnd {
 public:
  // Keys here reach the queue only through a blocking wait, and those in waiting only through a
  // poll. A test can therefore tell by which way a key came in.
  std::vector<uint16_t> typed;       // handed over by wait_input(-1)
  std::vector<uint16_t> waiting;     // seen by poll_input
  int presents = 0, waits = 0, polls = 0, timed_waits = 0;
  void present() override { ++presents; }
  // A negative timeout is a blocking wait and hands over one key. A timed wait is counted and
  // always reports that the time ran out.
  bool wait_input(int timeout_ms) override {
    if (timeout_ms >= 0) {
      ++timed_waits;
      return false;
    }
    ++waits;
    if (typed.empty()) return false;
    // The Alt state is sent along so that a test can see it arrive with the key.
    pc::push_key(typed.front(), pc::kAlt);
    typed.erase(typed.begin());
    return true;
  }
  void poll_input() override {
    ++polls;
    for (uint16_t k : waiting) pc::push_key(k);
    waiting.clear();
  }
};

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { pc::clear_keys(); }
  void TearDown() override {
    // The fakes are locals of the test bodies and are gone by now, so the pointer to them must be
    // dropped.
    pc::set_frontend(nullptr);
    pc::clear_keys();
  }
};

TEST_F(Keyboard, WithoutFrontEndAnEmptyQueueReadsAsEsc) {
  EXPECT_FALSE(pc::key_waiting());
  // With no front end no key could ever come, so the read gives Esc (scan code 0x01, character
  // 0x1B) instead of waiting for ever.
  EXPECT_EQ(pc::read_key(), 0x011B);
  uint16_t k = 0;
  EXPECT_FALSE(pc::read_key_timeout(1000, k));
}

TEST_F(Keyboard, QueueKeepsOrderAndEachKeysShiftState) {
  pc::push_key(0x4800, pc::kShiftLeft);
  pc::push_key(0x1C0D, 0);
  EXPECT_EQ(pc::queued_keys(), 2);
  EXPECT_TRUE(pc::key_waiting());
  EXPECT_EQ(pc::read_key(), 0x4800);
  // The shift state is the one stored with the key last read, not that of the newest key in the
  // queue.
  EXPECT_EQ(pc::shift_state(), pc::kShiftLeft);
  EXPECT_EQ(pc::read_key(), 0x1C0D);
  EXPECT_EQ(pc::shift_state(), 0);
  EXPECT_EQ(pc::queued_keys(), 0);
}

TEST_F(Keyboard, BlockingReadPresentsThenWaitsInTheFrontEnd) {
  FakeFrontEnd fe;
  fe.typed = {0x2D00};
  pc::set_frontend(&fe);
  EXPECT_EQ(pc::read_key(), 0x2D00);
  EXPECT_EQ(pc::shift_state(), pc::kAlt);
  EXPECT_EQ(fe.presents, 1);
  EXPECT_EQ(fe.waits, 1);
}

TEST_F(Keyboard, BlockingReadDoesNotPresentWhenAKeyIsQueued) {
  FakeFrontEnd fe;
  pc::set_frontend(&fe);
  pc::push_key(0x011B);
  EXPECT_EQ(pc::read_key(), 0x011B);
  EXPECT_EQ(fe.presents, 0);
}

TEST_F(Keyboard, KeyWaitingPollsAndNeverWaits) {
  FakeFrontEnd fe;
  fe.typed = {0x1C0D};
  pc::set_frontend(&fe);
  // typed holds a key, but only a wait would deliver it; the answer false shows that none took
  // place.
  EXPECT_FALSE(pc::key_waiting());
  EXPECT_EQ(fe.polls, 1);
  EXPECT_EQ(fe.waits, 0);
  fe.waiting = {0x011B};
  EXPECT_TRUE(pc::key_waiting());
  EXPECT_EQ(pc::read_key(), 0x011B);
}

TEST_F(Keyboard, TimedReadUsesOneTimedWait) {
  FakeFrontEnd fe;
  pc::set_frontend(&fe);
  uint16_t k = 0;
  EXPECT_FALSE(pc::read_key_timeout(5000, k));
  EXPECT_EQ(fe.timed_waits, 1);
  EXPECT_EQ(fe.waits, 0);
  fe.waiting = {0x3920};
  // The fake's timed wait brings no key, so success here means that the read polled.
  EXPECT_TRUE(pc::read_key_timeout(5000, k));
  EXPECT_EQ(k, 0x3920);
}

}  // namespace
