// Printing through the real program: a chart printed with the default
// printer is decoded from its ESC/P bands and compared with the screen
// frame; a failed text print does not stop the next one; printed table
// rows are as long as their separator lines.
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/ports.h"
#include "support/png_read.h"
#include "support/program_run.h"
#include "tables/tprint.h"
#include "ui_fixture.h"

using progrun::ProgramRun;

namespace {

// The two-way table CLASS x SEX of the Titanic database in the viewer.
const std::string kTable = "Enter\nAlt-L\nEnter\n+\nEnter\nEnter\nAlt-T\nIns\nIns\nEnter\n";
// Leaves the viewer and the keep question for the menu.
const std::string kLeave = "F10\nRight\nEnter\n";

// The dots of an ESC/P bit-image stream of 8-pin bands (ESC K, L, Y or Z):
// dots[y][x], y counted in dot lines from the first band.
struct Dots {
  std::vector<std::vector<bool>> rows;
  int columns = 0;  // the widest band announced
  bool at(int x, int y) const {
    return y >= 0 && y < int(rows.size()) && x >= 0 && x < int(rows[size_t(y)].size()) && rows[size_t(y)][size_t(x)];
  }
};

// Decodes the stream; false when it holds a command this decoder does not
// know. The line spacing ESC 3 n counts 1/216 inch; dpi_y turns it into
// dot lines.
bool decode_escp(const std::string& s, int dpi_y, Dots& out) {
  int y = 0, spacing = 0;
  size_t i = 0;
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  while (i < s.size()) {
    const unsigned char c = byte(i);
    if (c == 24 || c == '\r') {
      ++i;
    } else if (c == '\n') {
      y += spacing * dpi_y / 216;
      ++i;
    } else if (c == 27 && i + 1 < s.size()) {
      const char cmd = s[i + 1];
      if (cmd == 'U' || cmd == '3' || cmd == 'J') {
        if (i + 2 >= s.size()) return false;
        if (cmd == '3') spacing = byte(i + 2);
        if (cmd == 'J') y += byte(i + 2);
        i += 3;
      } else if (cmd == '2') {
        i += 2;
      } else if (cmd == 'K' || cmd == 'L' || cmd == 'Y' || cmd == 'Z') {
        if (i + 3 >= s.size()) return false;
        const int n = byte(i + 2) | byte(i + 3) << 8;
        if (i + 4 + size_t(n) > s.size()) return false;
        out.columns = std::max(out.columns, n);
        if (out.rows.size() < size_t(y + 8)) out.rows.resize(size_t(y + 8));
        for (int b = 0; b < 8; ++b) out.rows[size_t(y + b)].resize(size_t(std::max<int>(n, int(out.rows[size_t(y + b)].size()))));
        for (int x = 0; x < n; ++x) {
          const unsigned char col = byte(i + 4 + size_t(x));
          for (int b = 0; b < 8; ++b)
            if (col & (0x80 >> b)) out.rows[size_t(y + b)][size_t(x)] = true;
        }
        i += 4 + size_t(n);
      } else {
        return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

using Frame = pngread::Image;

// The printed dots against the screen frame, one dot a pixel from dot
// column 160, over the whole bands of the print.
struct Comparison {
  long lost = 0;          // screen ink not printed
  long extra = 0;         // printed where the screen has none
  long right_quarter = 0;  // printed dots of screen columns 480-639
  long outside = 0;       // printed dots left or right of the picture
  long ink = 0;           // screen pixels that print
};

Comparison compare(const Frame& f, const Dots& dots, bool chart3d) {
  Comparison r;
  const int full_rows = int(dots.rows.size()) / 8 * 8 - 8;
  for (int y = 0; y < full_rows && y < f.height; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint32_t c = f.at(x, y);
      // The bar chart prints colours 1 and 3 (floor and walls) empty and
      // hides its yellow cursor while it prints.
      if (chart3d && c == 0xFFFF55) continue;
      const bool ink = c != 0x000000 && !(chart3d && (c == 0x0000AA || c == 0x00AAAA));
      const bool dot = dots.at(160 + x, y);
      if (ink) ++r.ink;
      if (ink && !dot) ++r.lost;
      if (!ink && dot) ++r.extra;
      if (x >= 480 && dot) ++r.right_quarter;
    }
  for (int y = 0; y < int(dots.rows.size()); ++y)
    for (int x = 0; x < dots.columns; ++x)
      if ((x < 160 || x >= 800) && dots.at(x, y)) ++r.outside;
  return r;
}

class Printing : public ProgramRun {
 protected:
  void pth(int dump, int printer = 0) {
    write("pth.tvo", "data/titanic\ndata\ndata/tables\nprint.txt\n" + std::to_string(printer) + "\n" +
                         std::to_string(dump) + "\n0\n");
  }
  // Runs the keys with LPT1 going to lpt.prn; decodes what it received and
  // reads the first screen frame.
  void print_chart(const std::string& keys, Dots& dots, Frame& f) {
    pth(0);
    run(keys, "TAVO_LPT1=" + (inst / "lpt.prn").string());
    const std::string stream = read("lpt.prn");
    ASSERT_FALSE(stream.empty()) << out;
    ASSERT_TRUE(decode_escp(stream, 72, dots));
    ASSERT_TRUE(pngread::read_file(root / "screen1.png", f)) << out;
    ASSERT_EQ(f.width, 640);
    ASSERT_GT(dots.rows.size(), 400u);
  }
};

// Printer 0 without high resolution: 120 x 72 dpi bands of 8 dots. A chart
// printed from its screen (F9) comes one dot a pixel, centred in the
// 960-dot line.
TEST_F(Printing, PolygonChartWithTheDefaultPrinterIsPrintedWhole) {
#ifndef TAVO_HAVE_PNG
  GTEST_SKIP() << "built without libpng";
#endif
  Dots dots;
  Frame f;
  print_chart(kTable + "F5\nDown\nDown\nDown\nIns\nEnter\nF6\nEnter\nscreen\nF9\nEsc\n", dots, f);
  EXPECT_EQ(dots.columns, 800) << "640 dots after a margin of 160";
  const Comparison r = compare(f, dots, false);
  EXPECT_GT(r.ink, 5000);
  EXPECT_EQ(r.lost, 0);
  EXPECT_EQ(r.extra, 0);
  EXPECT_EQ(r.outside, 0);
  EXPECT_GT(r.right_quarter, 0) << "columns 480-639 are printed";
}

TEST_F(Printing, BarChartWithTheDefaultPrinterIsPrintedWhole) {
#ifndef TAVO_HAVE_PNG
  GTEST_SKIP() << "built without libpng";
#endif
  Dots dots;
  Frame f;
  print_chart(kTable + "F6\nscreen\nF9\nEsc\n", dots, f);
  EXPECT_EQ(dots.columns, 800) << "640 dots after a margin of 160";
  const Comparison r = compare(f, dots, true);
  EXPECT_GT(r.ink, 5000);
  EXPECT_EQ(r.lost, 0) << "nothing of the chart is cut";
  EXPECT_EQ(r.outside, 0);
  // The captions are drawn in a printing colour for the print: the only
  // dots the screen frame lacks.
  EXPECT_LT(r.extra, 400);
  EXPECT_GT(r.right_quarter, 1000) << "the value box and the row labels";
}

// The lines of the table printed last into print.txt, from its header on.
std::vector<std::string> printed_table(const std::string& file) {
  std::vector<std::string> lines;
  size_t at = file.rfind("CLASS x SEX");
  if (at == std::string::npos) return lines;
  bool header_seen = false;
  for (size_t nl; (nl = file.find('\n', at)) != std::string::npos; at = nl + 1) {
    std::string l = file.substr(at, nl - at);
    if (!l.empty() && l[0] == '\r') l.erase(0, 1);
    if (!header_seen) {
      header_seen = l.find('\xB3') != std::string::npos;
      if (!header_seen) continue;
    }
    if (!l.empty()) lines.push_back(l);
  }
  return lines;
}

TEST_F(Printing, TableRowsAreAsLongAsTheirSeparatorLines) {
  // The table with a separator after every row, and compact: the header,
  // the rows, the totals and the separators have one length.
  const struct { const char* what; std::string keys; size_t lines; } cases[] = {
      {"separators", "", 11},
      {"compact", "F4\nDown\nSpace\nEnter\n", 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pth(1);
    std::filesystem::remove(inst / "print.txt");
    run(kTable + c.keys + "F9\nEsc\n");
    const std::vector<std::string> lines = printed_table(read("print.txt"));
    ASSERT_EQ(lines.size(), c.lines) << read("print.txt");
    for (const std::string& l : lines) EXPECT_EQ(l.size(), lines[0].size()) << l;
    EXPECT_NE(lines.back().find("2201     "), std::string::npos) << "the total fills the margin column";
  }
}

TEST_F(Printing, FailedTextPrintDoesNotStopTheNextOne) {
  // LPT1 goes into a directory that is missing at the first F9; the
  // command shell (here a script) makes it; the next F9 prints.
  pth(0);
  write("mk.sh", "#!/bin/sh\nmkdir -p '" + (inst / "nodir").string() + "'\n");
  std::filesystem::permissions(inst / "mk.sh", std::filesystem::perms::owner_all);
  const std::string shell = "Down\nDown\nDown\nDown\nDown\nDown\nDown\nEnter\n";
  run(kTable + "F9\n" + kLeave + shell + "Alt-T\nIns\nIns\nEnter\nF9\nEsc\n",
      "TAVO_LPT1=" + (inst / "nodir" / "lpt.prn").string() + " SHELL=" + (inst / "mk.sh").string());
  const std::string printed = read("nodir/lpt.prn");
  EXPECT_EQ(printed.find("Printed on"), printed.rfind("Printed on")) << "one header: " << printed;
  EXPECT_NE(printed.find("1731"), std::string::npos) << out;
}

class PrintMessages : public uitest::UiTest {
 protected:
  uitest::FakeLexicon words{{{Lx::write_error_output, "INCOMPLETE"},
                             {Lx::printer_is_not_ready, "NOT READY"},
                             {Lx::printed_on, "PRINTED ON"},
                             {Lx::output_could_not_be_written, "NOT WRITTEN"}}, 661};
  std::string dir;
  void SetUp() override {
    uitest::UiTest::SetUp();
    char tmpl[] = "/tmp/tavo_prnmsg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    setenv("TAVO_LPT1", (dir + "/nodir/lpt.prn").c_str(), 1);
    pc::reload_env();
    pc::lpt_init(0);
    DUMP = 0;
  }
  void TearDown() override {
    unsetenv("TAVO_LPT1");
    pc::reload_env();
    pc::lpt_init(0);
    std::filesystem::remove_all(dir);
    uitest::UiTest::TearDown();
  }
  // The message box spaces its letters out.
  bool told(const std::string& text) const {
    std::string spaced;
    for (char c : text) (spaced += c) += ' ';
    spaced.pop_back();
    for (const std::string& w : fe.waits)
      if (w.find(spaced) != std::string::npos) return true;
    return false;
  }
};

TEST_F(PrintMessages, NothingWrittenIsNotCalledIncomplete) {
  EXPECT_EQ(prhead(), 0);
  EXPECT_TRUE(told("NOT WRITTEN"));
  EXPECT_FALSE(told("INCOMPLETE"));
  EXPECT_FALSE(told("NOT READY"));
  // Once the directory exists the next print goes through.
  fe.waits.clear();
  std::filesystem::create_directories(dir + "/nodir");
  EXPECT_EQ(prhead(), 1);
  EXPECT_TRUE(fe.waits.empty());
  std::ifstream in(dir + "/nodir/lpt.prn");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("PRINTED ON"), std::string::npos);
}

}  // namespace
