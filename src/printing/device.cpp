// The graphics printer device: device and mode tables, page and frames,
// the fitting of the screen rectangle, the ESC/P and PCL byte streams, and
// the printer port with its status tests and time-outs (or a ".PRN" file).
#include "printing/device.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "base/_alloc.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "printing/screen.h"
#include "ui/keys.h"

namespace {

constexpr uint8_t ESC = 27, FS = 28, CAN = 24, CR = 13, LF = 10, FF = 12;
constexpr size_t kBufferSize = 4096;
constexpr uint32_t kTicksPerDay = 0x1800B0;  // BIOS ticks from midnight to midnight
constexpr int kErrorFlagged = 0x98;

// Dot-matrix modes.
struct EscMode {
  int mode;
  uint8_t prefix;  // ESC, or FS for the 360-dpi mode
  char command;
  int mode_byte;   // sent after '*', -1 for the other commands
  int lines;       // dot lines per band
  int passes;      // print-head passes per band
  int dpi_x, dpi_y;
  bool interleaved;  // every pass twice, masks AAh and 55h
  int advance;       // band advance in line-spacing units
};

constexpr EscMode kEscModes[] = {
    {0, ESC, 'K', -1, 8, 1, 60, 72, false, 24},
    {1, ESC, 'L', -1, 24, 3, 120, 216, false, 24},
    {2, ESC, 'Y', -1, 8, 1, 120, 72, false, 24},
    {3, ESC, 'Z', -1, 24, 3, 240, 216, true, 24},
    {33, ESC, '*', 33, 24, 1, 120, 180, false, 24},
    {39, ESC, '*', 39, 24, 1, 180, 180, false, 24},
    {40, FS, 'Z', -1, 48, 2, 360, 360, false, 48},
    {41, ESC, '*', 41, 24, 1, 216, 216, false, 24},
};

constexpr int kPclDpi[] = {75, 100, 150, 300};
constexpr int kPclBandLines = 32;

struct Device {
  int state = kDeviceNone;
  int device = 0, mode = 0;
  int to_file = 0, wide = 0, upright = 1, invert = 0, fixed = 0;
  std::string file_name;
  PrinterErrorHandler handler = nullptr;
  EscMode esc{};
  int dpi_x = 0, dpi_y = 0, band_lines = 0;
  int paper_w = 8000, paper_l = 11000;  // 1/1000 inch
  int fl = 0, ft = 0, fr = 0, fb = 0;   // printer frame, dots
  int pl = 0, pt = 0, pr = 0, pb = 0;   // fitted picture, dots
  int h = 1, v = 1;
  int sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
  DisplayInfo info{};
  // Port and its tests.
  int port = 0;
  int status_test = 1, status_mask = 0, put_test = 1, put_mask = 0;
  int retry = 0, timeout = 255;
  int last_status = 0;
  bool error = false;
  // Output.
  std::unique_ptr<pc::AtomicFile> file;
  uint8_t* buffer = nullptr;
  size_t used = 0;
};

Device d;

void SendMess(const char* text) { std::fputs(text, stderr); }

int page_right() { return d.dpi_x * d.paper_w / 1000 - 1; }
int page_bottom() { return d.dpi_y * d.paper_l / 1000 - 1; }
// 1/1000 inch to dots and back, rounded to the nearest, so that a frame
// read and set again gives the same dots.
int to_dots(int mils, int dpi) { return static_cast<int>((static_cast<long>(mils) * dpi + 500) / 1000); }
int to_mils(int dots, int dpi) { return static_cast<int>((static_cast<long>(dots) * 1000 + dpi / 2) / dpi); }
int line_bytes() { return d.pr / 8 + 1; }

// Fit the screen rectangle into the frame and place it in the middle.
int fit() {
  const int w = d.sx2 - d.sx1 + 1, hgt = d.sy2 - d.sy1 + 1;
  const long across = d.upright ? w : hgt;
  const long lines = d.upright ? hgt : w;
  const long fw = d.fr - d.fl + 1, fh = d.fb - d.ft + 1;
  if (!d.fixed) {
    // Dots across per pixel for one dot line per screen line, keeping the
    // picture's proportions on paper.
    const double aspect = d.info.aspect / 10000.0;
    const double r = (d.upright ? aspect : 1.0 / aspect) * d.dpi_x / d.dpi_y;
    auto across_mag = [r](int v) { return std::max(1L, static_cast<long>(std::floor(v * r + 0.5))); };
    auto fits = [&](int v) { return across * across_mag(v) <= fw && lines * v <= fh; };
    // The largest magnification at which the whole rectangle fits the
    // frame; where even one dot line per screen line is too wide with the
    // proportional dots across, fewer dots across are taken, so that the
    // picture is never cut (a rectangle wider than the frame at one dot a
    // pixel is the only one cut).
    int v = 1;
    while (fits(v + 1)) ++v;
    long h = across_mag(v);
    if (across * h > fw) h = std::max(1L, fw / across);
    if (lines * v > fh) v = static_cast<int>(std::max(1L, fh / lines));
    d.v = v;
    d.h = static_cast<int>(h);
  }
  const long pw = std::min(across * d.h, fw), ph = std::min(lines * d.v, fh);
  d.pl = d.fl + static_cast<int>((fw - pw) / 2);
  d.pr = d.pl + static_cast<int>(pw) - 1;
  d.pt = d.ft + static_cast<int>((fh - ph) / 2);
  d.pb = d.pt + static_cast<int>(ph) - 1;
  const BitMapLayout lay{d.sx1, d.sy1, d.sx2, d.sy2, d.upright, d.h, d.v,
                         d.pl,  d.pt,  d.pr,  d.pb,  line_bytes()};
  if (!setBitMap(lay)) {
    SendMess("NOT ENOUGH MEMORY \n");
    d.state = kDeviceAborted;
    return 0;
  }
  return d.v;
}

bool ready() { return d.state == kDeviceEscP || d.state == kDevicePcl; }

// Status tests of the BIOS printer service.
bool PrnStatusTest(int status) {
  if (d.status_test == 1) return (status & 0xB9) == 0x90;
  return (status & d.status_mask) == d.status_mask;
}
bool PrnPutTest(int status) {
  if (d.put_test == 1) return (status & 0x29) == 0;
  return (status & d.put_mask) == d.put_mask;
}

int Int17Out(const uint8_t* data, size_t n) { return pc::lpt_write(d.port, data, n); }
int Int17Reset() { return pc::lpt_init(d.port); }
int LptDeviceReady() { return pc::lpt_status(d.port); }

// Time-outs on the BIOS tick counter, which restarts at midnight.
uint32_t NewEvent() { return pc::bios_ticks(); }
bool CheckEvent(uint32_t start, int ticks) {
  const uint32_t now = pc::bios_ticks();
  const uint32_t elapsed = (now + kTicksPerDay - start) % kTicksPerDay;
  return elapsed >= static_cast<uint32_t>(ticks);
}

// Wait until the printer is ready: a number of polls, or polls until the
// time-out (one tick apart, so the wait does not spin).
bool PrnStatus(int* status) {
  if (d.retry > 0) {
    for (int i = 0; i < d.retry; ++i) {
      *status = LptDeviceReady();
      if (PrnStatusTest(*status)) return true;
    }
    return false;
  }
  const uint32_t start = NewEvent();
  for (;;) {
    *status = LptDeviceReady();
    if (PrnStatusTest(*status)) return true;
    if (CheckEvent(start, d.timeout)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(55));
  }
}

void AbortDevice() { d.state = kDeviceAborted; }

// A failed status: the handler may ask for another try, which starts by
// initialising the port (a failed sink stays failed until then).
bool PrinterError(int status) {
  d.error = true;
  d.last_status = kErrorFlagged;
  if (d.handler && d.handler(status) != 0) {
    Int17Reset();
    return true;
  }
  AbortDevice();
  return false;
}

// Send a run of bytes to the port, testing the status before and after.
bool PrnPutChar(const uint8_t* data, size_t n) {
  for (;;) {
    int status = 0;
    if (PrnStatus(&status)) {
      status = Int17Out(data, n);
      if (PrnPutTest(status)) return true;
    }
    if (!PrinterError(status)) return false;
  }
}

// Write out what the buffer holds.
bool FlushBuffer() {
  if (d.used == 0) return true;
  bool ok;
  if (d.to_file) {
    ok = std::fwrite(d.buffer, 1, d.used, d.file->file()) == d.used;
    if (!ok) {
      SendMess("*** Target file write error. ***\n");
      AbortDevice();
    }
  } else {
    ok = PrnPutChar(d.buffer, d.used);
  }
  d.used = 0;
  return ok;
}

// Bytes collect in the buffer and go out when it is full.
void PrintChar(uint8_t b) {
  if (!ready()) return;
  d.buffer[d.used++] = b;
  if (d.used == kBufferSize) FlushBuffer();
}

void PrintBytes(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) PrintChar(b);
}

