// The centred warning box: `warn` leaves it until the next dialogue key,
// `warn1` takes it away after some seconds or a key, `wrn_prn` is the form
// used while the display is in a graphics mode.
#include <cstring>

#include "platform/video.h"
#include "shell/globals.h"
#include "ui/messages.h"
#include "ui/screen.h"

int WRG = 0;
unsigned char WARNBUF[480];

namespace {

// Longest text whose box still fits columns 1 to 80.
constexpr int kMaxWarnText = 76;

void (*graphics_warning)(const char*, int) = nullptr;

// Draws the box on rows 12 to 14 and the text on row 13 (the caller has
// saved what lies beneath).
void draw_box(const char* text) {
  int n = static_cast<int>(std::strlen(text));
  if (n > kMaxWarnText) n = kMaxWarnText;
  const bool spaced = n < 35;
  const int w = spaced ? 2 * n + 1 : n + 1;
  const int s = 40 - w / 2;
  set_window_attr(12, s - 1, 14, s + w, 0, 5, 0);
  frame(12, s - 1, 14, s + w);
  wt();
  char line[2 * kMaxWarnText + 2];
  if (spaced) {
    for (int i = 0; i < n; ++i) {
      line[2 * i] = text[i];
      line[2 * i + 1] = ' ';
    }
    line[2 * n] = '\0';
  } else {
    std::memcpy(line, text, static_cast<size_t>(n));
    line[n] = '\0';
  }
  d_write(visible_page(), line, 13, s + 1);
}

}  // namespace

void set_graphics_warning(void (*draw)(const char* text, int seconds)) { graphics_warning = draw; }

void warn(const char* text) {
  if (!text) text = "";
  if (!pc::is_text_mode()) {
    wrn_prn(text, 0);
    return;
  }
  read_window(visible_page(), 12, 1, 14, 80, WARNBUF);
  draw_box(text);
  beep();
  online_help(lex(126));
  WRG = 1;
}

void warn1(const char* text, int seconds) {
  if (!text) text = "";
  if (!pc::is_text_mode()) {
    wrn_prn(text, seconds);
    return;
  }
  SavedRect box(12, 1, 14, 80);
  SavedRect hint(24, 1, 24, 80);
  draw_box(text);
  beep();
  online_help(lex(126));
  honatick(seconds);
}

void wrn_prn(const char* text, int seconds) {
  if (!text) text = "";
  if (pc::is_text_mode()) {
    warn1(text, seconds);
    return;
  }
  if (graphics_warning) graphics_warning(text, seconds);
  else honatick(seconds);
}
