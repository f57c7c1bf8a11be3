// The graphics printer: byte streams of small known pictures in every
// printer language mode, the fitting and centring of the picture, the
// port and file sinks, and every error path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/_alloc.h"
#include "platform/bgi/graphics.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "printing/device.h"
#include "printing/screen.h"
#include "shell/globals.h"

namespace {

// Each value is narrowed to one char, so zero and values above 0x7F can be listed directly. The
// string carries its own length, which keeps embedded zeros such as the high byte of a column
// count.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

// Being a std::string rather than a literal, it lets the expected streams be joined with +, and it
// keeps the hex escape apart from a following letter or digit that might extend it.
const std::string kEsc = "\x1B";

// Binary mode keeps the printer bytes unchanged. A file that cannot be opened reads as an empty
// string, so a missing job shows up as a mismatch in the comparison.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Gives each test its own temporary install directory, an open VGA screen and an empty key queue.
// The environment, port 0 and the install directory are process-wide, so TearDown has to put them
// back before the next test.
class PrinterDevice : public ::testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the template must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/tavo_printing_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    unsetenv("TAVO_LPT1");
    // Needed after the change to TAVO_LPT1, so that a value left by the calling shell does not
    // decide where port output goes.
    pc::reload_env();
    pc::set_install_dir(dir);
    open_graphics("vga");
    pc::clear_keys();
  }
  void TearDown() override {
    closegraph();
    unsetenv("TAVO_GRAPH");
    unsetenv("TAVO_LPT1");
    pc::reload_env();
    // Port 0 is set up again only after the variable is gone and the environment reloaded, so a
    // sink chosen by one test does not carry over to the next.
    pc::lpt_init(0);
    pc::clear_keys();
    pc::set_install_dir("");
    std::system(("rm -rf " + dir).c_str());
  }
  // Closes the current mode first, so a test can change adapter half way through. TAVO_GRAPH must
  // be set before initgraph, because DETECT leaves the choice of driver to detection.
  void open_graphics(const char* adapter) {
    closegraph();
    setenv("TAVO_GRAPH", adapter, 1);
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
  }
  // Tests pass the .pcx path from name() and look for the job here: the device layer replaces the
  // extension with .PRN.
  std::string prn(const char* stem = "pic") const { return dir + "/" + stem + ".PRN"; }
  std::string name(const char* stem = "pic") const { return dir + "/" + stem + ".pcx"; }
};

// A 16 x 8 pixel picture at the top left of the screen (colour 15 prints
// solid): dots at (0,0), the whole column 8, and (15,7).
void draw_corner_picture() {
  putpixel(0, 0, WHITE);
  for (int y = 0; y < 8; ++y) putpixel(8, y, WHITE);
  putpixel(15, 7, WHITE);
}

// The rectangle printed at one dot a pixel in a frame of exactly its size
// at the page's top left corner (right and bottom in 1/1000 inch).
int print_fixed(int device, int mode, int x2, int y2, int right, int bottom, const std::string& file) {
  InitDevice(device, mode, 1, file.c_str(), 0, 1, 0, 1, nullptr);
  SetScreenFrame(0, 0, x2, y2);
  SetPrinterFrame(0, 0, right, bottom);
  return PostDevice();
}

