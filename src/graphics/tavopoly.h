// tavopoly: the frame operations of the polygon charts that the
// three-dimensional chart shares: the vertical caption band and the scale.
#pragma once

// Vertical caption band at the left edge, from y = 2*h2 + h2/2 + 7 down to
// devmax_y - 2*h1 - h2 - 1, h2/4 + h2 wide, the text in font2 written
// upwards against its right edge and centred on its height. -1 (nothing
// drawn) when the band holds 10 or fewer, or more than 130, characters.
int out_vert(const char* text, int colour, int fillcolour);

// Scale values between min and max: at most 15 multiples of a round step
// (0.1, 0.5 or 1 times a power of ten), followed by a 0; `n` gets their
// number. `ticks` has room for 16 values. -1 when max - min is not positive.
int defscarr(double min, double max, double* ticks, int* n);
