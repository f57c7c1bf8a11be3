// The hint and status lines, warning boxes, the dialogue key routine, the
// confirmation box, the text viewer and the rolling list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "database/globals.h"
#include "platform/bgi/graphics.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "shell/tavo.h"
#include "ui/global_keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui_fixture.h"

namespace {

using namespace uitest;

std::string spaced(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    out += ' ';
  }
  return out;
}

TEST_F(UiTest, WorkareaShowsTheStatusFlags) {
  struct Row {
    int eachread, dump, sound;
    int col;
    const char* at_col;
  } rows[] = {
      {0, 0, 0, 1, "STATUS"}, {1, 0, 0, 69, "ON DISK"}, {0, 1, 0, 36, "TO FILE"},
      {0, 0, 1, 1, "\x0ETATUS"},
  };
  for (const Row& r : rows) {
    EACHREAD = r.eachread;
    DUMP = r.dump;
    IND3 = r.sound;
    put(10, 10, "OLD");
    workarea_set();
    EXPECT_EQ(text(10, 10, 12), "   ");
    EXPECT_EQ(attr(2, 1), 0x70);
    EXPECT_EQ(attr(23, 80), 0x70);
    EXPECT_EQ(attr(25, 40), 0x30);
    const std::string want = r.at_col;
    EXPECT_EQ(text(25, r.col, r.col + static_cast<int>(want.size()) - 1), want);
    int start, end;
    pc::get_cursor_shape(start, end);
    EXPECT_TRUE(start & 0x20);
  }
  EACHREAD = DUMP = IND3 = 0;
}

TEST_F(UiTest, HintLineIsCentredAndClippedAtColumn80) {
  online_help("ABCD");
  EXPECT_EQ(text(24, 43, 46), "ABCD");
  EXPECT_EQ(chr(24, 42), ' ');
  EXPECT_EQ(attr(24, 9), 0x17);
  EXPECT_EQ(attr(24, 80), 0x17);
  EXPECT_EQ(attr(24, 8), 0x07);
  const std::string long_text(80, 'L');
  put(25, 1, "STATUS");
  online_help(long_text.c_str());
  EXPECT_EQ(text(24, 9, 80), std::string(72, 'L'));
  EXPECT_EQ(chr(24, 8), ' ');
  EXPECT_EQ(text(25, 1, 6), "STATUS");
}

TEST_F(UiTest, LabelAndWorkingNotice) {
  wt();
  EXPECT_EQ(text(24, 1, 5), "KEYS:");
  EXPECT_EQ(attr(24, 1), 0x1C);
  EXPECT_EQ(attr(24, 9), 0x1C);
  process();
  EXPECT_EQ(text(24, 1, 7), "WORKING");
  EXPECT_EQ(attr(24, 8), 0x97);
  EXPECT_EQ(attr(24, 9), 0x17);
}

TEST_F(UiTest, TonesOnlyWithSoundOn) {
  beep();
  blah();
  online_help("x");
  EXPECT_TRUE(fe.tones.empty());
  IND3 = 1;
  beep();
  ASSERT_EQ(fe.tones.size(), 6u);
  EXPECT_EQ(fe.tones[0].first, 3500);
  EXPECT_EQ(fe.tones[1].first, 2000);
  // the tones keep their relative lengths
  EXPECT_EQ(fe.tones[1].second * 3, fe.tones[0].second * 8);
  fe.tones.clear();
  blah();
  ASSERT_EQ(fe.tones.size(), 1u);
  EXPECT_EQ(fe.tones[0].first, 60);
}

TEST_F(UiTest, HonatickZeroDoesNotWait) {
  honatick(0);
  EXPECT_TRUE(fe.waits.empty());
  honatick(2);
  EXPECT_EQ(fe.waits.size(), 1u);
}

