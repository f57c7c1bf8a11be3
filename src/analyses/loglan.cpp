// loglan: the log-linear workbench (command 28). The user chooses up to ten
// category variables, builds a hierarchical model as a list of
// configurations in the panes, screens variable pairs for independence,
// sets the fitting options and fits the model, seeing the chi-square,
// degrees of freedom, significance, a verdict and the fitted tables.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "analyses/fitting1.h"
#include "analyses/llad.h"
#include "analyses/workconf.h"
#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "tables/table.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/pop_menu.h"
#include "ui/primit1.h"
#include "ui/quest.h"
#include "ui/screen.h"

namespace {

// loglan() returns this after a failure, after a step back from the variable list and on
// kLlaRestart; it returns 0 when the command is left.
constexpr int kCommand = Cmd::loglinear;
constexpr int kMenuLeft = 29, kMenuTop = 6;
const char kDoubleFrame[9] = "\xC9\xBB\xCD\xC8\xBC\xCD\xBA\xBA";

// The order model's k persists for the run, as the fitting settings do.
int g_order = 1;
// The menu callback has no parameter for the workbench, so ll_menu() sets this just before
// pop_menu() and clears it right after. ll_userf() dereferences it unchecked and so may run only
// in between.
LlaBench* g_bench = nullptr;  // the workbench the menu action works on

// Choose the model's variables into b.t: 1 chosen, 0 leave, -1 back.
int selectvar(LlaBench& b) {
  // Each slot holds a name of eight characters and its terminating zero. The extra slot keeps the
  // size above zero when NV is 0.
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV + 1), "loglan", __LINE__);
  if (!slots) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, "space") == 0 && !IND4 ? 0 : -1;
  }
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  for (;;) {
    online_help(lex(Lx::ins_mark_variable_enter_accept));
    const int k = catal(0, names, 2002, 'q');
    if (k == 0) return 0;
    if (k < 0) return -1;
    // t.v has kLlaMaxVars entries and the loop below fills one per name, so a longer choice must
    // be turned down before anything is stored.
    if (k > kLlaMaxVars) {
      warn(lex(Lx::too_many_variables));
      if (ifsmth(-1, " ") == 0 && !IND4) return 0;
      continue;
    }
    LlaTable& t = b.t;
    t.m = 0;
    for (int i = 0; i < k; ++i) {
      const int var = searchname(names[i]);
      if (var < 0) return -1;
      VARREF* v = V[var];
      // All variables are compared with the first one, whose nval becomes t.n below. The tables
      // are counted object by object across the variables, so one object count has to hold for
      // them all.
      if (v->nval != V[searchname(names[0])]->nval) {
        warn((std::string(lex(Lx::different_number_of_objects_in)) + v->name + " \"").c_str());
        return ifsmth(-1, " ") == 0 && !IND4 ? 0 : -1;
      }
      t.v[i] = LlaVar{static_cast<int16_t>(var), static_cast<int16_t>(v->U.Q.grd), v->U.Q.ptr};
      t.m = i + 1;
    }
    t.n = static_cast<int>(V[t.v[0].var]->nval);
    return 1;
  }
}

// The window of one setting, three columns right of the menu on the
// item's row; the value is read there.
template <class Read>
void setting_window(TextWindow* menu, int index, Lx title, const std::string& prompt, int extra, Read&& read) {
  int x1 = menu->x2 + 3;
  const int y1 = menu->y1 + index;
  int x2 = x1 + static_cast<int>(prompt.size()) + extra;
  // A window that would run past column 80 moves left (over the menu's
  // edge) instead of being cut: the typed value has to fit in it.
  if (x2 > 80) {
    // The shift keeps the width. With menu->x2 = 60, the 11-character prompt "0.0001-0.1:" and
    // extra = 8, the window would span columns 63 to 82; it moves by 2 and spans 61 to 80.
    x1 = std::max(1, x1 - (x2 - 80));
    x2 = 80;
  }
  TextWindow* w = set_window(x1, y1, x2, y1 + 2, 3, 0, 0);
  if (!w) {
    warn1(lex(Lx::no_memory), 3);
    // read is not called on this path, so the caller's value and its cancelled flag keep what they
    // held before.
    return;
  }
  init_window(w, kSingleFrame, 0x30, 0);
  write_window_title(w, lex(title), 0x30);
  online_help(lex(Lx::type_value_enter_accept_esc));
  read(w->y1 + 1, w->x1 + 1);
  del_window(w);
}

