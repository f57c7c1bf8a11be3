// Printing of reports: the print destination (LPT1 or the appended print
// file), page headers, text screens and blocks of text lines.
#include "tables/tprint.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/ports.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "ui/messages.h"

struct PrintSink {
  FILE* file = nullptr;  // the print file, or null for LPT1
  bool failed = false;
  bool fresh = false;    // the print file was empty when opened
  size_t written = 0;    // bytes the destination took
};

namespace {

// A print file gets its dated header once per run (and whenever it is new).
bool g_dated_this_run = false;

}  // namespace

PrintSink* prn_open() {
  auto* sink = new PrintSink;
  if (DUMP) {
    sink->file = std::fopen(PATHSAVE, "ab");
    if (!sink->file) {
      warn1(lex(Lx::file_cannot_be_opened), 3);
      delete sink;
      return nullptr;
    }
    sink->fresh = std::ftell(sink->file) == 0;
    if (sink->fresh) {
      std::fseek(sink->file, 0, SEEK_END);
      sink->fresh = std::ftell(sink->file) == 0;
    }
  }
  return sink;
}

void prn_write(PrintSink* sink, const char* data, size_t n) {
  if (!sink || sink->failed || n == 0) return;
  if (sink->file) {
    if (std::fwrite(data, 1, n, sink->file) != n) sink->failed = true;
  } else {
    const int status = pc::lpt_write(0, data, n);
    if (status & (pc::kLptIoError | pc::kLptTimeout)) sink->failed = true;
  }
  if (!sink->failed) sink->written += n;
}

void prn_puts(PrintSink* sink, const char* text) { prn_write(sink, text, std::strlen(text)); }

int prn_close(PrintSink* sink) {
  if (!sink) return 0;
  bool ok = !sink->failed;
  if (sink->file) {
    if (std::fflush(sink->file) != 0) ok = false;
    if (std::ferror(sink->file)) ok = false;
    if (std::fclose(sink->file) != 0) ok = false;
  }
  const bool nothing = sink->written == 0;
  delete sink;
  // A destination that took nothing was not written at all; one that
  // failed on the way holds an incomplete report.
  if (!ok) warn1(lex(nothing ? Lx::output_could_not_be_written : Lx::write_error_output), 3);
  return ok ? 1 : 0;
}

int prhead() {
  if (!DUMP && !is_printer()) {
    warn1(lex(Lx::printer_is_not_ready), 4);
    return 0;
  }
  PrintSink* sink = prn_open();
  if (!sink) return 0;
  prn_puts(sink, "\n\r\n\r");
  const bool to_file = sink->file != nullptr;
  if (!to_file || !g_dated_this_run || sink->fresh) {
    const std::time_t now = std::time(nullptr);
    char when[64];
    // The standard 24-character form with its newline.
    std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", std::localtime(&now));
    std::string line = lex(Lx::printed_on);
    line += "   ";
    line += when;
    prn_puts(sink, line.c_str());
  }
  prn_puts(sink, "\n\r");
  prn_puts(sink, std::string(80, '*').c_str());
  prn_puts(sink, "\n\r");
  if (!prn_close(sink)) return 0;
  if (to_file) {
    g_dated_this_run = true;
    ++DUMP;
  }
  return 1;
}

int prscr(int screen) {
  if (!prhead()) return 0;
  const unsigned char* page = screen == 1 && SCR1 ? SCR1 : screen == 2 && SCR2 ? SCR2 : pc::text_page();
  PrintSink* sink = prn_open();
  if (!sink) return 0;
  bool previous_blank = false;
  for (int row = 2; row <= 23; ++row) {
    char line[81];
    bool blank = true;
    for (int c = 0; c < 80; ++c) {
      char ch = static_cast<char>(page[(row - 1) * 160 + c * 2]);
      if (ch == '\0') ch = ' ';
      line[c] = ch;
      if (ch != ' ') blank = false;
    }
    if (blank && previous_blank && row > 3) continue;
    previous_blank = blank;
    prn_write(sink, line, 80);
    prn_puts(sink, "\n\r");
  }
  prn_puts(sink, "\n\r\n\r");
  return prn_close(sink);
}

int prtext(const char* lines, int count) {
  if (!prhead()) return 0;
  PrintSink* sink = prn_open();
  if (!sink) return 0;
  for (int i = 0; i < count; ++i) {
    prn_write(sink, lines + static_cast<long>(i) * 80, 80);
    prn_puts(sink, "\n\r");
  }
  prn_puts(sink, std::string(80, '*').c_str());
  prn_puts(sink, "\n\r");
  return prn_close(sink);
}
