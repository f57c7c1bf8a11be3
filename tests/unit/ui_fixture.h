// Shared fixture of the text-interface tests: a screen page of its own, a
// small lexicon, and a front end that hands out scripted keys one at a time
// to blocking reads (timed waits time out at once and record the screen).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "ui/screen.h"

namespace uitest {

// BIOS key codes used by the tests.
constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kUp = 0x4800, kDown = 0x5000,
                   kLeft = 0x4B00, kRight = 0x4D00, kPgUp = 0x4900, kPgDn = 0x5100,
                   kHome = 0x4700, kEnd = 0x4F00, kF1 = 0x3B00, kF2 = 0x3C00,
                   kF3 = 0x3D00, kF9 = 0x4300, kF10 = 0x4400, kTab = 0x0F09;
inline uint16_t ch(char c) { return static_cast<uint16_t>(static_cast<unsigned char>(c)); }

class ScriptFrontEnd : public pc::FrontEnd {
 public:
  std::deque<uint16_t> keys;              // handed to blocking reads
  std::vector<std::string> waits;         // row 13 and 24 at every timed wait
  std::vector<std::vector<unsigned char>> screens;  // page at every blocking read
  std::vector<std::pair<int, int>> tones;
  std::function<void()> on_timed_wait;    // looks at the screen during a message
  void present() override {}
  bool wait_input(int timeout_ms) override {
    if (timeout_ms >= 0) {
      if (on_timed_wait) on_timed_wait();
      const unsigned char* p = visible_page();
      std::string rows;
      for (int r : {13, 24}) {
        for (int c = 0; c < 80; ++c) rows += static_cast<char>(p[(r - 1) * 160 + c * 2]);
        rows += '|';
      }
      waits.push_back(rows);
      return false;
    }
    const unsigned char* p = visible_page();
    screens.emplace_back(p, p + 4000);
    if (keys.empty()) pc::push_key(0x011B);  // run out: Esc, so nothing hangs
    else {
      pc::push_key(keys.front());
      keys.pop_front();
    }
    return true;
  }
  void poll_input() override {}
  void tone(int hz, int ms) override { tones.emplace_back(hz, ms); }
};

// Texts of a fake lexicon by entry id.
using LexEntries = std::map<Lx, std::string>;

// A lexicon of the given entries (others empty), installed in TXT/FRKEY.
class FakeLexicon {
 public:
  explicit FakeLexicon(const uitest::LexEntries& entries, int count = 700) {
    offsets_.resize(count);
    for (int k = 0; k < count; ++k) {
      offsets_[k] = static_cast<uint32_t>(pool_.size());
      auto it = entries.find(static_cast<Lx>(k));
      if (it != entries.end()) pool_ += it->second;
      pool_ += '\0';
    }
    TXT = pool_.data();
    FRKEY = offsets_.data();
    LEXCOUNT = count;
  }
  ~FakeLexicon() {
    TXT = nullptr;
    FRKEY = nullptr;
    LEXCOUNT = 0;
  }

 private:
  std::string pool_;
  std::vector<uint32_t> offsets_;
};

inline const uitest::LexEntries& default_entries() {
  static const uitest::LexEntries e = {
      {Lx::status_line, "STATUS"},
      {Lx::data_on_disk_status, "ON DISK"},
      {Lx::arrows_choose_alt_letter_hint, "MENU HINT"},
      {Lx::no_memory, "NO MEMORY"},
      {Lx::stop_computation, "Stop the computation?"},
      {Lx::hint, "KEYS:"},
      {Lx::working, "WORKING"},
      {Lx::help_is_not_available, "NO HELP"},
      {Lx::done, "PRINTED"},
      {Lx::print_to_file, "TO FILE"},
      {Lx::press_any_key, "PRESS A KEY"},
      {Lx::yes_capital, "Yes"}, {Lx::no_capital, "No"}};
  return e;
}

// A private page, a lexicon and the scripted front end for each test.
class UiTest : public ::testing::Test {
 protected:
  unsigned char page[4096] = {};
  ScriptFrontEnd fe;
  FakeLexicon lexicon{default_entries()};

  void SetUp() override {
    for (int i = 0; i < 2000; ++i) {
      page[i * 2] = ' ';
      page[i * 2 + 1] = 0x07;
    }
    SCR = SCR1 = SCR2 = page;
    ADAPTER = 0;
    IND1 = IND3 = IND4 = 0;
    CL = CH = 0;
    MET = 17;
    pc::clear_keys();
    pc::set_frontend(&fe);
  }
  void TearDown() override {
    pc::set_frontend(nullptr);
    pc::clear_keys();
    SCR = SCR1 = SCR2 = nullptr;
  }

  void script(std::initializer_list<uint16_t> k) { fe.keys.insert(fe.keys.end(), k); }

  unsigned char chr(int row, int col) const { return page[(row - 1) * 160 + (col - 1) * 2]; }
  unsigned char attr(int row, int col) const { return page[(row - 1) * 160 + (col - 1) * 2 + 1]; }
  // Characters of row `row`, columns from..to.
  std::string text(int row, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(chr(row, c));
    return s;
  }
  // The row with trailing blanks removed.
  std::string trimmed(int row) const {
    std::string s = text(row);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  void put(int row, int col, const char* s) { d_write(page, s, row, col); }
  std::vector<unsigned char> snapshot() const { return {page, page + 4000}; }
  // "" when two pages are equal, else the first cell that differs.
  static std::string first_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (a[i] != b[i])
        return "row " + std::to_string(i / 160 + 1) + " col " + std::to_string(i % 160 / 2 + 1) +
               (i % 2 ? " attr " : " char ") + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return a.size() == b.size() ? "" : "sizes differ";
  }
  // Row `row` (columns from..to) of a screen the front end captured.
  static std::string text_of(const std::vector<unsigned char>& screen, int row, int from = 1, int to = 80) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(screen[(row - 1) * 160 + (c - 1) * 2]);
    return s;
  }
  static int attr_of(const std::vector<unsigned char>& screen, int row, int col) {
    return screen[(row - 1) * 160 + (col - 1) * 2 + 1];
  }
};

}  // namespace uitest
