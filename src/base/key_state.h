// The state of the keyboard shared by every dialogue: the last key read and
// how the last dialogue was left.
#pragma once

extern int CL, CH;  // character and scan code of the last key (ui/keys.h)
extern int IND4;    // the last dialogue was left with Esc
