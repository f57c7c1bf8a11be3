// Program-wide state of the application shell: command state, screen
// pointers and save buffers, the lexicon, the menu tables, frame
// characters, working paths and output settings.
#pragma once
#include <cstdint>

// Command state.
extern int MET;       // current menu node / command code
extern int CL, CH;    // character and scan code of the last key
extern int IND1;      // an information screen is open
extern int IND2;      // the running command is marked in the dispatch table
extern int IND3;      // sounds on
extern int IND4;      // the last dialogue was left with Esc
extern int EACHREAD;  // values read from the variable files on demand
extern int ADAPTER;   // 2 for a monochrome adapter, else 0

// The visible text page (all three address the same page) and the two
// shared 4096-byte save buffers.
extern unsigned char* SCR;
extern unsigned char* SCR1;
extern unsigned char* SCR2;
extern unsigned char* SCR3;
extern unsigned char* PSCRBUFFER;

// The lexicon: entry k is the NUL-terminated string at TXT + FRKEY[k].
extern char* TXT;
extern uint32_t* FRKEY;
extern int LEXCOUNT;  // number of entries read
// Entry k, or "" when the lexicon has no such entry.
const char* lex(int k);

// Menu tables (filled from config.tvo).
struct MenuBox {
  int16_t top, left, bottom, right, fg, bg, blink;
};
struct MenuNode {
  int16_t reserved1, reserved2;
  int16_t box;     // index into win, -1 for none
  int16_t parent;  // node number
  int16_t count;   // number of children, at most 10
  int16_t* children;  // row of bufdet
  char letter;     // hot-key letter, 0 for none
};
constexpr int kMaxBoxes = 20;
constexpr int kMaxNodes = 60;
constexpr int kMaxChildren = 10;
extern MenuBox win[kMaxBoxes];
extern MenuNode node[kMaxNodes];
extern char rep[kMaxNodes][40];
extern int16_t bufdet[kMaxNodes][kMaxChildren];
extern char head[81];
extern int NODES;  // number of nodes read from config.tvo
extern int16_t LETtoMET[128];

// Frame characters.
extern int CORNLUP, CORNRUP, CORNLDN, CORNRDN, JOINDN, JOINUP, JOINRG, JOINLF,
    CROSS, HBAR, VBAR;

// Working paths (80 bytes each) and output settings from pth.tvo.
extern char PATHSD[80];
extern char PATHIMP[80];
extern char PATHTAB[80];
extern char PATHSAVE[80];
extern int PRINTER_NUM;
extern int PRINTER_TYPE;
extern int DUMP;

// The installation directory of this run (native path; the current
// directory at start-up).
extern char INSTALL_DIR[4096];
// The database whose variables are all loaded before the menu appears
// (the --load option); empty for none.
extern char LOAD_AT_START[80];
