// Start-up, the command loop and its dispatch.
#pragma once

void menu(int level);
// Gives the dialogues the handlers of Alt+X, F2, F3 and the menu hot keys.
void register_global_keys();
// The whole program; returns the process exit status.
int tavo_main();

// One pass of the command loop: the menu (or a pending hot key) chooses
// MET, then dispatch() runs it.
void command_pass();
// Run the command MET through the dispatch table and store the next code
// in MET; a node that is no command opens its first item.
void dispatch();
// True when code has a row in the dispatch table.
bool is_command_code(int code);
