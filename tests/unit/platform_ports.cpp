// Printer ports as sinks: files, pipes, and the status of a failed sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/env.h"
#include "platform/ports.h"

namespace fs = std::filesystem;

namespace {

// Sends bytes to the three printer ports and reads back what reached the file or command behind
// them. SetUp gives each test its own installation directory and initialises the ports, because a
// failure stays with a port until lpt_init. A sink stays open between writes, so the tests call
// lpt_close_all before they read a file.
class Ports : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tavo_lpt_XXXXXX";
    dir_ = mkdtemp(tmpl);
    pc::set_install_dir(dir_);
    for (int i = 0; i < 3; ++i) pc::lpt_init(i);
  }
  void TearDown() override {
    // Sinks are closed while their directory still exists. The ports are initialised again only
    // after the variables are gone, so that the next test starts from the default sinks.
    pc::lpt_close_all();
    for (const char* v : {"TAVO_LPT1", "TAVO_LPT2", "TAVO_LPT3"}) unsetenv(v);
    pc::reload_env();
    for (int i = 0; i < 3; ++i) pc::lpt_init(i);
    pc::set_install_dir("");
    fs::remove_all(dir_);
  }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

TEST_F(Ports, DefaultSinksAppendToLptFilesInTheInstallationDirectory) {
  {
    std::ofstream(dir_ + "/lpt2.prn") << "before|";
  }
  EXPECT_EQ(pc::lpt_status(0), 0x90);
  EXPECT_EQ(pc::lpt_write(0, "AB", 2), 0x90);
  EXPECT_EQ(pc::lpt_putc(0, 0x1B), 0x90);
  EXPECT_EQ(pc::lpt_write(1, "x", 1), 0x90);
  pc::lpt_close_all();
  EXPECT_EQ(read(dir_ + "/lpt1.prn"), "AB\x1b");
  // Text already in the file stays in front, so the sink appends and does not truncate.
  EXPECT_EQ(read(dir_ + "/lpt2.prn"), "before|x");
  EXPECT_FALSE(fs::exists(dir_ + "/lpt3.prn"));  // nothing sent, nothing made
}

TEST_F(Ports, EnvironmentNamesAFileOrACommand) {
  setenv("TAVO_LPT1", (dir_ + "/printer.out").c_str(), 1);
  // A leading bar makes the rest a shell command. Its output is read right after lpt_close_all,
  // which therefore has to wait for the command to end.
  setenv("TAVO_LPT3", ("|cat > " + dir_ + "/piped.out").c_str(), 1);
  pc::reload_env();
  EXPECT_EQ(pc::lpt_write(0, "file", 4), 0x90);
  EXPECT_EQ(pc::lpt_write(2, "pipe", 4), 0x90);
  pc::lpt_close_all();
  EXPECT_EQ(read(dir_ + "/printer.out"), "file");
  EXPECT_EQ(read(dir_ + "/piped.out"), "pipe");
}

TEST_F(Ports, AFailedSinkReportsAnErrorUntilInitialised) {
  setenv("TAVO_LPT1", (dir_ + "/no/such/dir/out").c_str(), 1);
  pc::reload_env();
  int st = pc::lpt_write(0, "x", 1);
  // The printer layer's tests: ready is (status & 0xB9) == 0x90, a good
  // write has (status & 0x29) == 0.
  EXPECT_NE(st & 0xB9, 0x90);
  EXPECT_NE(st & 0x29, 0);
  EXPECT_EQ(pc::lpt_status(0), st);
  fs::create_directories(dir_ + "/no/such/dir");
  // Removing the cause is not enough: the port keeps its error until lpt_init clears it.
  EXPECT_EQ(pc::lpt_status(0), st);  // still failed
  EXPECT_EQ(pc::lpt_init(0), 0x90);
  EXPECT_EQ(pc::lpt_write(0, "y", 1), 0x90);
  pc::lpt_close_all();
  EXPECT_EQ(read(dir_ + "/no/such/dir/out"), "y");
}

TEST_F(Ports, APrinterCommandThatStopsReadingIsAnErrorNotACrash) {
  setenv("TAVO_LPT2", "|true", 1);
  pc::reload_env();
  std::string big(1 << 20, 'x');
  int st = 0x90;
  // The first write may succeed before the command has ended, so up to eight megabytes are sent
  // until an error shows. Writing to a pipe without a reader raises SIGPIPE, which by default
  // would end the whole test program.
  for (int i = 0; i < 8 && st == 0x90; ++i) st = pc::lpt_write(1, big.data(), big.size());
  EXPECT_NE(st & 0x29, 0);
  EXPECT_NE(pc::lpt_status(1) & 0xB9, 0x90);
}

TEST_F(Ports, PortsOutsideLpt1To3AreErrors) {
  // Ports count from 0, so 3 is the first number past LPT3.
  EXPECT_NE(pc::lpt_status(3) & 0xB9, 0x90);
  EXPECT_NE(pc::lpt_write(-1, "x", 1) & 0x29, 0);
}

}  // namespace
