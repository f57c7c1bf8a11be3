// The centred warning box: `warn` leaves it until the next dialogue key,
// `warn1` takes it away after some seconds or a key, `wrn_prn` is the form
// used while the display is in a graphics mode.
#include <cstring>
#include <new>
#include <string>

#include "base/lexicon.h"
#include "platform/bgi/graphics.h"
#include "platform/video.h"
#include "base/key_state.h"
#include "base/screen_state.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

int WRG = 0;
unsigned char WARNBUF[480];

namespace {

// Longest text whose box still fits columns 1 to 80.
constexpr int kMaxWarnText = 76;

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

void warn(const char* text) {
  if (!text) text = "";
  if (!pc::is_text_mode()) {
    wrn_prn(text, 0);
    return;
  }
  // A key typed before the box appeared must not take it away unseen.
  erase_kb_buffer();
  read_window(visible_page(), 12, 1, 14, 80, WARNBUF);
  draw_box(text);
  beep();
  online_help(lex(Lx::press_any_key));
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
  erase_kb_buffer();
  draw_box(text);
  beep();
  online_help(lex(Lx::press_any_key));
  honatick(seconds);
}

// The graphics form: a box in colour 5 sized by the small font's cell,
// centred on the screen, over a saved image of what lies beneath; every
// setting it changes is put back.
void wrn_prn(const char* text, int seconds) {
  if (!text) text = "";
  if (pc::is_text_mode()) {
    warn1(text, seconds);
    return;
  }
  erase_kb_buffer();
  viewporttype vp;
  getviewsettings(&vp);
  linesettingstype ls;
  getlinesettings(&ls);
  fillsettingstype fs;
  getfillsettings(&fs);
  char user_fill[8];
  getfillpattern(user_fill);
  textsettingstype ts;
  gettextsettings(&ts);
  const int color = getcolor();
  const int writemode = getwritemode();

  const int maxx = getmaxx(), maxy = getmaxy();
  setviewport(0, 0, maxx, maxy, 1);
  setlinestyle(SOLID_LINE, 0, 2);
  setwritemode(COPY_PUT);
  setcolor(0);
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  int cw = textwidth("H"), chh = textheight("H");
  if (cw <= 0) cw = 8;
  if (chh <= 0) chh = 8;

  // Cut the text so that the box fits the screen.
  int n = static_cast<int>(std::strlen(text));
  const int fit = (maxx + 1) / cw - 4;
  if (n > fit) n = fit > 0 ? fit : 0;
  char line[256];
  if (n > static_cast<int>(sizeof line) - 1) n = sizeof line - 1;
  std::memcpy(line, text, static_cast<size_t>(n));
  line[n] = '\0';

  const int w = cw * (n + 4), h = 3 * chh;
  const int x1 = (maxx + 1 - w) / 2, y1 = (maxy + 1 - h) / 2;
  const int x2 = x1 + w - 1, y2 = y1 + h - 1;
  unsigned char* under = nullptr;
  if (const unsigned size = imagesize(x1, y1, x2, y2); size > 0) {
    under = new (std::nothrow) unsigned char[size];
    if (under) getimage(x1, y1, x2, y2, under);
  }
  setfillstyle(SOLID_FILL, 5);
  bar(x1, y1, x2, y2);
  rectangle(x1 + cw / 2, y1 + cw / 2, x2 - cw / 2, y2 - cw / 2);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  outtextxy((x1 + x2) / 2, (y1 + y2) / 2, line);

  honatick(seconds);

  if (under) {
    putimage(x1, y1, under, COPY_PUT);
    delete[] under;
  }
  setviewport(vp.left, vp.top, vp.right, vp.bottom, vp.clip);
  setlinestyle(ls.linestyle, ls.upattern, ls.thickness);
  if (fs.pattern == USER_FILL) setfillpattern(user_fill, fs.color);
  else setfillstyle(fs.pattern, fs.color);
  settextstyle(ts.font, ts.direction, ts.charsize);
  settextjustify(ts.horiz, ts.vert);
  setcolor(color);
  setwritemode(writemode);
}

// The warning box of the information screens, drawn on the page in use.
void ref_warn(const char* text, int seconds) {
  // The box always fits the screen: longer texts are cut.
  std::string t = std::string(text ? text : "").substr(0, 74);
  int w = int(t.size()) + 1;
  int d = 40 - w / 2;
  SavedRect saved(12, d - 2, 14, d + w + 1);
  set_window_attr(12, d - 1, 14, d + w, 0, 5, 0);
  frame(12, d - 1, 14, d + w);
  fastText(t.c_str(), 13, d + 1);
  beep();
  honatick(seconds);
}
