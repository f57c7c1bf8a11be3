// Command 42: the printer and output settings. Output to the printer or a
// print file, the printer model, high resolution, data on disk and sounds;
// every change takes effect at once.
#include "printing/environ.h"


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "database/common6.h"
#include "platform/dos.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

int H_RES = 0;

const char* const PRINTER_MODELS[kPrinterModels] = {
    "CPF H136",      "Epson FX 800",  "Epson FX 1000",        "Epson FX 1050",
    "Epson LQ 850",  "Epson LQ 1050", "HP DeskJet",           "HP LaserJet II/III P",
    "Nec P6",        "Panasonic KX-P1124", "Seikosha SL-80IP",
};

int printer_type_of(int printer_num) {
  if (printer_num == 6 || printer_num == 7) return 2;
  if (printer_num == 8 || printer_num == 9) return 1;
  return 0;
}

void printer_device_mode(int* device, int* mode) {
  int dev = 1, m = H_RES ? 1 : 2;
  if (PRINTER_TYPE == 1) m = H_RES ? 40 : 39;
  if (PRINTER_TYPE == 2) {
    dev = 6;
    m = H_RES ? 3 : 1;
  }
  if (device) *device = dev;
  if (mode) *mode = m;
}

namespace {


constexpr int kTop = 4, kBottom = 12, kLeft = 10;
constexpr int kFirstRow = 7, kLastRow = 11;
constexpr int kLabelCol = 12;
constexpr int kValueWidth = 21;   // also the width of the print-file field
constexpr int kPrintFileMax = 78;  // longest print-file name pth.tvo keeps
constexpr int kNameWidth = 20;    // model names

struct Layout {
  int label_width;
  int value_col;
  int right;       // frame column of the box
  int list_left;   // frame columns of the model list
  int list_right;
};

int len(const char* s) { return static_cast<int>(std::strlen(s)); }

Layout layout() {
  Layout l{};
  l.label_width = 1;
  for (Lx k : {Lx::output, Lx::printer, Lx::high_resolution, Lx::data_on_disk, Lx::sounds})
    l.label_width = std::max(l.label_width, len(lex(k)));
  l.label_width = std::min(l.label_width, 80 - 2 - kLabelCol - kValueWidth - 1);
  l.value_col = kLabelCol + l.label_width + 1;
  l.right = l.value_col + kValueWidth;
  l.list_left = std::min(l.right + 2, 80 - kNameWidth - 1);
  l.list_right = l.list_left + kNameWidth + 1;
  return l;
}

const char* on_off(int flag) { return lex(flag ? Lx::yes_capital : Lx::no_capital); }

const char* label_of(int row) {
  switch (row) {
    case 7: return lex(Lx::output);
    case 8: return lex(Lx::printer);
    case 9: return lex(Lx::high_resolution);
    case 10: return lex(Lx::data_on_disk);
    default: return lex(Lx::sounds);
  }
}

std::string value_of(int row) {
  switch (row) {
    case 7: return DUMP ? PATHSAVE : lex(Lx::printer);
    case 8: return PRINTER_MODELS[PRINTER_NUM];
    case 9: return on_off(H_RES);
    case 10: return on_off(EACHREAD);
    default: return on_off(IND3);
  }
}

// Text cut or padded to width characters.
std::string field(const std::string& text, int width) {
  std::string s = text.substr(0, static_cast<size_t>(width));
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

void put(const std::string& text, int row, int col, int fg, int bg) {
  set_window_attr(row, col, row, col + len(text.c_str()) - 1, fg, bg, 0);
  d_write(visible_page(), text.c_str(), row, col);
}

void write_row(const Layout& l, int row, bool current) {
  put(field(label_of(row), l.label_width), row, kLabelCol, current ? 1 : 7, current ? 3 : 1);
  put(field(value_of(row), kValueWidth - 1), row, l.value_col, current ? 0 : 14, current ? 3 : 1);
}

void draw_box(const Layout& l, int current) {
  set_window_attr(kTop, kLeft, kBottom, l.right, 7, 1, 0);
  frame(kTop, kLeft, kBottom, l.right);
  const int inner = l.right - kLeft - 1;
  const std::string title = std::string(lex(Lx::settings)).substr(0, static_cast<size_t>(inner));
  put(title, kTop + 1, kLeft + 1 + (inner - len(title.c_str())) / 2, 15, 1);
  for (int r = kFirstRow; r <= kLastRow; ++r) write_row(l, r, r == current);
  wt();
  online_help(lex(Lx::print_settings_hint));  // the dialogue's keys, not the menu's
}

// The model list beside the box, with the current model marked.
void write_prn_menu(const Layout& l, int marked, bool bar) {
  const int bottom = kTop + 2 + kPrinterModels;
  set_window_attr(kTop, l.list_left, bottom, l.list_right, 7, 1, 0);
  frame(kTop, l.list_left, bottom, l.list_right);
  const std::string title = field(lex(Lx::printer_model), kNameWidth);
  put(title, kTop + 1, l.list_left + 1, 15, 1);
  for (int i = 0; i < kPrinterModels; ++i) {
    const bool on = i == marked;
    put(field(PRINTER_MODELS[i], kNameWidth), kTop + 2 + i, l.list_left + 1, on ? 0 : 14,
        on ? (bar ? 3 : 7) : 1);
  }
}

struct ModelList {
  std::unique_ptr<SavedRect> saved;
  void show(const Layout& l) {
    if (!saved) saved = std::make_unique<SavedRect>(kTop, l.list_left, kTop + 2 + kPrinterModels, l.list_right);
    write_prn_menu(l, PRINTER_NUM, false);
  }
  void clear_prn_menu() { saved.reset(); }
};

// Choose a model with a bar that starts on the current one. The model
// number, -1 for Esc, -2 when the dialogue is to be left.
int prn_menu(const Layout& l) {
  int bar = PRINTER_NUM;
  for (;;) {
    write_prn_menu(l, bar, true);
    if (!ifsmth(-1, " ")) return IND4 ? -1 : -2;
    if (CL == key::kEnter) return bar;
    if (CL != 0) continue;
    switch (CH) {
      case key::kUp: bar = bar == 0 ? kPrinterModels - 1 : bar - 1; break;
      case key::kDown: bar = bar == kPrinterModels - 1 ? 0 : bar + 1; break;
      case key::kHome: case key::kPgUp: bar = 0; break;
      case key::kEnd: case key::kPgDn: bar = kPrinterModels - 1; break;
      default: break;
    }
  }
}

// The print file must be open for appending; a file that did not exist is
// not left behind by the test.
bool can_append(const char* name) {
  if (!name[0]) return false;
  const bool existed = pc::file_exists(name);
  FILE* f = std::fopen(name, "ab");
  if (!f) return false;
  const bool ok = std::fclose(f) == 0;
  if (!existed) std::remove(name);
  return ok;
}

// Turn output to the print file on: ask its name until it can be used.
// 1 done or abandoned with Esc, 0 when the dialogue is to be left.
int ask_print_file(const Layout& l) {
  // The field scrolls over the whole name, which may be as long as
  // pth.tvo keeps it.
  char name[kPrintFileMax + 1] = "";
  std::snprintf(name, sizeof name, "%.*s", kPrintFileMax, PATHSAVE);
  for (;;) {
    online_help(lex(Lx::choose_file_tab_edit_path));
    put(field(lex(Lx::file), l.label_width), kFirstRow, kLabelCol, 1, 3);
    if (readwd_long(name, sizeof name, kFirstRow, l.value_col, kValueWidth) != 1) return IND4 ? 1 : 0;
    if (can_append(name)) break;
    warn1(lex(Lx::file_cannot_be_opened), 3);
  }
  std::snprintf(PATHSAVE, sizeof PATHSAVE, "%s", name);
  DUMP = 1;
  return 1;
}

// Act on a row. 1 stay, 0 leave the dialogue.
int act(const Layout& l, int row, ModelList& list) {
  switch (row) {
    case 7:
      if (DUMP) {
        DUMP = 0;
        return 1;
      }
      return ask_print_file(l);
    case 8: {
      const int chosen = prn_menu(l);
      if (chosen == -2) return 0;
      if (chosen >= 0) {
        PRINTER_NUM = chosen;
        PRINTER_TYPE = printer_type_of(chosen);
      }
      list.show(l);
      return 1;
    }
    case 9:
      H_RES = !H_RES;
      return 1;
    case 10:
      online_help(lex(Lx::please_wait));
      return doverlay() == 0 ? 0 : 1;
    default:
      IND3 = !IND3;
      return 1;
  }
}

// The bar over the rows of the box. Returns the command's result.
int select1(const Layout& l) {
  int row = kFirstRow;
  ModelList list;
  for (;;) {
    draw_box(l, row);
    if (row == 8) list.show(l);
    else list.clear_prn_menu();
    if (!ifsmth(-1, " ")) return IND4 ? MET : 0;
    if (CL == key::kEnter) return MET;
    if (CL == key::kSpace) {
      if (!act(l, row, list)) return 0;
      continue;
    }
    if (CL != 0) continue;
    switch (CH) {
      case key::kUp: row = row == kFirstRow ? kLastRow : row - 1; break;
      case key::kDown: row = row == kLastRow ? kFirstRow : row + 1; break;
      case key::kHome: case key::kPgUp: row = kFirstRow; break;
      case key::kEnd: case key::kPgDn: row = kLastRow; break;
      case key::kRight: case key::kIns:
        if (!act(l, row, list)) return 0;
        break;
      default: break;
    }
  }
}

}  // namespace

int envir() {
  // A model number from an old or edited settings file may lie outside
  // the list.
  if (PRINTER_NUM < 0 || PRINTER_NUM >= kPrinterModels) PRINTER_NUM = 0;
  PRINTER_TYPE = printer_type_of(PRINTER_NUM);
  const Layout l = layout();
  SavedRect under(kTop, kLeft, kTop + 2 + kPrinterModels, 80);
  SavedRect hint(24, 1, 24, 80);
  return select1(l);
}