// The menu action: the three settings are read without leaving the menu.
void ll_userf(int& index, const char*, int& status, TextWindow* w, uint16_t& disabled) {
  LlaBench& b = *g_bench;
  int cancelled = 0;
  status = 0;
  if (index == 4) {
    // The highest order on offer is m - 1, capped at 5: four variables give 1-3, eight give 1-5.
    // Order m, whose single configuration holds all the variables, is therefore never on offer.
    const int top = b.t.m - 1 < 5 ? b.t.m - 1 : 5;
    int32_t k = g_order;
    setting_window(w, index, Lx::order, "1-" + std::to_string(top) + ":", 4, [&](int row, int col) {
      read_long(("1-" + std::to_string(top) + ":").c_str(), &k, &cancelled, 1, top, 1, 0, row, col, 0x30);
    });
    if (cancelled) {
      status = 1;
      return;
    }
    g_order = static_cast<int>(k);
    // find_order_configurations() reads t.order, so it has to be set first. The call replaces the
    // whole list, including configurations added by hand; with five variables, order 2 gives the
    // 10 pairs.
    b.t.order = g_order;
    if (find_order_configurations(b.t) < 0) {
      warn1(lex(Lx::no_memory), 3);
      status = 1;
      return;
    }
    update_disabled(b);
    disabled = b.disabled;
  } else if (index == 5) {
    // The value is edited in a local copy, so a cancelled entry leaves LLAITER as it was. The fit
    // reads LLAITER and LLAEPS when it starts, so a change counts from the next fit on.
    int32_t passes = LLAITER;
    setting_window(w, index, Lx::passes, "1-50:", 5, [&](int row, int col) {
      read_long("1-50:", &passes, &cancelled, 2, 50, 1, 0, row, col, 0x30);
    });
    if (!cancelled) LLAITER = static_cast<int>(passes);
    status = 1;
  } else if (index == 6) {
    double eps = LLAEPS;
    setting_window(w, index, Lx::tolerance_tail, "0.0001-0.1:", 8, [&](int row, int col) {
      read_double("0.0001-0.1:", &eps, &cancelled, 6, 0.1, 0.0001, 0, row, col, 0x30);
    });
    if (!cancelled) LLAEPS = eps;
    status = 1;
  }
}

// The main menu: the pane or action chosen.
int ll_menu(LlaBench& b) {
  constexpr Lx kLine = static_cast<Lx>(-1);  // a separator line
  // An item's position here is its index everywhere else: in hot, in bits 3, 7 and 10 of hidden
  // (the separators), in the tests for 4, 5 and 6 in ll_userf() and in the switch below. Moving or
  // inserting an item means changing all of them.
  static const Lx items_lex[12] = {Lx::build_configurations, Lx::browse_model, Lx::effects_of_configuration,
                                   kLine, Lx::order_model, Lx::number_of_passes, Lx::tolerance, kLine,
                                   Lx::pairwise_independence_item, Lx::fit_model, kLine, Lx::leave};
  static const int hot[12] = {0, 0, 0, -1, 0, 0, 0, -1, 2, 0, -1, 1};
  std::string texts[12];
  const char* items[12];
  size_t width = 20;
  for (int i = 0; i < 12; ++i) {
    if (items_lex[i] == kLine) texts[i] = std::string(20, static_cast<char>(HBAR));
    else texts[i] = (i == 11 ? " " : "") + std::string(lex(items_lex[i]));
    if (texts[i].size() > width) width = texts[i].size();
  }
  for (int i = 0; i < 12; ++i) items[i] = texts[i].c_str();
  // The longest text sets the width, with 20 as the minimum, so the right edge lies between column
  // 52 and the limit of 78. A text of more than 46 characters runs into that limit.
  int x2 = kMenuLeft + static_cast<int>(width) + 3;
  if (x2 > 78) x2 = 78;
  TextWindow* w = set_window(kMenuLeft, kMenuTop, x2, kMenuTop + 13, 7, 1, 1);
  if (!w) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return kLlaLeave;
  }
  init_window(w, kDoubleFrame, 0x71, 0);
  online_help(lex(Lx::up_down_choose_esc_back));
  const bool mono = ADAPTER == 2;
  const uint16_t hidden = (1u << 3) | (1u << 7) | (1u << 10);
  int status = 0;
  g_bench = &b;
  update_disabled(b);
  const int index = pop_menu(w, items, 0x67, &status, ll_userf, hot, mono ? 20 : 23, &b.disabled, hidden,
                             mono ? 0x15 : 0x14);
  g_bench = nullptr;
  del_window(w);
  if (status == 1) return b.last_pane;
  if (status == 2) return kLlaLeave;
  // With kPaneMenu as the last pane there is nothing to go back to: returning it would only open
  // the menu again, so the workbench is left instead.
  if (status >= 254) return b.last_pane == kPaneMenu ? kLlaLeave : b.last_pane;
  switch (index) {
    case 0: return kPaneVars;
    case 1: return kPaneModel;
    case 2: return kPaneConf;
    case 4:
      // ll_userf() has already replaced the configuration list by now. The pane therefore starts
      // again from the first entry and is redrawn before control passes to it.
      b.model_first = 0;
      draw_model(b);
      show_curr_conf(b);
      return kPaneModel;
    // The two actions are not panes. Their negated item indexes go back to loglan(), whose switch
    // starts prepare_adv() for -8 and fit_progr() for -9.
    case 8: return -8;
    case 9: return -9;
    case 11: return kLlaRestart;
    default: return kPaneMenu;
  }
}