// Box columns: letter-spaced below 35 characters, in one piece from 35,
// and cut so that the box never leaves the screen.
TEST_F(UiTest, WarnBoxGeometry) {
  struct Case {
    int length;
    int box_left, box_right, text_col;
    bool letter_spaced;
  } cases[] = {
      {34, 5, 75, 7, true},
      {35, 21, 58, 23, false},
      {1, 38, 42, 40, true},
      {76, 1, 79, 3, false},
      {120, 1, 79, 3, false},
  };
  for (const Case& c : cases) {
    SetUp();
    std::string msg;
    for (int i = 0; i < c.length; ++i) msg += static_cast<char>('A' + i % 26);
    put(13, 1, std::string(80, '.').c_str());
    const auto before = snapshot();
    warn(msg.c_str());
    EXPECT_EQ(WRG, 1);
    EXPECT_EQ(chr(12, c.box_left), CORNLUP) << c.length;
    EXPECT_EQ(chr(14, c.box_right), CORNRDN) << c.length;
    EXPECT_EQ(attr(13, c.box_left + 1), 0x50) << c.length;
    if (c.box_left > 1) {
      EXPECT_EQ(chr(13, c.box_left - 1), '.') << c.length;
    }
    if (c.box_right < 80) {
      EXPECT_EQ(chr(13, c.box_right + 1), '.') << c.length;
    }
    const std::string shown = c.letter_spaced ? spaced(msg) : msg.substr(0, 76);
    EXPECT_EQ(text(13, c.text_col, c.text_col + static_cast<int>(shown.size()) - 2),
              shown.substr(0, shown.size() - 1)) << c.length;
    EXPECT_EQ(trimmed(24).substr(trimmed(24).find_first_not_of(' ', 9)), "PRESS A KEY");
    // The next dialogue key takes the box away.
    script({ch('a')});
    EXPECT_EQ(ifsmth(-1, " "), 1);
    EXPECT_EQ(WRG, 0);
    for (int r = 12; r <= 14; ++r)
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(chr(r, col), before[(r - 1) * 160 + (col - 1) * 2]) << r << "," << col;
        ASSERT_EQ(attr(r, col), before[(r - 1) * 160 + (col - 1) * 2 + 1]) << r << "," << col;
      }
    // The box's "press a key" goes; the hint line keeps its label.
    EXPECT_EQ(text(24), "KEYS:" + std::string(75, ' '));
    TearDown();
  }
}

TEST_F(UiTest, TimedWarningShowsThenRestores) {
  put(13, 1, "UNDER THE BOX");
  put(24, 1, "OLD HINT");
  const auto before = snapshot();
  warn1("DISK FULL", 2);
  ASSERT_EQ(fe.waits.size(), 1u);
  EXPECT_NE(fe.waits[0].find(spaced("DISK FULL")), std::string::npos);
  EXPECT_NE(fe.waits[0].find("PRESS A KEY"), std::string::npos);
  EXPECT_EQ(first_difference(snapshot(), before), "");
  EXPECT_EQ(WRG, 0);
}

// A timed warning shown while a warn box waits for its key must not spoil
// what that box restores.
TEST_F(UiTest, TimedWarningOverAPendingWarnKeepsItsSave) {
  put(13, 1, "ORIGINAL ROW THIRTEEN");
  const std::string row13 = text(13);
  warn("FIRST");
  warn1("SECOND", 2);
  EXPECT_EQ(WRG, 1);
  script({ch('z')});
  ifsmth(-1, " ");
  EXPECT_EQ(text(13), row13);
}

// In a graphics mode the warning is a box in colour 5 centred on the
// screen; afterwards the picture under it and the caller's drawing settings
// are back. The text page is not touched.
TEST_F(UiTest, GraphicsWarningRestoresPictureAndSettings) {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
  ASSERT_FALSE(pc::is_text_mode());
  struct Close {
    ~Close() { closegraph(); }
  } close_at_end;
  const int cx = (getmaxx() + 1) / 2, cy = (getmaxy() + 1) / 2;
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  const int box_top = (getmaxy() + 1 - 3 * textheight("H")) / 2;
  for (int x = cx - 200; x < cx + 200; ++x) putpixel(x, cy, 2 + (x & 7));
  setviewport(10, 10, 200, 100, 1);
  setfillstyle(HATCH_FILL, 3);
  setcolor(14);
  setwritemode(XOR_PUT);
  settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
  const auto text_page = snapshot();

  int centre = -1, beyond = -1;
  fe.on_timed_wait = [&] {
    centre = bgi_screen_pixel(cx, box_top + 1);  // inside, off the text
    beyond = bgi_screen_pixel(2, 2);
  };
  for (const std::string& msg : {std::string("DISK FULL"), std::string(300, 'W')}) {
    centre = beyond = -1;
    warn(msg.c_str());  // a warn in graphics mode goes at once
    EXPECT_EQ(centre, -1);
    EXPECT_EQ(WRG, 0);
    warn1(msg.c_str(), 2);
    EXPECT_EQ(centre, 5) << msg.size();
    EXPECT_EQ(beyond, 0) << msg.size();
    for (int x = cx - 200; x < cx + 200; ++x) ASSERT_EQ(bgi_screen_pixel(x, cy), 2 + (x & 7)) << x;
  }
  viewporttype vp;
  getviewsettings(&vp);
  EXPECT_EQ(vp.left, 10);
  EXPECT_EQ(vp.right, 200);
  fillsettingstype fs;
  getfillsettings(&fs);
  EXPECT_EQ(fs.pattern, HATCH_FILL);
  EXPECT_EQ(fs.color, 3);
  EXPECT_EQ(getcolor(), 14);
  textsettingstype ts;
  gettextsettings(&ts);
  EXPECT_EQ(ts.horiz, RIGHT_TEXT);
  line(0, 0, 5, 0);
  line(0, 0, 5, 0);  // still exclusive-or: the second line takes it away
  EXPECT_EQ(bgi_screen_pixel(10, 10), 0);
  EXPECT_EQ(first_difference(snapshot(), text_page), "");
}

