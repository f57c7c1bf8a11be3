// The window front end in a real X server (Xvfb): what the window shows is
// read back and compared with the text page and the graphics frame, and
// keys pressed in the window arrive as the PC's key codes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frontends/window/psf.h"
#include "frontends/window/window.h"
#include "platform/codepage.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

struct Window {
  std::unique_ptr<pc::FrontEnd> fe;
  Window() {
    if (std::getenv("DISPLAY")) fe.reset(pc::make_window_frontend());
  }
};

Window& window() {
  static Window w;
  return w;
}

// Starts Xvfb on a free display for the test program when no display is
// set; stops it at the end.
class XServer : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (std::getenv("DISPLAY")) return;
    for (int n = 70 + getpid() % 50; n < 200; ++n) {
      std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      struct stat st;
      if (stat(sock.c_str(), &st) == 0) continue;
      pid_ = fork();
      if (pid_ == 0) {
        std::string disp = ":" + std::to_string(n);
        execlp("Xvfb", "Xvfb", disp.c_str(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      for (int i = 0; i < 100 && stat(sock.c_str(), &st) != 0; ++i) {
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) { pid_ = -1; return; }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (stat(sock.c_str(), &st) == 0) setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
      return;
    }
  }
  void TearDown() override {
    // Close the window while its X server still runs: Xlib ends the
    // program when the server goes first.
    window().fe.reset();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

const auto* const kXServer = ::testing::AddGlobalTestEnvironment(new XServer);

#define NEED_WINDOW()                                              \
  pc::FrontEnd* fe = window().fe.get();                            \
  if (!fe) GTEST_SKIP() << "no X server (Xvfb) to open a window on"

TEST(WindowXvfb, TextPageIsShownCellForCell) {
  NEED_WINDOW();
  pc::set_video_mode(3);
  pc::set_cursor_shape(0x20, 0);  // hidden, so every cell is plain
  uint8_t* page = pc::text_page();
  const char* text = "TAVO \xC4\xC4\xDA\xBF\x10\x1F\xDB\xB1";
  for (int i = 0; i < pc::kPageBytes; i += 2) {
    page[i] = static_cast<uint8_t>(text[(i / 2) % 13]);
    page[i + 1] = static_cast<uint8_t>((i / 2) * 7 & 0x7F);
  }
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(pc::window_snapshot(fe, px, w, h));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 400);
  pc::CodePageFont font;
  ASSERT_TRUE(pc::build_codepage_font(pc::active_codepage(), font));
  long wrong = 0;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = page[(r * 80 + c) * 2], at = page[(r * 80 + c) * 2 + 1];
      uint32_t fg = pc::window_text_colour(at & 15), bg = pc::window_text_colour((at >> 4) & 7);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
          uint32_t want = (font.rows[ch][y] & (0x80 >> x)) ? fg : bg;
          wrong += (px[static_cast<size_t>(r * 16 + y) * 640 + c * 8 + x] | 0xFF000000u) != want;
        }
    }
  EXPECT_EQ(wrong, 0) << "pixels that differ from the text page";
}

pc::GraphicsFrame g_frame;
std::vector<uint8_t> g_pixels;
const pc::GraphicsFrame* frame_source() { return &g_frame; }

TEST(WindowXvfb, GraphicsFrameIsShownPixelForPixel) {
  NEED_WINDOW();
  g_frame.width = 640;
  g_frame.height = 480;
  g_pixels.resize(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) g_pixels[y * 640 + x] = static_cast<uint8_t>((x / 40 + y / 30) & 15);
  g_frame.pixels = g_pixels.data();
  for (int i = 0; i < 16; ++i) g_frame.palette[i] = pc::window_text_colour(i) & 0xFFFFFF;
  pc::set_graphics_frame_source(frame_source);
  pc::set_video_mode(0x12);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(pc::window_snapshot(fe, px, w, h));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  long wrong = 0;
  for (size_t i = 0; i < px.size(); ++i)
    wrong += (px[i] | 0xFF000000u) != (0xFF000000u | g_frame.palette[g_pixels[i]]);
  EXPECT_EQ(wrong, 0);
  pc::set_video_mode(3);
  pc::set_graphics_frame_source(nullptr);
}

void press(SDL_Keycode sym, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void type_text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  SDL_PushEvent(&e);
}