void PrintDecimal(long n) {
  const std::string s = std::to_string(n);
  for (char c : s) PrintChar(static_cast<uint8_t>(c));
}

// Esc pressed while printing abandons the print.
bool UserExit() {
  if (!pc::key_waiting()) return false;
  return (pc::read_key() & 0xFF) == key::kEsc;
}

// "NAME.EXT" -> "NAME.PRN" (the extension after the last dot of the last
// path component; added when there is none).
std::string AddExt(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? name.substr(0, dot) : name) + ".PRN";
}

void FreeOutput() {
  if (d.buffer) _free(d.buffer, "device", 402);
  d.buffer = nullptr;
  d.used = 0;
  d.file.reset();  // an uncommitted file is removed, the old one kept
}

// Open the output and send the start sequence.
bool PrnReset() {
  d.buffer = static_cast<uint8_t*>(_malloc(kBufferSize, "device", 402));
  if (!d.buffer) {
    SendMess("NOT ENOUGH MEMORY \n");
    AbortDevice();
    return false;
  }
  d.used = 0;
  if (d.to_file) {
    const std::string name = AddExt(d.file_name);
    d.file = std::make_unique<pc::AtomicFile>();
    if (d.file_name.empty() || !d.file->open(name, true)) {
      SendMess(("DEVICE CANNOT CREATE FILE " + name + "\n").c_str());
      AbortDevice();
      return false;
    }
  } else {
    ReceptionCustom();
    Int17Reset();
  }
  if (d.device == kDeviceEscP)
    PrintBytes({CAN, ESC, 'U', '1'});  // one-direction printing
  else
    PrintBytes({ESC, 'E', ESC, '&', 'l', '0', 'E'});
  return ready();
}

