// Export through the real program onto names that are not regular files:
// a device is written in place and its write errors reported, a FIFO is
// fed to its reader (or refused when nobody reads), a symbolic link is
// followed to its target file and stays a link. And what an interrupted
// save left beside its file is cleared by the next save of that file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

// The first codes of the Titanic sample as export writes them.
constexpr const char* kFirstLine = "    3     1     1     1 \n";

class SaveSpecialFiles : public progrun::ProgramRun {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    dir_ = inst.string();
  }

  // Loads the Titanic variables and exports their codes into `target`;
  // `replace` answers the question asked for an existing name. Returns the
  // screens printed (the run is stopped after 30 seconds).
  std::string export_to(const std::string& target, bool replace) {
    std::ostringstream keys;
    keys << "Enter\nAlt-L\nEnter\n+\nEnter\nSpace\nAlt-E\n+\nEnter\n";
    for (int i = 0; i < 4; ++i) keys << "Backspace\n";
    keys << "type " << target << "\nEnter\n";
    if (replace) keys << "Y\n";
    keys << "Enter\nscreen\n";
    time_limit = 30;
    run(keys.str());
    return out;
  }

  // The row of the last screen printed whose message box holds `text`
  // (a short message is shown letter-spaced); empty when none does.
  static std::string message_row(const std::string& out, const std::string& text) {
    const auto squeeze = [](std::string s) {
      s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
      return s;
    };
    const size_t last = out.rfind("----", out.size() > 5 ? out.size() - 6 : 0);
    std::istringstream in(out.substr(last == std::string::npos ? 0 : last));
    std::string line, found;
    while (std::getline(in, line))
      if (squeeze(line) == "│" + squeeze(text) + "│") found = line;
    return found;
  }

  static std::string read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  std::string dir_;
};

// A full device: a node of its own in the run directory, else /dev/full
// itself, but only where a fault could not replace it (not as root).
TEST_F(SaveSpecialFiles, FullDeviceReportsTheWriteError) {
  std::string node = dir_ + "/full.dev";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    if (geteuid() == 0) GTEST_SKIP() << "no mknod here";
    node = "/dev/full";
  }
  const std::string out = export_to(node, true);
  EXPECT_NE(message_row(out, "Write error: the output is incomplete"), "") << out;
  struct stat st;
  ASSERT_EQ(lstat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced";
}

TEST_F(SaveSpecialFiles, NullDeviceIsWrittenNotReplaced) {
  const std::string node = dir_ + "/null.dev";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no mknod here";
  const std::string out = export_to(node, true);
  EXPECT_EQ(message_row(out, "Write error: the output is incomplete"), "") << out;
  struct stat st;
  ASSERT_EQ(lstat(node.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced";
}

TEST_F(SaveSpecialFiles, FifoFeedsItsReader) {
  const std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] {
    // Blocks until the program opens the FIFO for writing.
    int fd = open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    close(fd);
  });
  const std::string out = export_to(fifo, true);
  if (got.empty()) {
    // Release a reader still waiting (the program never opened the FIFO).
    int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
  reader.join();
  EXPECT_EQ(message_row(out, "Write error: the output is incomplete"), "") << out;
  EXPECT_EQ(got.compare(0, std::string(kFirstLine).size(), kFirstLine), 0) << got.substr(0, 80);
  EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 2201);
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

TEST_F(SaveSpecialFiles, FifoWithoutReaderIsRefusedNotAwaited) {
  const std::string fifo = dir_ + "/pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string out = export_to(fifo, true);
  EXPECT_NE(message_row(out, "The file cannot be opened"), "") << out;
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SaveSpecialFiles, LinkStaysALinkAndItsTargetIsReplaced) {
  const struct { const char* link; const char* target; bool target_exists; } cases[] = {
      {"out.lnk", "out.txt", true},     // relative link to a file
      {"two.lnk", "out.lnk", true},     // a link to that link
      {"new.lnk", "fresh.txt", false},  // dangling: the target is created
  };
  std::ofstream(dir_ + "/out.txt") << "OLD\n";
  for (const auto& c : cases) {
    const std::string link = dir_ + "/" + c.link;
    fs::create_symlink(c.target, link);
    const std::string out = export_to(link, true);
    EXPECT_EQ(message_row(out, "Write error: the output is incomplete"), "") << c.link << "\n" << out;
    EXPECT_TRUE(fs::is_symlink(link)) << c.link;
    const std::string file = fs::canonical(link).string();
    EXPECT_TRUE(fs::is_regular_file(file)) << c.link;
    EXPECT_EQ(read(file).compare(0, std::string(kFirstLine).size(), kFirstLine), 0) << c.link;
  }
  EXPECT_TRUE(fs::is_regular_file(dir_ + "/fresh.txt"));
}

TEST_F(SaveSpecialFiles, StaleTemporariesOfTheNameAreRemoved) {
  // Left by a save killed mid-way: mkstemp's name and mode.
  const std::string stale = dir_ + "/.out.txt.Qz81Ab";
  std::ofstream(stale) << "half a file";
  chmod(stale.c_str(), 0600);
  // Not ours: another name's temporary, and a user's file that only looks alike.
  const std::string other = dir_ + "/.out.dat.Qz81Ab", user = dir_ + "/.out.txt.backup";
  std::ofstream(other) << "x";
  chmod(other.c_str(), 0600);
  std::ofstream(user) << "keep";
  chmod(user.c_str(), 0644);
  const std::string out = export_to(dir_ + "/out.txt", false);
  EXPECT_EQ(read(dir_ + "/out.txt").compare(0, std::string(kFirstLine).size(), kFirstLine), 0) << out;
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(read(user), "keep");
}

}  // namespace
