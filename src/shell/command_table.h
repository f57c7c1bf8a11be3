// The dispatch table of the command loop: one row per command code, saying
// everything the loop does around the command's entry.
#pragma once
#include <cstddef>
#include <span>

#include "base/command_codes.h"

struct Command {
  Cmd::Code code;
  int (*entry)();    // returns the code of the next pass
  Heading heading;   // the heading of the menu bar marked while it runs
  // The variable lists of the command offer the ready-made table (IND2).
  bool offers_table = false;
  // The command reads or writes the database directory itself, so that
  // directory stays fixed while values are read from disk on demand.
  bool on_database = false;
  // Run after the entry with the command's code and the entry's result;
  // returns the code of the next pass.
  int (*after)(int code, int next) = nullptr;
};

// Every row, in no particular order.
std::span<const Command> command_table();
// The row of code, or nullptr when code is no command.
const Command* find_command(int code);
// True when the command code works on the database directory.
bool works_on_database(int code);
