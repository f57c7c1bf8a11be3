// The interface between the platform and whichever front end shows the PC:
// the terminal, the desktop window, or the key-script runner of the tests.
#pragma once
#include <cstdint>

namespace pc {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Show what changed on the text page (or the graphics frame) since the
  // last call.
  virtual void present() = 0;
  // Block until at least one key has been pushed into the keyboard queue or
  // timeout_ms passed (-1: no time-out). Returns true when a key is queued.
  virtual bool wait_input(int timeout_ms) = 0;
  // Gather input that is already waiting, without blocking.
  virtual void poll_input() = 0;
  // Speaker tone (hz, ms); the warning bell.
  virtual void tone(int /*hz*/, int /*ms*/) {}
  // Give the real terminal to a child program (the DOS shell) and take it back.
  virtual void suspend() {}
  virtual void resume() {}
};

// The front end of this run; null in unit tests that need none (then reads
// with an empty queue return Esc, so nothing ever hangs).
void set_frontend(FrontEnd* fe);
FrontEnd* frontend();

}  // namespace pc
