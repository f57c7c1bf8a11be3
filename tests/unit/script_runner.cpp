// Key scripts: the lines they accept, when their keys reach the program,
// and the screens they print.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "frontends/script/script.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

using script::Item;

// For scripts that must be valid: a parse error is recorded as a test failure, with the parser's
// message, but the items read so far are still returned.
std::vector<Item> parse(const std::string& text) {
  std::istringstream in(text);
  std::vector<Item> items;
  int line = 0;
  std::string error;
  EXPECT_TRUE(script::parse_script(in, items, line, error)) << error;
  return items;
}

TEST(ScriptParse, AcceptsEveryKindOfLine) {
  auto items = parse(
      "# a comment\n"
      "\n"
      "Enter\n"
      "  Alt-X   # trailing comment\n"
      "Ctrl-F1\r\n"
      "a\n"
      "type Ab c\n"
      "screen\n"
      "attrs\n"
      "pending Esc\n"
      "é\n");
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0].kind, Item::kKey);
  // A key code has the scan code in its high byte and the character in its low byte: 0x1C and 0x0D
  // for Enter. Alt-X below has no character, so its low byte is 0.
  EXPECT_EQ(items[0].code, 0x1C0D);
  EXPECT_EQ(items[0].line, 3);
  EXPECT_EQ(items[1].code, 0x2D00);
  EXPECT_EQ(items[1].shift, pc::kAlt);
  EXPECT_EQ(items[2].code, 94 << 8);
  EXPECT_EQ(items[3].code, 0x1E61);
  EXPECT_EQ(items[4].kind, Item::kType);
  EXPECT_EQ(items[4].text, "Ab c");
  EXPECT_EQ(items[5].kind, Item::kScreen);
  EXPECT_EQ(items[6].kind, Item::kAttrs);
  EXPECT_EQ(items[7].kind, Item::kPending);
  EXPECT_EQ(items[7].code, 0x011B);
  EXPECT_EQ(items[8].code, 0x82);  // é in code page 437
}

// Parsing fails as a whole at the first bad line, and line then holds its number counted from 1,
// with comments and blank lines included.
TEST(ScriptParse, UnknownLinesAreReportedWithTheirNumber) {
  const struct { const char* text; int line; } cases[] = {
      {"Enter\nEnterr\n", 2},
      {"# c\n\nscreen now\n", 3},
      {"pending Nope\n", 1},
      {"Shift-\n", 1},
      {"type a€b\n", 1},  // no such character in the code page
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    std::vector<Item> items;
    int line = 0;
    std::string error;
    EXPECT_FALSE(script::parse_script(in, items, line, error)) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_FALSE(error.empty());
  }
}

// Thrown by the hook to get out of a read that no key could ever satisfy.
struct Exhausted {};

// Runs the front end on a script and collects what it printed.
class ScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::clear_keys();
    pc::set_video_mode(3);
    // The memory stream sets buf_ and len_ only when it is flushed or closed, so they must be read
    // through printed().
    out_ = open_memstream(&buf_, &len_);
  }
  void TearDown() override {
    pc::set_frontend(nullptr);
    pc::clear_keys();
    std::fclose(out_);
    // The stream's buffer belongs to the caller and may be freed only after fclose.
    std::free(buf_);
  }
  void start(const std::string& text) {
    fe_ = std::make_unique<script::ScriptFrontEnd>(parse(text), "/tmp", out_);
    // The real hook exits; here the read is left by an exception.
    fe_->on_exhausted = [this] {
      ++exhausted_;
      throw Exhausted{};
    };
    pc::set_frontend(fe_.get());
  }
  // Returns all that was printed since SetUp, not just the newest part.
  std::string printed() {
    std::fflush(out_);
    return std::string(buf_, len_);
  }
  FILE* out_ = nullptr;
  char* buf_ = nullptr;
  size_t len_ = 0;
  int exhausted_ = 0;
  std::unique_ptr<script::ScriptFrontEnd> fe_;
};

TEST_F(ScriptRun, KeysReachOnlyBlockingReads) {
  start("Enter\nx\n");
  // Polls of a computing program see no scripted key, so a buffer flush
  // cannot lose one.
  EXPECT_FALSE(pc::key_waiting());
  uint16_t k;
  EXPECT_FALSE(pc::read_key_timeout(3000, k));  // a timed wait goes on at once
  EXPECT_EQ(pc::read_key(), 0x1C0D);
  EXPECT_EQ(pc::read_key(), 0x2D78);
  EXPECT_EQ(exhausted_, 0);
}

