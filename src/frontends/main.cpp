// Program entry: options, the installation directory, the choice of the
// front end, then the system.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "frontends/script/script.h"
#include "frontends/terminal/terminal.h"
#include "interchange/xcli.h"
#include "platform/frontend.h"
#include "platform/ports.h"
#include "shell/globals.h"
#include "shell/tavo.h"

#ifdef TAVO_HAVE_WINDOW
#include "frontends/window/window.h"
#endif

namespace fs = std::filesystem;

namespace {

// Goes to standard output for --help and is appended to the error message for an unknown option or
// a missing value.
constexpr char kUsage[] =
    "Usage: tavo [options]\n"
    "  --terminal          run in this terminal\n"
    "  --window            run in a desktop window\n"
    "  --dir DIR           use DIR as the installation directory\n"
    "  --load DATABASE     load every variable of DATABASE at start (a path as the\n"
    "                      load command takes it, e.g. data/titanic)\n"
    "  --keys FILE         run headless from a key script ('-' reads standard input)\n"
    "  --out DIR           where a key script's graphics screens are written\n"
    "  --import FILE [--into DIR] [--freq NAME] [--categories A,B] [--continuous C]\n"
    "                      read a .csv/.tsv/.txt, .sav/.zsav/.por, .dta, .sas7bdat or\n"
    "                      .xpt file into new variables of the database in DIR\n"
    "                      (default: a directory named after the file), then exit;\n"
    "                      --freq - takes no column as frequencies\n"
    "  --export DIR --to FILE [--vars A,B] [--codes]\n"
    "                      write the database in DIR to FILE.csv, .sav or .dta\n"
    "                      (--codes: category codes instead of names in a CSV)\n"
    "  --version           show the version\n"
    "  --help              show this help\n"
    "Without --dir, TAVO uses the current directory when it holds lxn.tvo, else\n"
    "$XDG_DATA_HOME/tavo (default ~/.local/share/tavo), made on first run from\n"
    "the installed installation files and sample databases.\n";

struct Options {
  std::string dir, keys, out, load;
  bool terminal = false, window = false;
  ExchangeOptions exchange;
};

// Hands the status back so that main can report and return in one statement. Callers pass 64 for
// wrong usage, 3 for a key script that cannot be read or parsed, and otherwise the default 1.
int fail(const std::string& msg, int status = 1) {
  std::fprintf(stderr, "tavo: %s\n", msg.c_str());
  return status;
}

// The presence of lxn.tvo marks an installation directory. With the error code overload a path
// that cannot be examined gives false and throws nothing.
bool has_lexicon(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "lxn.tvo", ec);
}

