// Commands whose modules are not built yet. Each tells the user so in a
// warning box and hands the menu back on its own item. A module that
// provides a command removes its line here.
#include "shell/commands.h"
#include "shell/globals.h"

