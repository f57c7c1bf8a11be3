// The life of the program: start-up, the command loop with its dispatch
// table, the menu bar marker, quitting, and the stand-in for commands that
// are not part of this build.
#include "shell/tavo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/varfile.h"
#include "database/common5.h"
#include "database/globals.h"
#include "database/ref.h"
#include "graphics/graph.h"
#include "interchange/rsf.h"
#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "shell/command_table.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/re_data.h"
#include "shell/vers0.h"
#include "ui/global_keys.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

int wrsf_menu() { return wrsf(0); }

int command_shell() {
  tavoexit();
  return 0;
}

// The shell leaves no key pending for the menu.
int clear_keys(int, int next) {
  CL = CH = 0;
  return next;
}

// The editor's changes leave the frequencies stale unless values are read
// from disk on demand.
int drop_frequencies(int, int next) {
  if (!EACHREAD) zerfreq(7, 20, 60);
  return next;
}

// quit() returns only when the quit was declined: the menu reopens on the
// quit item.
int reopen_after_quit(int code, int next) {
  if (next == 0) return code;
  CL = CH = 0;
  return code < NODES ? code : 0;
}

using enum Heading;

constexpr Command kCommands[] = {
    {.code = Cmd::load_variables, .entry = rsf, .heading = data, .on_database = true},
    {.code = Cmd::save_variables, .entry = wrsf_menu, .heading = data, .offers_table = true,
     .on_database = true},
    {.code = Cmd::export_text, .entry = export_, .heading = data},
    {.code = Cmd::write_spss, .entry = wrt_sys, .heading = data},
    {.code = Cmd::decision_tree, .entry = determ_a, .heading = description},
    {.code = Cmd::multiway_table, .entry = mulcont, .heading = description},
    {.code = Cmd::correspondence, .entry = corran, .heading = description, .offers_table = true},
    {.code = Cmd::twoway_table, .entry = bicont_display, .heading = description, .offers_table = true},
    {.code = Cmd::association, .entry = mes_ass, .heading = description, .offers_table = true},
    {.code = Cmd::joint_variable, .entry = logmul, .heading = data},
    {.code = Cmd::block_structure, .entry = blockrev, .heading = description, .offers_table = true},
    {.code = Cmd::histograms, .entry = hist, .heading = description},
    {.code = Cmd::categorise, .entry = categ, .heading = data},
    {.code = Cmd::select_objects, .entry = sel_obj, .heading = data},
    {.code = Cmd::delete_objects, .entry = del_obj, .heading = data},
    {.code = Cmd::aggregate_categories, .entry = aggreg, .heading = data},
    {.code = Cmd::grouping_by_conditions, .entry = combine, .heading = data},
    {.code = Cmd::factor_grouping, .entry = fact_group, .heading = description},
    {.code = Cmd::loglinear, .entry = loglan, .heading = models},
    {.code = Cmd::test_independence, .entry = hypottst, .heading = models, .offers_table = true},
    {.code = Cmd::test_symmetry, .entry = hypottst, .heading = models, .offers_table = true},
    {.code = Cmd::test_quasi_symmetry, .entry = hypottst, .heading = models, .offers_table = true},
    {.code = Cmd::test_marginal_homogeneity, .entry = hypottst, .heading = models, .offers_table = true},
    {.code = Cmd::homogeneity_in_time, .entry = evhyp, .heading = models},
    {.code = Cmd::first_order_chain, .entry = evhyp, .heading = models},
    {.code = Cmd::dynamic_classification, .entry = dinclass, .heading = models},
    {.code = Cmd::trajectories, .entry = trec, .heading = description},
    {.code = Cmd::reference_cases, .entry = etalons, .heading = description},
    {.code = Cmd::nonparametric_tests, .entry = npartest, .heading = models},
    {.code = Cmd::quasi_symmetry_models, .entry = q_s_models, .heading = models},
    {.code = Cmd::markov_chains, .entry = marchar, .heading = models, .offers_table = true},
    {.code = Cmd::printing, .entry = envir, .heading = settings},
    {.code = Cmd::command_shell, .entry = command_shell, .heading = none, .after = clear_keys},
    {.code = Cmd::iterations, .entry = param, .heading = settings},
    {.code = Cmd::import_text, .entry = import_, .heading = data},
    {.code = Cmd::read_table, .entry = read_table, .heading = data},
    {.code = Cmd::data_storage, .entry = doverlay, .heading = settings},
    {.code = Cmd::read_spss, .entry = read_sys, .heading = data},
    {.code = Cmd::import_data, .entry = impdata, .heading = data},
    {.code = Cmd::clusters, .entry = cluster, .heading = description},
    {.code = Cmd::data_editor, .entry = vred, .heading = data, .after = drop_frequencies},
    {.code = Cmd::matrix_editor, .entry = matred, .heading = data},
    {.code = Cmd::remove_variables, .entry = delvar, .heading = data, .offers_table = true},
    {.code = Cmd::delete_variable_files, .entry = delpasv, .heading = data, .on_database = true},
    {.code = Cmd::quit, .entry = quit, .heading = none, .on_database = true, .after = reopen_after_quit},
    {.code = Cmd::quit_without_node, .entry = quit, .heading = none, .on_database = true,
     .after = reopen_after_quit},
    {.code = Cmd::export_data, .entry = expdata, .heading = data},
};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