// Waits for Enter, Esc or F5 (F7 too when f7 is set): the key's CL/CH,
// or -1 to leave the workbench.
int wait_key(bool f7) {
  for (;;) {
    if (ifsmth(-1, " ") == 0) {
      // With IND4 set, a zero from ifsmth() counts as Esc. Otherwise lla_leave() decides, and any
      // answer but kLlaLeave resumes the wait.
      if (IND4) return key::kEsc;
      if (lla_leave() == kLlaLeave) return -1;
      continue;
    }
    if (CL == key::kEnter || CL == key::kEsc) return CL;
    if (CL == 0 && CH == key::kF5) return key::kEsc;
    // A function key arrives with CL = 0 and its code in CH. Shifting CH into the high byte keeps
    // F7 apart from the plain CL values, and callers compare with the same shifted value. F5 is
    // reported as Esc, and other keys are ignored.
    if (f7 && CL == 0 && CH == key::kF7) return key::kF7 << 8;
  }
}

// The steps of the fit in the pane: one line per step, the pass and the
// configuration being adjusted, the chi-square and degrees of freedom;
// Esc with a confirmation stops it.
class FitPane : public LlaFitProgress {
 public:
  FitPane(TextWindow* w, int m) : w_(w), m_(m) {}
  // Each stage has its own row from 2 to 7. For the pass, the chi-square and the degrees of
  // freedom this writes only the label; configuration(), chi_square() and degrees() put the values
  // after it on the same row, so the row numbers must agree.
  void stage(LlaFitStage stage) override {
    switch (stage) {
      case LlaFitStage::Sizing:
        write(2, 2, lex(Lx::sizing_configurations));
        break;
      case LlaFitStage::StartingValues:
        write(3, 2, lex(Lx::starting_values_set));
        break;
      case LlaFitStage::Fitting:
        online_help(lex(Lx::computing_esc_stop));
        write(4, 2, lex(Lx::pass));
        break;
      case LlaFitStage::ChiSquare:
        write(5, 2, lex(Lx::chi_square));
        break;
      case LlaFitStage::DegreesOfFreedom:
        write(6, 2, lex(Lx::degrees_of_freedom));
        break;
      case LlaFitStage::Significance:
        write(7, 2, lex(Lx::significance_computed));
        break;
    }
  }
  void configuration(int pass, uint16_t mask) override {
    char label[32], letters[9];
    // The text has a fixed form, two digits for the pass, a blank and eight columns of letters, so
    // each call overwrites the previous one in place. The remainder keeps a pass number of 100 or
    // more within its two digits.
    std::snprintf(label, sizeof label, "%2d %s", pass % 100, str_conf(m_, mask, letters, 8));
    write(4, after(Lx::pass), label);
  }
  bool stop_requested() override { return stopit() != 0; }
  void chi_square(double x2) override { number(5, Lx::chi_square, x2); }
  void degrees(long df) override { number(6, Lx::degrees_of_freedom, static_cast<double>(df)); }

