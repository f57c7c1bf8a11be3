// The key-script front end: a headless run driven by a list of keys, with
// the screen printed where the script asks. A scripted key is handed over
// only when the program blocks for a key; polls for a waiting key see only
// the keys the script marks "pending".
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "platform/frontend.h"

namespace script {

struct Item {
  enum Kind { kKey, kType, kScreen, kAttrs, kPending, kPicture } kind = kKey;
  uint16_t code = 0;
  int shift = 0;
  std::string text;  // the characters of "type"
  int line = 0;
};

// Parse a whole script. On an unknown line: false, `error_line` its
// number and `error` a message.
bool parse_script(std::istream& in, std::vector<Item>& items, int& error_line,
                  std::string& error);

// The 25 rows of the text page as UTF-8 (trailing blanks trimmed) and a
// line "----".
void print_screen(FILE* out);
// The 25 rows of attribute bytes as 160 hex digits and a line "----".
void print_attrs(FILE* out);

// A frame of the CGA or graphics mode as 0xRRGGBB pixels; false when the
// current mode has no frame to show.
bool graphics_snapshot(int& width, int& height, std::vector<uint32_t>& rgb);
// The text page as a 640 x 400 picture: the 8x8 characters of the graphics
// library drawn 8 x 16 (each row twice), in the 16 text colours, blinking
// shown as a bright background.
void text_snapshot(int& width, int& height, std::vector<uint32_t>& rgb);
bool write_png(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb);

class ScriptFrontEnd : public pc::FrontEnd {
 public:
  ScriptFrontEnd(std::vector<Item> items, std::string out_dir, FILE* out = stdout);
  void present() override {}
  bool wait_input(int timeout_ms) override;
  void poll_input() override;

  // Called when the program waits for a key and the script has none left,
  // after the screen was printed. Default: flush and exit with status 2.
  std::function<void()> on_exhausted;

 private:
  void show_screen();
  // Writes the screen, text or graphics, as the next screenN.png.
  void show_picture();
  bool take_pending();
  std::vector<Item> items_;
  size_t next_ = 0;
  size_t typed_ = 0;  // characters of the current "type" item handed over
  std::string out_dir_;
  FILE* out_;
  int shots_ = 0;
};

}  // namespace script
