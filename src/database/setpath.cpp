// The database-directory dialogue.
#include <cstring>
#include <string>

#include "database/common6.h"
#include "database/globals.h"
#include "database/varfile.h"
#include "platform/codepage.h"
#include "shell/command_table.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

#if __has_include("ui/file_pan.h")
#include "ui/file_pan.h"
#define TAVO_HAVE_FILE_PANEL 1
#endif

namespace {

// The file panel on path; -1 when it cannot be offered.
int open_panel(char* path, char (*selection)[13], int* count) {
#ifdef TAVO_HAVE_FILE_PANEL
  return file_panel(path, selection, count);
#else
  (void)path;
  (void)selection;
  (void)count;
  return -1;
#endif
}

}  // namespace

int setpath(char* path, int* count, char (*selection)[13]) {
  workarea_set();
  wt();
  const int room = count ? *count : 0;
  if (count) *count = 0;
  for (;;) {
    set_window_attr(4, 19, 6, 61, 7, 1, 0);
    clear_text_window(SCR, 4, 19, 6, 61);
    frame(4, 19, 6, 61);
    const char* label = lex(Lx::path);
    const int llen = static_cast<int>(std::strlen(label));
    fastText(label, 5, 21);
    int width = 38 - llen;
    if (width < 8) width = 8;
    // The field scrolls: a path longer than it is kept whole. It shows the
    // path in the screen's code page; a text typed there goes back to
    // UTF-8, and an untouched one is the path as it was.
    const std::string real(path, strnlen(path, 80));
    const std::string on_screen = pc::utf8_to_cp(real);
    char buf[81];
    std::snprintf(buf, sizeof buf, "%s", on_screen.c_str());
    if (readwd_long(buf, sizeof buf, 5, 21 + llen, width) != 1) return 0;
    const bool f5 = CL == 0 && CH == key::kF5;
    std::string p(buf);
    if (p == on_screen) p = real;
    else p = pc::cp_to_utf8(reinterpret_cast<const uint8_t*>(p.data()), p.size());
    const bool star = !p.empty() && p.back() == '*';
    // While data are read from disk the database directory cannot change
    // (compared exactly: on this system letter case tells directories
    // apart). The import, export and table directories are free.
    const bool database = works_on_database(MET);
    if (database && EACHREAD && NV > 0 && p != PATHSD && !star && !f5) {
      warn(lex(Lx::data_are_read_from_disk_path));
      if (!ifsmth(-1, " ")) return 0;
      continue;
    }
    if (!star && !f5) {
      if (p.size() >= 78) {
        warn1(lex(Lx::path_too_long), 3);
        continue;
      }
      std::snprintf(path, 80, "%s", p.c_str());
      return 1;
    }
    if (MET != Cmd::load_variables && MET != Cmd::delete_variable_files) {
      if (star) p.pop_back();
      std::snprintf(path, 80, "%s", p.c_str());
      return 1;
    }
    if (star) p.pop_back();  // the pattern replaces the trailing "*"
    if (p.size() >= 4 && p.substr(p.size() - 4).find('.') != std::string::npos) {
      warn1(lex(Lx::no_variable_files_found), 3);
      continue;
    }
    while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    std::string pattern = (p.empty() ? std::string(".") : p) + "/*.tvd";
    if (pattern.size() >= 80) {
      warn1(lex(Lx::path_too_long), 3);
      continue;
    }
    char pbuf[80];
    std::snprintf(pbuf, sizeof pbuf, "%s", pattern.c_str());
    int n = room;
    const int r = open_panel(pbuf, selection, &n);
    // A choice ends the dialogue; a failure or Esc asks for the path again.
    if (r == 1 && !IND4) {
      std::snprintf(path, 80, "%s", pbuf);
      if (count) *count = n;
      return 1;
    }
    if (r == 0 && !IND4) return 0;
    if (r < 0) warn1(lex(Lx::disk_file_error), 2);
  }
}
