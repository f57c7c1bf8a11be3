// The desktop window front end (SDL2): the text page drawn with a PC 8x16
// console font, the graphics frame, exact keys with shift states, speaker
// tones as audio.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/frontend.h"

namespace pc {

// A window front end, or null (with a message on stderr) when no window
// can be opened. The caller owns it.
FrontEnd* make_window_frontend();

// What the window shows now, read back from its renderer at its logical
// size (0xAARRGGBB); false when `fe` is not a window front end.
bool window_snapshot(FrontEnd* fe, std::vector<uint32_t>& pixels, int& width, int& height);
// The colour the window gives a text attribute's foreground or background.
uint32_t window_text_colour(int index);

}  // namespace pc
