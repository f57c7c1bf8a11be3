// Pictures on a text terminal: an RGB image drawn with upper half blocks
// (two pixels a cell, top in the foreground colour, bottom in the
// background), scaled to fit with the 4:3 shape of a PC screen.
#pragma once
#include <cstdint>
#include <vector>

#include "frontends/terminal/braille.h"
#include "frontends/terminal/display.h"

namespace term {

// Draw the width x height image of 0xRRGGBB pixels into `d`, centred, the
// rest black. Colours are 24-bit when `truecolor`, else the nearest of the
// PC's 16. Returns the cells the image took.
CellGrid draw_image(DisplayBuffer& d, int width, int height, const std::vector<uint32_t>& rgb,
                    bool truecolor);

}  // namespace term
