// The growing single-line text editor with horizontal scrolling.
#pragma once

constexpr int kStrMax = 320;  // largest buffer a text may grow to

// Grow (or shrink) *text, a buffer from the tracking allocator, to size
// bytes, filling new space with blanks and keeping a terminating zero.
// 1 on success; 0 (text unchanged) when size exceeds kStrMax or memory is
// refused.
int strealloc(char** text, int size);

// Edit *text in place on row between columns left and right. Returns the
// key that finished the edit (BIOS code: Enter 0x1C0D, Esc 0x011B, Tab
// 0x0F09, Shift-Tab 0x0F00).
int stredit(char** text, int row, int left, int right);
