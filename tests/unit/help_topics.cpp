// The installed help.tvo against the program that asks for its topics:
// every command code and every topic word written in the sources resolves,
// each command's topic is titled with its menu item, and the topics of
// commands with results carry at least a screen of text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/tavo.h"
#include "ui/helpfile.h"

namespace {

namespace fs = std::filesystem;

class InstalledHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::fopen(TAVO_INSTALL_TREE "/help.tvo", "rb");
    ASSERT_NE(file_, nullptr) << "help.tvo not generated";
  }
  void TearDown() override {
    if (file_) std::fclose(file_);
  }
  // The topic's lines, or no lines when it is absent.
  std::vector<std::string> topic(const std::string& name) {
    std::vector<std::string> lines;
    if (help_read(file_, name.c_str(), lines) != 0) lines.clear();
    return lines;
  }
  FILE* file_ = nullptr;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The topic words the sources pass to the help viewer: to help() itself,
// to the key routine ifsmth, and to the message helpers that hand a topic
// on to it. A blank topic means "the current command" and is left out.
std::set<std::string> topic_words_in_sources() {
  static const std::regex calls[] = {
      std::regex(R"(\bhelp\(\s*"([^"]*)\"\s*\))"),
      std::regex(R"(\bifsmth\([^;()]*,\s*"([^"]*)\"\s*\))"),
      std::regex(R"(\brefusal\([^;]*,\s*"([^"]*)\"\s*\))"),
      std::regex(R"(\btold\([^;]*,\s*"([^"]*)\"\s*\))"),
  };
  std::set<std::string> words;
  for (const auto& e : fs::recursive_directory_iterator(TAVO_SOURCE_DIR "/src")) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = slurp(e.path());
    for (const auto& re : calls)
      for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
        const std::string w = (*it)[1];
        if (w.find_first_not_of(' ') != std::string::npos) words.insert(w);
      }
  }
  return words;
}

// Node number -> item text, from the menu source.
std::map<int, std::string> menu_items() {
  std::map<int, std::string> items;
  std::ifstream in(TAVO_SOURCE_DIR "/install/config.menu");
  static const std::regex node(R"(^node\s+(\d+)\s+\d+\s+"([^"]*)\")");
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, node)) items[std::stoi(m[1])] = m[2];
  return items;
}

int useful_lines(const std::vector<std::string>& lines) {
  int n = 0;
  for (const auto& l : lines)
    if (l.find_first_not_of(' ') != std::string::npos) ++n;
  return n;
}

TEST_F(InstalledHelp, EveryCommandCodeHasATopic) {
  int commands = 0;
  for (int code = 0; code < 1000; ++code) {
    if (!is_command_code(code)) continue;
    ++commands;
    EXPECT_FALSE(topic(std::to_string(code)).empty()) << "no topic for command " << code;
  }
  EXPECT_GT(commands, 40);
}

TEST_F(InstalledHelp, EveryTopicWordOfTheSourcesHasATopic) {
  const auto words = topic_words_in_sources();
  // The scan itself must see the callers it is meant for.
  for (const char* w : {"space", "data", "path", "manager", "3DChart", "polygons", "cluster"})
    EXPECT_TRUE(words.count(w)) << "the scan no longer finds " << w;
  for (const auto& w : words) EXPECT_FALSE(topic(w).empty()) << "no topic for \"" << w << "\"";
  for (const char* w : {"general", "table"}) EXPECT_FALSE(topic(w).empty()) << w;
}

TEST_F(InstalledHelp, CommandTopicsAreTitledWithTheirMenuItem) {
  const auto items = menu_items();
  ASSERT_FALSE(items.empty());
  for (const auto& [code, text] : items) {
    if (!is_command_code(code)) continue;
    const auto lines = topic(std::to_string(code));
    ASSERT_FALSE(lines.empty()) << code;
    // The title is the first line with text.
    std::string title;
    for (const auto& l : lines)
      if (l.find_first_not_of(' ') != std::string::npos) {
        title = l;
        break;
      }
    EXPECT_NE(title.find(text), std::string::npos)
        << "topic " << code << " is titled \"" << title << "\", its menu item is \"" << text << "\"";
  }
}

// Commands whose work needs fewer words: no result screens to explain.
const std::map<int, const char*> kShortTopics = {
    {10, "writes a file, shows only its progress"},
    {43, "the command shell only starts the system's shell"},
    {47, "a switch between two storage modes"},
    {48, "reads a file, shows only its progress"},
    {54, "removes variables from the active set"},
    {55, "deletes files from a database"},
    {56, "quit"},
    {60, "quit"},
};

TEST_F(InstalledHelp, CommandTopicsWithResultsFillAScreen) {
  // The viewer shows 22 lines; a screen of useful text leaves room for a
  // few blank separator lines.
  constexpr int kScreen = 18;
  for (int code = 0; code < 1000; ++code) {
    if (!is_command_code(code)) continue;
    const auto lines = topic(std::to_string(code));
    const int n = useful_lines(lines);
    if (kShortTopics.count(code)) {
      EXPECT_GE(n, 4) << "topic " << code << " (" << kShortTopics.at(code) << ")";
    } else {
      EXPECT_GE(n, kScreen) << "topic " << code << " has " << n << " lines of text";
    }
  }
}

TEST_F(InstalledHelp, ChartTopicsExplainTheirKeys) {
  // Each chart's topic names the keys its help bar does not spell out.
  const std::map<std::string, std::vector<std::string>> keys = {
      {"3DChart", {"Arrows", "+", "F9", "F10", "Esc"}},
      {"polygons", {"Up", "Left", "Home", "F9", "F10", "Esc"}},
      {"20", {"F4", "F5", "F7", "F8", "Tab"}},
      {"37", {"Enter", "F4", "F5", "F6", "F7"}},
      {"15", {"F6", "F7", "F8", "Del"}},
  };
  for (const auto& [name, wanted] : keys) {
    std::string all;
    for (const auto& l : topic(name)) all += l + "\n";
    ASSERT_FALSE(all.empty()) << name;
    for (const auto& k : wanted) EXPECT_NE(all.find(k), std::string::npos) << name << " lacks " << k;
  }
}

}  // namespace
