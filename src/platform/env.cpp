// Reading the environment knobs of the platform in one place.
#include "platform/env.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace pc {
namespace {

Env read_env() {
  Env e;
  // A variable set to an empty string counts as unset, so the default in Env stays.
  auto get = [](const char* name) -> const char* {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
  };
  if (const char* v = get("TAVO_MONO")) e.mono = std::strcmp(v, "0") != 0;
  if (const char* v = get("TAVO_CODEPAGE")) e.codepage = std::atoi(v) == 866 ? 866 : 437;
  if (const char* v = get("TAVO_DRIVES")) e.drives = v;
  const char* lpt_names[3] = {"TAVO_LPT1", "TAVO_LPT2", "TAVO_LPT3"};
  for (int i = 0; i < 3; ++i)
    if (const char* v = get(lpt_names[i])) e.lpt[i] = v;
  if (const char* v = get("SHELL")) e.shell = v;
  if (const char* v = get("COLORTERM"))
    e.truecolor = std::strcmp(v, "truecolor") == 0 || std::strcmp(v, "24bit") == 0;
  if (const char* v = get("TAVO_ESC_MS")) {
    int ms = std::atoi(v);
    // A value outside 0 to 1000 is ignored: 1500 leaves the default of 30.
    if (ms >= 0 && ms <= 1000) e.esc_ms = ms;
  }
  if (const char* v = get("TAVO_TERMGFX"))
    for (const char* c = v; *c; ++c) e.termgfx += char(std::tolower(static_cast<unsigned char>(*c)));
  return e;
}

// The static is filled on the first call; reload_env() assigns into the same object, so references
// handed out by env() stay valid and show the new values.
Env& storage() {
  static Env e = read_env();
  return e;
}

}  // namespace

const Env& env() { return storage(); }
void reload_env() { storage() = read_env(); }

// Bypasses the stored Env, so a changed variable counts at the next call without reload_env().
std::string graph_adapter() {
  const char* v = std::getenv("TAVO_GRAPH");
  std::string s = v ? v : "";
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace pc
