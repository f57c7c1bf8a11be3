// The BIOS keyboard: a queue of key codes with the shift state each was
// typed with. Reads present the screen through the front end and block in
// it; with no front end an empty queue reads as Esc, so nothing hangs.
#include "platform/keyboard.h"

#include <deque>

#include "platform/frontend.h"

namespace pc {
namespace {

struct QueuedKey {
  uint16_t code;
  int shift;
};

struct Keyboard {
  std::deque<QueuedKey> queue;
  int shift = 0;
};

Keyboard& kb() {
  static Keyboard k;
  return k;
}

uint16_t pop() {
  Keyboard& k = kb();
  QueuedKey q = k.queue.front();
  k.queue.pop_front();
  k.shift = q.shift;
  return q.code;
}

constexpr uint16_t kEsc = 0x011B;

}  // namespace

bool key_waiting() {
  if (!kb().queue.empty()) return true;
  if (FrontEnd* fe = frontend()) fe->poll_input();
  return !kb().queue.empty();
}

uint16_t read_key() {
  for (;;) {
    if (!kb().queue.empty()) return pop();
    FrontEnd* fe = frontend();
    if (!fe) return kEsc;
    fe->present();
    fe->wait_input(-1);
  }
}

bool read_key_timeout(int timeout_ms, uint16_t& key) {
  if (kb().queue.empty()) {
    FrontEnd* fe = frontend();
    if (!fe) return false;
    fe->poll_input();
    if (kb().queue.empty()) {
      fe->present();
      // The front end waits out the time itself (a script answers at once).
      fe->wait_input(timeout_ms < 0 ? 0 : timeout_ms);
      if (kb().queue.empty()) return false;
    }
  }
  key = pop();
  return true;
}

int shift_state() { return kb().shift; }

void push_key(uint16_t code, int shift) { kb().queue.push_back({code, shift}); }

void set_shift_state(int shift) { kb().shift = shift; }

void clear_keys() {
  kb().queue.clear();
  kb().shift = 0;
}

int queued_keys() { return int(kb().queue.size()); }

bool key_queued(uint16_t code) {
  for (const QueuedKey& q : kb().queue)
    if (q.code == code) return true;
  return false;
}

}  // namespace pc
