// The shared state of the program: the owners' headers in base/ (keys,
// screen, lexicon, command loop, paths) and the menu tables the shell reads
// from config.tvo. New code includes the base/ header it needs.
#pragma once
#include <cstdint>

#include "base/command_state.h"
#include "base/key_state.h"
#include "base/lexicon.h"
#include "base/paths.h"
#include "base/screen_state.h"

// Menu tables (filled from config.tvo).
struct MenuBox {
  int16_t top, left, bottom, right, fg, bg, blink;
};
struct MenuNode {
  int16_t reserved1, reserved2;
  int16_t box;     // index into win, -1 for none
  int16_t parent;  // node number
  int16_t count;   // number of children, at most 10
  int16_t* children;  // row of bufdet
  char letter;     // hot-key letter, 0 for none
};
constexpr int kMaxBoxes = 20;
constexpr int kMaxNodes = 60;
constexpr int kMaxChildren = 10;
extern MenuBox win[kMaxBoxes];
extern MenuNode node[kMaxNodes];
extern char rep[kMaxNodes][40];
extern int16_t bufdet[kMaxNodes][kMaxChildren];
extern char head[81];
extern int NODES;  // number of nodes read from config.tvo
extern int16_t LETtoMET[128];
