// The fixed screen regions around the work area (hint line, status line),
// the working notice, the speaker tones and the timed wait of messages.
#include <cstdint>
#include <cstring>

#include "base/command_state.h"
#include "base/lexicon.h"
#include "base/paths.h"
#include "base/screen_state.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// One time unit of sound1, in milliseconds.
constexpr int kToneUnitMs = 2;

}  // namespace

void workarea_set() {
  set_window_attr(2, 1, 23, 80, 0, 7, 0);
  set_window_attr(25, 1, 25, 80, 0, 3, 0);
  d_write(visible_page(), lex(Lx::status_line), 25, 1);
  if (EACHREAD) {
    clear_text_window(visible_page(), 25, 69, 25, 80);
    d_write(visible_page(), lex(Lx::data_on_disk_status), 25, 69);
  }
  if (DUMP) d_write(visible_page(), lex(Lx::print_to_file), 25, 36);
  if (IND3) d_write(visible_page(), "\x0E", 25, 1);
  hide_cursor();
}

// The hint is centred in columns 9 to 80 and never runs past column 80.
void online_help(const char* text) {
  if (IND3) sound1(7000, 1);
  if (!text) text = "";
  int n = static_cast<int>(std::strlen(text));
  if (n > 72) n = 72;
  set_window_attr(24, 9, 24, 80, 7, 1, 0);
  char line[73];
  std::memcpy(line, text, static_cast<size_t>(n));
  line[n] = '\0';
  d_write(visible_page(), line, 24, (72 - n) / 2 + 9);
}

void wt() {
  set_window_attr(24, 1, 24, 9, 12, 1, 0);
  d_write(visible_page(), lex(Lx::hint), 24, 1);
}

void process() {
  set_window_attr(24, 1, 24, 8, 7, 1, 1);
  set_window_attr(24, 9, 24, 80, 7, 1, 0);
  d_write(visible_page(), lex(Lx::working), 24, 1);
}

void sound1(int frequency, int duration) {
  if (frequency <= 0 || duration <= 0) return;
  pc::speaker_tone(frequency, duration * kToneUnitMs);
}

// Blocks on the keyboard with a time-out; a key ends the wait and is
// discarded.
void honatick(int seconds) {
  if (seconds <= 0) return;
  uint16_t key = 0;
  pc::read_key_timeout(seconds * 1000, key);
}

void beep() {
  if (!IND3) return;
  for (int i = 0; i < 3; ++i) {
    sound1(3500, 3);
    sound1(2000, 8);
  }
}

void blah() {
  if (IND3) sound1(60, 15);
}