TEST_F(UiTest, DialogueKeys) {
  struct Case {
    uint16_t key;
    int ind1;
    int result, ind4, cl, chs;
  } cases[] = {
      {ch('a'), 0, 1, 0, 'a', 0},
      {kEnter, 0, 1, 0, 13, 28},
      {kEsc, 0, 0, 1, 0, 0},
      {kF10, 0, 0, 0, 0, 0},
      {kUp, 0, 1, 0, 0, 72},
      {kPgDn, 0, 1, 0, 0, 81},
      {kF1, 1, 1, 0, 0, 0},   // blocked inside an information screen
      {kF2, 1, 1, 0, 0, 0},
      {kF3, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    IND1 = c.ind1;
    IND4 = 1 - c.ind4;
    script({c.key});
    EXPECT_EQ(ifsmth(-1, " "), c.result) << std::hex << c.key;
    EXPECT_EQ(IND4, c.ind4) << std::hex << c.key;
    EXPECT_EQ(CL, c.cl) << std::hex << c.key;
    EXPECT_EQ(CH, c.chs) << std::hex << c.key;
  }
  IND1 = 0;
  EXPECT_TRUE(fe.waits.empty());
}

// F9 prints the screen (or, for an index past the variables, the topic
// line) and says so only when the printing worked.
TEST_F(UiTest, PrintKeyReportsOnlyASuccess) {
  const std::string file = ::testing::TempDir() + "ui_print_key.txt";
  std::remove(file.c_str());
  DUMP = 1;
  struct Case {
    const char* path;
    int index;
    bool printed;
  } cases[] = {
      {file.c_str(), -1, true},
      {file.c_str(), NV + 3, true},
      {"/nonexistent-dir/print.txt", -1, false},
  };
  for (const Case& c : cases) {
    std::snprintf(PATHSAVE, sizeof PATHSAVE, "%s", c.path);
    fe.waits.clear();
    script({kF9});
    EXPECT_EQ(ifsmth(c.index, "TOPIC LINE"), 1);
    EXPECT_EQ(CH, 0);
    bool said_printed = false;
    for (const std::string& w : fe.waits) said_printed |= w.find(spaced("PRINTED")) != std::string::npos;
    EXPECT_EQ(said_printed, c.printed) << c.path << " " << c.index;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(all.str().find("TOPIC LINE" + std::string(70, ' ') + "\n\r"), std::string::npos);
  DUMP = 0;
  PATHSAVE[0] = '\0';
  std::remove(file.c_str());
}

// An Alt hot key of the menu leaves the dialogue with the key kept for the
// command loop; an Alt letter that no menu item carries is the dialogue's.
TEST_F(UiTest, HotKeysLeaveTheDialogue) {
  register_global_keys();  // the menu's hot-key lookup
  for (int16_t& e : LETtoMET) e = -3;
  LETtoMET['A' - 45] = 17;
  script({uint16_t(30 << 8)});  // Alt+A
  EXPECT_EQ(ifsmth(-1, " "), 0);
  EXPECT_EQ(IND4, 0);
  EXPECT_EQ(CL, 0);
  EXPECT_EQ(CH, 30);
  script({uint16_t(31 << 8)});  // Alt+S: no item
  EXPECT_EQ(ifsmth(-1, " "), 1);
  // In a question a hot key cancels, and the question's caller sees its
  // own key state again.
  CL = 'k';
  CH = 0;
  script({uint16_t(30 << 8)});
  EXPECT_EQ(yes_no("Go on?"), 0);
  EXPECT_EQ(CL, 'k');
  EXPECT_EQ(CH, 0);
  for (int16_t& e : LETtoMET) e = -3;
  set_global_keys({});
}

// The dialogue reaches Alt+X, F2, F3 and the hot keys only through the
// registered table: each key calls its handler (F2 with the dialogue's
// variable) and leaves the dialogue when the handler says so; an empty
// table makes them plain keys the dialogue goes on after.
namespace registered {
int quits = 0, described = -2, shown = 0, hot = -1;
void quit() { ++quits; }
int describe(int index) {
  described = index;
  return 0;
}
int show() {
  ++shown;
  return 1;
}
int hot_key() { return hot; }
}  // namespace registered

TEST_F(UiTest, GlobalKeysCallTheRegisteredHandlers) {
  GlobalKeys keys;
  keys.quit = registered::quit;
  keys.describe_variables = registered::describe;
  keys.show_objects = registered::show;
  keys.hot_key = registered::hot_key;
  set_global_keys(keys);
  script({uint16_t(45 << 8)});  // Alt+X
  EXPECT_EQ(ifsmth(-1, " "), 1);
  EXPECT_EQ(registered::quits, 1);
  script({uint16_t(60 << 8)});  // F2 on variable 3
  EXPECT_EQ(ifsmth(3, " "), 0);
  EXPECT_EQ(registered::described, 3);
  script({uint16_t(61 << 8)});  // F3
  EXPECT_EQ(ifsmth(-1, " "), 1);
  EXPECT_EQ(registered::shown, 1);
  EXPECT_EQ(CL, 0);
  EXPECT_EQ(CH, 0);
  registered::hot = 17;
  script({uint16_t(30 << 8)});  // Alt+A, a hot key now
  EXPECT_EQ(ifsmth(-1, " "), 0);
  EXPECT_EQ(CH, 30);
  // An information screen open: F2 and F3 do nothing.
  IND1 = 1;
  script({uint16_t(60 << 8), uint16_t(61 << 8)});
  EXPECT_EQ(ifsmth(-1, " "), 1);
  EXPECT_EQ(ifsmth(-1, " "), 1);
  EXPECT_EQ(registered::described, 3);
  EXPECT_EQ(registered::shown, 1);
  IND1 = 0;

  set_global_keys({});
  script({uint16_t(45 << 8), uint16_t(60 << 8), uint16_t(61 << 8), uint16_t(30 << 8)});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ifsmth(-1, " "), 1) << i;
  EXPECT_EQ(registered::quits, 1);
}

// Without a help file the help key shows the no-help warning for two
// seconds and the dialogue stays.
TEST_F(UiTest, HelpFailureWarnsAndStays) {
  for (uint16_t key : {kF1, uint16_t(94 << 8), uint16_t(104 << 8)}) {
    fe.waits.clear();
    script({key});
    EXPECT_EQ(ifsmth(-1, " "), 1);
    ASSERT_EQ(fe.waits.size(), 1u);
    EXPECT_NE(fe.waits[0].find(spaced("NO HELP")), std::string::npos);
    EXPECT_EQ(CL, 0);
    EXPECT_EQ(CH, 0);
  }
}

// While a question is asked the hint line shows its label only; the hint
// of the step before comes back afterwards.
TEST_F(UiTest, QuestionHidesTheEarlierHintUntilAnswered) {
  wt();
  online_help("EARLIER HINT");
  script({ch('y')});
  EXPECT_EQ(yes_no("Go on?"), 1);
  ASSERT_EQ(fe.screens.size(), 1u);
  EXPECT_EQ(text_of(fe.screens[0], 24), "KEYS:" + std::string(75, ' '));
  EXPECT_NE(text(24).find("EARLIER HINT"), std::string::npos) << text(24);
}

TEST_F(UiTest, ConfirmationGeometry) {
  script({kEnter});
  EXPECT_EQ(yes_no("Sure?"), 1);
  ASSERT_EQ(fe.screens.size(), 1u);
  const auto& s = fe.screens[0];
  // width 12: left 33, right 46; the box spans columns 32 to 47
  EXPECT_EQ(s[(11 - 1) * 160 + (32 - 1) * 2], CORNLUP);
  EXPECT_EQ(s[(15 - 1) * 160 + (47 - 1) * 2], CORNRDN);
  EXPECT_EQ(text_of(s, 12, 37, 41), "Sure?");
  EXPECT_EQ(text_of(s, 14, 34, 38), " Yes ");
  EXPECT_EQ(text_of(s, 14, 42, 45), " No ");
  for (int c = 34; c <= 38; ++c) EXPECT_EQ(attr_of(s, 14, c), 0x30);
  for (int c = 42; c <= 45; ++c) EXPECT_EQ(attr_of(s, 14, c), 0x50);
  EXPECT_EQ(attr_of(s, 14, 41), 0x50);  // box background between buttons
}

TEST_F(UiTest, ConfirmationKeys) {
  struct Case {
    bool starts_yes;
    std::vector<uint16_t> keys;
    int result;
  } cases[] = {
      {true, {kEnter}, 1},
      {false, {kEnter}, 0},
      {true, {ch('n')}, 0},  // lower-case initial of the no word
      {true, {ch('N')}, 0},
      {false, {ch('y')}, 1},
      {false, {ch('Y')}, 1},
      {true, {kEsc}, 27},
      {true, {kF10}, 0},
      {true, {kTab, kEnter}, 0},
      {true, {kRight, kRight, kEnter}, 1},
      {false, {ch('x'), kEnter}, 1},
      {true, {kF1, kEnter}, 1},  // a global key does not move the choice
  };
  for (const Case& c : cases) {
    fe.keys.assign(c.keys.begin(), c.keys.end());
    CL = 'q';
    CH = 99;
    wt();  // the box leaves its key label on the hint line
    const auto before = snapshot();
    const int r = c.starts_yes ? yes_no("Replace the file?") : no_yes("Replace the file?");
    EXPECT_EQ(r, c.result) << c.starts_yes << " " << std::hex << c.keys[0];
    EXPECT_EQ(CL, 'q');
    EXPECT_EQ(CH, 99);
    EXPECT_EQ(first_difference(snapshot(), before), "");
    EXPECT_TRUE(fe.keys.empty());
  }
}

TEST_F(UiTest, LongQuestionStaysOnTheScreen) {
  const std::string q(100, 'Q');
  wt();
  const auto before = snapshot();
  script({kEnter});
  EXPECT_EQ(yes_no(q.c_str()), 1);
  ASSERT_EQ(fe.screens.size(), 1u);
  EXPECT_EQ(text_of(fe.screens[0], 12, 4, 76), std::string(73, 'Q'));
  EXPECT_EQ(fe.screens[0][(11 - 1) * 160 + (2 - 1) * 2], CORNLUP);
  EXPECT_EQ(first_difference(snapshot(), before), "");
  for (int i = 4000; i < 4096; ++i) ASSERT_EQ(page[i], 0);
}

// A confirmation inside a dialogue that keeps its save in the shared
// buffer leaves that buffer alone, so the dialogue restores correctly.
TEST_F(UiTest, ConfirmationLeavesTheSharedSaveBuffer) {
  unsigned char shared[4096];
  SCR3 = shared;
  put(11, 30, "LIST OF VARIABLES");
  read_window(page, 10, 20, 16, 60, SCR3);
  const std::string list_row = text(11);
  set_window_attr(10, 20, 16, 60, 0, 2, 0);
  frame(10, 20, 16, 60);
  wt();
  const auto dialogue = snapshot();
  script({ch('y')});
  EXPECT_EQ(yes_no("Quit?"), 1);
  EXPECT_EQ(first_difference(snapshot(), dialogue), "");
  write_window(page, 10, 20, 16, 60, SCR3);
  EXPECT_EQ(text(11), list_row);
  SCR3 = nullptr;
}

// A question asked while a warn box waits for its key leaves the box to
// that key: nothing of either box stays behind.
TEST_F(UiTest, QuestionOverAPendingWarning) {
  put(13, 1, "ROW THIRTEEN UNDER BOTH BOXES");
  const auto before = snapshot();
  warn("FILE EXISTS");
  const auto with_warning = snapshot();
  script({ch('y'), ch('a')});
  EXPECT_EQ(yes_no("Replace it?"), 1);
  const auto after = snapshot();
  EXPECT_EQ(first_difference({after.begin(), after.begin() + 23 * 160},
                             {with_warning.begin(), with_warning.begin() + 23 * 160}), "");
  EXPECT_EQ(WRG, 1);
  EXPECT_EQ(ifsmth(-1, " "), 1);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(text(r), text_of(before, r)) << r;
  EXPECT_EQ(WRG, 0);
}

// Lines of the viewer: each line starts with its own number.
std::string numbered_lines(int count, int width) {
  std::string all;
  for (int i = 0; i < count; ++i) {
    std::string line = "L" + std::to_string(i);
    line.resize(width, ' ');
    all += line;
  }
  return all;
}

TEST_F(UiTest, TextViewerScrollBounds) {
  struct Case {
    int count;
    std::vector<uint16_t> keys;
    int top_line_at_last_read;
  } cases[] = {
      {10, {kDown}, 1},
      {10, {kEnd}, 6},
      {10, {kEnd, kDown}, 6},
      {10, {kPgDn, kPgDn}, 6},
      {10, {kPgDn}, 4},
      {10, {kEnd, kPgUp}, 2},
      {10, {kEnd, kPgUp, kPgUp}, 0},
      {10, {kDown, kHome}, 0},
      {10, {kUp}, 0},
      {10, {ch('x')}, 0},
      {3, {kEnd}, 0},  // fewer lines than rows: nothing to scroll
      {3, {kPgDn}, 0},
      {3, {kDown}, 0},
  };
  for (const Case& c : cases) {
    fe.screens.clear();
    set_window_attr(5, 10, 8, 19, 0, 7, 0);
    const std::string lines = numbered_lines(c.count, 10);
    fe.keys.assign(c.keys.begin(), c.keys.end());
    fe.keys.push_back(kEnter);
    EXPECT_EQ(rtext(0, 5, 10, 8, 19, c.count, lines.c_str()), 1);
    ASSERT_EQ(fe.screens.size(), c.keys.size() + 1);
    const auto& last = fe.screens.back();
    const std::string want = "L" + std::to_string(c.top_line_at_last_read);
    EXPECT_EQ(text_of(last, 5, 10, 9 + static_cast<int>(want.size())), want) << c.count << " " << std::hex << c.keys[0];
    if (c.count < 4) {
      EXPECT_EQ(text_of(last, 8, 10, 19), std::string(10, ' '));
    }
  }
  script({kEsc});
  EXPECT_EQ(rtext(0, 5, 10, 8, 19, 3, numbered_lines(3, 10).c_str()), 0);
  script({kF10});
  EXPECT_EQ(rtext(0, 5, 10, 8, 19, 3, numbered_lines(3, 10).c_str()), 0);
}

TEST_F(UiTest, RollingListScrollsTheWholeWidth) {
  const char* lines[] = {"A WIDE FIRST LINE OF THE LIST", "SECOND", "THIRD", "FOURTH", "FIFTH"};
  for (int k = 0; k < 5; ++k) roll(5, 7, k, lines[k]);
  EXPECT_EQ(trimmed(5).substr(trimmed(5).find_first_not_of(' ')), "THIRD");
  EXPECT_EQ(trimmed(6).substr(trimmed(6).find_first_not_of(' ')), "FOURTH");
  EXPECT_EQ(trimmed(7).substr(trimmed(7).find_first_not_of(' ')), "FIFTH");
  EXPECT_EQ(trimmed(4), "");
  // FIFTH: left = (80 - 5) / 2 + 1 = 38, exactly five cells coloured
  EXPECT_EQ(text(7, 38, 42), "FIFTH");
  roll(15, 17, 0, "FIFTH");
  EXPECT_EQ(text(15, 38, 42), "FIFTH");
  EXPECT_EQ(attr(15, 37), 0x07);
  EXPECT_EQ(attr(15, 38), 0x70);
  EXPECT_EQ(attr(15, 42), 0x70);
  EXPECT_EQ(attr(15, 43), 0x07);
  // a full-width line covers columns 1 to 80 and no more
  roll(10, 12, 0, std::string(80, 'W').c_str());
  EXPECT_EQ(text(10), std::string(80, 'W'));
  EXPECT_EQ(attr(11, 1), 0x07);
}

}  // namespace
