// DOS file and disk services on Linux: drive letters, path mapping,
// case-insensitive lookup, directory search, safe names and atomic saves.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/env.h"

namespace pc {
namespace {

constexpr int kDriveA = 0, kDriveC = 2;

// Drive letters D: to Z: from TAVO_DRIVES ("D=/mnt/usb,E=/srv").
const std::map<int, std::string>& mapped_drives() {
  static std::string parsed_from;
  static std::map<int, std::string> drives;
  static bool parsed = false;
  if (!parsed || parsed_from != env().drives) {
    parsed = true;
    parsed_from = env().drives;
    drives = [] {
    std::map<int, std::string> m;
    const std::string& mapping = env().drives;
    size_t pos = 0;
    while (pos < mapping.size()) {
      size_t comma = mapping.find(',', pos);
      if (comma == std::string::npos) comma = mapping.size();
      std::string item = mapping.substr(pos, comma - pos);
      pos = comma + 1;
      if (item.size() < 3 || item[1] != '=' || !std::isalpha(uint8_t(item[0]))) continue;
      int d = std::toupper(uint8_t(item[0])) - 'A';
      std::string root = item.substr(2);
      if (d <= kDriveC || root.empty() || root[0] != '/') continue;
      while (root.size() > 1 && root.back() == '/') root.pop_back();
      m[d] = root;
    }
    return m;
    }();
  }
  return drives;
}

bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return true;
}

bool glob_ci(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' ||
                          std::tolower(uint8_t(p[pi])) == std::tolower(uint8_t(n[ni])))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

bool exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

uint8_t attributes_of(const std::string& name, const struct stat& st) {
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= 0x10;
  else a |= 0x20;
  if (!(st.st_mode & S_IWUSR)) a |= 0x01;
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= 0x02;
  return a;
}

// Local time of t. Files of one directory mostly share their half-hours,
// so the conversion of the half-hour's start is kept (time zone rules
// change the offset only at such boundaries).
void fill_time(FindData& f, time_t t) {
  static time_t cached_start = -1;
  static tm cached{};
  time_t start = t - ((t % 1800) + 1800) % 1800;
  if (start != cached_start) {
    localtime_r(&start, &cached);
    cached_start = start;
  }
  long secs = cached.tm_min * 60L + cached.tm_sec + static_cast<long>(t - start);
  if (secs >= 3600) {  // crosses the local hour (zones offset by :15 or :45)
    tm lt;
    localtime_r(&t, &lt);
    f.date = dos_date(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    f.time = dos_time(lt.tm_hour, lt.tm_min, lt.tm_sec);
    return;
  }
  f.date = dos_date(cached.tm_year + 1900, cached.tm_mon + 1, cached.tm_mday);
  f.time = dos_time(cached.tm_hour, static_cast<int>(secs / 60), static_cast<int>(secs % 60));
}

}  // namespace

bool map_path(std::string_view in, std::string& native) {
  std::string p(in);
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(uint8_t(p[0]))) {
    int d = std::toupper(uint8_t(p[0])) - 'A';
    if (!drive_ready(d)) return false;
    std::string rest = p.substr(2);
    std::string root = drive_root(d);
    if (rest.empty()) {
      native = d == current_drive() ? "." : root;
    } else if (rest[0] == '/') {
      native = root == "/" ? rest : root + rest;
    } else {
      native = d == current_drive() ? rest : join(root, rest);
    }
    return true;
  }
  native = p;
  return true;
}

std::string resolve_ci(const std::string& native) {
  if (native.empty() || exists(native)) return native;
  std::string done;
  size_t pos = 0;
  if (native[0] == '/') {
    done = "/";
    pos = 1;
  }
  while (pos <= native.size()) {
    size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    std::string comp = native.substr(pos, slash - pos);
    pos = slash + 1;
    if (comp.empty()) continue;
    std::string dir = done.empty() ? "." : done;
    std::string candidate = done.empty() ? comp : (done == "/" ? "/" + comp : done + "/" + comp);
    if (!exists(candidate) && comp != "." && comp != "..") {
      // The first name in byte order that matches without regard to case.
      std::string best;
      if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
          if (ieq(e->d_name, comp) && (best.empty() || best > e->d_name)) best = e->d_name;
        }
        closedir(d);
      }
      if (!best.empty()) candidate = done.empty() ? best : (done == "/" ? "/" + best : done + "/" + best);
    }
    done = candidate;
  }
  if (native.size() > 1 && native.back() == '/') done += '/';
  return done;
}

FILE* fopen_dos(const std::string& path, const char* mode) {
  std::string native;
  if (!map_path(path, native)) {
    errno = ENODEV;
    return nullptr;
  }
  return std::fopen(resolve_ci(native).c_str(), mode);
}

