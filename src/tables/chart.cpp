// Chart entries of the table commands; they fail with the "not built"
// warning until the graphics modules are linked in.
#include "tables/chart.h"

#include "ui/messages.h"
#include "shell/globals.h"

namespace {
int no_chart() {
  const char* text = lex(659);
  warn(*text ? text : "This command is not built yet");
  ifsmth(-1, " ");
  return 0;
}
}  // namespace

int table_hist3d(const double*, int, int, const char*, const char*, const char*, const char*, const char*,
                 const char*) {
  return no_chart();
}

int table_poligons(const double*, int, int, const char*, const char*, const char*) { return no_chart(); }
