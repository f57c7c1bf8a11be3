// Decoding of terminal input to BIOS key codes with shift states: plain
// and control characters, UTF-8 (through the code page), xterm CSI/SS3
// sequences with modifiers, the Linux console's function keys, the kitty
// keyboard protocol (CSI u), Esc-prefixed Alt keys, and bracketed paste
// (pasted text arrives as typed characters only).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace term {

struct DecodedKey {
  uint16_t code;
  int shift;  // BIOS shift-state bits
  bool operator==(const DecodedKey& o) const { return code == o.code && shift == o.shift; }
};

class KeyDecoder {
 public:
  // Decode the bytes; complete keys are appended to `out`. An Esc or an
  // unfinished sequence at the end waits for more bytes.
  void feed(std::string_view bytes, std::vector<DecodedKey>& out);
  // True while bytes wait for the rest of a sequence (inside a paste the
  // rest always comes: no time-out applies).
  bool pending() const { return !buf_.empty() && !pasting_; }
  // No more bytes came in time: a lone Esc is the Esc key, an unfinished
  // sequence is taken as the keys it is made of.
  void timeout(std::vector<DecodedKey>& out);

 private:
  // Inside a bracketed paste: the bytes are typed characters only.
  size_t feed_paste(size_t pos, std::vector<DecodedKey>& out);
  std::string buf_;
  bool pasting_ = false;
};

}  // namespace term
