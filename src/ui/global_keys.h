// The global keys whose work belongs above the dialogues: Alt+X quits, F2
// describes the variables, F3 shows the values of an object, and an Alt
// letter is a menu hot key. The shell fills the table at start-up; the
// dialogue key routine (ifsmth) calls through it, so the dialogues need not
// know the shell or the database. An empty slot makes its key do nothing.
#pragma once

struct GlobalKeys {
  // Alt+X: asks and ends the program; returns when the quit is declined.
  void (*quit)() = nullptr;
  // F2 in a dialogue on variable `index` (-1 for none): the information
  // screen of the variables. 0 when the dialogue is to be left.
  int (*describe_variables)(int index) = nullptr;
  // F3: the information screen of the objects. 0 when the dialogue is to
  // be left.
  int (*show_objects)() = nullptr;
  // The command of the menu hot key in CL and CH, or a negative value when
  // the key is none.
  int (*hot_key)() = nullptr;
};

void set_global_keys(const GlobalKeys& keys);
const GlobalKeys& global_keys();

// Calls through the table for the key loops of their own (information
// screens, tables, help): Alt+X does nothing without a handler, and no key
// is a hot key (-1).
void quit_key();
int hot_key_command();
