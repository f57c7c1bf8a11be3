// Command 8 (and the save at quit): saving active variables into the
// database directory, or the ready-made table into a table file when there
// are no variables.
#include <algorithm>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/globals.h"
#include "database/varfile.h"
#include "interchange/read_tab.h"
#include "interchange/rsf.h"
#include "platform/dos.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// The directory question with the catalog check: 1 ready, 0 left.
int ask_directory() {
  // Each round asks for a directory and looks for a catalog in it. Leaving the path question, or
  // answering the create question with 27, ends with 0. An answer other than 1 or 27, or a failed
  // creation, asks for the directory again.
  for (;;) {
    char path[80];
    std::snprintf(path, sizeof path, "%s", PATHSD);
    int none = 0;
    if (setpath(path, &none, nullptr) != 1) return 0;
    // PATHSD takes the answer before the catalog is looked for, because the creation below maps
    // PATHSD and the next round offers it as the starting path.
    std::snprintf(PATHSD, sizeof PATHSD, "%s", path);
    if (FILE* f = pc::fopen_dos(cat_path(), "rb")) {
      std::fclose(f);
      return 1;
    }
    const int answer = yes_no(lex(Lx::no_database_here_create_it));
    if (answer == 27) return 0;
    if (answer != 1) continue;
    std::string native;
    if (pc::map_path(PATHSD, native) && pc::make_dirs(pc::resolve_ci(native))) {
      // Append mode creates an empty catalog when there is none and leaves the content alone if
      // one exists after all.
      if (FILE* f = pc::fopen_dos(cat_path(), "ab")) {
        std::fclose(f);
        return 1;
      }
    }
    warn1(lex(Lx::file_cannot_be_written), 3);
  }
}

int save_table() {
  online_help(lex(Lx::choose_file_for_ready_made));
  char path[80];
  std::snprintf(path, sizeof path, "%s", PATHTAB);
  int none = 0;
  if (setpath(path, &none, nullptr) != 1) return 0;
  std::string p(path);
  // A directory gets the default table name.
  std::string native;
  if (pc::map_path(p, native) && pc::is_directory(pc::resolve_ci(native)))
    p = pc::join(p, "TABLE.TAB");
  const size_t cut = p.find_last_of("/\\");
  // The directory part is remembered before writing, so it stays even when wrttab fails. A plain
  // "A.TAB" has no separator and stores ".".
  std::snprintf(PATHTAB, sizeof PATHTAB, "%s", cut == std::string::npos ? "." : p.substr(0, cut).c_str());
  const int r = wrttab(p.c_str());
  if (r == 1) {
    online_help(lex(Lx::press_any_key));
    warn1(lex(Lx::done), 4);
  }
  return r == 0 ? 0 : 8;
}

}  // namespace

