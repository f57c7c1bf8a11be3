// File choice of the exchange commands.
#include "interchange/pickfile.h"


#include <cstdio>
#include <cstring>

#include "database/varfile.h"
#include "platform/dos.h"
#include "shell/globals.h"
#include "ui/file_pan.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

// A path that cannot be mapped counts as no directory, so without a wildcard pick_file takes it as
// a file name.
bool is_directory(const std::string& path) {
  std::string native;
  if (!pc::map_path(path, native)) return false;
  return pc::is_directory(pc::resolve_ci(native));
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

}  // namespace

int pick_file(const char* mask, std::string& file, char* stored) {
  for (;;) {
    online_help(lex(Lx::choose_file_tab_edit_path));
    char path[80];
    // The dialogue edits a copy, so stored keeps its old text until a choice succeeds.
    std::snprintf(path, sizeof path, "%s", stored);
    int room = 1;
    char sel[1][13] = {};
    if (setpath(path, &room, sel) != 1) return IND4 ? -1 : 0;
    size_t len = std::strlen(path);
    while (len > 0 && path[len - 1] == ' ') --len;
    // A path of blanks alone becomes the current directory.
    std::string p = len ? std::string(path, len) : std::string(".");
    if (is_directory(p) || has_wildcard(p)) {
      // Offer the directory's files in the panel.
      char pbuf[80];
      std::string start = has_wildcard(p) ? p : pc::join(p, mask);
      // A longer start would be cut by the copy into pbuf, and the panel would be given a
      // different pattern.
      if (start.size() >= sizeof pbuf) {
        warn1(lex(Lx::file_cannot_be_opened), 3);
        continue;
      }
      std::snprintf(pbuf, sizeof pbuf, "%s", start.c_str());
      char names[1][13] = {};
      int count = 1;
      int r = file_panel(pbuf, names, &count);
      if (r != 1 || IND4 || count < 1 || !names[0][0]) {
        // Result 0 without Esc ends the whole choice; Esc or an empty pick goes back to the path
        // dialogue.
        if (r == 0 && !IND4) return 0;
        continue;
      }
      // The directory is taken from pbuf as the panel leaves it, not from start, which still holds
      // the pattern.
      p = pc::join(pbuf, names[0]);
    }
    // Tested before either output is written, so a refused path changes neither file nor stored.
    if (p.size() >= sizeof PATHIMP) {
      warn1(lex(Lx::path_too_long), 3);
      continue;
    }
    file = p;
    std::snprintf(stored, sizeof PATHIMP, "%s", p.c_str());
    return 1;
  }
}

int confirm_replace(const std::string& file) {
  // Looked at, not opened: opening a FIFO would wait for a writer.
  if (!pc::exists_dos(file)) return 1;
  int a = yes_no(lex(Lx::file_exists_replace_it));
  if (a == 1) return 1;
  if (a == key::kEsc) return 0;
  return 0;
}
