// The life of the program: start-up, the command loop with its dispatch
// table, the menu bar marker, quitting, and the stand-in for commands that
// are not part of this build.
#include "shell/tavo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/_alloc.h"
#include "database/varfile.h"
#include "database/common5.h"
#include "database/globals.h"
#include "graphics/graph.h"
#include "interchange/rsf.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/re_data.h"
#include "shell/vers0.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// One row of the dispatch table: the entry, the menu heading marked while
// it runs, and whether IND2 is set for it.
struct Command {
  int code;
  int (*entry)();
  int level;
  bool ind2;
};

int wrsf_menu() { return wrsf(0); }

constexpr Command kCommands[] = {
    {5, rsf, 1, false},           {8, wrsf_menu, 1, true},     {9, export_, 1, false},
    {10, wrt_sys, 1, false},      {12, determ_a, 2, false},    {14, mulcont, 2, false},
    {15, corran, 2, true},        {16, bicont_display, 2, true}, {17, mes_ass, 2, true},
    {18, logmul, 1, false},       {19, blockrev, 2, true},     {20, hist, 2, false},
    {21, categ, 1, false},        {22, sel_obj, 1, false},     {23, del_obj, 1, false},
    {24, aggreg, 1, false},       {25, combine, 1, false},     {26, fact_group, 2, false},
    {28, loglan, 3, false},       {30, hypottst, 3, true},     {31, hypottst, 3, true},
    {32, hypottst, 3, true},      {33, hypottst, 3, true},     {34, evhyp, 3, false},
    {35, evhyp, 3, false},        {36, dinclass, 3, false},    {37, trec, 2, false},
    {38, etalons, 2, false},      {39, npartest, 3, false},    {40, q_s_models, 3, false},
    {41, marchar, 3, true},       {42, envir, 4, false},       {44, param, 4, false},
    {45, import_, 1, false},      {46, read_table, 1, false},  {47, doverlay, 4, false},
    {48, read_sys, 1, false},     {51, cluster, 2, false},     {53, matred, 1, false},
    {55, delpasv, 1, false},      {50, impdata, 1, false},
    {57, expdata, 1, false},
};

const Command* find_command(int code) {
  for (const Command& c : kCommands)
    if (c.code == code) return &c;
  return nullptr;
}

}  // namespace

bool is_command_code(int code) {
  return find_command(code) != nullptr || code == 43 || code == 52 || code == 54 || code == 56 ||
         code == 60;
}

void menu(int level) {
  if (level < 1 || level > 4) return;
  wt();
  set_window_attr(1, 1, 1, 80, 7, 1, 0);
  set_window_attr(1, (level - 1) * 20 + 1, 1, level * 20 - 1, 0, 3, 0);
  for (int c = 0; c < 80; ++c) SCR[c * 2] = head[c] ? static_cast<unsigned char>(head[c]) : ' ';
}

void dispatch() {
  if (const Command* c = find_command(MET)) {
    if (c->ind2) IND2 = 1;
    menu(c->level);
    MET = c->entry();
    return;
  }
  switch (MET) {
    case 43:
      tavoexit();
      MET = CL = CH = 0;
      return;
    case 52:
      menu(1);
      MET = vred();
      if (!EACHREAD) zerfreq(7, 20, 60);
      return;
    case 54:
      menu(1);
      IND2 = 1;
      MET = delvar();
      return;
    case 56:
    case 60: {
      int code = MET;
      if (quit() != 0) {
        // Declined: the menu reopens on the quit item.
        MET = (code < NODES) ? code : 0;
        CL = CH = 0;
      }
      return;
    }
    default:
      // A submenu (or any other node) opens on its first item; a code
      // outside the tree restarts the menu at its first heading.
      if (MET >= 0 && MET < NODES && node[MET].count > 0)
        MET = node[MET].children[0];
      else
        MET = 0;
  }
}

void command_pass() {
  workarea_set();
  IND2 = 0;
  if (MET == 0 && CH != 0) {
    int r = what_comm();
    if (r >= 0) {
      MET = r;
      CL = CH = 0;
    }
  } else {
    int r = vers0();
    MET = r < 0 ? 0 : r;
  }
  workarea_set();
  dispatch();
}

namespace {

// The database of --load: every variable of its catalog is loaded before
// the menu appears, as the load command would load them, and the database
// becomes the current one. A failure is shown and the menu comes anyway.
void load_at_start() {
  if (!LOAD_AT_START[0]) return;
  std::snprintf(PATHSD, sizeof PATHSD, "%s", LOAD_AT_START);
  auto told = [](const std::string& text, const char* topic) {
    warn(text.c_str());
    ifsmth(-1, topic);
  };
  TrackedArray<char[kCatSlot]> slots(kMaxVars, "tavo", __LINE__);
  if (!slots) return told(lex(16), "space");
  const int n = catread(slots.get());
  if (n <= 0) return told(std::string(lex(n < 0 ? 18 : 543)) + " \"" + PATHSD + "\"", "path");
  for (int i = 0; i < n && NV < kMaxVars - 1; ++i) {
    char name[9];
    copy_name(name, slots[i]);
    const int r = load_var(name);
    if (r == -2) told(std::string(lex(80)) + " \"" + name + "\"", " ");
    else if (r < 0) told(std::string(lex(155)) + " \"" + name + "\"", "sdir");
  }
}

}  // namespace

int tavo_main() {
  ADAPTER = pc::video_mode() == 7 ? 2 : 0;
  SCR = SCR1 = SCR2 = pc::text_page();
  if (INSTALL_DIR[0] == '\0') {
    std::string cwd = pc::getcwd_native();
    snprintf(INSTALL_DIR, sizeof INSTALL_DIR, "%s", cwd.c_str());
  }
  SCR3 = static_cast<unsigned char*>(_calloc(4096, 1, "tavo", __LINE__));
  PSCRBUFFER = SCR3 ? static_cast<unsigned char*>(_calloc(4096, 1, "tavo", __LINE__)) : nullptr;
  if (!SCR3 || !PSCRBUFFER) {
    fputs("No memory\n", stdout);
    fflush(stdout);
    return 1;
  }
  NEW_NUMBS = nullptr;
  setupGraph();
  RNAMES = nullptr;
  CNAMES = nullptr;
  MATR = nullptr;
  int count = re_data();
  if (count < 0) return 1;
  make_table(count);
  pict();
  load_at_start();
  MET = 1;
  for (;;) command_pass();
}

namespace {

// A question of quit: a Ctrl-C while it is asked cancels the quit (it
// never answers yes, and never drops unsaved variables).
int quit_question(int entry) {
  set_quit_asked(true);
  const int answer = yes_no(lex(entry));
  set_quit_asked(false);
  return answer;
}

}  // namespace

int quit() {
  int answer = quit_question(52);
  if (answer != 1 || IND4) return 1;
  if (NEW != 0) {
    answer = quit_question(51);
    // Esc here cancels the quit rather than dropping unsaved variables.
    if (answer == 27 || IND4) return 1;
    if (answer == 1 && wrsf(1) == 0) return 1;
  }
  if (!write_pth()) {
    char text[96];
    snprintf(text, sizeof text, "%s \"PTH.TVO\"", lex(30));
    warn1(text, 3);
  }
  set_window_attr(1, 1, 25, 80, 7, 0, 0);
  set_cursor(8, 1);
  std::exit(0);
}