std::string join(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (out.back() != '/' && out.back() != '\\') out += kSep;
  out += name;
  return out;
}

bool safe_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    uint8_t u = uint8_t(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

// ---- atomic saves ----

namespace {

// The file a path finally names: symbolic links are followed one by one
// (also a dangling one, whose target is then created). False, errno ELOOP,
// for a cycle.
bool follow_links(std::string& path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return true;
    target[n] = '\0';
    if (target[0] == '/') {
      path = target;
    } else {
      size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
  }
  errno = ELOOP;
  return false;
}

// A temporary of this writer for `base`: ".BASE." and six letters or digits
// (mkstemp's pattern), a regular file of ours with mkstemp's mode 0600.
bool own_temporary(const std::string& dir, const std::string& base, const char* name) {
  const size_t n = std::strlen(name);
  if (n != base.size() + 8 || name[0] != '.' || base.compare(0, base.size(), name + 1, base.size()) != 0 ||
      name[base.size() + 1] != '.')
    return false;
  for (size_t i = base.size() + 2; i < n; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  struct stat st;
  if (lstat((dir + name).c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0600;
}

// Remove what an interrupted save of `base` left in `dir`.
void remove_stale_temporaries(const std::string& dir, const std::string& base) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d))
    if (own_temporary(dir, base, e->d_name)) stale.push_back(dir + e->d_name);
  closedir(d);
  for (const auto& f : stale) unlink(f.c_str());
}

}  // namespace

bool exists_dos(const std::string& path) {
  std::string native;
  if (!map_path(path, native)) return false;
  struct stat st;
  return lstat(resolve_ci(native).c_str(), &st) == 0;
}

AtomicFile::~AtomicFile() { abort(); }

FILE* AtomicFile::open(const std::string& path, bool binary) {
  abort();
  std::string native;
  if (!map_path(path, native)) {
    errno = ENODEV;
    return nullptr;
  }
  final_ = resolve_ci(native);
  // Save through a symbolic link into the file it points at: the link stays.
  if (!follow_links(final_)) return nullptr;
  const char* mode = binary ? "wb" : "w";
  // A device, FIFO or other node that is not a regular file is written in
  // place: replacing it would turn it into a regular file. A FIFO without
  // a reader is an error, not a wait.
  struct stat st;
  if (stat(final_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return nullptr;
    }
    int fd = ::open(final_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
      close(fd);  // became a regular file meanwhile: save as one
    } else {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      fp_ = fdopen(fd, mode);
      if (!fp_) {
        int err = errno;
        close(fd);
        errno = err;
        return nullptr;
      }
      direct_ = true;
      return fp_;
    }
  }
  size_t slash = final_.rfind('/');
  std::string dir = slash == std::string::npos ? "" : final_.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? final_ : final_.substr(slash + 1);
  remove_stale_temporaries(dir, base);
  temp_ = dir + "." + base + ".XXXXXX";
  int fd = mkstemp(temp_.data());
  if (fd < 0) {
    temp_.clear();
    return nullptr;
  }
  fp_ = fdopen(fd, mode);
  if (!fp_) {
    int err = errno;
    close(fd);
    unlink(temp_.c_str());
    temp_.clear();
    errno = err;
  }
  return fp_;
}

bool AtomicFile::commit() {
  if (!fp_) return false;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  if (direct_) {
    // Written in place: a write error (a full device, a reader gone) is
    // the save's failure.
    int err = errno;
    if (std::fclose(fp_) != 0 && ok) {
      ok = false;
      err = errno;
    }
    fp_ = nullptr;
    direct_ = false;
    errno = err;
    return ok;
  }
  int fd = fileno(fp_);
  // Keep the permissions of the file being replaced; a new file gets the
  // usual 0666 less the umask (mkstemp made the temporary 0600).
  struct stat st;
  mode_t mode;
  if (stat(final_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (ok) ok = fchmod(fd, mode) == 0;
  // No fsync: the rename makes the save atomic for every failure the program
  // can see (full disk, I/O error, interruption), and ext4's replace-by-rename
  // ordering flushes the data before the rename reaches the disk. A save of
  // a hundred variable files stays fast.
  if (std::fclose(fp_) != 0) ok = false;
  fp_ = nullptr;
  if (ok) ok = std::rename(temp_.c_str(), final_.c_str()) == 0;
  if (!ok) {
    int err = errno;
    unlink(temp_.c_str());
    errno = err;
  }
  temp_.clear();
  return ok;
}

void AtomicFile::abort() {
  if (fp_) {
    std::fclose(fp_);
    fp_ = nullptr;
  }
  direct_ = false;
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}

// ---- directory search ----

uint16_t dos_date(int year, int month, int day) {
  if (year < 1980) return (0 << 9) | (1 << 5) | 1;
  if (year > 2107) return uint16_t((127 << 9) | (12 << 5) | 31);
  return uint16_t(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t dos_time(int hour, int minute, int second) {
  return uint16_t((hour << 11) | (minute << 5) | (second / 2));
}

bool dos_match(std::string_view pattern, std::string_view name) {
  // A list of patterns separated by ";" matches when one of them does.
  if (const size_t semi = pattern.find(';'); semi != std::string_view::npos)
    return dos_match(pattern.substr(0, semi), name) || dos_match(pattern.substr(semi + 1), name);
  if (pattern == "*.*" || pattern == "*") return true;
  if (glob_ci(pattern, name)) return true;
  bool has_dot = name.find('.') != std::string_view::npos;
  // "X.*" matches "X"; "X." matches names without an extension.
  if (!has_dot && pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
    return glob_ci(pattern.substr(0, pattern.size() - 2), name);
  if (!has_dot && !pattern.empty() && pattern.back() == '.')
    return glob_ci(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

bool find_files(const std::string& dir, std::string_view pattern, int attrib,
                std::vector<FindData>& out) {
  out.clear();
  std::string native;
  if (!map_path(dir.empty() ? "." : dir, native)) return false;
  native = resolve_ci(native);
  DIR* d = opendir(native.c_str());
  if (!d) return false;
  std::vector<FindData> found;
  bool want_dirs = attrib & 0x10, want_hidden = attrib & 0x02;
  char real[PATH_MAX];
  bool is_root = realpath(native.c_str(), real) && std::strcmp(real, "/") == 0;
  int dfd = dirfd(d);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if ((name == "." || name == "..") && is_root) continue;
    if (!dos_match(pattern, name)) continue;  // before the stat: it is the cost
    struct stat st;
    if (fstatat(dfd, e->d_name, &st, 0) != 0) continue;  // dangling link
    FindData f;
    f.name = name;
    f.attrib = attributes_of(name, st);
    if ((f.attrib & 0x10) && !want_dirs) continue;  // also "." and ".." 
    if ((f.attrib & 0x02) && !want_hidden) continue;
    fill_time(f, st.st_mtime);
    f.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : uint32_t(st.st_size);
    found.push_back(std::move(f));
  }
  closedir(d);
  std::sort(found.begin(), found.end(), [](const FindData& a, const FindData& b) {
    bool ad = a.name == "." || a.name == "..", bd = b.name == "." || b.name == "..";
    if (ad != bd) return ad;
    return a.name < b.name;
  });
  out = std::move(found);
  return true;
}

// ---- drives and directories ----

int current_drive() {
  std::string cwd = getcwd_native();
  int best = kDriveC;
  size_t best_len = 1;
  for (const auto& [d, root] : mapped_drives()) {
    if (root.size() > best_len && cwd.compare(0, root.size(), root) == 0 &&
        (cwd.size() == root.size() || cwd[root.size()] == '/')) {
      best = d;
      best_len = root.size();
    }
  }
  return best;
}

int last_drive() {
  const auto& m = mapped_drives();
  return m.empty() ? kDriveC : std::max(kDriveC, m.rbegin()->first);
}

bool drive_exists(int drive) {
  return drive == kDriveA || drive == kDriveC || mapped_drives().count(drive) > 0;
}

bool drive_ready(int drive) {
  if (drive == kDriveC) return true;
  auto it = mapped_drives().find(drive);
  if (it == mapped_drives().end()) return false;  // A: is an empty floppy
  struct stat st;
  return stat(it->second.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string drive_root(int drive) {
  if (drive == kDriveC) return "/";
  auto it = mapped_drives().find(drive);
  return it == mapped_drives().end() ? std::string() : it->second;
}

std::string getcwd_native() {
  std::string buf(PATH_MAX, '\0');
  if (!::getcwd(buf.data(), buf.size())) return ".";
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

bool chdir_dos(const std::string& path) {
  std::string native;
  if (!map_path(path, native)) {
    errno = ENODEV;
    return false;
  }
  return ::chdir(resolve_ci(native).c_str()) == 0;
}

bool is_directory(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_exists(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0;
}

bool make_dirs(const std::string& native) {
  std::string cur;
  for (size_t i = 0; i <= native.size(); ++i) {
    if (i == native.size() || native[i] == '/') {
      if (!cur.empty() && cur != "/" && ::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (i < native.size()) cur += native[i];
  }
  return true;
}

std::string real_path(const std::string& native) {
  char real[PATH_MAX];
  return realpath(native.c_str(), real) ? std::string(real) : std::string();
}

}  // namespace pc
