// The key-name table and the BIOS codes of the US PC keyboard.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/keynames.h"

namespace {

// Checks the translation from key names to BIOS codes and back, and the codes of typed characters.
// A code holds the scan code in its high byte and the character in its low byte, with the shift
// state kept beside it. parse_key_name fills in both. key_name gets the code alone, so it can't
// tell apart names that share one, such as Up and Shift-Up.
struct NameCase {
  const char* name;
  uint16_t code;
  int shift;
};

// Enter is scan code 0x1C with character 0x0D, while keys without a character have a zero low
// byte. Case does not matter in key names or after Alt and Ctrl, but a lone letter keeps it: "a"
// is 0x1E61 and "A" is 0x1E41 with Shift.
const NameCase kNames[] = {
    {"Enter", 0x1C0D, 0},        {"Esc", 0x011B, 0},          {"Tab", 0x0F09, 0},
    {"Shift-Tab", 0x0F00, pc::kShiftLeft},                    {"Backspace", 0x0E08, 0},
    {"Space", 0x3920, 0},        {"Up", 0x4800, 0},           {"Down", 0x5000, 0},
    {"Left", 0x4B00, 0},         {"Right", 0x4D00, 0},        {"Home", 0x4700, 0},
    {"End", 0x4F00, 0},          {"PgUp", 0x4900, 0},         {"PgDn", 0x5100, 0},
    {"Ins", 0x5200, 0},          {"Del", 0x5300, 0},          {"F1", 59 << 8, 0},
    {"F10", 68 << 8, 0},         {"F11", 0x8500, 0},          {"F12", 0x8600, 0},
    {"Shift-F1", 84 << 8, pc::kShiftLeft},                    {"Shift-F10", 93 << 8, pc::kShiftLeft},
    {"Ctrl-F1", 94 << 8, pc::kCtrl},                          {"Ctrl-F10", 103 << 8, pc::kCtrl},
    {"Alt-F1", 104 << 8, pc::kAlt},                           {"Alt-F10", 113 << 8, pc::kAlt},
    {"Alt-X", 45 << 8, pc::kAlt}, {"Alt-x", 45 << 8, pc::kAlt}, {"Alt-L", 0x2600, pc::kAlt},
    {"Alt-1", 120 << 8, pc::kAlt}, {"Alt-0", 129 << 8, pc::kAlt}, {"Alt--", 130 << 8, pc::kAlt},
    {"Alt-=", 131 << 8, pc::kAlt}, {"Ctrl-A", 0x1E01, pc::kCtrl}, {"Ctrl-z", 0x2C1A, pc::kCtrl},
    {"Ctrl-Left", 0x7300, pc::kCtrl},  {"Ctrl-Right", 0x7400, pc::kCtrl},
    {"Ctrl-Home", 0x7700, pc::kCtrl},  {"Ctrl-End", 0x7500, pc::kCtrl},
    {"Ctrl-PgUp", 0x8400, pc::kCtrl},  {"Ctrl-PgDn", 0x7600, pc::kCtrl},
    // Shift with an arrow gives the arrow code; the shift state tells it apart.
    {"Shift-Up", 0x4800, pc::kShiftLeft}, {"Shift-Right", 0x4D00, pc::kShiftLeft},
    {"a", 0x1E61, 0},            {"A", 0x1E41, pc::kShiftLeft}, {"x", 0x2D78, 0},
    {"1", 0x0231, 0},            {"!", 0x0221, pc::kShiftLeft}, {"0", 0x0B30, 0},
    {"/", 0x352F, 0},            {"?", 0x353F, pc::kShiftLeft}, {"\\", 0x2B5C, 0},
    {";", 0x273B, 0},            {"~", 0x297E, pc::kShiftLeft}, {"enter", 0x1C0D, 0},
    {"Shift-a", 0x1E41, pc::kShiftLeft},
};

TEST(KeyNames, NamesGiveTheBiosCodesAndShiftStates) {
  for (const NameCase& c : kNames) {
    uint16_t code = 0;
    // -1 is no shift state, so a result of 0 must have been written by the call.
    int shift = -1;
    ASSERT_TRUE(pc::parse_key_name(c.name, code, shift)) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(shift, c.shift) << c.name;
  }
}

TEST(KeyNames, EveryLetterKeyHasItsScanCode) {
  // Rows of the US keyboard: scan codes run left to right.
  const struct { const char* row; int first; } rows[] = {
      {"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};
  for (const auto& r : rows) {
    for (int i = 0; r.row[i]; ++i) {
      const int scan = r.first + i, letter = r.row[i];
      // For "w" the scan code is 0x10 + 1 = 0x11. Plain it gives 0x1177, with Alt 0x1100, and with
      // Ctrl 0x1117, since w is the 23rd letter.
      EXPECT_EQ(pc::char_key_code(uint8_t(letter), 0), scan << 8 | letter);
      EXPECT_EQ(pc::char_key_code(uint8_t(letter), pc::kModAlt), scan << 8);
      EXPECT_EQ(pc::char_key_code(uint8_t(letter), pc::kModCtrl), scan << 8 | (letter - 'a' + 1));
    }
  }
}

TEST(KeyNames, RefusesWhatNamesNoKey) {
  // The bad names include a prefix without a key, two characters where one is allowed, and Ctrl-1,
  // a well-formed name that has no code.
  for (const char* bad : {"", "Enterr", "F13", "Shift-", "Ctrl-", "Hyper-A", "ab", "Ctrl-1"}) {
    uint16_t code = 0;
    int shift = 0;
    EXPECT_FALSE(pc::parse_key_name(bad, code, shift)) << bad;
  }
}

TEST(KeyNames, CodesNameBackToTheirKeys) {
  for (const char* name : {"Enter", "F1", "Shift-F3", "Ctrl-F1", "Alt-F1", "Alt-X", "Ctrl-Left",
                           "a", "Alt-1", "Ctrl-B"}) {
    uint16_t code = 0;
    int shift = 0;
    ASSERT_TRUE(pc::parse_key_name(name, code, shift));
    // The comparison is exact, so letters come back as capitals after Alt and Ctrl, while a plain
    // "a" stays small.
    EXPECT_EQ(pc::key_name(code), name);
  }
}

}  // namespace
