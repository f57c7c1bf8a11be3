// Printer ports LPT1-LPT3 and the DOS printer handle. Each port is a sink:
// TAVO_LPTn names a file to append to or "|command" to pipe into; default
// lptN.prn in the installation directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// BIOS printer status bits (INT 17h).
enum : int {
  kLptTimeout = 0x01,
  kLptIoError = 0x08,
  kLptSelected = 0x10,
  kLptPaperOut = 0x20,
  kLptAck = 0x40,
  kLptNotBusy = 0x80,
};

// port 0..2. Status 0x90 (not busy, selected) while the sink works; an
// I/O error status once it failed.
int lpt_status(int port);
int lpt_init(int port);
// Send bytes; returns the status after the write.
int lpt_write(int port, const void* data, size_t n);
int lpt_putc(int port, uint8_t byte);
// Close all sinks (flush pipes); called at exit.
void lpt_close_all();
// The installation directory, where a port without a TAVO_LPTn sink
// appends to lptN.prn; the current directory while it is "" (the start).
// A sink opened before keeps its file until the port is initialised again.
void set_install_dir(const std::string& dir);

}  // namespace pc
