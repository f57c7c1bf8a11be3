// Terminal modes and the handlers that restore them.
#include "frontends/terminal/tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace term {
namespace {

// Alternate screen, kitty flags 1 (disambiguate), bracketed paste, no
// autowrap, hidden cursor, clear.
constexpr char kEnter[] = "\x1b[?1049h\x1b[>1u\x1b[?2004h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
// Pop the kitty flags, bracketed paste off, reset colours, cursor shape
// and visibility, autowrap on, back to the main screen.
constexpr char kLeave[] = "\x1b[<u\x1b[?2004l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

termios saved;
int tty_in = -1, tty_out = -1;
// While the screen is up, messages on standard output and standard error
// (the start-up messages, the printer layer's, the shell's greeting) would
// land in the middle of the picture and go with the alternate screen: they
// are kept in a temporary file and shown after the terminal is restored.
// The screen itself is written to a duplicate of standard output.
struct Held {
  int fd;              // 1 or 2
  int saved = -1;      // the terminal, while fd points at the file
  int file = -1;
};
Held held[2] = {{1}, {2}};
volatile sig_atomic_t active = 0;
int resize_pipe[2] = {-1, -1};

void write_all(int fd, const char* s, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, s, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    s += w;
    n -= size_t(w);
  }
}

void hold(Held& h) {
  if (h.saved >= 0 || !isatty(h.fd)) return;
  char name[] = "/tmp/tavo-held-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return;
  unlink(name);
  h.saved = dup(h.fd);
  if (h.saved < 0 || dup2(fd, h.fd) < 0) {
    if (h.saved >= 0) close(h.saved);
    h.saved = -1;
    close(fd);
    return;
  }
  h.file = fd;
}

// Only async-signal-safe calls: this also runs from the fatal handlers.
void release(Held& h) {
  if (h.saved < 0) return;
  dup2(h.saved, h.fd);
  close(h.saved);
  h.saved = -1;
  if (lseek(h.file, 0, SEEK_SET) == 0) {
    char buf[1024];
    ssize_t n;
    while ((n = read(h.file, buf, sizeof buf)) > 0) write_all(h.fd, buf, size_t(n));
  }
  close(h.file);
  h.file = -1;
}

void on_fatal(int sig) {
  tty_leave();
  // The default action (termination, core dump) with the terminal restored.
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_winch(int) {
  int saved_errno = errno;
  if (resize_pipe[1] >= 0) {
    char c = 1;
    (void)!write(resize_pipe[1], &c, 1);
  }
  errno = saved_errno;
}

void install_handlers() {
  static bool done = false;
  if (done) return;
  done = true;
  std::atexit(tty_leave);
  if (pipe(resize_pipe) == 0) {
    for (int fd : resize_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_fatal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGFPE, SIGBUS})
    sigaction(sig, &sa, nullptr);
  struct sigaction wa;
  std::memset(&wa, 0, sizeof wa);
  wa.sa_handler = on_winch;
  wa.sa_flags = SA_RESTART;
  sigemptyset(&wa.sa_mask);
  sigaction(SIGWINCH, &wa, nullptr);
}

}  // namespace

bool tty_enter(int in, int out) {
  if (!isatty(in)) return false;
  termios t;
  if (tcgetattr(in, &t) != 0) return false;
  if (!active) saved = t;
  install_handlers();
  tty_in = in;
  tty_out = out;
  cfmakeraw(&t);
  // Keep output post-processing off too: the writer sends explicit moves.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(in, TCSAFLUSH, &t) != 0) return false;
  active = 1;
  write_all(out, kEnter, sizeof kEnter - 1);
  // Standard output is held only when the screen is not written through it.
  if (out != 1) hold(held[0]);
  hold(held[1]);
  return true;
}

void tty_leave() {
  if (!active) return;
  active = 0;
  write_all(tty_out, kLeave, sizeof kLeave - 1);
  tcsetattr(tty_in, TCSAFLUSH, &saved);
  release(held[0]);
  release(held[1]);
}

bool tty_active() { return active != 0; }

bool tty_size(int out, int& rows, int& cols) {
  winsize ws;
  if (ioctl(out, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

bool tty_pixels(int out, int& width, int& height) {
  winsize ws;
  if (ioctl(out, TIOCGWINSZ, &ws) != 0 || ws.ws_xpixel == 0 || ws.ws_ypixel == 0) return false;
  width = ws.ws_xpixel;
  height = ws.ws_ypixel;
  return true;
}

int resize_fd() { return resize_pipe[0]; }

bool take_resize() {
  if (resize_pipe[0] < 0) return false;
  bool any = false;
  char buf[64];
  while (read(resize_pipe[0], buf, sizeof buf) > 0) any = true;
  return any;
}

}  // namespace term
