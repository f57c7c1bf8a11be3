// The PC keyboard as the BIOS offers it: a queue of 16-bit key codes
// (scan code * 256 + character) and the shift-key state. Front ends feed it;
// the system reads it.
#pragma once
#include <cstdint>

namespace pc {

// Shift state bits, as in the BIOS data area at 0040:0017.
enum : int {
  kShiftRight = 0x01,
  kShiftLeft = 0x02,
  kCtrl = 0x04,
  kAlt = 0x08,
};

// Non-blocking test for a waiting key (INT 16h function 1). Front ends may
// gather input here without waiting.
bool key_waiting();

// Read the next key, waiting for one (INT 16h function 0). The front end
// presents the screen before it blocks.
uint16_t read_key();

// Wait at most timeout_ms for a key; true and the key when one came.
// Used by the timed waits (messages that a key ends); never spins.
bool read_key_timeout(int timeout_ms, uint16_t& key);

// INT 16h function 2.
int shift_state();

// Front-end side: queue a key with the shift state it was typed with.
void push_key(uint16_t code, int shift = 0);
void set_shift_state(int shift);
void clear_keys();
int queued_keys();
// True when a key with this code waits in the queue (wherever it stands).
bool key_queued(uint16_t code);

}  // namespace pc
