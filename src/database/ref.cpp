// Placeholder until the information screens land: the keys do nothing and
// the calling dialogue stays.
#include "database/ref.h"
#include "ui/messages.h"

int f2() { return 1; }
int ref(const char*) { return 1; }
int oref() { return 1; }
void ref_help(const char* text) { online_help(text); }
void ref_warn(const char* text, int seconds) { warn1(text, seconds); }
