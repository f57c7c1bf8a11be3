// Storage of the menu tables of the shell.
#include "shell/globals.h"

MenuBox win[kMaxBoxes];
MenuNode node[kMaxNodes];
char rep[kMaxNodes][40];
int16_t bufdet[kMaxNodes][kMaxChildren];
char head[81];
int NODES = 0;
int16_t LETtoMET[128];
