// The working paths and output settings kept in pth.tvo, and the
// installation directory of the run.
#pragma once

// Working paths (80 bytes each).
extern char PATHSD[80];    // the database directory
extern char PATHIMP[80];   // import and export
extern char PATHTAB[80];   // table files
extern char PATHSAVE[80];  // the print file
extern int PRINTER_NUM;
extern int PRINTER_TYPE;
extern int DUMP;

// The installation directory of this run (native path; the current
// directory at start-up).
extern char INSTALL_DIR[4096];
// The database whose variables are all loaded before the menu appears
// (the --load option); empty for none.
extern char LOAD_AT_START[80];