 private:
  TextWindow* w_;
  int m_;
  void write(int row, int col, const char* text) { fast_write_window(w_, row, col, 0, text); }
  // Column just after a label written at column 2.
  static int after(Lx label) { return 3 + static_cast<int>(std::strlen(lex(label))); }
  void number(int row, Lx label, double x) {
    char num[16];
    write(row, after(label), a1_double_to_str(x, num, 8));
  }
};

// Fit the model and show the results.
int fit_progr(LlaBench& b) {
  LlaTable& t = b.t;
  TextWindow* w = set_window(10, 7, 71, 18, 7, 1, 1);
  if (!w) {
    warn1(lex(Lx::no_memory), 3);
    return kPaneMenu;
  }
  init_window(w, kDoubleFrame, 0x71, 0);
  write_window_title(w, (std::string(lex(Lx::fitting_model)) + " ").c_str(), 0x71);
  online_help(lex(Lx::please_wait));
  FitPane pane(w, t.m);
  // do_fitting() reports its steps through pane while it runs and leaves x2, df and p in t for the
  // result screen below.
  const int status = do_fitting(t, &pane, LLAITER, LLAEPS);
  int result = kPaneMenu;
  if (status == kFitNoConf || status == kFitNoTable) {
    warn1(status == kFitNoConf ? "FERR" : "FERR2", 20);
    // Only the result is set here, with no early return, so the cleanup at the end of the function
    // still runs.
    result = kLlaLeave;
  } else {
    if (status == kFitNoMemory) warn1(lex(Lx::no_memory), 3);
    if (status == kFitPassLimit) warn1(lex(Lx::no_convergence), 3);
    if (status == kFitSmallCells) warn1(lex(Lx::model_is_rejected), 3);
    // Without a finished fit there are no results to show.
    const bool results = status != kFitNoMemory && status != kFitSmallCells;
    online_help(lex(Lx::press_any_key_to_go_on));
    int key = wait_key(false);
    if (key == -1) result = kLlaLeave;
    if (key == key::kEnter && results) {
      clear_window(w);
      fast_write_window(w, 1, 1, 0, lex(Lx::fit_test_heading));
      char num[16];
      fast_write_window(w, 3, 4, 0, a_double_to_str(t.x2, num, 12, 1));
      fast_write_window(w, 3, 25, 0, a_double_to_str(t.df, num, 12, 1));
      // The screen shows the complement of t.p, so 0.97 appears as 0.03, while lla_verdict() below
      // is given t.p itself.
      fast_write_window(w, 3, 45, 0, a_double_to_str(1.0 - t.p, num, 12, 1));
      fast_write_window(w, 5, 1, 0, (std::string(lex(Lx::note)) + " " + lex(lla_verdict(t.p, t.df))).c_str());
      if (status == kFitPassLimit || status == kFitStopped) {
        const int last = window_height(w);
        draw_hline(w->y1 + last - 1, w->x1, w->x2, 0x71);
        fast_write_window(w, last, 1, 0, lex(status == kFitPassLimit ? Lx::no_convergence : Lx::fit_was_interrupted));
      }
      for (;;) {
        online_help(lex(Lx::f7_observed_and_fitted_tables));
        key = wait_key(true);
        if (key == -1) {
          result = kLlaLeave;
          break;
        }
        if (key != (key::kF7 << 8)) break;
        // view points into var and g, so both must live until table1() returns. vars is a separate
        // copy, so nothing done to that list can reach the view.
        int16_t var[kLlaMaxVars], g[kLlaMaxVars], vars[kLlaMaxVars];
        const LlaView view = lla_view(t, var, g);
        for (int k = 0; k < t.m; ++k) vars[k] = var[k];
        SavedRect saved(1, 1, 25, 80);
        const int r = table1(t.m, vars, view);
        saved.restore();
        if (r == 0) {
          result = kLlaLeave;
          break;
        }
      }
    }
  }
  // Every path with an open window ends here, failed fits included. The call has to stay behind
  // the F7 loop, because the viewer reads tables held in t.
  free_lla_arrays(t);
  del_window(w);
  return result;
}

