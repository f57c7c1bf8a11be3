// Terminal input sequences decoded to BIOS key codes and shift states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/keydecode.h"
#include "platform/keyboard.h"

namespace {

using term::DecodedKey;
// Short names keep the table below to one line a case. The values are bits that can be joined, as
// in A | S for Alt with Shift; a Shift of unknown side is expected as the left one.
constexpr int S = pc::kShiftLeft, C = pc::kCtrl, A = pc::kAlt;

// The bytes are a C string, so a case cannot contain a zero byte. The label is printed when the
// case fails.
struct SeqCase {
  const char* what;
  const char* bytes;
  DecodedKey key;
};

// A code holds the scan code in its high byte and the character in its low byte: 0x1E61 is scan
// code 0x1E with 'a' (0x61). Keys without a character have a zero low byte. The modifier parameter
// in a sequence is one more than its bits (Shift 1, Alt 2, Ctrl 4), so "1;5A" is Ctrl-Up. Ctrl
// changes the code of Up from 0x4800 to 0x8D00, while Shift-Left keeps 0x4B00 and differs only in
// its shift state.
const SeqCase kSeqs[] = {
    {"letter", "a", {0x1E61, 0}},
    {"capital", "A", {0x1E41, S}},
    {"shifted symbol", "?", {0x353F, S}},
    {"Enter", "\r", {0x1C0D, 0}},
    {"Tab", "\t", {0x0F09, 0}},
    {"Backspace DEL", "\x7f", {0x0E08, 0}},
    {"Backspace BS", "\x08", {0x0E08, 0}},
    {"Ctrl-A", "\x01", {0x1E01, C}},
    {"Ctrl-X", "\x18", {0x2D18, C}},
    {"Up", "\x1b[A", {0x4800, 0}},
    {"Down SS3", "\x1bOB", {0x5000, 0}},
    {"Ctrl-Up xterm", "\x1b[1;5A", {0x8D00, C}},
    {"Shift-Left", "\x1b[1;2D", {0x4B00, S}},
    {"Ctrl-Right", "\x1b[1;5C", {0x7400, C}},
    {"Home", "\x1b[H", {0x4700, 0}},
    {"End tilde", "\x1b[4~", {0x4F00, 0}},
    {"Ctrl-Home", "\x1b[1;5H", {0x7700, C}},
    {"Ins", "\x1b[2~", {0x5200, 0}},
    {"Del", "\x1b[3~", {0x5300, 0}},
    {"PgUp", "\x1b[5~", {0x4900, 0}},
    {"Ctrl-PgDn", "\x1b[6;5~", {0x7600, C}},
    {"F1 SS3", "\x1bOP", {0x3B00, 0}},
    {"F4 SS3", "\x1bOS", {0x3E00, 0}},
    {"Shift-F1 xterm", "\x1b[1;2P", {0x5400, S}},
    {"Ctrl-F1 xterm", "\x1b[1;5P", {0x5E00, C}},
    {"Alt-F1 xterm", "\x1b[1;3P", {0x6800, A}},
    {"F5", "\x1b[15~", {0x3F00, 0}},
    {"Shift-F5", "\x1b[15;2~", {0x5800, S}},
    {"F10", "\x1b[21~", {0x4400, 0}},
    {"F11", "\x1b[23~", {0x8500, 0}},
    {"F12", "\x1b[24~", {0x8600, 0}},
    {"Linux console F1", "\x1b[[A", {0x3B00, 0}},
    {"Shift-Tab", "\x1b[Z", {0x0F00, S}},
    {"Alt-x by Esc prefix", "\x1bx", {0x2D00, A}},
    {"Alt-X by Esc prefix", "\x1bX", {0x2D00, A | S}},
    {"Alt-Up by Esc prefix", "\x1b\x1b[A", {0x9800, A}},
    {"Keypad Enter", "\x1bOM", {0x1C0D, 0}},
    {"Keypad 7", "\x1bOw", {0x0837, 0}},
    {"kitty Esc", "\x1b[27u", {0x011B, 0}},
    {"kitty Alt-x", "\x1b[120;3u", {0x2D00, A}},
    {"kitty Ctrl-a", "\x1b[97;5u", {0x1E01, C}},
    {"kitty Shift-a", "\x1b[97;2u", {0x1E41, S}},
    {"kitty Enter", "\x1b[13u", {0x1C0D, 0}},
    {"kitty Alt-Enter", "\x1b[13;3u", {0x1C00, A}},
    {"kitty keypad Up", "\x1b[57419u", {0x4800, 0}},
    {"kitty press event", "\x1b[97;1:1u", {0x1E61, 0}},
    {"modifyOtherKeys Ctrl-a", "\x1b[27;5;97~", {0x1E01, C}},
    {"UTF-8 through the code page", "\xc3\xa9", {0x0082, 0}},
};

TEST(KeyDecode, SequencesGiveBiosCodes) {
  for (const SeqCase& c : kSeqs) {
    // A fresh decoder for each case keeps an unfinished sequence from spilling into the next one.
    term::KeyDecoder d;
    std::vector<DecodedKey> keys;
    d.feed(c.bytes, keys);
    // Must stop the test on failure, because keys[0] is read next.
    ASSERT_EQ(keys.size(), 1u) << c.what;
    EXPECT_EQ(keys[0].code, c.key.code) << c.what;
    EXPECT_EQ(keys[0].shift, c.key.shift) << c.what;
    EXPECT_FALSE(d.pending()) << c.what;
  }
}

TEST(KeyDecode, LoneEscWaitsForTheTimeOut) {
  term::KeyDecoder d;
  std::vector<DecodedKey> keys;
  // Esc is both a key and the start of longer sequences, so the decoder cannot decide until more
  // bytes or the time-out come.
  d.feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(d.pending());
  d.timeout(keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].code, 0x011B);
  EXPECT_FALSE(d.pending());
}

