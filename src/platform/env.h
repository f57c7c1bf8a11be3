// The environment knobs of the platform, read once at first use.
//   TAVO_MONO=1            emulate the monochrome adapter (video mode 7)
//   TAVO_CODEPAGE=437|866  code page of the installation files
//   TAVO_DRIVES=D=/mnt/usb,E=/srv   extra drive letters
//   TAVO_LPT1..TAVO_LPT3   printer sinks (file to append to, or |command)
//   SHELL                  the command interpreter of the DOS shell
//   COLORTERM              truecolor/24bit enables 24-bit colour escapes
//   TAVO_ESC_MS            how long a lone Esc waits for a sequence (ms)
//   TAVO_GRAPH=vga|ega|cga|cgalo|herc  the graphics adapter (read at every
//                          detection, as the hardware is probed each time)
//   TAVO_TERMGFX=sixel|kitty|braille|blocks  how the terminal shows pictures
//                          (default: what the terminal answers it has)
#pragma once
#include <string>

namespace pc {

struct Env {
  bool mono = false;
  int codepage = 437;
  std::string drives;
  std::string lpt[3];
  std::string shell = "/bin/sh";
  bool truecolor = false;
  int esc_ms = 30;
  std::string termgfx;  // lower-cased TAVO_TERMGFX, "" when unset
};

const Env& env();
// Read the environment again (tests change it with setenv first).
void reload_env();

// The graphics adapter TAVO_GRAPH names, lower-cased; "" when unset.
std::string graph_adapter();

}  // namespace pc
