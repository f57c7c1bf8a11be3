// Graphics set-up: the layout of the named areas on tall and short
// screens, the colours of colour and monochrome modes, and the start-up
// probe with the installation's fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/graph.h"
#include "platform/bgi/graphics.h"
#include "platform/video.h"

namespace {

// The pointer refers to the global area itself, so a table may be built at any time, but check()
// compares whatever the latest set_graph_layout() call left there.
struct Expect { const char* name; const GraphArea* area; int x, y, w, h; };

// Only x and width can be skipped with a negative value; y and height are compared for every area.
void check(const Expect& e) {
  SCOPED_TRACE(e.name);
  if (e.x >= 0) {
    EXPECT_EQ(e.area->x, e.x);
  }
  EXPECT_EQ(e.area->y, e.y);
  if (e.w >= 0) {
    EXPECT_EQ(e.area->width, e.w);
  }
  EXPECT_EQ(e.area->height, e.h);
}

// -1: a cell the set-up leaves to the histogram command.
TEST(GraphLayout, TallScreenUsesTheLongForms) {
  // The arguments give the last column and row, the highest colour and the font sizes. The help
  // line shows how they combine: 11 rows ending at 479 start at 479 - 11 + 1 = 469.
  set_graph_layout(639, 479, 15, 11, 8, 21);
  const Expect cases[] = {
      {"headArea", &headArea, 0, 0, 640, 21},
      {"message", &graph::message, 0, 21, 640, 21},
      {"corMain", &corMain, 31, 23, 609, 409},
      {"corMessage", &corMessage, 31, 442, 609, 21},
      {"corVMessage", &corVMessage, 0, 23, 21, 409},
      {"helpArea", &helpArea, 0, 469, 640, 11},
      {"histHelp", &histHelp, 0, 454, 640, 11},
      {"histEdit", &histEdit, -1, 447, -1, 33},
      {"histEditHead", &histEditHead, -1, 447, -1, 11},
      {"histEditPrompt", &histEditPrompt, -1, 463, -1, 11},
      {"histEditName", &histEditName, -1, 463, -1, 11},
      {"histMain", &histMain, 80, 53, 480, 377},
      {"histNames", &histNames, 80, 430, 480, 11},
      {"histHead", &histHead, -1, 53, -1, 11},
      {"histStat", &histStat, -1, 69, -1, 11},
      {"histLink", &histLink, -1, 85, -1, 11},
      {"histErr", &histErr, -1, 101, -1, 11},
      {"histRes", &histRes, -1, 117, -1, 11},
      {"histMessage", &histMessage, -1, 53, -1, 80},
      {"histDelim", &histDelim, 0, 425, 40, 11},
  };
  for (const Expect& e : cases) check(e);
}

TEST(GraphLayout, ShortScreenUsesTheShortForms) {
  // On the short screen the gap between corMain and corMessage shrinks to one row: 23 + 144 = 167
  // and the message starts at 168, where the tall screen leaves ten rows.
  set_graph_layout(639, 199, 1, 11, 8, 21);
  const Expect cases[] = {
      {"corMain", &corMain, 31, 23, 609, 144},
      {"corMessage", &corMessage, 31, 168, 609, 21},
      {"helpArea", &helpArea, 0, 189, 640, 11},
      {"histHelp", &histHelp, 0, 178, 640, 11},
      {"histEdit", &histEdit, -1, 174, -1, 26},
      {"histEditPrompt", &histEditPrompt, -1, 185, -1, 11},
      {"histMain", &histMain, 80, 47, 480, 113},
      {"histStat", &histStat, -1, 58, -1, 11},
      {"histDelim", &histDelim, 0, 155, 40, 11},
  };
  for (const Expect& e : cases) check(e);
  // ymax = 200 is still short.
  set_graph_layout(639, 200, 1, 11, 8, 21);
  EXPECT_EQ(corMessage.y, corMain.y + corMain.height + 1);
}

TEST(GraphLayout, HistogramHeightIsFourKPlusOneAndFits) {
  // The values sit close around 200, where the short form ends, and run through consecutive
  // heights so that different remainders of the division by four occur.
  for (int ymax : {199, 200, 201, 299, 347, 349, 479, 480, 481, 482}) {
    for (int h1 : {8, 9, 10, 11, 12}) {
      set_graph_layout(639, ymax, 15, h1, 8, 21);
      bool tall = ymax > 200;
      // The space from the top of the histogram to the nearer of the two areas below, less the
      // line of names: one and a half text heights on tall screens, one on short ones. For 479 and
      // 11 that is 447 - 53 - 16 = 378.
      int room = std::min(histHelp.y, histEdit.y) - histMain.y - (tall ? h1 * 3 / 2 : h1);
      EXPECT_EQ(histMain.height % 4, 1) << ymax << " " << h1;
      EXPECT_LE(histMain.height, room) << ymax << " " << h1;
      // Together with the upper bound this demands the largest height of the form 4k + 1 that
      // fits: a room of 378 has to give 377, not 373.
      EXPECT_GT(histMain.height, room - 4) << ymax << " " << h1;
    }
  }
}

TEST(GraphLayout, ColoursOfColourAndMonochromeModes) {
  struct Case { int maxcolor, cursor, c0, c1, c2; };
  // With 15 as the highest colour the cursor and the three curves get colours of their own; with 1
  // or 3 they all fall back to the highest one.
  const Case cases[] = {{15, 11, 12, 10, 9}, {1, 1, 1, 1, 1}, {3, 3, 3, 3, 3}};
  for (const Case& c : cases) {
    set_graph_layout(639, 479, c.maxcolor, 11, 8, 21);
    EXPECT_EQ(cursorColor, c.cursor);
    EXPECT_EQ(graph::colors[0], c.c0);
    EXPECT_EQ(graph::colors[1], c.c1);
    EXPECT_EQ(graph::colors[2], c.c2);
    EXPECT_EQ(headColor, c.maxcolor);
    EXPECT_EQ(textColor, c.maxcolor);
  }
  // The fill patterns and marker sizes are checked once, after the last case, as they are expected
  // to hold whatever the colours.
  EXPECT_EQ(graph::fills[0], 3);
  EXPECT_EQ(graph::fills[1], 5);
  EXPECT_EQ(graph::rcircle, 2);
  EXPECT_EQ(graph::xcursor, 3);
}

// The probe looks for font files in the current directory and takes the adapter from TAVO_GRAPH,
// so the tests change both and TearDown puts them back even when an assertion ends a test early.
class GraphSetup : public ::testing::Test {
 protected:
  void SetUp() override { old_ = std::filesystem::current_path(); }
  void TearDown() override {
    std::filesystem::current_path(old_);
    unsetenv("TAVO_GRAPH");
  }
  std::filesystem::path old_;
};

TEST_F(GraphSetup, ProbesTheScreenAndMeasuresTheFonts) {
  std::filesystem::current_path(TAVO_INSTALL_TREE);
  struct Case { const char* adapter; int xmax, ymax, maxcolor; };
  const Case cases[] = {{"vga", 639, 479, 15}, {"ega", 639, 349, 15}, {"cga", 639, 199, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    setenv("TAVO_GRAPH", c.adapter, 1);
    std::string error;
    ASSERT_EQ(setup_graph_checked(error), 0) << error;
    EXPECT_EQ(graph::xmax, c.xmax);
    EXPECT_EQ(graph::ymax, c.ymax);
    EXPECT_EQ(maxColor, c.maxcolor);
    EXPECT_EQ(font1.font, SMALL_FONT);
    EXPECT_EQ(font1.size, 4);
    EXPECT_EQ(font2.font, TRIPLEX_FONT);
    EXPECT_EQ(font1.width, 8);
    EXPECT_EQ(font1.height, 12);
    EXPECT_GT(font2.height, font1.height);
    EXPECT_EQ(headArea.height, font2.height);
    // The help line is placed with the measured font height of 12, not the 11 of the layout tests:
    // it starts at 468 on a 480-row screen and at 188 on a 200-row one.
    EXPECT_EQ(helpArea.y, c.ymax - font1.height + 1);
    EXPECT_TRUE(pc::is_text_mode()) << "graphics are closed again";
    // 80 columns of the small font fit across the screen; titles in the
    // triplex font get the 11 to 130 characters the charts need.
    EXPECT_LE(80 * font1.width, graph::xmax + 1);
    // The two bounds keep the title font between 5 and 58 pixels wide: 639 / 58 is 11 characters
    // and 639 / 4 would already be 159.
    int n = graph::xmax / font2.width;
    EXPECT_GT(n, 10);
    EXPECT_LE(n, 130);
  }
}

// The fonts are linked into the program: a directory without font files
// starts as well; a font file there overrides the linked font, and a
// damaged one is reported with its name.
TEST_F(GraphSetup, LinkedFontsUnlessAFileOverridesThem) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavo_graph_nofonts";
  // The directory name is fixed, so files left by a run that stopped halfway are removed before
  // the linked fonts are tried.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::string error;
  EXPECT_EQ(setup_graph_checked(error), 0) << error;
  EXPECT_EQ(font1.width, 8);
  EXPECT_EQ(font1.height, 12);
  // A file in the installation directory is read instead of the linked font.
  std::filesystem::copy_file(TAVO_FONT_DIR "/small.chr", dir / "small.chr");
  EXPECT_EQ(setup_graph_checked(error), 0) << error;
  { std::ofstream(dir / "small.chr") << "PK\b\bnot a font"; }
  // The damaged file keeps the first four signature bytes, so it is recognisable as a font file
  // but fails as one. The linked font must not silently take its place.
  EXPECT_LT(setup_graph_checked(error), 0);
  EXPECT_EQ(error, std::string("small.chr: ") + grapherrormsg(grInvalidFont));
  // Removed so that the damaged font cannot be the cause of the next failure; only the unknown
  // adapter is left.
  std::filesystem::remove(dir / "small.chr");
  setenv("TAVO_GRAPH", "plotter", 1);
  // Emptied so that the text compared below comes from this call.
  error.clear();
  EXPECT_EQ(setup_graph_checked(error), grNotDetected);
  EXPECT_EQ(error, grapherrormsg(grNotDetected));
  // The test leaves the directory before deleting it; TearDown would do so only afterwards.
  std::filesystem::current_path(old_);
  std::filesystem::remove_all(dir);
}

}  // namespace
