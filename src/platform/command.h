// The command interpreter: "cls" clears the terminal, "command.com" runs
// the user's shell ($SHELL, else /bin/sh) on the real terminal.
#pragma once

namespace pc {

// Like system(): returns the command's status, -1 when it cannot be run.
int run_command(const char* cmdline);

}  // namespace pc