// Move the paper to the top of the picture.
void SetPrint() {
  if (d.device == kDeviceEscP) {
    int t = d.esc.mode == 40 ? d.pt / 2 : d.pt;
    while (t > 0 && ready()) {
      const int n = std::min(t, 255);
      PrintBytes({ESC, 'J', static_cast<uint8_t>(n)});
      t -= n;
    }
  } else {
    PrintBytes({ESC, '*', 'p'});
    PrintDecimal(static_cast<long>(d.pt) * 300 / d.dpi_y);
    PrintChar('Y');
  }
}

// One band of the dot-matrix printer: every pass sends the dots of band
// lines p, p + passes, ... of every column.
void PrintStringEsc(const uint8_t* band, int bytes) {
  const EscMode& m = d.esc;
  const int columns = 8 * bytes;
  const int per_column = m.lines / m.passes / 8;
  const uint8_t masks[2] = {0xAA, 0x55};
  for (int p = 0; p < m.passes && ready(); ++p) {
    const int sends = m.interleaved ? 2 : 1;
    for (int s = 0; s < sends && ready(); ++s) {
      const uint8_t keep = m.interleaved ? masks[s] : 0xFF;
      PrintChar(m.prefix);
      PrintChar(static_cast<uint8_t>(m.command));
      if (m.mode_byte >= 0) PrintChar(static_cast<uint8_t>(m.mode_byte));
      PrintChar(static_cast<uint8_t>(columns & 0xFF));
      PrintChar(static_cast<uint8_t>(columns >> 8));
      for (int c = 0; c < columns && ready(); ++c) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (c & 7));
        for (int k = 0; k < per_column; ++k) {
          uint8_t out = 0;
          if (keep & bit) {
            for (int i = 0; i < 8; ++i) {
              const int line = p + (k * 8 + i) * m.passes;
              if (band[static_cast<size_t>(line) * static_cast<size_t>(bytes) + static_cast<size_t>(c >> 3)] & bit)
                out = static_cast<uint8_t>(out | (0x80 >> i));
            }
          }
          PrintChar(out);
        }
      }
      PrintChar(CR);
    }
    const int n = p < m.passes - 1 ? 1 : m.advance - (m.passes - 1);
    PrintBytes({m.prefix, '3', static_cast<uint8_t>(n), LF});
  }
}

