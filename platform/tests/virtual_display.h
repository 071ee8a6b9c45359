#pragma once
// A virtual X server for the window tests: Xvfb on a display of its own, DISPLAY pointed at
// it, stopped at the end.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace pc {

// Starts Xvfb on a free display and points DISPLAY at it; stops it at the end.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    // A display number of its own, well away from the low ones that desktops and other
    // virtual servers take; the next ones when it is in use.
    static int made = 0;
    ++made;
    for (int i = 0; i < 20 && display_.empty(); ++i)
      start(100 + (getpid() * 7 + made * 13 + i * 31) % 800);
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool up() const { return !display_.empty(); }

 private:
  void start(int number) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string name = ":" + std::to_string(number);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that crashed
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    // Xvfb writes the number once it takes connections, and exits when the display is taken.
    ssize_t n = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : 0;
    close(fds[0]);
    if (n <= 0) {
      if (pid > 0) waitpid(pid, nullptr, 0);
      return;
    }
    pid_ = pid;
    display_ = ":" + std::string(buf, strcspn(buf, "\n"));
    setenv("DISPLAY", display_.c_str(), 1);
  }

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace pc
