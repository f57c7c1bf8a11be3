// Program entry: options, choice of the front end, then the system.
#include "shell/tavo.h"

int main() { return tavo_main(); }