// One band of the PCL printer: each dot line is a raster graphic of its
// own, from the byte of the left edge to the byte of the right edge.
void PrintStringPcl(const uint8_t* band, int bytes, int count) {
  const int first = d.pl / 8, last = d.pr / 8;
  for (int j = 0; j < count && ready(); ++j) {
    PrintBytes({ESC, '*', 't'});
    PrintDecimal(d.dpi_x);
    PrintBytes({'R', ESC, '*', 'p'});
    PrintDecimal(static_cast<long>(first) * 8 * 300 / d.dpi_x);
    PrintBytes({'X', ESC, '*', 'r', '1', 'A', ESC, '*', 'b'});
    PrintDecimal(last - first + 1);
    PrintChar('W');
    const uint8_t* line = band + static_cast<size_t>(j) * static_cast<size_t>(bytes);
    for (int k = first; k <= last; ++k) PrintChar(line[k]);
    PrintBytes({ESC, '*', 'r', 'B'});
  }
}

// The end sequence, then the output is closed.
void AbandonPrint() {
  if (d.device == kDeviceEscP)
    PrintBytes({ESC, 'U', '0', ESC, '2'});
  else
    PrintChar(FF);
  if (!ready() || !FlushBuffer()) return;
  if (d.to_file) {
    if (!d.file->commit()) {
      SendMess("DEVICE_TARGET_FILE_ERROR \n");
      AbortDevice();
    }
  } else {
    // Closing the sink ends the job (a pipe's command sees the end of its
    // input); a sink that failed on closing is a printer error.
    pc::lpt_close_all();
    const int status = LptDeviceReady();
    if (!PrnPutTest(status)) {
      d.error = true;
      d.last_status = kErrorFlagged;
      AbortDevice();
    }
  }
}