// Pending items stay hidden behind the Enter before them. After it is read, one poll queues both
// neighbours, hence 2, while the ordinary F1 still waits for a blocking read.
TEST_F(ScriptRun, PendingKeysWaitForTheNextPoll) {
  start("Enter\npending Esc\npending x\nF1\n");
  EXPECT_EQ(pc::read_key(), 0x1C0D);
  EXPECT_TRUE(pc::key_waiting());
  EXPECT_EQ(pc::queued_keys(), 2);
  EXPECT_EQ(pc::read_key(), 0x011B);
  EXPECT_EQ(pc::read_key(), 0x2D78);
  EXPECT_FALSE(pc::key_waiting());
  EXPECT_EQ(pc::read_key(), 0x3B00);
}

// The first wait gets the pending Space. The second fails although Enter is next in the script,
// and Enter is not lost by it.
TEST_F(ScriptRun, TimedWaitTakesOnlyAPendingKey) {
  start("pending Space\nEnter\n");
  uint16_t k = 0;
  EXPECT_TRUE(pc::read_key_timeout(1000, k));
  EXPECT_EQ(k, 0x3920);
  EXPECT_FALSE(pc::read_key_timeout(1000, k));
  EXPECT_EQ(pc::read_key(), 0x1C0D);
}

TEST_F(ScriptRun, TypeHandsOverOneCharacterPerRead) {
  start("type Hi!\nscreen\n");
  EXPECT_EQ(pc::read_key(), 0x2348);
  // The shift state belongs to the key just read: the capital H holds left Shift, the small i
  // releases it.
  EXPECT_EQ(pc::shift_state(), pc::kShiftLeft);
  EXPECT_EQ(pc::read_key(), 0x1769);
  EXPECT_EQ(pc::shift_state(), 0);
  EXPECT_FALSE(pc::key_waiting());
  EXPECT_EQ(pc::read_key(), 0x0221);
  // The screen item comes after the last character, so it is not carried out until another
  // blocking read.
  EXPECT_EQ(printed(), "");
}

TEST_F(ScriptRun, ScreenIsPrintedWhereTheProgramWaits) {
  start("screen\nEnter\n");
  uint8_t* page = pc::text_page();
  const char* text = "Menu";
  for (int i = 0; text[i]; ++i) page[i * 2] = uint8_t(text[i]);
  page[160 + 0] = 0xC9;  // ╔
  page[160 + 2] = 0xCD;  // ═
  page[24 * 160 + 79 * 2] = 'z';
  EXPECT_EQ(pc::read_key(), 0x1C0D);
  std::string out = printed();
  std::string want = "Menu\n╔═\n";
  // Rows 3 to 24 are blank and are printed as empty lines, since trailing blanks are cut. The last
  // row keeps its 79 leading blanks before the z.
  for (int r = 2; r < 24; ++r) want += "\n";
  want += std::string(79, ' ') + "z\n----\n";
  EXPECT_EQ(out, want);
}

TEST_F(ScriptRun, AttrsArePrintedAsHex) {
  start("attrs\nEnter\n");
  pc::text_page()[1] = 0x1F;
  pc::text_page()[3999] = 0xA7;
  pc::read_key();
  std::string out = printed();
  // Each row prints 80 attributes of two digits and a line end, 161 characters, and the separator
  // adds 5.
  ASSERT_EQ(out.size(), 25u * 161 + 5);
  EXPECT_EQ(out.substr(0, 4), "1F07");
  // The last row starts at 24 * 161, and 156 = 78 * 2 skips to its last two cells: an untouched 07
  // and the A7 set at byte 3999.
  EXPECT_EQ(out.substr(24 * 161 + 156, 5), "07A7\n");
  EXPECT_EQ(out.substr(out.size() - 5), "----\n");
}

TEST_F(ScriptRun, RunningOutPrintsTheScreenAndStops) {
  start("Enter\n");
  pc::read_key();
  EXPECT_EQ(exhausted_, 0);
  // Written after the last key was read, so finding it in the output shows that the screen is
  // printed at the failing read. The hook throws, so the printing comes before it.
  pc::text_page()[0] = 'Q';
  EXPECT_THROW(pc::read_key(), Exhausted);
  EXPECT_EQ(exhausted_, 1);
  EXPECT_EQ(printed().substr(0, 2), "Q\n");
}

// In graphics mode the screen is saved as a picture, and its path is printed in place of the text
// rows, followed by the usual separator.
TEST_F(ScriptRun, GraphicsScreenGoesToAPngFile) {
  start("screen\nEnter\n");
  pc::set_video_mode(4);
  pc::cga_memory()[0] = 0xFF;
  pc::read_key();
  std::string out = printed();
#ifdef TAVO_HAVE_PNG
  EXPECT_EQ(out, "/tmp/screen1.png\n----\n");
  FILE* f = std::fopen("/tmp/screen1.png", "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8] = {};
  EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  // These eight bytes are the signature that begins every PNG file.
  EXPECT_EQ(std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8), 0);
  std::remove("/tmp/screen1.png");
#endif
  // The video mode outlives the test, so text mode is put back for tests that do not set one
  // themselves.
  pc::set_video_mode(3);
}

}  // namespace
