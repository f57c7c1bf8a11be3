// The one key reader of the program: a key can be pushed back once and read
// again; the dialogue reader empties the type-ahead first; long computations
// poll for Esc between their passes.
#include <cstdint>

#include "base/lexicon.h"
#include "platform/keyboard.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

int last_key = 0;
bool pushed_back = false;

}  // namespace

int agetch() {
  if (pushed_back) {
    pushed_back = false;
    return last_key;
  }
  last_key = pc::read_key();
  return last_key;
}

void unagetch() { pushed_back = true; }

void erase_kb_buffer() {
  while (pc::key_waiting()) pc::read_key();
}

void keycode(int* character, int* scan) {
  erase_kb_buffer();
  const int key = agetch();
  if (character) *character = key & 0xFF;
  if (scan) *scan = (key >> 8) & 0xFF;
}

int stopit() {
  if (!pc::key_waiting()) return 0;
  const int key = agetch();
  if (((key >> 8) & 0xFF) != 1) return 0;  // not Esc: swallowed
  wt();
  if (yes_no(lex(29)) == 1) return 1;
  process();
  return 0;
}
