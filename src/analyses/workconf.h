// workconf: the panes of the log-linear workbench: the variable pane where
// configurations are built, the model pane that browses and deletes them,
// and the configuration pane that shows a configuration's size and effects.
#pragma once
#include <cstdint>

#include "analyses/llad.h"
#include "ui/tpcon.h"

// Codes a pane returns: the pane to go to next, or the end of the workbench
// (kLlaLeave: back to the main menu; kLlaRestart: the command starts again).
enum : int { kLlaLeave = 0, kPaneVars = 1, kPaneModel = 2, kPaneConf = 3, kPaneMenu = 4, kLlaRestart = 28 };

// Disabled items of the main menu.
constexpr uint16_t kMenuNeedsModel = (1u << 1) | (1u << 2) | (1u << 9);

struct LlaBench {
  LlaTable t;
  TextWindow* main = nullptr;  // the main box (saves the work area)
  uint16_t marked = 0;         // variables marked for the next configuration
  int bar = 0;                 // bar of the variable list
  int model_first = 0;         // first column shown in the model pane
  int eff_first = 0;           // first column shown in the effects list
  uint16_t disabled = 0;       // disabled items of the main menu
  int last_pane = kPaneVars;
};

// Screen layout.
constexpr int kMainAttr = 0x17;

void init_var_pane(LlaBench& b);
void init_model_pane(LlaBench& b);
void init_conf_pane(LlaBench& b);
// The variable list with the marks and the bar.
void draw_conf_menu(LlaBench& b);
// The configurations in the model pane (current one highlighted).
void draw_model(LlaBench& b);
// The current configuration in the configuration pane: title, size, empty
// cells and effects.
void show_curr_conf(LlaBench& b);
// Redraw a pane's frame, double when it is the active one.
void mark_pane(LlaBench& b, int pane, bool active);
// Items 1, 2 and 9 of the main menu follow the model.
void update_disabled(LlaBench& b);
// Draw the main box and all panes.
int open_bench(LlaBench& b);
// Close every window of the workbench.
void del_win(LlaBench& b);

int selectconf(LlaBench& b);
int deleteconf(LlaBench& b);
int confconf(LlaBench& b);
// Ask the exit question: the code to return (kLlaLeave, or stay = -1).
// F10 asks first; an Alt hot key leaves at once (CL and CH kept).
int lla_leave();