TEST(WindowXvfb, KeysArriveAsPcKeyCodes) {
  NEED_WINDOW();
  pc::clear_keys();
  struct Case { const char* what; void (*send)(); uint16_t code; };
  const Case cases[] = {
      {"F1", [] { press(SDLK_F1, KMOD_NONE); }, 59 << 8},
      {"Ctrl+F1", [] { press(SDLK_F1, KMOD_LCTRL); }, 94 << 8},
      {"Alt+F1", [] { press(SDLK_F1, KMOD_LALT); }, 104 << 8},
      {"Alt+X", [] { press(SDLK_x, KMOD_LALT); }, 45 << 8},
      {"Shift+Tab", [] { press(SDLK_TAB, KMOD_LSHIFT); }, 15 << 8},
      {"Enter", [] { press(SDLK_RETURN, KMOD_NONE); }, 0x1C0D},
      {"Down", [] { press(SDLK_DOWN, KMOD_NONE); }, 80 << 8},
      {"typed a", [] { type_text("a"); }, 0x1E61},
      {"typed box corner", [] { type_text("\xE2\x94\x8C"); }, 0x00DA},
      {"closing the window", [] {
         SDL_Event e{};
         e.type = SDL_QUIT;
         SDL_PushEvent(&e);
       }, 45 << 8},
  };
  for (const auto& c : cases) {
    c.send();
    uint16_t key = 0;
    ASSERT_TRUE(fe->wait_input(2000)) << c.what;
    ASSERT_TRUE(pc::read_key_timeout(0, key)) << c.what;
    EXPECT_EQ(key, c.code) << c.what;
  }
  // Shift with an arrow shows in the shift state, as the plot kit reads it.
  press(SDLK_RIGHT, KMOD_LSHIFT);
  uint16_t key = 0;
  ASSERT_TRUE(fe->wait_input(2000));
  EXPECT_TRUE(pc::shift_state() & (pc::kShiftLeft | pc::kShiftRight));
  pc::read_key_timeout(0, key);
  EXPECT_EQ(key, 77 << 8);
}

// Ctrl+Shift+V types the clipboard: every character, in order, its line
// ends left out; several keys at once are all kept.
TEST(WindowXvfb, ClipboardPasteIsTyped) {
  NEED_WINDOW();
  pc::clear_keys();
  if (SDL_SetClipboardText("data/mobility\n") != 0) GTEST_SKIP() << "no clipboard";
  press(SDLK_v, KMOD_LCTRL | KMOD_LSHIFT);
  type_text("xy");
  std::string typed;
  for (int i = 0; i < 100 && pc::queued_keys() < 15; ++i) fe->wait_input(20);
  uint16_t key = 0;
  while (pc::read_key_timeout(0, key)) typed += char(key & 0xFF);
  EXPECT_EQ(typed, "data/mobilityxy");
}

// The program started in a window on a copy of the installation, its
// standard error into a file of that directory.
struct WindowProgram {
  std::string dir, err;
  pid_t pid = -1;
  WindowProgram() {
    char tmpl[] = "/tmp/tavo_win_XXXXXX";
    dir = mkdtemp(tmpl);
    std::filesystem::copy(TAVO_INSTALL_TREE, dir + "/tree", std::filesystem::copy_options::recursive);
    err = dir + "/stderr.txt";
    pid = fork();
    if (pid == 0) {
      unsetenv("SDL_AUDIODRIVER");  // the system's own audio, as a user has it
      freopen(err.c_str(), "w", stderr);
      execl(TAVO_EXE, TAVO_EXE, "--window", "--dir", (dir + "/tree").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~WindowProgram() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::filesystem::remove_all(dir);
  }
  // Waits up to `ms` for the program to end; its wait status, or -1.
  int ended_within(int ms) {
    for (int t = 0; t < ms; t += 20) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  std::string error_text() const {
    std::ifstream in(err);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

// The program in a window on a machine without a sound card: no tones,
// and nothing from the audio libraries on standard error. Then SIGTERM
// ends it at once (no quit question waiting for an answer).
TEST(WindowXvfb, NoSoundCardMeansQuietAndTermSignalEndsTheProgram) {
  NEED_WINDOW();
  (void)fe;
  if (!std::filesystem::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
  WindowProgram program;
  ASSERT_GT(program.pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(program.ended_within(0), -1) << "the program is running";
  kill(program.pid, SIGTERM);
  const int status = program.ended_within(5000);
  ASSERT_NE(status, -1) << "SIGTERM did not end the program";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(program.error_text(), "");
}

}  // namespace
