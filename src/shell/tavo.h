// Start-up, the command loop and its dispatch.
#pragma once

void menu(int level);
// The whole program; returns the process exit status.
int tavo_main();
