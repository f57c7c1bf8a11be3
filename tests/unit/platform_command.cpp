// The command interpreter: cls, the user's shell, other commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/command.h"
#include "platform/env.h"
#include "platform/frontend.h"
#include "platform/video.h"

namespace {

class Recorder : public pc::FrontEnd {
 public:
  std::string log;
  void present() override {}
  bool wait_input(int) override { return false; }
  void poll_input() override {}
  void suspend() override { log += "suspend "; }
  void resume() override { log += "resume "; }
};

TEST(Command, ClsBlanksThePage) {
  uint8_t* page = pc::text_page();
  page[0] = 'A';
  page[1] = 0x1F;
  page[3998] = 'Z';
  pc::set_cursor(5, 5);
  EXPECT_EQ(pc::run_command("CLS"), 0);
  EXPECT_EQ(page[0], ' ');
  EXPECT_EQ(page[1], 0x07);
  EXPECT_EQ(page[3998], ' ');
  int r, c;
  pc::get_cursor(r, c);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(c, 0);
}

TEST(Command, ShellRunsWithTheTerminalHandedOver) {
  Recorder fe;
  pc::set_frontend(&fe);
  setenv("SHELL", "/bin/false", 1);
  pc::reload_env();
  EXPECT_EQ(pc::run_command("command.com"), 1);
  EXPECT_EQ(fe.log, "suspend resume ");
  setenv("SHELL", "/bin/true", 1);
  pc::reload_env();
  EXPECT_EQ(pc::run_command("C:\\COMMAND.COM"), 0);
  // A shell that cannot be started is -1 (the caller's "cannot start"
  // warning), not the 127 a shell would give for an unknown command.
  setenv("SHELL", "/no/such/shell", 1);
  pc::reload_env();
  EXPECT_EQ(pc::run_command("command.com"), -1);
  pc::set_frontend(nullptr);
  unsetenv("SHELL");
  pc::reload_env();
}

TEST(Command, OtherCommandsGiveTheirStatus) {
  EXPECT_EQ(pc::run_command("exit 3"), 3);
  EXPECT_EQ(pc::run_command("true"), 0);
  EXPECT_EQ(pc::run_command(nullptr), -1);
}

}  // namespace
