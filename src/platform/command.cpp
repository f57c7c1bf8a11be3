// The command interpreter: "cls" clears the screen; "command.com" starts
// the user's shell on the real terminal; anything else runs through
// /bin/sh -c. The front end gives up the terminal for the child.
#include "platform/command.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/env.h"
#include "platform/frontend.h"
#include "platform/video.h"

namespace pc {
namespace {

std::string trim_lower(const char* s) {
  std::string out;
  for (; *s; ++s) out += char(std::tolower(uint8_t(*s)));
  size_t a = out.find_first_not_of(" \t"), b = out.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

bool is_command_com(const std::string& cmd) {
  std::string base = cmd.substr(0, cmd.find(' '));
  size_t sep = base.find_last_of("\\/:");
  if (sep != std::string::npos) base = base.substr(sep + 1);
  return base == "command.com" || base == "command";
}

int run_child(const char* path, char* const argv[]) {
  std::fflush(nullptr);
  // A close-on-exec pipe tells the parent whether the exec itself failed
  // (the child writes errno into it), so "cannot start" is -1 and not a
  // status of the program.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    close(report[0]);
    // Without a terminal (a key-script run) the child gets no input, so it
    // cannot read the script or wait for a user.
    if (!isatty(0)) {
      int fd = open("/dev/null", O_RDWR);
      if (fd >= 0) {
        dup2(fd, 0);
        if (!isatty(1)) dup2(fd, 1);
        if (fd > 2) close(fd);
      }
    }
    execvp(path, argv);
    int err = errno;
    ssize_t unused = write(report[1], &err, sizeof err);
    (void)unused;
    _exit(127);
  }
  close(report[1]);
  int exec_errno = 0;
  ssize_t got;
  while ((got = read(report[0], &exec_errno, sizeof exec_errno)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (got > 0) return -1;  // the program could not be started
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int run_command(const char* cmdline) {
  if (!cmdline) return -1;
  std::string cmd = trim_lower(cmdline);
  if (cmd == "cls") {
    uint8_t* page = text_page();
    for (int i = 0; i < kPageBytes; i += 2) {
      page[i] = ' ';
      page[i + 1] = 0x07;
    }
    set_cursor(0, 0);
    return 0;
  }
  FrontEnd* fe = frontend();
  if (fe) fe->suspend();
  int rc;
  if (is_command_com(cmd)) {
    std::string shell = env().shell;
    char* argv[] = {shell.data(), nullptr};
    rc = run_child(shell.c_str(), argv);
  } else {
    std::string line = cmdline;
    char sh[] = "/bin/sh", dash_c[] = "-c";
    char* argv[] = {sh, dash_c, line.data(), nullptr};
    rc = run_child("/bin/sh", argv);
  }
  if (fe) fe->resume();
  return rc;
}

}  // namespace pc
