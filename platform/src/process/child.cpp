/*
 * Starts host programs with fork and execve, either on our own standard streams or on a new
 * pseudo-terminal, and collects their exit status. Both ways of starting build every string before
 * the fork and then let finish_start read a pipe that closes on exec: end of file means the
 * program runs, an errno means it does not. poll reaps without blocking, while the destructor ends
 * and reaps a child that still runs. pid_ is positive only from the fork until the child is
 * reaped, which keeps signals away from a process number that may have been reused.
 */
#include "process/child.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

namespace pc::proc {
namespace {

// Everything the child needs, built before fork: after fork the child may only make
// async-signal-safe calls until execve.
struct Prepared {
  // The pointers lead into the ChildSpec's own strings, so the spec must stay alive and unchanged
  // until the fork.
  std::vector<char*> argv, envp;
  const char* path = nullptr;
  const char* cwd = nullptr;
};

Prepared prepare(const ChildSpec& spec) {
  Prepared p;
  for (const auto& a : spec.argv) p.argv.push_back(const_cast<char*>(a.c_str()));
  // execve finds the end of both arrays by a null pointer.
  p.argv.push_back(nullptr);
  for (const auto& e : spec.env) p.envp.push_back(const_cast<char*>(e.c_str()));
  p.envp.push_back(nullptr);
  p.path = spec.path.c_str();
  p.cwd = spec.cwd.c_str();
  return p;
}

// Closes every descriptor from 3 up except `keep`, so no socket or pty of ours leaks into
// the child.
void close_others(int keep) {
  // close_range includes both ends: with keep = 5 it closes 3 to 4, then 6 and up. With keep = 3
  // there is nothing below to close.
  if (keep > 3) ::close_range(3, unsigned(keep - 1), 0);
  ::close_range(unsigned(keep + 1), ~0U, 0);
}

// In the child: standard input, default signal handling, the folder, then the program.
// A failure is reported as its errno through `err_fd`.
[[noreturn]] void exec_in_child(const Prepared& p, int err_fd, int stdin_fd) {
  // The copy made by dup2 does not inherit close-on-exec, so it survives execve although the
  // original is closed.
  if (stdin_fd >= 0) ::dup2(stdin_fd, 0);
  // Signals that we ignore would stay ignored across execve, so each is put back to its default.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  static const int kSignals[] = {SIGPIPE, SIGINT,  SIGQUIT, SIGTERM, SIGHUP,
                                 SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU};
  for (int s : kSignals) ::sigaction(s, &dfl, nullptr);
  sigset_t none;
  // The mask of blocked signals survives execve as well, so it is emptied.
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::chdir(p.cwd) == 0) {
    close_others(err_fd);
    ::execve(p.path, p.argv.data(), p.envp.data());
  }
  // Reached when either chdir or execve failed. The exit below is _exit, so that exit handlers and
  // stdio buffers copied from the parent do not run or flush a second time.
  int e = errno;
  ssize_t w = ::write(err_fd, &e, sizeof e);
  (void)w;
  ::_exit(127);
}

std::string_view env_name(std::string_view kv) {
  // Without an '=' find returns npos, and the whole string is the name.
  return kv.substr(0, kv.find('='));
}

}  // namespace

std::vector<std::string> child_environment(const std::string& program,
                                           const std::vector<std::string>& overrides) {
  std::vector<std::string> out;
  std::string child_script, capture;
  for (char** e = environ; e && *e; ++e) {
    std::string_view kv(*e);
    std::string_view name = env_name(kv);
    std::string_view value = kv.size() > name.size() ? kv.substr(name.size() + 1) : "";
    if (name == "PC_SCRIPT") continue;  // our script is not the child's
    // Held back to return as PC_SCRIPT. The child does not get PC_CHILD_SCRIPT itself, so the
    // script is not handed down to its own children.
    if (name == "PC_CHILD_SCRIPT") {
      child_script = value;
      continue;
    }
    if (name == "PC_CAPTURE") {
      capture = value;
      continue;
    }
    // An overridden variable is dropped here, since the overrides are appended at the end and a
    // name would otherwise appear twice.
    bool replaced = false;
    for (const auto& o : overrides) replaced = replaced || env_name(o) == name;
    if (!replaced) out.emplace_back(kv);
  }
  if (!child_script.empty()) out.push_back("PC_SCRIPT=" + child_script);
  // The child's snapshots, final screen and exit status must not overwrite ours.
  if (!capture.empty())
    out.push_back("PC_CAPTURE=" + (std::filesystem::path(capture) / program).string());
  out.insert(out.end(), overrides.begin(), overrides.end());
  return out;
}

