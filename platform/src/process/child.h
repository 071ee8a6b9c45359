#pragma once
// Starting a host program as a child: its argument words go to execve as they are, with no
// shell in between; a child still running when its owner goes away is ended and reaped.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace pc::proc {

struct ChildSpec {
  std::string path;               // absolute host path of the program
  std::vector<std::string> argv;  // argv[0] and the arguments
  std::vector<std::string> env;   // NAME=VALUE
  std::string cwd;                // absolute folder it starts in
};

// The environment a child gets: ours, with `overrides` (NAME=VALUE) put in, `removed`
// names taken out, and the harness settings adjusted for a child of `program` — it gets
// PC_CHILD_SCRIPT as its script instead of ours, and a capture folder of its own.
std::vector<std::string> child_environment(const std::string& program,
                                           const std::vector<std::string>& overrides);

// Exit status of a waitpid status: the code, or 128 + the signal that ended it.
int decode_status(int wait_status);

class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();  // ends a child that still runs

  // Starts the program with our standard input and output. False when it could not be
  // started; `error` then holds the errno.
  bool start(const ChildSpec& spec, int& error);
  // Starts it on a new pseudo-terminal of rows x cols as its controlling terminal; its
  // standard input is /dev/null unless `terminal_input`. `master` gets the master side.
  bool start_in_pty(const ChildSpec& spec, int rows, int cols, bool terminal_input, int& master,
                    int& error);

  pid_t pid() const { return pid_; }
  // The exit status once the child has ended; nullopt while it runs.
  std::optional<int> poll();
  // A descriptor that becomes readable when the child ends (-1 when the host has none).
  int exit_fd() const { return exit_fd_; }

 private:
  bool finish_start(int err_read, int& error);
  void end();
  pid_t pid_ = -1;
  bool own_group_ = false;  // leads its own process group (pty children)
  int exit_fd_ = -1;
};

}  // namespace pc::proc