const Command* find_command(int code) {
  for (const Command& c : kCommands)
    if (c.code == code) return &c;
  return nullptr;
}

bool works_on_database(int code) {
  const Command* c = find_command(code);
  return c && c->on_database;
}

bool is_command_code(int code) { return find_command(code) != nullptr; }

namespace {

void ask_quit() { quit(); }

// F2 describes all variables in a dialogue on none, else the dialogue's
// own variable.
int describe_variables(int index) {
  if (index == -1) return f2();
  if (index >= 0 && index < NV && V[index]) return ref(V[index]->name);
  return 1;
}

}  // namespace

void register_global_keys() {
  GlobalKeys keys;
  keys.quit = ask_quit;
  keys.describe_variables = describe_variables;
  keys.show_objects = oref;
  keys.hot_key = what_comm;
  set_global_keys(keys);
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
    if (c->offers_table) IND2 = 1;
    menu(static_cast<int>(c->heading));
    int next = c->entry();
    if (c->after) next = c->after(c->code, next);
    MET = next;
    return;
  }
  // A submenu (or any other node) opens on its first item; a code outside
  // the tree restarts the menu at its first heading.
  if (MET >= 0 && MET < NODES && node[MET].count > 0)
    MET = node[MET].children[0];
  else
    MET = 0;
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
  if (!slots) return told(lex(Lx::no_memory), "space");
  const int n = catread(slots.get());
  if (n <= 0) return told(std::string(lex(n < 0 ? Lx::file_cannot_be_opened : Lx::no_variable_files_found)) + " \"" + PATHSD + "\"", "path");
  for (int i = 0; i < n && NV < kMaxVars - 1; ++i) {
    char name[9];
    copy_name(name, slots[i]);
    const int r = load_var(name);
    if (r == -2) told(std::string(lex(Lx::variables_differ_in_number)) + " \"" + name + "\"", " ");
    else if (r < 0) told(std::string(lex(Lx::disk_file_error)) + " \"" + name + "\"", "sdir");
  }
}

}  // namespace

int tavo_main() {
  register_global_keys();
  ADAPTER = pc::video_mode() == 7 ? 2 : 0;
  SCR = SCR1 = SCR2 = pc::text_page();
  if (INSTALL_DIR[0] == '\0') {
    std::string cwd = pc::getcwd_native();
    snprintf(INSTALL_DIR, sizeof INSTALL_DIR, "%s", cwd.c_str());
  }
  pc::set_install_dir(INSTALL_DIR);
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
int quit_question(Lx entry) {
  set_quit_asked(true);
  const int answer = yes_no(lex(entry));
  set_quit_asked(false);
  return answer;
}

}  // namespace

int quit() {
  int answer = quit_question(Lx::quit_program);
  if (answer != 1 || IND4) return 1;
  if (NEW != 0) {
    answer = quit_question(Lx::save_changed_variables_first);
    // Esc here cancels the quit rather than dropping unsaved variables.
    if (answer == key::kEsc || IND4) return 1;
    if (answer == 1 && wrsf(1) == 0) return 1;
  }
  if (!write_pth()) {
    char text[96];
    snprintf(text, sizeof text, "%s \"PTH.TVO\"", lex(Lx::error_in_file));
    warn1(text, 3);
  }
  set_window_attr(1, 1, 25, 80, 7, 0, 0);
  set_cursor(8, 1);
  std::exit(0);
}
