// Storage of the shared state declared in base/.
#include "base/command_state.h"
#include "base/key_state.h"
#include "base/lexicon.h"
#include "base/paths.h"
#include "base/screen_state.h"

// Defines the globals declared in the base headers with their starting values, and resolves
// lexicon numbers to text through the TXT and FRKEY tables.
int MET = 1;
int CL = 0, CH = 0;
int IND1 = 0, IND2 = 0, IND3 = 0, IND4 = 0;
int EACHREAD = 0;
int ADAPTER = 0;

unsigned char* SCR = nullptr;
unsigned char* SCR1 = nullptr;
unsigned char* SCR2 = nullptr;
unsigned char* SCR3 = nullptr;
unsigned char* PSCRBUFFER = nullptr;

char* TXT = nullptr;
uint32_t* FRKEY = nullptr;
int LEXCOUNT = 0;

// Before both tables are set, any k gives an empty string; the range check then protects FRKEY.
const char* lex(int k) {
  if (!TXT || !FRKEY || k < 0 || k >= LEXCOUNT) return "";
  return TXT + FRKEY[k];
}

// Starting values are single-line box characters.
int CORNLUP = 218, CORNRUP = 191, CORNLDN = 192, CORNRDN = 217, JOINDN = 194,
    JOINUP = 193, JOINRG = 195, JOINLF = 180, CROSS = 197, HBAR = 196, VBAR = 179;

char PATHSD[80];
char PATHIMP[80];
char PATHTAB[80];
char PATHSAVE[80];
int PRINTER_NUM = 0;
int PRINTER_TYPE = 0;
int DUMP = 0;

char INSTALL_DIR[4096];
char LOAD_AT_START[80];
