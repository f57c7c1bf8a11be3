// Charts driven in-process: a front end that hands the chart one scripted
// key each time it waits (Esc once the keys run out, which the test sees),
// may look at the screen before each key and keeps every graphics frame
// shown; and the pixel counts and name fields the chart tests use.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graph.h"
#include "platform/bgi/graphics.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace charttest {

// A chart test runs in the installation tree (fonts, drivers) with the
// standard graphics: SetUp enters both, TearDown goes back to the directory
// it came from. A derived SetUp calls this one first and returns on a fatal
// failure; a derived TearDown calls this one last.
class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(TAVO_INSTALL_TREE);
    unsetenv("TAVO_GRAPH");
    std::string error;
    ASSERT_EQ(setup_graph_checked(error), 0) << error;
  }
  void TearDown() override { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

class ScriptedKeys : public pc::FrontEnd {
 public:
  explicit ScriptedKeys(std::vector<uint16_t> keys, std::function<void(size_t)> look = {})
      : keys_(keys.begin(), keys.end()), look_(std::move(look)) {}
  void present() override {}
  bool wait_input(int) override {
    if (const pc::GraphicsFrame* f = pc::graphics_frame(); f && !pc::is_text_mode()) {
      frames.emplace_back(f->pixels, f->pixels + size_t(f->width) * size_t(f->height));
      texts.push_back(bgi_text_layer());
      width = f->width;
    }
    if (look_) look_(given_);
    if (keys_.empty()) {
      ran_out = true;
      pc::push_key(0x011B);  // Esc
      return true;
    }
    pc::push_key(keys_.front());
    keys_.pop_front();
    ++given_;
    return true;
  }
  void poll_input() override {}
  // Colour index of a pixel of a kept frame.
  int at(size_t frame, int x, int y) const { return frames[frame][size_t(y) * size_t(width) + size_t(x)]; }

  std::vector<std::vector<uint8_t>> frames;  // the graphics frame seen before each key
  std::vector<std::vector<BgiText>> texts;   // the text to be seen in each frame
  int width = 0;
  bool ran_out = false;

 private:
  std::deque<uint16_t> keys_;
  std::function<void(size_t)> look_;
  size_t given_ = 0;
};

// Pixels of colour `colour` in the screen rectangle.
inline int count_colour(int x1, int y1, int x2, int y2, int colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += bgi_screen_pixel(x, y) == colour;
  return n;
}

// Pixels of any colour but black in the screen rectangle.
inline int lit(int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += bgi_screen_pixel(x, y) != 0;
  return n;
}

// The whole screen, row by row.
inline std::vector<int> snapshot() {
  std::vector<int> v;
  v.reserve(size_t(getmaxx() + 1) * size_t(getmaxy() + 1));
  for (int y = 0; y <= getmaxy(); ++y)
    for (int x = 0; x <= getmaxx(); ++x) v.push_back(bgi_screen_pixel(x, y));
  return v;
}

// Category names as the charts take them: 13-byte fields.
inline std::string name_fields(std::initializer_list<const char*> names) {
  std::string s;
  for (const char* n : names) {
    std::string f(13, '\0');
    std::strncpy(f.data(), n, 12);
    s += f;
  }
  return s;
}

}  // namespace charttest
