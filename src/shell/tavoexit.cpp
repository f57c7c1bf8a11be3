// The DOS shell command: the user's command interpreter on the real
// terminal until they type EXIT; the command loop then redraws everything.
#include "platform/command.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/messages.h"

#include <cstdio>

void tavoexit() {
  pc::run_command("cls");
  // Shells on this system leave with a lower-case "exit".
  fputs("                      Type \"exit\" to return to TAVO", stdout);
  fputs("\n\n\n\n", stdout);
  fflush(stdout);
  if (pc::run_command("command.com") == -1) warn1(lex(Lx::no_memory), 3);
}
