// Reader of help.tvo: finds a topic in the directory and splits its text
// into lines. The file is untrusted: names are bounded to their 40 bytes,
// missing lines are empty, long lines are cut at 80 characters, and a text
// lying outside the file is an error.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

constexpr int kHelpNameBytes = 40;
constexpr int kHelpRecordBytes = 48;
constexpr int kHelpLineMax = 80;

// 0 found (lines filled); -2 count or directory unreadable or topic absent;
// -3 memory refused or the text cannot be read completely.
int help_read(FILE* file, const char* topic, std::vector<std::string>& lines);

// The names of all topics in the directory (for checks of the installation).
// False when the directory cannot be read.
bool help_topics(FILE* file, std::vector<std::string>& names);
