// The one key reader of the program: a key can be pushed back once and read
// again; every key typed reaches the dialogues in order (a paste or a burst
// of arrows is not lost), type-ahead is emptied only when a warning or a
// question appears; long computations poll for Esc between their passes.
#include <cstdint>

#include "base/lexicon.h"
#include "platform/keyboard.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

int last_key = 0;
bool pushed_back = false;
bool quit_asked = false;

constexpr int kCtrlC = 0x2E03, kAltX = 0x2D00;

}  // namespace

int agetch() {
  if (pushed_back) {
    pushed_back = false;
    return last_key;
  }
  last_key = pc::read_key();
  // Ctrl-C asks whether to quit, as Alt-X does everywhere; while that
  // question is asked it stays Ctrl-C, which answers no.
  if (last_key == kCtrlC && !quit_asked) last_key = kAltX;
  return last_key;
}

void set_quit_asked(bool asked) { quit_asked = asked; }

void unagetch() { pushed_back = true; }

void erase_kb_buffer() {
  while (pc::key_waiting()) pc::read_key();
}

void keycode(int* character, int* scan) {
  const int key = agetch();
  if (character) *character = key & 0xFF;
  if (scan) *scan = (key >> 8) & 0xFF;
}

int stopit() {
  // Keys typed during the computation wait for the next dialogue; only an
  // Esc among them stops it (the question then empties the type-ahead).
  if (!pc::key_waiting() || !pc::key_queued(0x011B)) return 0;
  wt();
  if (yes_no(lex(Lx::stop_computation)) == 1) return 1;
  process();
  return 0;
}