// The per-user installation directory, made from the installed tree on
// first run. Empty (and `error` set) when it cannot be had.
std::string user_dir(std::string& error) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  fs::path base;
  // An empty variable is treated like an unset one.
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      error = "no installation directory: set HOME or use --dir DIR";
      return {};
    }
    base = fs::path(home) / ".local" / "share";
  }
  fs::path dir = base / "tavo";
  // An existing installation is used as it is and nothing is copied.
  if (has_lexicon(dir)) return dir.string();
  fs::path share = TAVO_SHARE_DIR;
  // The build tree is the fallback when the installed files are absent.
  if (!has_lexicon(share)) share = TAVO_BUILD_SHARE_DIR;
  if (!has_lexicon(share)) {
    error = "the installation files are missing (neither " + std::string(TAVO_SHARE_DIR) +
            " nor " + std::string(TAVO_BUILD_SHARE_DIR) + " holds lxn.tvo)";
    return {};
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  // skip_existing fills up an incomplete directory without overwriting files already there.
  if (!ec)
    fs::copy(share, dir, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  // Covers both steps, because the copy is skipped when the directory could not be made.
  if (ec) {
    error = "cannot make " + dir.string() + ": " + ec.message();
    return {};
  }
  return dir.string();
}

// Removes "." and ".." by text alone and falls back to p itself on an error.
std::string absolute(const std::string& p) {
  std::error_code ec;
  fs::path a = fs::absolute(p, ec);
  return ec ? p : a.lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read it as an option.
    // Fails when the option is the last argument.
    auto value = [&](std::string& dst) {
      if (i + 1 >= argc) return false;
      dst = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("tavo %s\n", TAVO_VERSION);
      return 0;
    } else if (a == "--terminal") {
      o.terminal = true;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--dir" || a == "--keys" || a == "--out" || a == "--load") {
      // The final branch stands for --out. A repeated option overwrites the earlier value.
      std::string& dst = a == "--dir" ? o.dir : a == "--keys" ? o.keys : a == "--load" ? o.load : o.out;
      if (!value(dst)) return fail("option " + a + " needs a value\n" + kUsage, 64);
    } else if (a == "--import" || a == "--into" || a == "--freq" || a == "--export" || a == "--to") {
      ExchangeOptions& x = o.exchange;
      std::string& dst = a == "--import" ? x.import_file : a == "--into" ? x.into : a == "--freq" ? x.freq
                         : a == "--export" ? x.export_dir : x.to;
      if (!value(dst)) return fail("option " + a + " needs a value\n" + kUsage, 64);
    } else if (a == "--categories" || a == "--continuous" || a == "--vars") {
      std::string list;
      if (!value(list)) return fail("option " + a + " needs a value\n" + kUsage, 64);
      ExchangeOptions& x = o.exchange;
      auto& dst = a == "--categories" ? x.categories : a == "--continuous" ? x.continuous : x.vars;
      // Names are appended, so a repeated list option adds to the list.
      for (auto& n : split_names(list)) dst.push_back(n);
    } else if (a == "--codes") {
      o.exchange.codes = true;
    } else {
      return fail("unknown option " + a + "\n" + kUsage, 64);
    }
  }
  if (o.terminal && o.window) return fail("choose either --terminal or --window", 64);
  // The data exchange of the command line runs without the screen.
  const ExchangeOptions& x = o.exchange;
  if (!x.import_file.empty() && !x.export_dir.empty()) return fail("choose either --import or --export", 64);
  // The exchange returns before the change of directory below, so its relative paths still refer
  // to the directory the user started in.
  if (!x.import_file.empty()) return exchange_import(x, stdout, stderr);
  if (!x.export_dir.empty()) return exchange_export(x, stdout, stderr);
  // Reached only when neither --import nor --export was given, so such options have nothing to act
  // on.
  if (!x.into.empty() || !x.freq.empty() || !x.categories.empty() || !x.continuous.empty())
    return fail("--into, --freq, --categories and --continuous go with --import FILE", 64);
  if (!x.to.empty() || !x.vars.empty() || x.codes) return fail("--to, --vars and --codes go with --export DIR", 64);
  // The same limit as every database path (pth.tvo's field).
  if (o.load.size() >= 78) return fail("the --load path is too long (at most 77 characters)", 64);
  // Stays empty without --load.
  std::snprintf(LOAD_AT_START, sizeof LOAD_AT_START, "%s", o.load.c_str());

  // The key script is read before anything starts, so a bad line stops
  // the run before the program touches any file.
  std::vector<script::Item> items;
  if (!o.keys.empty()) {
    std::ifstream file;
    // Standard input serves for "-"; any other name replaces it with the opened file.
    std::istream* in = &std::cin;
    if (o.keys != "-") {
      file.open(o.keys);
      if (!file) return fail("cannot read the key script " + o.keys, 3);
      in = &file;
    }
    int line = 0;
    std::string error;
    // On failure line and error are filled in, giving a message of the form file:line: text.
    if (!script::parse_script(*in, items, line, error))
      return fail(o.keys + ":" + std::to_string(line) + ": " + error, 3);
  }
  // Resolved now, because after chdir a relative name would mean another directory.
  std::string out_dir = absolute(o.out.empty() ? "." : o.out);
  if (!o.out.empty()) {
    // Pictures would be lost without a word: the folder must be there.
    std::error_code ec;
    if (!fs::is_directory(o.out, ec)) return fail("--out: no such directory: " + o.out, 64);
  }

  std::string dir;
  // The order of choice is --dir, then the current directory if it holds lxn.tvo, then the
  // directory of the user. A directory named by --dir only has to exist.
  if (!o.dir.empty()) {
    std::error_code ec;
    if (!fs::is_directory(o.dir, ec)) return fail("no such directory: " + o.dir);
    dir = o.dir;
  } else if (has_lexicon(".")) {
    dir = ".";
  } else {
    std::string error;
    dir = user_dir(error);
    if (dir.empty()) return fail(error);
  }
  dir = absolute(dir);
  // An equal length is refused too, since the terminating NUL needs a byte.
  if (dir.size() >= sizeof INSTALL_DIR) return fail("installation directory path too long");
  if (chdir(dir.c_str()) != 0) return fail("cannot enter " + dir + ": " + std::strerror(errno));
  // Absolute, so it stays valid if the working directory changes later.
  std::snprintf(INSTALL_DIR, sizeof INSTALL_DIR, "%s", dir.c_str());

  std::unique_ptr<pc::FrontEnd> fe;
  // A key script takes precedence over --terminal and --window.
  if (!o.keys.empty()) {
    fe = std::make_unique<script::ScriptFrontEnd>(std::move(items), out_dir);
  } else {
    const bool have_display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#ifdef TAVO_HAVE_WINDOW
    // Without a choice by the user, a display is enough to try the window.
    if (o.window || (!o.terminal && have_display)) {
      fe.reset(pc::make_window_frontend());
      // Only an explicit --window makes this an error; otherwise fe stays empty and the terminal
      // is tried below.
      if (!fe && o.window) return fail("cannot open a window on this display");
    }
#else
    (void)have_display;
    if (o.window) return fail("the window front end is not built into this tavo (SDL2 was missing)");
#endif
    if (!fe) {
      // Both directions must be a terminal: keys come from descriptor 0 and the screen goes to 1.
      if (!isatty(0) || !isatty(1))
        return fail("standard input and output are not a terminal; use --keys FILE to run from a key script");
      fe.reset(make_terminal_frontend());
      if (!fe) return fail("cannot set up the terminal");
    }
  }
  // Only a plain pointer is registered; fe keeps ownership and must outlive tavo_main.
  pc::set_frontend(fe.get());
  int status = tavo_main();
  // Unregistered before fe is destroyed, so that no dangling pointer remains.
  pc::set_frontend(nullptr);
  fe.reset();
  pc::lpt_close_all();
  // The status of tavo_main is held back until everything has been shut down.
  return status;
}
