// hist: the histogram command - one or two variables of any kind chosen,
// shown and changed in graphics mode until the choice is cancelled.
#include <vector>

#include "base/command_codes.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/globals.h"
#include "histogram/hist.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

int hist() {
  char names[3][9] = {};
  int code = Cmd::histograms;
  for (;;) {
    workarea_set();
    online_help(lex(Lx::choose_histogram_variables));
    const int k = catal(0, names, 1002, 'g');
    if (k == 0) {
      code = 0;
      break;
    }
    if (k < 0) break;
    int vars[2];
    bool ok = true;
    for (int i = 0; i < k && i < 2; ++i) {
      vars[i] = searchname(names[i]);
      ok = ok && vars[i] >= 0;
    }
    if (!ok) break;
    const bool shown = histhgr(k > 2 ? 2 : k, vars);
    // Leaving graphics cleared the text screen: the menu bar comes back.
    menu(2);
    if (!shown) {
      const int e = gethisterr();
      if (e == 1 || e == 2) warn1(lex(Lx::no_memory), 3);
      else if (e == 10) warn1(lex(Lx::too_few_objects), 3);
      else if (e == 11) warn1(lex(Lx::numbers_of_categories_differ), 3);
    } else if (!IND4) {
      // F10 or Alt-X in the display.
      code = 0;
      if (CH == key::kAltX) {
        workarea_set();
        quit();
      }
      break;
    }
    if (NV <= 1) break;
  }
  workarea_set();
  zerfreq(7, 20, 60);
  return code;
}
