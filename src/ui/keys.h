// The one key reader of the program, with push-back, buffer flushing, the
// menu's key splitter and the stop poll of long computations.
#pragma once

// The codes keycode() gives a key: its character (CL) when it has one, else
// 0 and the BIOS scan code of the key (CH). The two sets overlap (15 is
// Ctrl+O as a character and Shift+Tab as a scan code), so each has its own
// enum: compare a Char with CL and a Scan with CH.
namespace key {
enum Char : int {
  kCtrlA = 1, kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kCtrlF = 6, kBackspace = 8, kTab = 9,
  kEnter = 13, kCtrlN = 14, kCtrlO = 15, kCtrlP = 16, kCtrlR = 18, kCtrlS = 19, kCtrlY = 25,
  kEsc = 27, kSpace = 32,
};
enum Scan : int {
  kShiftTab = 15, kAltU = 22, kAltI = 23, kAltO = 24, kAltP = 25, kAltD = 32, kAltX = 45,
  kAltB = 48, kAltM = 50,
  kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68,
  kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80, kPgDn = 81,
  kIns = 82, kDel = 83,
  kShiftF6 = 89, kCtrlF1 = 94, kAltF1 = 104,
  kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlHome = 119,
  kAlt2 = 121, kAlt7 = 126,
};
}  // namespace key

int agetch();
void unagetch();
void erase_kb_buffer();
void keycode(int* character, int* scan);
int stopit();
// Set while the quit question is asked: Ctrl-C then answers it with no
// instead of asking again.
void set_quit_asked(bool asked);
