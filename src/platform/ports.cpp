// Printer ports LPT1-LPT3 as sinks: a file appended to, or a command the
// bytes are piped into. A sink opens at the first byte; once it fails the
// port reports an I/O error until it is initialised again.
#include "platform/ports.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/env.h"

namespace pc {
namespace {

constexpr int kReady = kLptNotBusy | kLptSelected;                // 0x90
constexpr int kFailed = kLptSelected | kLptIoError | kLptTimeout;  // 0x19

struct Port {
  FILE* fp = nullptr;
  bool pipe = false;
  bool failed = false;
};

Port ports[3];
std::string install_dir;

void close_port(Port& p) {
  if (!p.fp) return;
  int rc = p.pipe ? pclose(p.fp) : std::fclose(p.fp);
  if (rc != 0) p.failed = true;
  p.fp = nullptr;
}

bool open_port(int n) {
  Port& p = ports[n];
  if (p.fp) return true;
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(lpt_close_all);
  }
  std::string target = env().lpt[n];
  if (!target.empty() && target[0] == '|') {
    // A printer command that exits early must not kill the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(nullptr);
    p.fp = popen(target.c_str() + 1, "w");
    p.pipe = true;
  } else {
    if (target.empty()) {
      const std::string dir = install_dir.empty() ? "." : install_dir;
      target = join(dir, "lpt" + std::to_string(n + 1) + ".prn");
    }
    p.fp = std::fopen(target.c_str(), "ab");
    p.pipe = false;
  }
  if (!p.fp) p.failed = true;
  return p.fp != nullptr;
}

bool valid(int port) { return port >= 0 && port < 3; }

}  // namespace

int lpt_status(int port) {
  if (!valid(port)) return kFailed;
  return ports[port].failed ? kFailed : kReady;
}

int lpt_init(int port) {
  if (!valid(port)) return kFailed;
  Port& p = ports[port];
  close_port(p);
  p.failed = false;
  return kReady;
}

int lpt_write(int port, const void* data, size_t n) {
  if (!valid(port)) return kFailed;
  Port& p = ports[port];
  if (p.failed) return kFailed;
  if (n == 0) return kReady;
  if (!open_port(port)) return kFailed;
  if (std::fwrite(data, 1, n, p.fp) != n || std::fflush(p.fp) != 0) {
    p.failed = true;
    return kFailed;
  }
  return kReady;
}

int lpt_putc(int port, uint8_t byte) { return lpt_write(port, &byte, 1); }

void lpt_close_all() {
  for (Port& p : ports) close_port(p);
}

void set_install_dir(const std::string& dir) { install_dir = dir; }

}  // namespace pc