TEST_F(PrinterDevice, DotMatrixModesSendTheirBitImageCommands) {
  // Column bytes hold the dots of one pass, top dot in the high bit.
  const std::string start = bytes({24}) + kEsc + "U1";
  const std::string end = kEsc + "U0" + kEsc + "2";
  // Builds the data of one pass from its non-blank columns. The rest stay zero, because the
  // command announces a fixed count and blank columns must still be sent. With three bytes a
  // column, column 2 starts at offset 6.
  auto columns = [](std::vector<std::pair<int, std::string>> set, int count, int per_column) {
    std::string s(static_cast<size_t>(count * per_column), '\0');
    for (auto& [col, b] : set) s.replace(static_cast<size_t>(col * per_column), b.size(), b);
    return s;
  };
  struct Case {
    const char* what;
    int mode, x2, y2, right, bottom;
    std::vector<std::pair<int, int>> pixels;
    // Expected bytes between the start and end sequences, including the carriage returns and paper
    // feeds.
    std::string band;
  };
  const Case cases[] = {
      {"ESC K, 8 lines in one pass", 0, 15, 7, 267, 111, {},
       kEsc + "K" + bytes({16, 0}) +
           columns({{0, "\x80"}, {8, "\xFF"}, {15, "\x01"}}, 16, 1) + "\r" + kEsc + "3" +
           bytes({24, 10})},
      {"ESC L, three passes one dot line apart", 1, 15, 23, 133, 111,
       {{0, 0}, {0, 1}, {0, 2}, {1, 3}},
       kEsc + "L" + bytes({16, 0}) + columns({{0, "\x80"}, {1, "\x40"}}, 16, 1) + "\r" + kEsc +
           "3" + bytes({1, 10}) + kEsc + "L" + bytes({16, 0}) + columns({{0, "\x80"}}, 16, 1) +
           "\r" + kEsc + "3" + bytes({1, 10}) + kEsc + "L" + bytes({16, 0}) +
           columns({{0, "\x80"}}, 16, 1) + "\r" + kEsc + "3" + bytes({22, 10})},
      {"ESC Z sends each pass twice, even then odd columns", 3, 15, 23, 67, 111,
       {{0, 0}, {1, 0}},
       kEsc + "Z" + bytes({16, 0}) + columns({{0, "\x80"}}, 16, 1) + "\r" + kEsc + "Z" +
           bytes({16, 0}) + columns({{1, "\x80"}}, 16, 1) + "\r" + kEsc + "3" + bytes({1, 10}) +
           kEsc + "Z" + bytes({16, 0}) + columns({}, 16, 1) + "\r" + kEsc + "Z" + bytes({16, 0}) +
           columns({}, 16, 1) + "\r" + kEsc + "3" + bytes({1, 10}) + kEsc + "Z" + bytes({16, 0}) +
           columns({}, 16, 1) + "\r" + kEsc + "Z" + bytes({16, 0}) + columns({}, 16, 1) + "\r" +
           kEsc + "3" + bytes({22, 10})},
      {"ESC * 33, 24 dots in three bytes a column", 33, 15, 23, 133, 133, {{0, 0}, {0, 23}},
       kEsc + "*" + bytes({33, 16, 0}) + columns({{0, bytes({0x80, 0, 0x01})}}, 16, 3) + "\r" +
           kEsc + "3" + bytes({24, 10})},
      {"FS Z, two passes of 24 dots", 40, 15, 47, 44, 133, {{0, 0}, {0, 1}, {2, 46}},
       "\x1CZ" + bytes({16, 0}) +
           columns({{0, bytes({0x80, 0, 0})}, {2, bytes({0, 0, 0x01})}}, 16, 3) + "\r\x1C" "3" +
           bytes({1, 10}) + "\x1CZ" + bytes({16, 0}) + columns({{0, bytes({0x80, 0, 0})}}, 16, 3) +
           "\r\x1C" "3" + bytes({47, 10})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cleardevice();
    // A row without pixels of its own uses the shared corner picture; otherwise only the listed
    // pixels are set on the cleared screen.
    if (c.pixels.empty()) draw_corner_picture();
    for (auto [x, y] : c.pixels) putpixel(x, y, WHITE);
    ASSERT_EQ(print_fixed(1, c.mode, c.x2, c.y2, c.right, c.bottom, name()), 0);
    EXPECT_EQ(read_file(prn()), start + c.band + end);
  }
}

TEST_F(PrinterDevice, PclLinesAreRasterGraphicsFromTheLeftEdgeByte) {
  cleardevice();
  putpixel(0, 0, WHITE);
  putpixel(9, 1, WHITE);
  // 75 dpi: a 10 x 2 picture fixed at one dot a pixel, in a frame from
  // dot 16 (213 mils) to dot 41, is centred at dots 24..33: bytes 3 and 4.
  InitDevice(6, 0, 1, name().c_str(), 0, 1, 0, 1, nullptr);
  SetScreenFrame(0, 0, 9, 1);
  SetPrinterFrame(213, 0, 560, 27);
  int l, t, r, b;
  GetPictureDots(&l, &t, &r, &b);
  ASSERT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({24, 0, 33, 1}));
  ASSERT_EQ(PostDevice(), 0);
  // The X position is in 300 dpi units, so dot 24 at 75 dpi becomes 24 * 4 = 96. Two bytes cover
  // dots 24 to 39. Pixel (0,0) is the first bit, 0x80 0x00, and pixel (9,1) lands on dot 33, the
  // second bit of the second byte, 0x00 0x40.
  const std::string line = kEsc + "*t75R" + kEsc + "*p96X" + kEsc + "*r1A" + kEsc + "*b2W";
  EXPECT_EQ(read_file(prn()), kEsc + "E" + kEsc + "&l0E" + kEsc + "*p0Y" + line +
                                  bytes({0x80, 0x00}) + kEsc + "*rB" + line + bytes({0x00, 0x40}) +
                                  kEsc + "*rB" + "\f");
}