TEST(KeyDecode, SequenceSplitAcrossReads) {
  term::KeyDecoder d;
  std::vector<DecodedKey> keys;
  d.feed("\x1b[1;", keys);
  EXPECT_TRUE(keys.empty());
  // The rest completes Ctrl-Up, and the 'b' behind it must come out as a key of its own (0x3062).
  d.feed("5Ab", keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].code, 0x8D00);
  EXPECT_EQ(keys[1].code, 0x3062);
}

TEST(KeyDecode, RepliesReleasesAndUnknownSequencesAreNoKeys) {
  // In the kitty form the number after the colon is the event type: 3 is a release, whereas the 1
  // in the table above is a press.
  for (const char* s : {"\x1b[?1u", "\x1b[?62;22c", "\x1b[97;1:3u", "\x1b[<0;10;5M", "\x1b[99~",
                        "\x1b[200~"}) {
    term::KeyDecoder d;
    std::vector<DecodedKey> keys;
    d.feed(s, keys);
    // Skips the Esc byte so that the message stays printable.
    EXPECT_TRUE(keys.empty()) << s + 1;
    EXPECT_FALSE(d.pending()) << s + 1;
  }
}

// A bracketed paste is typed text: its line ends, tabs and escapes are no
// keys, and the markers may come split across reads.
TEST(KeyDecode, PasteIsTypedCharactersOnly) {
  // All reads of a case go to one decoder. In the second case the tab and the Esc byte are
  // dropped, but "[A" stays as text, and the "\r" after the end marker is Enter again.
  struct Case {
    std::vector<std::string> reads;
    std::string typed;  // the characters of the keys that came out
  } cases[] = {
      {{"\x1b[200~data/mobility\r\n\x1b[201~"}, "data/mobility"},
      {{"\x1b[20", "0~a\tb\x1b[A", "c\x1b[2", "01~", "\r"}, "ab[Ac\r"},
      {{"\x1b[200~\xc3", "\xa9\x1b[201~x"}, "\x82x"},  // e acute in code page 437
  };
  for (const Case& c : cases) {
    term::KeyDecoder d;
    std::vector<DecodedKey> keys;
    for (const std::string& r : c.reads) d.feed(r, keys);
    std::string typed;
    // A key without a character would add a zero byte here and fail the comparison.
    for (const DecodedKey& k : keys) typed += char(k.code & 0xFF);
    EXPECT_EQ(typed, c.typed) << c.reads[0];
    EXPECT_FALSE(d.pending());
  }
  // Inside a paste a slow rest is waited for: no time-out turns a split
  // end marker into keys.
  term::KeyDecoder d;
  std::vector<DecodedKey> keys;
  d.feed("\x1b[200~ab\x1b[2", keys);
  EXPECT_FALSE(d.pending());
  d.timeout(keys);
  d.feed("01~", keys);
  // Only 'a' and 'b' came out; the end marker was recognised despite the time-out in its middle.
  EXPECT_EQ(keys.size(), 2u);
}

TEST(KeyDecode, SeveralKeysInOneRead) {
  term::KeyDecoder d;
  std::vector<DecodedKey> keys;
  // Keys must come out in the order of their bytes, each sequence ending exactly at its last byte.
  d.feed("x\x1b[B\r\x1bOQ", keys);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].code, 0x2D78);
  EXPECT_EQ(keys[1].code, 0x5000);
  EXPECT_EQ(keys[2].code, 0x1C0D);
  EXPECT_EQ(keys[3].code, 0x3C00);
}

}  // namespace
