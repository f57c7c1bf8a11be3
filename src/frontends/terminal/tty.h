// The real terminal: raw mode, alternate screen, the kitty keyboard flags,
// and its restoration on every way out (normal exit, termination signals,
// crashes), plus the resize notification.
#pragma once

namespace term {

// Take the terminal on fd `in`/`out`: raw mode, alternate screen, cursor
// hidden, no autowrap, kitty keyboard flags pushed. False when `in` is not
// a terminal. Installs the signal and exit handlers once.
bool tty_enter(int in, int out);
// Give the terminal back as it was. Safe to call twice and from a signal
// handler.
void tty_leave();
bool tty_active();

// The size of the terminal.
bool tty_size(int out, int& rows, int& cols);
// The size of its text area in pixels; false when the terminal does not
// tell.
bool tty_pixels(int out, int& width, int& height);

// Read end of a pipe that becomes readable after SIGWINCH; take_resize()
// empties it and says whether a resize came.
int resize_fd();
bool take_resize();

}  // namespace term