TEST_F(PrinterDevice, PictureIsScaledKeepingItsProportionsAndCentred) {
  struct Case {
    const char* what;
    int device, mode, x1, y1, x2, y2;
    // Expected dots per pixel across and down, then the first and last dot column of the picture.
    int h, v, left, right;
  };
  // The dots per pixel across are the largest whole number that fits the page. For the 100-pixel
  // rectangle 9 gives 900 of 960 dots, while 10 would need 1000; the 60 spare dots are halved, so
  // it runs from 30 to 929.
  const Case cases[] = {
      // 120 x 216 dpi, 960 dots across: 640 dots centred.
      {"whole VGA screen, 24-line mode", 1, 1, 0, 0, 639, 479, 1, 2, 160, 799},
      {"narrow rectangle", 1, 1, 100, 0, 199, 99, 9, 17, 30, 929},
      {"corners given in reverse order", 1, 1, 199, 99, 100, 0, 9, 17, 30, 929},
      {"corners beyond the screen are clamped", 1, 1, -50, -50, 5000, 5000, 1, 2, 160, 799},
      // 120 x 72: two dots a pixel across would need 1280 dots; the whole
      // screen fits at one.
      {"whole VGA screen, 8-line mode", 1, 2, 0, 0, 639, 479, 1, 1, 160, 799},
      // 180 x 180: 1440 across, 2 dots a pixel both ways.
      {"24-pin printer", 1, 39, 0, 0, 639, 479, 2, 2, 80, 1359},
      {"PCL 300 dpi", 6, 3, 0, 0, 639, 479, 3, 3, 240, 2159},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No printer frame is set here, so the picture is fitted to the whole page.
    InitDevice(c.device, c.mode, 0, "", 0, 1, 0, 0, nullptr);
    // The return value is the number of dots per pixel down the page, the same figure
    // GetMatrixPrinter reports as v.
    EXPECT_EQ(SetScreenFrame(c.x1, c.y1, c.x2, c.y2), c.v);
    int h, v;
    GetMatrixPrinter(&h, &v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(v, c.v);
    int l, t, r, b;
    GetPictureDots(&l, &t, &r, &b);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(r, c.right);
    int dx, dy;
    GetDeviceResolution(&dx, &dy);
    // The page is 11 inches long. At 216 dpi that is 2376 lines, and a 960-line picture starts at
    // (2376 - 960) / 2 = 708.
    const int page_lines = dy * 11;
    EXPECT_EQ(t, (page_lines - (b - t + 1)) / 2) << "centred down the page";
  }
}

TEST_F(PrinterDevice, PictureMovedToThePageTopKeepsItsSizeAndColumns) {
  // What the chart capture does: fit, read the frame back, and set it
  // again from the top of the page.
  const struct { int device, mode; } modes[] = {{1, 1}, {1, 2}, {1, 39}, {1, 40}, {6, 1}, {6, 3}};
  for (auto m : modes) {
    SCOPED_TRACE(m.mode);
    InitDevice(m.device, m.mode, 0, "", 0, 1, 0, 0, nullptr);
    SetScreenFrame(0, 0, 639, 479);
    int h0, v0, l0, t0, r0, b0;
    GetMatrixPrinter(&h0, &v0);
    GetPictureDots(&l0, &t0, &r0, &b0);
    int left, top, right, bottom;
    GetPrinterFrame(&left, &top, &right, &bottom);
    SetPrinterFrame(left, 0, right, bottom - top);
    int h, v, l, t, r, b;
    GetMatrixPrinter(&h, &v);
    GetPictureDots(&l, &t, &r, &b);
    EXPECT_EQ(h, h0);
    EXPECT_EQ(v, v0);
    // Columns stay where they were, while the rows shift up by exactly t0.
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({l0, 0, r0, b0 - t0}));
  }
}

