// Fuzz target: the stroked-font loader, then text drawn with whatever it
// accepted, in both directions and a large size.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/bgi/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool open = [] {
    int d = VGA, m = VGAHI;
    initgraph(&d, &m, "");
    return graphresult() == grOk;
  }();
  if (!open) return 0;
  int n = registerbgifont_sized(data, size);
  if (n > 0) {
    static const char text[] = "Hg\x80\x9f\xa0\xe0\xef ~}";
    for (int dir : {HORIZ_DIR, VERT_DIR}) {
      settextstyle(n, dir, dir == HORIZ_DIR ? 4 : 10);
      settextjustify(CENTER_TEXT, CENTER_TEXT);
      outtextxy(320, 240, text);
      (void)textwidth(text);
      (void)textheight(text);
    }
  }
  return 0;
}