// Screen every pair of variables for independence.
int prepare_adv(LlaBench& b) {
  LlaTable& t = b.t;
  TextWindow* w = set_window(10, 7, 71, 18, 7, 1, 1);
  if (!w) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, "space") == 0 && !IND4 ? kLlaRestart : kPaneMenu;
  }
  init_window(w, kDoubleFrame, 0x71, 0);
  write_window_title(w, lex(Lx::pairwise_independence), 23);
  fast_write_window(w, 1, 2, 0, lex(Lx::pairs_of_variables_tested));
  init_pairs(t);
  const int per_row = window_width(w) / 8;
  // Each label has six characters in a field of eight columns. With seven labels to a row, pair 9
  // goes to row 4, column 17. A pair below the last window row is not drawn, but it is still
  // tested.
  auto place = [&](int i, int attr) {
    char label[8];
    str_adv(t.m, t.pairs[i].mask, label, t.pairs[i].code);
    const int row = 3 + i / per_row, col = 1 + (i % per_row) * 8;
    if (row > window_height(w)) return;
    fast_write_window(w, row, col, 0, label);
    change_in_window_attr(w, row, col, 6, attr);
  };
  for (int i = 0; i < t.npairs; ++i) place(i, 0x71);
  int result = kPaneMenu;
  for (int i = 0; i < t.npairs; ++i) {
    // The high attribute bit makes the label stand out, blinking or on a bright background, while
    // its pair is tested. The later call without that bit takes the mark off and shows the code
    // that test_undep() has stored.
    place(i, 0x71 | 0x80);
    process();
    const int r = test_undep(t, i);
    // Only a lack of memory or a failed read ends the screening. A table that is too large or a
    // zero margin concerns one pair, whose label shows it, and the loop goes on.
    if (r == 0 || r == -3) {
      place(i, 0x71);
      if (r == 0) warn(lex(Lx::no_memory));
      const int k = ifsmth(-1, "space");
      del_window(w);
      return k == 0 && !IND4 ? kLlaRestart : kPaneMenu;
    }
    place(i, 0x71);
  }
  wt();
  online_help(lex(Lx::press_any_key_to_go_on));
  for (;;) {
    if (ifsmth(-1, " ") == 0) {
      result = IND4 ? kPaneMenu : kLlaRestart;
      break;
    }
    if (CL == key::kEnter || CL == key::kEsc) break;
  }
  del_window(w);
  return result;
}

}  // namespace

// The steps depend on each other: the chosen variables give the size of the full table, the arrays
// are allocated for that model, and only then can the panes open. After that, each pane or action
// names the next one.
int loglan() {
  workarea_set();
  MTR = 0;
  alik_text_init();
  if (nql() < 3) {
    warn1(lex(Lx::not_enough_suitable_variables), 3);
    return kCommand;
  }
  if (!enough(4000)) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return kCommand;
  }
  LlaBench b;
  b.t.order = g_order;
  // The destructor runs on each return after this point, so the early exits below need no cleanup
  // of their own. The windows go first, then the model they show.
  struct Release {
    LlaBench& b;
    ~Release() {
      del_win(b);
      make_free_conf(b.t);
      if (EACHREAD) frmem();
    }
  } release{b};
  const int chosen = selectvar(b);
  if (chosen <= 0) return chosen == 0 ? 0 : kCommand;
  const int cells = def_matr_size(b.t);
  if (cells <= 0) {
    // A failed read returns without a message here; sizes that are too large and a lack of memory
    // share the one below.
    if (cells == -3) return kCommand;
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return kCommand;
  }
  if (!alloc_lla_arrays(b.t)) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return kCommand;
  }
  // Both checks only warn, and both use integer division. With 100 objects the first speaks up
  // from 21 cells on; with 24 cells the second does from 5 empty cells on, as 24 / 5 is 4.
  if (b.t.n / 5 < cells) warn1(lex(Lx::too_few_objects), 3);
  if (cells / 5 < b.t.full.nulls) warn1(lex(Lx::too_many_cells_for_data), 3);
  if (!open_bench(b)) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return kCommand;
  }
  int pane = kPaneMenu;
  for (;;) {
    int next;
    switch (pane) {
      case kPaneMenu: next = ll_menu(b); break;
      case kPaneVars: next = selectconf(b); break;
      case kPaneModel: next = deleteconf(b); break;
      case kPaneConf: next = confconf(b); break;
      case -8: next = prepare_adv(b); break;
      case -9: next = fit_progr(b); break;
      default:
        warn("ERROR 0");
        getesc();
        return 0;
    }
    if (next == kLlaLeave) return 0;
    if (next == kLlaRestart) return kCommand;
    pane = next;
  }
}
