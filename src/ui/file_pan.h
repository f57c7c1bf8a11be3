// The disk browser: one directory of one drive as a three-column list,
// moving through directories and drives, typing a path, sorting, and
// choosing one or several files or a directory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// path: in the starting path (drive, directory, optionally a pattern or a
// file name; text from its first blank on is ignored); out the chosen
// directory. names: room for *count names of 13 bytes; *count in the files
// the user may mark (0 asks for a directory), out the names returned.
// 1 a choice (or Esc in the path field, with IND4 = 1 and nothing changed);
// 0 left from the list (IND4 = 1 for Esc); -1 failure or left from the
// drive line.
int file_panel(char* path, char (*names)[13], int* count);

// The listing engine, shared with the tests and the benchmark.
struct PanelEntry {
  std::string name;
  uint8_t attrib = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
  bool dir() const { return attrib & 0x10; }
};
extern int sort_mode;  // 0 directory order, 1 name, 2 extension, 3 date, 4 size
// Directories (without ".") and the files matching `wildcard`, directories
// first, sorted by `mode`. False when the directory cannot be read.
bool read_fi(const std::string& dir, const std::string& wildcard, int mode,
             std::vector<PanelEntry>& out);
void sort_files(std::vector<PanelEntry>& list, int mode);
// The 12-character list field of a name (name part padded to 8, a blank,
// the extension); names longer than that are cut.
std::string nn(const std::string& name);
// The 42-character status line of an entry.
std::string out_stat_text(const PanelEntry& e);
