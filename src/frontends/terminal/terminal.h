// The terminal front end: the text page (or the picture of a graphics
// mode) on a real terminal, keys decoded from its input.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontends/terminal/ansi.h"
#include "frontends/terminal/display.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/keydecode.h"
#include "frontends/terminal/sixel.h"
#include "platform/frontend.h"

namespace term {

// How pictures are shown: sixel or kitty images, or characters (Braille
// dots, or the half blocks of the start-up picture).
enum class Pictures { kSixel, kKitty, kBraille, kBlocks };

// The way TAVO_TERMGFX (lower-cased; "" when unset) and the terminal's
// answers choose: a forced way where it can work at all (sixel needs
// libsixel, kitty libpng), else sixel when the terminal has it, kitty when
// it answered (through tmux only with its passthrough allowed), else Braille.
Pictures choose_pictures(const std::string& forced, const TerminalAnswers& a, bool in_tmux,
                         bool passthrough);

class TerminalFrontEnd : public pc::FrontEnd {
 public:
  TerminalFrontEnd(int in_fd, int out_fd);
  ~TerminalFrontEnd() override;
  // Take the terminal; false when `in_fd` is not one.
  bool start();

  void present() override;
  bool wait_input(int timeout_ms) override;
  void poll_input() override;
  void tone(int hz, int ms) override;
  void suspend() override;
  void resume() override;

 private:
  void check_size();
  void compose();
  void compose_text();
  void compose_picture();
  void compose_too_small();
  // Show the indexed picture as sixel; false when it cannot be.
  bool compose_sixel(const uint8_t* pixels, int width, int height, const uint32_t palette[16]);
  // Take a sixel picture off the terminal; the text is drawn anew.
  void drop_sixel();
  // Show the picture as a kitty image; false when it cannot be.
  bool compose_kitty(const uint8_t* pixels, int width, int height, const uint32_t palette[16]);
  void drop_kitty();
  // Characters: Braille dots (or half blocks) with the text layer on top.
  void compose_characters(const uint8_t* pixels, int width, int height, const uint32_t palette[16],
                          bool cga);
  void send();
  // Read what the terminal has; true when bytes came.
  bool read_input();
  [[noreturn]] void terminal_gone();
  void stop_for_shell();
  void deliver(std::vector<DecodedKey>& keys);

  int in_, out_;
  bool started_ = false;
  int rows_ = 0, cols_ = 0;
  DisplayBuffer display_;
  std::string bytes_;
  AnsiWriter writer_;
  KeyDecoder decoder_;
  int64_t pending_since_ = 0;  // when the decoder started waiting (ms)
  int64_t last_bell_ = -1000000;

  // What the display shows, to redo only what changed.
  int shown_mode_ = -1;
  bool too_small_ = false;
  std::vector<uint8_t> shown_page_;
  std::vector<uint8_t> shown_picture_;
  bool cursor_shown_ = false;
  int cursor_row_ = -1, cursor_col_ = -1, cursor_block_ = -1;

  // Sixel graphics, when the terminal answered that it has them and the
  // size of its cells is known.
  bool sixel_ = false;
  TerminalAnswers answers_;
  int cell_w_ = 0, cell_h_ = 0;
  std::unique_ptr<SixelEncoder> encoder_;
  bool sixel_shown_ = false;  // the terminal shows a sixel picture
  PicturePlace sixel_place_;
  std::vector<uint8_t> scaled_;

  Pictures pictures_ = Pictures::kBraille;
  bool tmux_ = false;  // kitty commands go through tmux's passthrough
  KittyEncoder kitty_;
  bool kitty_shown_ = false;
  PicturePlace kitty_place_;
  std::vector<uint32_t> hidden_;  // pixels of the text shown as characters
};

}  // namespace term

// The terminal front end on standard input and output; null when they are
// not a terminal.
pc::FrontEnd* make_terminal_frontend();
