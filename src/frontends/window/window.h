// The desktop window front end (SDL2): the text page drawn with a PC 8x16
// console font, the graphics frame, exact keys with shift states, speaker
// tones as audio.
#pragma once
#include "platform/frontend.h"

namespace pc {

// A window front end, or null (with a message on stderr) when no window
// can be opened. The caller owns it.
FrontEnd* make_window_frontend();

}  // namespace pc
