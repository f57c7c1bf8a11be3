// The state of the text screen shared by every subsystem: the page,
// the save buffers, the adapter, the frame characters and the sound switch.
#pragma once

// The visible text page (all three address the same page) and the two
// shared 4096-byte save buffers.
extern unsigned char* SCR;
extern unsigned char* SCR1;
extern unsigned char* SCR2;
extern unsigned char* SCR3;
extern unsigned char* PSCRBUFFER;

extern int ADAPTER;  // 2 for a monochrome adapter, else 0
extern int IND1;     // an information screen is open
extern int IND3;     // sounds on

// Frame characters (code page 437), set from config.tvo.
extern int CORNLUP, CORNRUP, CORNLDN, CORNRDN, JOINDN, JOINUP, JOINRG, JOINLF,
    CROSS, HBAR, VBAR;
