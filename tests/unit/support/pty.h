// A child process on a pseudo-terminal for the terminal front-end tests:
// start a function or the real program on a pty of a given size, read
// what it writes until a text arrives, and see the terminal's modes.
#pragma once
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ptytest {

// Reads from `fd` into `got` until `needle` appears at or after `from`, or
// `ms` pass.
inline bool read_until(int fd, std::string& got, const std::string& needle, int ms = 5000, size_t from = 0) {
  for (int waited = 0; got.find(needle, from) == std::string::npos; waited += 20) {
    if (waited > ms) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buf[8192];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return got.find(needle, from) != std::string::npos;
      got.append(buf, size_t(n));
    }
  }
  return true;
}

// Everything that arrives within `ms`.
inline void read_for(int fd, std::string& got, int ms) { read_until(fd, got, std::string(1, '\0'), ms); }

// The terminal is in raw mode (no line editing, no echo).
inline bool raw_mode(int master) {
  termios t;
  tcgetattr(master, &t);
  return !(t.c_lflag & (ICANON | ECHO));
}

// The child and the master side of its terminal; a child still running at
// the end is killed.
struct Child {
  pid_t pid = -1;
  int master = -1;
  Child() = default;
  Child(Child&& o) noexcept : pid(o.pid), master(o.master) { o.pid = -1, o.master = -1; }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
  // The raw wait status.
  int wait_status() {
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
    return st;
  }
  // The exit status, -1 when it did not exit.
  int wait_exit() {
    const int st = wait_status();
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
};

// Runs `body` (which never returns) in a child on a terminal of rows x cols
// characters and xpixel x ypixel pixels (0: not told).
inline Child start_on_pty(int rows, int cols, void (*body)(), int xpixel = 0, int ypixel = 0) {
  Child c;
  winsize ws{};
  ws.ws_row = uint16_t(rows);
  ws.ws_col = uint16_t(cols);
  ws.ws_xpixel = uint16_t(xpixel);
  ws.ws_ypixel = uint16_t(ypixel);
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    body();
    _exit(127);
  }
  return c;
}

// The real program in its terminal front end (TERM=xterm-256color) with
// the installation directory `dir`, on a 25 x 80 terminal.
inline Child start_program(const std::string& dir, int xpixel = 0, int ypixel = 0) {
  Child c;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ws.ws_xpixel = uint16_t(xpixel);
  ws.ws_ypixel = uint16_t(ypixel);
  c.pid = forkpty(&c.master, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    execl(TAVO_EXE, TAVO_EXE, "--terminal", "--dir", dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return c;
}

}  // namespace ptytest
