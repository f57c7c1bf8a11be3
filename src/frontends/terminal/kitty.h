// The kitty graphics protocol: the query that tells whether a terminal has
// it, and an encoder that sends a frame as a PNG image placed over a range
// of cells, replacing the picture sent before. Inside tmux the commands can
// be wrapped for its passthrough to the terminal outside.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace term {

// Asks for image 31 to be checked without showing it; a terminal with the
// protocol answers "\x1b_Gi=31;OK\x1b\\".
inline constexpr char kKittyQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";

// `seq` wrapped for tmux's passthrough: each escape doubled inside
// "\x1bPtmux;" ... "\x1b\\".
std::string tmux_wrap(const std::string& seq);

// Standard base64 with padding.
std::string base64(const std::string& data);

class KittyEncoder {
 public:
  // Chunks of base64 data in one command, as the protocol asks.
  static constexpr size_t kChunk = 4096;

  // Appends to `out` the commands that show the width x height frame of
  // palette indices over `cols` x `rows` cells from the cursor (which stays
  // put), replacing the image sent before; nothing when the frame and its
  // place equal the last one sent. With `tmux` each command is wrapped for
  // tmux's passthrough. Returns false when the frame cannot be encoded.
  bool encode(const uint8_t* pixels, int width, int height, const uint32_t palette[16], int cols,
              int rows, bool tmux, std::string& out);
  // The terminal no longer shows the last image.
  void reset();
  // Commands that take the image off the terminal (empty when none shown).
  std::string remove(bool tmux);

 private:
  bool shown_ = false;
  std::vector<uint8_t> last_;
  uint32_t last_palette_[16] = {};
  int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
};

}  // namespace term