// With variables present, how == 1 takes the ones listed in NEW_NUMBS without asking, and other
// values open the choice list. Names are collected first and looked up again just before storing,
// so a failed directory can be replaced and the rest tried there.
int wrsf(int how) {
  if (NV == 0 && !IND5) {
    warn1(lex(Lx::not_enough_suitable_variables), 3);
    return MET;
  }
  std::vector<std::string> chosen;
  bool table = NV == 0;
  if (!table) {
    if (how == 1) {
      for (int i = 0; i < NEW; ++i)
        if (NEW_NUMBS[i] >= 0 && NEW_NUMBS[i] < NV) chosen.push_back(V[NEW_NUMBS[i]]->name);
    } else {
      TrackedArray<char[9]> names(static_cast<size_t>(NV) + 1, "wrsf", 60);
      if (!names) {
        warn(lex(Lx::no_memory));
        ifsmth(-1, "space");
        return MET;
      }
      online_help(lex(Lx::choose_variables_to_save_enter));
      const int r = catal(0, names.get(), 10000, 'g');
      // 0 and -1 both end the command, the second with MET as the result. -2 switches to the
      // ready-made table, and the loop below then copies nothing because r is negative.
      if (r == 0) return 0;
      if (r == -1) return MET;
      if (r == -2) table = true;
      for (int i = 0; i < r; ++i) chosen.push_back(names[static_cast<size_t>(i)]);
    }
  }
  if (table) return save_table();
  // One round per directory. A round that meets no write error ends at the break at the bottom; a
  // failed store comes back here with the names still left.
  for (;;) {
    if (!ask_directory()) return 0;
    online_help(lex(Lx::writing_file_esc_stop));
    TrackedArray<char[kCatSlot]> cat(kMaxVars, "wrsf", 80);
    if (!cat) {
      warn(lex(Lx::no_memory));
      ifsmth(-1, "space");
      return MET;
    }
    const int saved_met = MET;
    MET = Cmd::save_variables;  // keep every catalog line, active or not
    int ncat = catread(cat.get());
    // MET is put back at once, since the returns further down hand it to the caller.
    MET = saved_met;
    if (ncat < 0) ncat = 0;
    std::vector<std::string> catalogued;
    for (int i = 0; i < ncat; ++i) {
      char n[9];
      copy_name(n, cat[static_cast<size_t>(i)]);
      catalogued.push_back(n);
    }
    // Both flags start afresh in each round, so a "replace all" given for one directory does not
    // carry over to the next.
    bool all = false, retry = false;
    int k = 0;
    for (size_t c = 0; c < chosen.size(); ++c) {
      const char* name = chosen[c].c_str();
      const int idx = searchname(name);
      if (idx < 0) continue;
      if (!valid_varname(name)) {
        warn((std::string(lex(Lx::invalid_character_in_name)) + name + " \"").c_str());
        if (!ifsmth(-1, " ")) return 0;
        continue;
      }
      bool present = false;
      for (const auto& n : catalogued)
        if (strcasecmp(n.c_str(), name) == 0) present = true;
      if (present && !all) {
        // The box (columns 24 to 57 at least) is as wide as its longest
        // line, so that no choice is cut.
        const std::string lines[3] = {std::string(lex(Lx::replace_file)) + name + "\" ", lex(Lx::replace_and_all_further_files), lex(Lx::skip_variable)};
        int width = 30;
        for (const auto& l : lines) width = std::max(width, static_cast<int>(l.size()));
        width = std::min(width, 74);
        // A width of 30 gives (80 - 34) / 2 + 1 = 24, so the box covers columns 24 to 57. The
        // largest width, 74, gives 2 and the box ends at column 79.
        const int left = std::min(24, (80 - (width + 4)) / 2 + 1), right = left + width + 3;
        SavedRect saved(6, left, 10, right);
        set_window_attr(6, left, 10, right, 7, 1, 0);
        clear_text_window(SCR, 6, left, 10, right);
        frame(6, left, 10, right);
        for (int i = 0; i < 3; ++i)
          fastText(lines[i].substr(0, static_cast<size_t>(width)).c_str(), 7 + i, left + 2);
        // The row number is the answer: 7 replaces this variable, 8 also stops the question for
        // the following ones, 9 skips it and 0 cancels the saving.
        const int r = select(0, 7, left + 1, 9, right - 1, 7);
        if (r == 0) return IND4 ? MET : 0;
        if (r == 9) continue;
        if (r == 8) all = true;
      }
      const int stored = fstore(name, present ? 0 : 1);
      if (stored < 0) {
        warn(lex(Lx::file_cannot_be_written));
        ifsmth(-1, "path");
        online_help(lex(Lx::give_path_of_database));
        retry = true;
        break;
      }
      // A later chosen name that differs just in case now counts as present and gets the replace
      // question.
      if (!present) catalogued.push_back(name);
      unregist(idx);  // saved: no longer counted as unsaved
      char line[40];
      std::string q = std::string("\"") + name + "\"";
      std::snprintf(line, sizeof line, " %-16s%u", q.c_str(), V[idx]->nval);
      roll(6, 22, k++, line);
      // An emptied name marks a stored variable, which the retry below leaves out. Names skipped
      // in the box keep their text and come up again in a new directory.
      chosen[c].clear();
    }
    if (retry) {
      std::vector<std::string> rest;
      for (auto& s : chosen)
        if (!s.empty()) rest.push_back(s);
      chosen = rest;
      continue;
    }
    break;
  }
  if (how != 1) {
    online_help(lex(Lx::press_any_key));
    warn1(lex(Lx::done), 4);
    workarea_set();
  }
  return Cmd::save_variables;
}
