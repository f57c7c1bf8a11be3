// Sixel graphics on terminals that have them: finding out whether the
// terminal does (its device attributes and cell size), fitting a picture
// into its cells, and an encoder (libsixel) that resends only the bands of
// a picture that changed since the last frame it sent.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace term {

// True when the program was built with libsixel.
bool sixel_built();

// What the terminal said about itself.
struct TerminalAnswers {
  bool answered = false;  // the device attributes reply came
  bool sixel = false;     // it lists attribute 4 (sixel graphics)
  bool kitty = false;     // it answered the kitty graphics query with OK
  int cell_w = 0, cell_h = 0;  // pixels of a cell, 0 when not reported
};

// The queries: the cell size (xterm window report 16), the kitty graphics
// query (image 31, checked and not shown), then the primary device
// attributes, which every terminal answers, so its reply comes last.
inline constexpr char kTerminalQuery[] =
    "\x1b[16t\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

// Removes the complete replies to the queries from `input` and records
// them in `a`; every other byte (keys typed meanwhile, an unfinished
// sequence) stays in `input` in order.
void take_answers(std::string& input, TerminalAnswers& a);

// Sends the queries on `out` and reads the replies from `in` for at most
// `timeout_ms`: a terminal that stays silent has no sixel. Bytes that are not
// replies are appended to `keys` for the key decoder. With `tmux_passthrough`
// the kitty query goes through tmux to the terminal outside, whose reply may
// come after tmux's own device attributes.
TerminalAnswers ask_terminal(int in, int out, int timeout_ms, std::string& keys,
                             bool tmux_passthrough = false);

// Where a picture goes on a terminal of rows x cols cells of cw x ch
// pixels: its size in pixels (4:3, at most twice 640 wide, shown 1:1 when
// 640x480 fits) and its top-left cell, centred, with the last row kept
// free so the terminal never scrolls. Width 0 when nothing fits.
struct PicturePlace {
  int width = 0, height = 0;
  int row = 0, col = 0;  // from 0
  bool operator==(const PicturePlace& o) const {
    return width == o.width && height == o.height && row == o.row && col == o.col;
  }
};
PicturePlace place_picture(int rows, int cols, int cw, int ch);

// Nearest-neighbour scaling of an indexed image (indices masked to 0-15).
void scale_indexed(const uint8_t* src, int sw, int sh, int dw, int dh, std::vector<uint8_t>& dst);

// The sixel encoder. A frame is sent as one sixel image in which pixels
// without data keep what the terminal shows; bands that equal the last
// frame sent are skipped with graphics new lines only.
class SixelEncoder {
 public:
  static constexpr int kBandHeight = 48;  // eight sixel rows

  SixelEncoder();
  ~SixelEncoder();
  SixelEncoder(const SixelEncoder&) = delete;
  SixelEncoder& operator=(const SixelEncoder&) = delete;

  // Appends to `out` the image of the width x height frame of palette
  // indices 0-15 with its 16 colours (0xRRGGBB), holding only the bands
  // that changed (every band after reset(), or when the size or palette
  // changed). Returns the number of bands sent (0: nothing appended), or -1
  // when the library fails (nothing appended).
  int encode(const uint8_t* pixels, int width, int height, const uint32_t palette[16],
             std::string& out);
  // The terminal no longer shows the last frame.
  void reset();

 private:
  struct Lib;
  std::unique_ptr<Lib> lib_;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> last_;
  uint32_t last_palette_[16] = {};
  std::vector<uint8_t> band_;  // scratch copy handed to the library
};

}  // namespace term
