// DOS file and disk services on Linux: path mapping (DOS-style paths and
// drive letters accepted), case-insensitive lookup of existing names,
// directory search, drives, safe names and atomic saves.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

constexpr char kSep = '/';

// Turn a stored or typed path into a native one: backslashes become '/',
// "C:" is the root, "A:" is a floppy that is never ready, other letters come
// from TAVO_DRIVES (D=/mnt/usb,E=/srv). Returns false when the drive does
// not exist or is not ready. Relative paths stay relative.
bool map_path(std::string_view in, std::string& native);

// The existing file or directory that `native` names, matching each
// component without regard to case when the exact name is absent; the
// input unchanged when nothing matches (so new files get the name as
// written).
std::string resolve_ci(const std::string& native);

// fopen on map_path + resolve_ci. Null (errno set) on failure.
FILE* fopen_dos(const std::string& path, const char* mode);

// Join a directory and a name with the platform separator.
std::string join(std::string_view dir, std::string_view name);

// A name built from user input that becomes one path component: refuses
// empty names, separators ('/' and '\\'), ':', "..", control characters.
bool safe_name(std::string_view name);

// Whether something (a file, directory, device or link) has that name.
bool exists_dos(const std::string& path);

// Whole-file atomic save: write into a temporary file in the same
// directory, flush, rename over `path` keeping the old file's permissions.
// On any failure the old file stays as it was and the temporary is removed.
// Temporaries an interrupted save of the same name left behind are removed
// when the save starts. A symbolic link is followed to its target file (the
// link stays); a target that is not a regular file (a device, a FIFO) is
// written in place, its write errors failing the commit.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();  // aborts unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  // Open the temporary for `path` (DOS or native); null on failure.
  FILE* open(const std::string& path, bool binary = true);
  FILE* file() const { return fp_; }
  // Flush, close and rename; false (old file intact) on any error.
  bool commit();
  void abort();

 private:
  FILE* fp_ = nullptr;
  bool direct_ = false;  // writing into a device or FIFO itself
  std::string final_, temp_;
};

// Directory search (INT 21h 4Eh/4Fh). Attributes as DOS: 0x10 directory,
// 0x01 read-only, 0x02 hidden, 0x20 archive.
struct FindData {
  std::string name;
  uint8_t attrib = 0;
  uint16_t time = 0;  // DOS packed time
  uint16_t date = 0;  // DOS packed date
  uint32_t size = 0;
};
// All entries of `dir` matching the DOS pattern (case-insensitive, "*.*"
// matches names without a dot too) whose attributes fit `attrib` as DOS
// find-first does (directories only when 0x10 is asked). "." and ".."
// included for directories other than the root. Returns false when the
// directory cannot be read.
bool find_files(const std::string& dir, std::string_view pattern, int attrib,
                std::vector<FindData>& out);

// Drives: 0 = A, 2 = C, ... current drive, whether a drive exists / is
// ready, the native root of a drive.
int current_drive();
int last_drive();  // highest mapped drive number
bool drive_exists(int drive);
bool drive_ready(int drive);
std::string drive_root(int drive);

// DOS packed date and time of a file time (local time); years outside
// 1980-2107 are clamped to the ends of that range.
uint16_t dos_date(int year, int month, int day);
uint16_t dos_time(int hour, int minute, int second);
// DOS pattern match without regard to case ('*', '?'; "*.*" and "X.*"
// also match names without a dot).
bool dos_match(std::string_view pattern, std::string_view name);

// Current directory (native) and change of directory (DOS or native path).
std::string getcwd_native();
bool chdir_dos(const std::string& path);

// Queries and changes on native paths as they stand (no drive letters, no
// letter-case search; links are followed).
// A directory has that name.
bool is_directory(const std::string& native);
// Something (a file, directory, device) has that name.
bool file_exists(const std::string& native);
// Creates every missing directory of the path, parents first; false when
// one cannot be made. A component that exists is taken as it is.
bool make_dirs(const std::string& native);
// The absolute path without links, "." or ".." components; "" when a
// component does not exist.
std::string real_path(const std::string& native);

}  // namespace pc