TEST_F(PrinterDevice, WholeScreenBandAnnouncesColumnsToTheRightEdge) {
  // 640 dots from dot 160: 100 bytes, 800 columns (nL 32, nH 3).
  InitDevice(1, 1, 1, name().c_str(), 0, 1, 0, 0, nullptr);
  ASSERT_EQ(PostDevice(), 0);
  const std::string out = read_file(prn());
  const std::string head = bytes({24}) + kEsc + "U1";
  // The picture is centred down the page: the paper moves 708 dots first.
  const std::string feed = kEsc + "J" + bytes({255}) + kEsc + "J" + bytes({255}) + kEsc + "J" +
                           bytes({198});
  ASSERT_GT(out.size(), head.size() + feed.size() + 4);
  EXPECT_EQ(out.substr(0, head.size() + feed.size()), head + feed);
  EXPECT_EQ(out.substr(head.size() + feed.size(), 4), kEsc + "L" + bytes({32, 3}));
}

TEST_F(PrinterDevice, PaperMovesToThePictureTopFirst) {
  // The whole screen centred down the page; the feed follows the start
  // sequence. ESC J counts dots (halved at 360 dpi), PCL 300-dpi units.
  struct Case {
    int device, mode;
    std::string start, feed;
    char next;  // first byte of the first band
  };
  const std::string esc_start = bytes({24}) + kEsc + "U1";
  // In the PCL row the picture starts at dot 310 at 100 dpi, which is 310 * 3 = 930 in 300 dpi
  // units.
  const Case cases[] = {
      // 60 x 72 dpi: 480 lines of 792, from line 156.
      {1, 0, esc_start, kEsc + "J" + bytes({156}), '\x1B'},
      // 360 dpi: 1920 lines of 3960 from line 1020, sent as 510.
      {1, 40, esc_start, kEsc + "J" + bytes({255}) + kEsc + "J" + bytes({255}), '\x1C'},
      // 100 dpi: 480 lines of 1100 from line 310.
      {6, 1, kEsc + "E" + kEsc + "&l0E", kEsc + "*p930Y", '\x1B'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    InitDevice(c.device, c.mode, 1, name().c_str(), 0, 1, 0, 0, nullptr);
    ASSERT_EQ(PostDevice(), 0);
    const std::string out = read_file(prn());
    // Including the first byte of the band proves that no further feed follows the expected one.
    EXPECT_EQ(out.substr(0, c.start.size() + c.feed.size() + 1), c.start + c.feed + c.next);
  }
}

TEST_F(PrinterDevice, InvertFlagInvertsOnlyThePicture) {
  cleardevice();
  putpixel(0, 0, WHITE);
  // PCL 75 dpi, 10 x 1 picture at dots 24..33.
  InitDevice(6, 0, 1, name().c_str(), 0, 1, 1, 1, nullptr);
  SetScreenFrame(0, 0, 9, 0);
  SetPrinterFrame(213, 0, 560, 13);
  ASSERT_EQ(PostDevice(), 0);
  const std::string out = read_file(prn());
  const std::string row = kEsc + "*b2W";
  const size_t at = out.find(row);
  ASSERT_NE(at, std::string::npos);
  // Only the 10 picture dots flip. The first byte goes from 0x80 to 0x7F, and in the second just
  // the top two bits are set, 0xC0; the six padding bits to the right of the picture stay blank.
  EXPECT_EQ(out.substr(at + row.size(), 2), bytes({0x7F, 0xC0}));
}

TEST_F(PrinterDevice, ColoursPrintTheirPatterns) {
  cleardevice();
  // A 16 x 8 block of colour 1 (FF 88 88 88 FF 88 88 88), then the same
  // colour printed solid.
  setfillstyle(SOLID_FILL, BLUE);
  bar(0, 0, 15, 7);
  // Skips the four bytes ESC, K and the two count bytes, then takes the 16 column bytes. A job
  // without ESC K gives an empty string, so the comparison fails instead of substr throwing.
  auto band = [&]() {
    const std::string out = read_file(prn());
    const size_t at = out.find(kEsc + "K");
    return at == std::string::npos ? std::string() : out.substr(at + 4, 16);
  };
  // Column byte of column c: bit for dot line y set when pattern row y has
  // the bit of column c mod 8.
  ASSERT_EQ(print_fixed(1, 0, 15, 7, 267, 111, name()), 0);
  // The pattern is turned from rows into columns. Column 0 is set in all eight rows, giving 0xFF;
  // column 1 only in rows 0 and 4, giving 0x80 + 0x08 = 0x88. Column 4 is full again because 0x88
  // also has that bit.
  EXPECT_EQ(band(), bytes({0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88,
                           0xFF, 0x88, 0x88, 0x88}));
  // A finished print leaves the layer undefined, so the second job has to be set up from the
  // start. The fill is changed after InitDevice and before PostDevice.
  InitDevice(1, 0, 1, name().c_str(), 0, 1, 0, 1, nullptr);
  SetScreenFrame(0, 0, 15, 7);
  SetPrinterFrame(0, 0, 267, 111);
  SetColorFill(BLUE, SOLID_FILL, nullptr);
  ASSERT_EQ(PostDevice(), 0);
  EXPECT_EQ(band(), std::string(16, '\xFF'));
}

TEST_F(PrinterDevice, ColoursTheModeLacksAreIgnored) {
  open_graphics("cga");  // two colours
  putpixel(0, 0, 1);
  InitDevice(1, 0, 1, name().c_str(), 0, 1, 0, 1, nullptr);
  SetScreenFrame(0, 0, 15, 7);
  SetPrinterFrame(0, 0, 267, 111);
  testing::internal::CaptureStderr();
  // Colours 2 to 15 do not exist in this mode and must be passed over without a message. Colour 1
  // is then set back to solid, so the one pixel drawn has to print as 0x80.
  for (int c = 1; c <= 15; ++c) SetColorFill(c, 0, nullptr);
  SetColorFill(1, SOLID_FILL, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(PostDevice(), 0);
  const std::string out = read_file(prn());
  ASSERT_NE(out.find(kEsc + "K"), std::string::npos);
  EXPECT_EQ(out[out.find(kEsc + "K") + 4], '\x80');
}

TEST_F(PrinterDevice, RefusalsLeaveTheLayerAbortedAndPrintNothing) {
  struct Case {
    const char* what;
    int device, mode;
    bool text_mode;
    const char* file;  // null: the printer port
    // Text expected on stderr from InitDevice and from PostDevice, captured separately to show
    // which call reports the failure.
    std::string init_message, post_message;
  };
  const std::string abnormal = "DEVICE_ABNORMAL_TERMINATED \n";
  const Case cases[] = {
      {"device 8", 8, 1, false, "x", "DEVICE_SELECTION_ERROR \n", abnormal},
      {"no such dot-matrix mode", 1, 5, false, "x", "DEVICE_SELECTION_ERROR \n", abnormal},
      {"no such PCL mode", 6, 4, false, "x", "DEVICE_SELECTION_ERROR \n", abnormal},
      {"text screen", 1, 1, true, "x", "", abnormal},
      {"file in a missing directory", 1, 1, false, "/nonexistent/dir/x.pcx", "",
       "DEVICE CANNOT CREATE FILE /nonexistent/dir/x.PRN\n" + abnormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The text-screen row closes graphics, so the other rows open it again instead of relying on
    // the row before.
    if (c.text_mode) closegraph();
    else open_graphics("vga");
    // Only an absolute path is used as given; the "x" entries are replaced by the usual path in
    // the test directory.
    const std::string file = c.file[0] == '/' ? std::string(c.file) : name();
    testing::internal::CaptureStderr();
    const int v = InitDevice(c.device, c.mode, 1, file.c_str(), 0, 1, 0, 0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.init_message);
    // The missing directory is left out of this check because its error appears only in
    // PostDevice, where the output file is created.
    if (!c.init_message.empty() || c.text_mode) {
      EXPECT_EQ(v, 0);
      EXPECT_EQ(GetDeviceState(), kDeviceAborted);
    }
    testing::internal::CaptureStderr();
    // Posting after a refusal must fail again and leave the state aborted, so a caller that
    // ignores the result of InitDevice still learns that nothing was printed.
    EXPECT_EQ(PostDevice(), kDeviceAborted);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.post_message);
    EXPECT_EQ(GetDeviceState(), kDeviceAborted);
    EXPECT_FALSE(exists(prn()));
  }
}

TEST_F(PrinterDevice, PostDeviceWithoutInitIsReported) {
  // A finished print leaves the layer undefined again.
  InitDevice(1, 1, 1, name().c_str(), 0, 1, 0, 0, nullptr);
  ASSERT_EQ(PostDevice(), 0);
  testing::internal::CaptureStderr();
  // The undefined state has a message of its own, distinct from the one for a job that was set up
  // and then aborted.
  EXPECT_EQ(PostDevice(), kDeviceAborted);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DEVICE_NOT_DEFINED \n");
}

TEST_F(PrinterDevice, EscBetweenBandsAbandonsThePrintAndKeepsTheOldFile) {
  {
    // The inner scope closes the stream, so the old contents are on disk before the print starts.
    std::ofstream old(prn(), std::ios::binary);
    old << "OLD";
  }
  InitDevice(1, 1, 1, name().c_str(), 0, 1, 0, 0, nullptr);
  // Scan code 01 in the high byte and ASCII 1B in the low byte, the PC keyboard code of Esc.
  pc::push_key(0x011B);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PostDevice(), kDeviceAborted);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DEVICE_ABNORMAL_TERMINATED \n");
  // The existing .PRN must survive an abandoned job, so it may not be truncated when printing
  // begins.
  EXPECT_EQ(read_file(prn()), "OLD");
  EXPECT_EQ(alloc_live_blocks_of("device"), 0);
  EXPECT_EQ(alloc_live_blocks_of("screen"), 0);
}

TEST_F(PrinterDevice, OtherKeysDoNotStopThePrint) {
  InitDevice(1, 2, 1, name().c_str(), 0, 1, 0, 0, nullptr);
  pc::push_key('a');
  EXPECT_EQ(PostDevice(), 0);
  EXPECT_TRUE(exists(prn()));
}

TEST_F(PrinterDevice, RefusedMemoryAbortsWithNothingLeftAllocated) {
  // The dot-line buffers are taken when the picture is fitted, the output
  // and band buffers when printing starts.
  struct Case {
    const char* what;
    bool at_init;
    // Which allocation is refused, counted from the moment alloc_fail_at is called.
    int n;
  };
  const Case cases[] = {
      {"screen line", true, 1}, {"dot lines", true, 2}, {"output buffer", false, 1}, {"band", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    // Arming before InitDevice hits the buffers taken while fitting; arming after it starts the
    // count at PostDevice's own buffers.
    if (c.at_init) alloc_fail_at(c.n);
    const int v = InitDevice(1, 1, 1, name().c_str(), 0, 1, 0, 0, nullptr);
    if (!c.at_init) alloc_fail_at(c.n);
    // Called even when InitDevice has failed. One capture spans both calls, so each row yields the
    // same two messages wherever the memory ran out.
    const int r = PostDevice();
    // Disarms the failure before the checks, so it cannot reach later allocations.
    alloc_fail_at(0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(v == 0, c.at_init);
    EXPECT_EQ(r, kDeviceAborted);
    EXPECT_EQ(err, "NOT ENOUGH MEMORY \nDEVICE_ABNORMAL_TERMINATED \n");
    EXPECT_EQ(alloc_live_blocks_of("device"), 0);
    EXPECT_EQ(alloc_live_blocks_of("screen"), 0);
    EXPECT_FALSE(exists(prn()));
  }
}

TEST_F(PrinterDevice, PrinterPortReceivesTheJob) {
  cleardevice();
  draw_corner_picture();
  InitDevice(1, 0, 0, "", 0, 1, 0, 1, nullptr);
  SetScreenFrame(0, 0, 15, 7);
  SetPrinterFrame(0, 0, 267, 111);
  ASSERT_EQ(PostDevice(), 0);
  EXPECT_EQ(GetLastError(), 0);
  // With TAVO_LPT1 unset, port output goes to lpt1.prn in the install directory, which SetUp
  // points at the temporary one.
  const std::string out = read_file(dir + "/lpt1.prn");
  EXPECT_EQ(out.substr(0, 4), bytes({24}) + kEsc + "U1");
  // The closing sequence is five bytes long: ESC U 0 and ESC 2.
  EXPECT_EQ(out.substr(out.size() - 5), kEsc + "U0" + kEsc + "2");
}

TEST_F(PrinterDevice, FailingPrinterSinkAbortsWithoutClaimingSuccess) {
  struct Case {
    const char* what;
    const char* sink;
  };
  // The whole screen in mode 1 makes 40 bands of three passes with 800 columns each, 96000 data
  // bytes, so a reader that quits after 5000 breaks the job well before its end.
  const Case cases[] = {
      {"device that is always full", "/dev/full"},
      {"command that stops reading mid-page", "|head -c 5000 >/dev/null"},
      {"directory that does not exist", "/nonexistent/dir/lpt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("TAVO_LPT1", c.sink, 1);
    pc::reload_env();
    // Sets the port up again after the reload, so this row's sink replaces the one before it.
    pc::lpt_init(0);
    InitDevice(1, 1, 0, "", 0, 1, 0, 0, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PostDevice(), kDeviceAborted);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DEVICE_ABNORMAL_TERMINATED \n");
    // The first read returns the failed status and resets it, so the order of these two checks
    // matters.
    EXPECT_EQ(GetLastError(), 0x98);
    EXPECT_EQ(GetLastError(), 0) << "reading the error clears it";
    EXPECT_EQ(pc::lpt_status(0), 0x90) << "the broken sink is closed for the next print";
    EXPECT_EQ(alloc_live_blocks_of("device"), 0);
  }
}

int g_handler_calls = 0;
int g_handler_status = 0;
// A nonzero result asks for another try and zero gives up. Calls one and two return 1 and the
// third returns 0, so the print is abandoned after exactly three calls.
int give_up_after_two(int status) {
  g_handler_status = status;
  return ++g_handler_calls < 3;
}

TEST_F(PrinterDevice, ErrorHandlerIsAskedBeforeThePrintIsAbandoned) {
  setenv("TAVO_LPT1", "/dev/full", 1);
  pc::reload_env();
  // The counter is global and must start at zero, or the handler would give up too early.
  g_handler_calls = 0;
  InitDevice(1, 2, 0, "", 0, 1, 0, 0, give_up_after_two);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PostDevice(), kDeviceAborted);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_handler_calls, 3);
  // Of the three bits in the mask, 0x08 and 0x01 must be set and 0x20 clear; the remaining bits
  // are not checked.
  EXPECT_EQ(g_handler_status & 0x29, 0x09) << "the failed status reaches the handler";
}

TEST_F(PrinterDevice, PortSettingsAreKeptAndReset) {
  // The arguments are the port, the test and mask pairs in the order GetTestAndMaskCustom returns
  // them, then the retry count and the ticks.
  ReceptionDeluxe(2, 0, 0x90, 0, 0x10, 5, 18);
  int st, sm, pt, pm, retry, ticks;
  GetTestAndMaskCustom(&st, &sm, &pt, &pm);
  GetRetryAndTimeOut(&retry, &ticks);
  EXPECT_EQ(GetLptPort(), 2);
  EXPECT_EQ(std::vector<int>({st, sm, pt, pm, retry, ticks}), std::vector<int>({0, 0x90, 0, 0x10, 5, 18}));
  // Restores the defaults, including port 0, so the changed settings do not outlive the test.
  ReceptionCustom();
  GetTestAndMaskCustom(&st, &sm, &pt, &pm);
  GetRetryAndTimeOut(&retry, &ticks);
  EXPECT_EQ(GetLptPort(), 0);
  EXPECT_EQ(std::vector<int>({st, sm, pt, pm, retry, ticks}), std::vector<int>({1, 0, 1, 0, 0, 255}));
}

TEST_F(PrinterDevice, PageSizeFollowsThePaperOption) {
  InitDevice(1, 1, 0, "", 1, 1, 0, 0, nullptr);
  // Sizes are in 1/1000 inch: paper option 1 is 13.6 inches wide and option 0 is 8 inches. At 120
  // dpi the latter gives the 960 dots used by the fitting test.
  EXPECT_EQ(GetMaxPrinterX(), 13600);
  EXPECT_EQ(GetMaxPrinterY(), 11000);
  EXPECT_EQ(GetMaxScreenX(), 639);
  EXPECT_EQ(GetMaxScreenY(), 479);
  InitDevice(1, 1, 0, "", 0, 1, 0, 0, nullptr);
  EXPECT_EQ(GetMaxPrinterX(), 8000);
}

}  // namespace
