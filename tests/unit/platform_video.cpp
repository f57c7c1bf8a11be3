// The emulated video hardware: modes, cursor, the page and its spare bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/cga.h"
#include "platform/env.h"
#include "platform/video.h"

namespace {

// Checks the state kept by the emulated adapter: mode, cursor, text page and graphics memory. That
// state outlives a test, so TearDown resets it. It removes the monochrome setting before it asks
// for mode 3, because a mode set turns 3 into 7 on a monochrome adapter.
class Video : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("TAVO_MONO");
    pc::reload_env();
    pc::set_video_mode(3);
  }
};

TEST_F(Video, ModeSetClearsThePageAndHomesTheCursor) {
  pc::set_video_mode(3);
  uint8_t* page = pc::text_page();
  // A cell is a character byte followed by its attribute. 80 x 25 cells take 4000 bytes, so offset
  // 3999 is the last attribute on the screen.
  page[0] = 'X';
  page[1] = 0x1F;
  page[3999] = 0x4E;
  pc::set_cursor(10, 20);
  uint64_t gen = pc::video_generation();
  pc::set_video_mode(3);
  EXPECT_EQ(page[0], ' ');
  EXPECT_EQ(page[1], 0x07);
  EXPECT_EQ(page[3999], 0x07);
  int r = -1, c = -1;
  pc::get_cursor(r, c);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 0);
  // Setting the mode that is already active still counts as a change, so the generation must grow.
  EXPECT_GT(pc::video_generation(), gen);
  EXPECT_TRUE(pc::is_text_mode());
}

TEST_F(Video, PageHasRoomForAWholeSaveBuffer) {
  // Dialogues copy 4096 bytes from the page; the spare bytes take them.
  uint8_t buf[4096];
  // This goes 96 bytes past the 4000 that are shown, so the page must be allocated with at least
  // that much to spare.
  std::memcpy(buf, pc::text_page(), sizeof buf);
  std::memcpy(pc::text_page(), buf, sizeof buf);
  SUCCEED();
}

TEST_F(Video, MonochromeAdapterRunsMode7) {
  setenv("TAVO_MONO", "1", 1);
  pc::reload_env();
  EXPECT_TRUE(pc::mono_adapter());
  pc::set_video_mode(3);
  EXPECT_EQ(pc::video_mode(), 7);
  EXPECT_TRUE(pc::is_text_mode());
  int s, e;
  pc::get_cursor_shape(s, e);
  EXPECT_EQ(s, 11);
  EXPECT_EQ(e, 12);
}

TEST_F(Video, ColourAdapterHasNoMode7) {
  pc::set_video_mode(7);
  EXPECT_EQ(pc::video_mode(), 3);
  int s, e;
  pc::get_cursor_shape(s, e);
  EXPECT_EQ(s, 6);
  EXPECT_EQ(e, 7);
}

TEST_F(Video, CursorIsClippedAndHiddenByShape) {
  pc::set_cursor(30, -4);
  int r, c;
  pc::get_cursor(r, c);
  // Rows and columns are held within 25 x 80: 30 becomes 24 and -4 becomes 0.
  EXPECT_EQ(r, 24);
  EXPECT_EQ(c, 0);
  // Bit 0x20 in the start line hides the cursor.
  pc::set_cursor_shape(0x20, 0);
  EXPECT_FALSE(pc::cursor_visible());
  pc::set_cursor_shape(0, 7);
  EXPECT_TRUE(pc::cursor_visible());
}

TEST_F(Video, Mode4MemoryIsInterleavedTwoBitsAPixel) {
  pc::set_video_mode(4);
  EXPECT_FALSE(pc::is_text_mode());
  uint8_t* m = pc::cga_memory();
  EXPECT_EQ(m[100], 0);  // cleared by the mode set
  // The leftmost pixel is in the top two bits of a byte.
  m[0] = 0b11100100;     // row 0: pixels 3, 2, 1, 0
  // Odd rows start at 0x2000 with 80 bytes a row, and row 3 is the second of them. 0x40 has 01 in
  // its top bits, which is colour 1.
  m[0x2000 + 80] = 0x40;  // row 3, pixel 0 = 1
  EXPECT_EQ(pc::cga_pixel(m, 0, 0), 3);
  EXPECT_EQ(pc::cga_pixel(m, 1, 0), 2);
  EXPECT_EQ(pc::cga_pixel(m, 2, 0), 1);
  EXPECT_EQ(pc::cga_pixel(m, 3, 0), 0);
  EXPECT_EQ(pc::cga_pixel(m, 0, 3), 1);
  EXPECT_EQ(pc::cga_pixel(m, 0, 1), 0);
}

TEST_F(Video, GraphicsFrameComesFromTheRegisteredSource) {
  EXPECT_EQ(pc::graphics_frame(), nullptr);
  // Being static, the frame can be used by a lambda without captures, which is what converts to a
  // plain function pointer.
  static pc::GraphicsFrame frame;
  frame.width = 2;
  pc::set_graphics_frame_source([]() -> const pc::GraphicsFrame* { return &frame; });
  EXPECT_EQ(pc::graphics_frame(), &frame);
  pc::set_graphics_frame_source(nullptr);
}

}  // namespace