void BitMapUtil() {
  const int bytes = line_bytes();
  const size_t band_size = static_cast<size_t>(d.band_lines) * static_cast<size_t>(bytes);
  TrackedArray<uint8_t> band(band_size, "device", 590);
  if (!band) {
    SendMess("NOT ENOUGH MEMORY \n");
    AbortDevice();
    return;
  }
  for (int dot = 0; dot < d.pt; ++dot) {
    if (getLine()) {
      SendMess("DEVICE_INTERNAL_ERROR \n");
      AbortDevice();
      return;
    }
  }
  for (int top = d.pt; top <= d.pb && ready(); top += d.band_lines) {
    std::memset(band.get(), 0, band_size);
    int count = 0;
    for (int j = 0; j < d.band_lines && top + j <= d.pb; ++j, ++count) {
      uint8_t* line = band.get() + static_cast<size_t>(j) * static_cast<size_t>(bytes);
      if (const uint8_t* src = getLine()) std::memcpy(line, src, static_cast<size_t>(bytes));
      if (d.invert) {
        for (int x = d.pl; x <= d.pr; ++x) line[x >> 3] ^= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
    if (UserExit()) {
      AbortDevice();
      break;
    }
    if (d.device == kDeviceEscP)
      PrintStringEsc(band.get(), bytes);
    else
      PrintStringPcl(band.get(), bytes, count);
  }
}

bool select_mode(int device, int mode) {
  if (device == kDeviceEscP) {
    for (const EscMode& m : kEscModes) {
      if (m.mode != mode) continue;
      d.esc = m;
      d.dpi_x = m.dpi_x;
      d.dpi_y = m.dpi_y;
      d.band_lines = m.lines;
      return true;
    }
    return false;
  }
  if (device == kDevicePcl && mode >= 0 && mode < 4) {
    d.dpi_x = d.dpi_y = kPclDpi[mode];
    d.band_lines = kPclBandLines;
    return true;
  }
  return false;
}

}  // namespace

int InitDevice(int device, int mode, int to_file, const char* file_name, int wide_paper,
               int upright, int invert, int fixed_scale, PrinterErrorHandler handler) {
  clearBitMap();
  FreeOutput();
  d.device = device;
  d.mode = mode;
  d.to_file = to_file;
  d.file_name = file_name ? file_name : "";
  d.wide = wide_paper;
  d.upright = upright ? 1 : 0;
  d.invert = invert;
  d.fixed = fixed_scale;
  d.handler = handler;
  d.error = false;
  if (!select_mode(device, mode)) {
    SendMess("DEVICE_SELECTION_ERROR \n");
    d.state = kDeviceAborted;
    return 0;
  }
  if (getDisplayInfo(&d.info) != 0) {
    d.state = kDeviceAborted;
    return 0;
  }
  resetColorFills(d.info.colors);
  d.paper_w = wide_paper ? 13600 : 8000;
  d.paper_l = 11000;
  d.fl = d.ft = 0;
  d.fr = page_right();
  d.fb = page_bottom();
  d.h = d.v = 1;
  d.state = device;
  return SetScreenFrame(0, 0, d.info.maxx, d.info.maxy);
}

int GetDeviceState() { return d.state; }

int SetScreenFrame(int x1, int y1, int x2, int y2) {
  if (!ready()) return 0;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  d.sx1 = std::clamp(x1, 0, d.info.maxx);
  d.sx2 = std::clamp(x2, 0, d.info.maxx);
  d.sy1 = std::clamp(y1, 0, d.info.maxy);
  d.sy2 = std::clamp(y2, 0, d.info.maxy);
  return fit();
}

void GetScreenFrame(int* x1, int* y1, int* x2, int* y2) {
  if (x1) *x1 = d.sx1;
  if (y1) *y1 = d.sy1;
  if (x2) *x2 = d.sx2;
  if (y2) *y2 = d.sy2;
}

int GetMaxScreenX() { return d.info.maxx; }
int GetMaxScreenY() { return d.info.maxy; }

int SetPrinterFrame(int left, int top, int right, int bottom) {
  if (!ready()) return 0;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  d.fl = std::clamp(to_dots(left, d.dpi_x), 0, page_right());
  d.fr = std::clamp(to_dots(right, d.dpi_x) - 1, d.fl, page_right());
  d.ft = std::clamp(to_dots(top, d.dpi_y), 0, page_bottom());
  d.fb = std::clamp(to_dots(bottom, d.dpi_y) - 1, d.ft, page_bottom());
  return fit();
}

void GetPrinterFrame(int* left, int* top, int* right, int* bottom) {
  if (!ready()) {
    if (left) *left = 0;
    if (top) *top = 0;
    if (right) *right = 0;
    if (bottom) *bottom = 0;
    return;
  }
  if (left) *left = to_mils(d.pl, d.dpi_x);
  if (top) *top = to_mils(d.pt, d.dpi_y);
  if (right) *right = to_mils(d.pr + 1, d.dpi_x);
  if (bottom) *bottom = to_mils(d.pb + 1, d.dpi_y);
}

int GetMaxPrinterX() { return d.paper_w; }
int GetMaxPrinterY() { return d.paper_l; }

void GetMatrixPrinter(int* h, int* v) {
  if (h) *h = d.h;
  if (v) *v = d.v;
}

void SetMatrixPrinter(int h, int v) {
  if (!ready() || h < 1 || v < 1) return;
  d.h = h;
  d.v = v;
  const int fixed = d.fixed;
  d.fixed = 1;
  fit();
  d.fixed = fixed;
}

void GetPictureDots(int* left, int* top, int* right, int* bottom) {
  if (left) *left = d.pl;
  if (top) *top = d.pt;
  if (right) *right = d.pr;
  if (bottom) *bottom = d.pb;
}

void GetDeviceResolution(int* dpi_across, int* dpi_down) {
  if (dpi_across) *dpi_across = d.dpi_x;
  if (dpi_down) *dpi_down = d.dpi_y;
}

int PostDevice() {
  if (d.state == kDeviceAborted) {
    SendMess("DEVICE_ABNORMAL_TERMINATED \n");
    return kDeviceAborted;
  }
  if (d.state == kDeviceNone) {
    SendMess("DEVICE_NOT_DEFINED \n");
    d.state = kDeviceAborted;
    return kDeviceAborted;
  }
  if (PrnReset()) {
    SetPrint();
    if (ready()) BitMapUtil();
    if (ready()) AbandonPrint();
  }
  FreeOutput();
  clearBitMap();
  if (d.state == kDeviceAborted) {
    // A job abandoned on the port closes its sink, so a broken pipe is not
    // kept open and the next print tries the printer afresh.
    if (!d.to_file) Int17Reset();
    SendMess("DEVICE_ABNORMAL_TERMINATED \n");
    return kDeviceAborted;
  }
  d.state = kDeviceNone;
  return 0;
}

void SetLptPort(int port) {
  if (port >= 0 && port <= 2) d.port = port;
}
int GetLptPort() { return d.port; }

void SetTestAndMaskCustom(int status_test, int status_mask, int put_test, int put_mask) {
  d.status_test = status_test;
  d.status_mask = status_mask & 0xFF;
  d.put_test = put_test;
  d.put_mask = put_mask & 0xFF;
}

void GetTestAndMaskCustom(int* status_test, int* status_mask, int* put_test, int* put_mask) {
  if (status_test) *status_test = d.status_test;
  if (status_mask) *status_mask = d.status_mask;
  if (put_test) *put_test = d.put_test;
  if (put_mask) *put_mask = d.put_mask;
}

void SetRetryAndTimeOut(int retry, int timeout_ticks) {
  d.retry = std::max(0, retry);
  d.timeout = std::max(0, timeout_ticks);
}

void GetRetryAndTimeOut(int* retry, int* timeout_ticks) {
  if (retry) *retry = d.retry;
  if (timeout_ticks) *timeout_ticks = d.timeout;
}

void ReceptionDeluxe(int port, int status_test, int status_mask, int put_test, int put_mask,
                     int retry, int timeout_ticks) {
  SetLptPort(port);
  SetTestAndMaskCustom(status_test, status_mask, put_test, put_mask);
  SetRetryAndTimeOut(retry, timeout_ticks);
  d.error = false;
  d.last_status = 0;
}

void ReceptionCustom() { ReceptionDeluxe(0, 1, 0, 1, 0, 0, 255); }

int GetLastError() {
  if (!d.error) return 0;
  d.error = false;
  return d.last_status;
}
