// Charts in a real terminal without pixel graphics (tmux at 80x25): lines
// and areas in Braille dots and blocks, every text of the chart as real
// characters at its place, and the screen under a chart back after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "support/tmux.h"


namespace {

using tmuxtest::run;

class TmuxChart : public tmuxtest::Pane {
 protected:
  TmuxChart() : Pane("chart") {}
  // TAVO on `database` (the database path of pth.tvo) in a pane of cols x rows.
  void start(const std::string& database, int cols = 80, int rows = 25) {
    std::ofstream(tree / "pth.tvo") << database << "\ndata\ndata/tables\nprint.txt\n0\n0\n0\n";
    start_pane(tavo_command(), cols, rows);
  }
  // Row r (from 0) of the pane.
  std::string row(int r) {
    std::istringstream in(pane());
    std::string line;
    for (int i = 0; std::getline(in, line); ++i)
      if (i == r) return line;
    return "";
  }
  // Braille cells (U+2800-U+28FF) in the pane.
  int braille() {
    const std::string s = pane();
    int n = 0;
    for (size_t i = 0; i + 2 < s.size(); ++i)
      if (uint8_t(s[i]) == 0xE2 && (uint8_t(s[i + 1]) == 0xA0 || uint8_t(s[i + 1]) == 0xA1 ||
                                    uint8_t(s[i + 1]) == 0xA2 || uint8_t(s[i + 1]) == 0xA3))
        ++n;
    return n;
  }
  // The characters typed one at a time.
  void type(const std::string& text) {
    for (char ch : text) key(std::string("-l ") + (ch == ' ' ? "' '" : std::string(1, ch)));
  }
  // Load every variable of the database in pth.tvo.
  void load_all() {
    ASSERT_TRUE(wait_for("\u2580")) << pane();
    key("Enter");
    ASSERT_TRUE(wait_for("Settings")) << pane();
    for (const char* k : {"M-l", "Enter", "+", "Enter", "Enter"}) key(k);
  }
  // The pane with its colour escapes: the distinct colour settings in it.
  std::set<std::string> colours() {
    const std::string s = run("tmux -S " + sock + " capture-pane -e -p -t " + session);
    std::set<std::string> found;
    for (size_t at = s.find("\x1b["); at != std::string::npos; at = s.find("\x1b[", at + 2)) {
      const size_t end = s.find('m', at);
      if (end != std::string::npos) found.insert(s.substr(at, end - at));
    }
    return found;
  }
  // One key, then time for the program to act on it.
  void key(const std::string& k) {
    std::system(("tmux -S " + sock + " send-keys -t " + session + " " + k).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  static int count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
  }
};

TEST_F(TmuxChart, BarChartInBrailleWithItsTextThenTheTableAgain) {
  start("data/haireye");
  load_all();
  // The two-way table HAIR x EYE, then its chart.
  key("M-t");
  for (const char* k : {"IC", "IC", "Enter"}) key(k);
  ASSERT_TRUE(wait_for("Black")) << pane();
  const std::string table = pane();
  key("F6");
  ASSERT_TRUE(wait_for("Value:")) << pane();
  const std::string chart = pane();
  // Title, the fields with their labels and values, the column names under
  // the floor, the row names on the side band, the scale and the hint.
  EXPECT_NE(row(0).find("HAIR X EYE"), std::string::npos) << chart;
  const std::string fields = row(2);
  for (const char* t : {"Row:", "Black", "Column:", "Brown", "Value:", "68"})
    EXPECT_NE(fields.find(t), std::string::npos) << t << "\n" << chart;
  for (const char* t : {"Brown", "Blue", "Hazel", "Green", "Blond", "Red", "110", "EYE"})
    EXPECT_NE(chart.find(t), std::string::npos) << t << "\n" << chart;
  EXPECT_NE(row(24).find("Arrows - choose a pillar, +/- - thickness, F9 - print, F10 - leave, F12 - PNG"),
            std::string::npos)
      << chart;
  // Walls, floor and pillars: dots and blocks in their colours.
  EXPECT_GT(braille() + count(chart, "\u2588"), 400) << chart;
  EXPECT_GE(colours().size(), 5u);
  EXPECT_EQ(chart.find("Black\u2502"), std::string::npos) << "the table shows through the chart";
  // The cursor to Brown x Blue: the fields change.
  key("Right");
  key("Down");
  EXPECT_TRUE(wait_for("84")) << pane();
  EXPECT_NE(row(2).find("Blue"), std::string::npos) << pane();
  key("Escape");
  ASSERT_TRUE(wait_for("Black\u2502")) << pane();
  EXPECT_EQ(pane(), table);
}

TEST_F(TmuxChart, HistogramOfIrisReadsAsText) {
  start("data/iris");
  load_all();
  key("M-h");
  key("Enter");
  ASSERT_TRUE(wait_for("HISTOGRAM")) << pane();
  const std::string chart = pane();
  EXPECT_NE(row(0).find("HISTOGRAM"), std::string::npos) << chart;
  EXPECT_NE(row(1).find("Counts"), std::string::npos) << chart;
  // The scale, the ends of the axis and the number of classes.
  for (const char* t : {"48", "36", "24", "12", "4.3", "7.9", "Classes: 5"})
    EXPECT_NE(chart.find(t), std::string::npos) << t << "\n" << chart;
  EXPECT_NE(row(24).find("F4 - range, F5 - scale, F9 - print"), std::string::npos) << chart;
  EXPECT_NE(row(23).find("F12 - PNG"), std::string::npos) << chart;
  // Bars and the normal curve.
  EXPECT_GT(braille() + count(chart, "\u2591") + count(chart, "\u2592"), 300) << chart;
  // Leaving: the variable choice with the menu bar above it.
  key("Escape");
  ASSERT_TRUE(wait_for("SEPALLEN")) << pane();
  EXPECT_NE(row(0).find("Data"), std::string::npos) << pane();
}

TEST_F(TmuxChart, PolygonChartOfProfilesReadsAsText) {
  start("data/haireye");
  load_all();
  key("M-t");
  for (const char* k : {"IC", "IC", "Enter"}) key(k);
  ASSERT_TRUE(wait_for("Black")) << pane();
  // The row profiles, then their polygons.
  for (const char* k : {"F5", "Down", "Down", "Down", "IC", "Enter"}) key(k);
  key("F6");
  key("Enter");
  ASSERT_TRUE(wait_for("PROFILES")) << pane();
  const std::string chart = pane();
  EXPECT_NE(row(0).find("PROFILES"), std::string::npos) << chart;
  for (const char* t : {"Row:", "Column:", "Value:", "62.96296"})
    EXPECT_NE(row(2).find(t), std::string::npos) << t << "\n" << chart;
  for (const char* t : {"70", "40", "10", "Brown", "Blue", "Hazel", "Green"})
    EXPECT_NE(chart.find(t), std::string::npos) << t << "\n" << chart;
  // The four polygons are lines of dots.
  EXPECT_GT(braille(), 150) << chart;
  key("Escape");
}

TEST_F(TmuxChart, CorrespondenceMapOfObjectsReadsAsText) {
  start("data/haireye");
  load_all();
  // The analysis of HAIR x EYE, then the map of the objects on axis 1.
  key("M-c");
  for (const char* k : {"IC", "IC", "Enter"}) key(k);
  ASSERT_TRUE(wait_for("Eigenvalue")) << pane();
  key("Enter");
  ASSERT_TRUE(wait_for("Objects")) << pane();
  key("Enter");
  ASSERT_TRUE(wait_for("Axis1")) << pane();
  key("Enter");
  ASSERT_TRUE(wait_for("CORRESPONDENCE MAP")) << pane();
  const std::string map = pane();
  EXPECT_NE(row(0).find("CORRESPONDENCE MAP"), std::string::npos) << map;
  EXPECT_NE(map.find("Axis  1"), std::string::npos) << map;
  // The labels of the points: the counts of the cells.
  for (const char* t : {"68", "94"}) EXPECT_NE(map.find(t), std::string::npos) << t << "\n" << map;
  EXPECT_NE(row(24).find("F10 - leave F12-PNG"), std::string::npos) << map;
  // The axis with its points.
  EXPECT_GT(braille(), 60) << map;
  key("F10");
}

TEST_F(TmuxChart, TwoAxisMapOfTheReadyMadeTableReadsAsText) {
  start("data/haireye");
  ASSERT_TRUE(wait_for("\u2580")) << pane();
  key("Enter");
  ASSERT_TRUE(wait_for("Settings")) << pane();
  // The mobility table read as the ready-made table, its analysis, and the
  // map of its rows and columns on axes 1 and 2.
  key("M-r");
  type("data/tables/MOBILITY.TAB");
  key("Enter");
  key("Enter");
  key("M-c");
  ASSERT_TRUE(wait_for("Eigenvalue")) << pane();
  key("Enter");
  for (const char* k : {"Down", "Enter", "IC", "IC", "Enter"}) key(k);
  ASSERT_TRUE(wait_for("CORRESPONDENCE MAP")) << pane();
  std::string map = pane();
  EXPECT_NE(row(0).find("CORRESPONDENCE MAP"), std::string::npos) << map;
  EXPECT_NE(row(23).find("Axis 1"), std::string::npos) << map;
  // The keys the map acts on, the picture key among them.
  EXPECT_NE(row(24).find("Arrows - cursor, F6 - lines, F8 - labels, F9 - print, F10 - leave, F12 - PNG"),
            std::string::npos)
      << map;
  EXPECT_GT(braille(), 150) << "frame, axes and points in dots\n" << map;
  // F6 joins the rows: the polyline's name.
  key("F6");
  EXPECT_TRUE(wait_for("Row names")) << pane();
  // F8: every point's name as text, the label mode's keys in the bar.
  key("F8");
  ASSERT_TRUE(wait_for("Father 1")) << pane();
  map = pane();
  for (const char* t : {"Father 2", "Son 2", "Son 8"}) EXPECT_NE(map.find(t), std::string::npos) << t << "\n" << map;
  EXPECT_NE(row(24).find("Enter - move label, Del - delete labels"), std::string::npos) << map;
  // Leaving: the question reads whole on the dialogue's fill.
  key("F10");
  ASSERT_TRUE(wait_for("Do you want to leave?")) << pane();
  map = pane();
  for (const char* t : {"Yes", "No"}) EXPECT_NE(map.find(t), std::string::npos) << t << "\n" << map;
  // Beyond the question's characters the fill goes on: no dots left of
  // the wider picture of its glyphs.
  const std::string question = "Do you want to leave?";
  const size_t q = map.find(question) + question.size();
  const std::string after = map.substr(q, map.find('\n', q) - q);
  EXPECT_EQ(after.find("\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"), 0u) << map;
  key("Escape");
  key("Escape");
  key("Escape");
  ASSERT_TRUE(wait_for("Reports on the axes")) << pane();
}

}  // namespace