int decode_status(int st) {
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  // A child ended by SIGKILL, signal 9, gives 137, as in a shell.
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return 255;
}

Child::~Child() {
  end();
}

bool Child::start(const ChildSpec& spec, int& error) {
  int fds[2];
  // Close-on-exec makes the pipe tell the outcome: a successful execve closes the child's write
  // end without a byte written.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error = errno;
    return false;
  }
  Prepared p = prepare(spec);
  pid_t pid = ::fork();
  if (pid == 0) exec_in_child(p, fds[1], -1);
  ::close(fds[1]);
  if (pid < 0) {
    error = errno;
    ::close(fds[0]);
    return false;
  }
  pid_ = pid;
  own_group_ = false;
  return finish_start(fds[0], error);
}

bool Child::start_in_pty(const ChildSpec& spec, int rows, int cols, bool terminal_input,
                         int& master, int& error) {
  // Stays -1 on every failure, so the caller then has nothing to close.
  master = -1;
  int devnull = -1;
  if (!terminal_input && (devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) {
    error = errno;
    return false;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error = errno;
    if (devnull >= 0) ::close(devnull);
    return false;
  }
  Prepared p = prepare(spec);
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  int m = -1;
  pid_t pid = ::forkpty(&m, nullptr, nullptr, &ws);
  if (pid == 0) exec_in_child(p, fds[1], devnull);
  // Saved at once, because the closes that follow may change errno.
  int fork_err = errno;
  ::close(fds[1]);
  if (devnull >= 0) ::close(devnull);
  if (pid < 0) {
    error = fork_err;
    ::close(fds[0]);
    return false;
  }
  ::fcntl(m, F_SETFD, FD_CLOEXEC);
  ::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  own_group_ = true;  // forkpty made it the leader of a new session
  if (!finish_start(fds[0], error)) {
    ::close(m);
    return false;
  }
  master = m;
  return true;
}

// The parent must have closed its own write end before this call, or the read would never see end
// of file. It blocks until the child has reached execve or failed.
bool Child::finish_start(int err_read, int& error) {
  int e = 0;
  ssize_t got;
  do {
    got = ::read(err_read, &e, sizeof e);
  } while (got < 0 && errno == EINTR);
  ::close(err_read);
  if (got == ssize_t(sizeof e)) {  // execve failed; the child has exited
    int st = 0;
    // The failed child is reaped here, so that no zombie is left and pid_ can be cleared.
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    error = e;
    return false;
  }
  // On a kernel without pidfd_open this gives -1, and callers have to check with poll on a timer.
  exit_fd_ = int(::syscall(SYS_pidfd_open, pid_, 0));
  return true;
}

std::optional<int> Child::poll() {
  // The status is delivered once. Later calls return nullopt just as for a running child, so the
  // caller must keep the first result.
  if (pid_ <= 0) return std::nullopt;
  int st = 0;
  pid_t r = ::waitpid(pid_, &st, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return std::nullopt;
  pid_ = -1;
  if (exit_fd_ >= 0) ::close(exit_fd_);
  exit_fd_ = -1;
  // ECHILD: reaped elsewhere, so its status is lost; report a failure rather than success.
  return r < 0 ? 255 : decode_status(st);
}

void Child::end() {
  if (pid_ > 0) {
    // A negative number signals the whole process group, which reaches what a shell has started. A
    // child from start shares our group, so it alone is signalled.
    pid_t target = own_group_ ? -pid_ : pid_;
    ::kill(target, SIGHUP);
    ::kill(target, SIGTERM);
    // The child has 500 ms to leave by itself; SIGKILL cannot be caught, so the blocking wait
    // after it comes to an end.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!poll() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (pid_ > 0) {
      ::kill(target, SIGKILL);
      int st = 0;
      while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
  }
  if (exit_fd_ >= 0) ::close(exit_fd_);
  exit_fd_ = -1;
}

}  // namespace pc::proc
