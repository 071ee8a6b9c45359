// Programs that work on a serial line through their standard input and output.
#include "platform/line_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/machine.h"
#include "process/child.h"
#include "process/command_search.h"

namespace pc {
namespace {

void set_nonblocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Everything a posix_spawn needs, released however the start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

}  // namespace

// The first match in PATH order wins. Names with a slash are refused, and relative PATH entries
// are skipped so that the answer does not depend on the current folder.
std::optional<std::filesystem::path> find_on_path(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  for (const auto& dir : proc::path_dirs(std::getenv("PATH"))) {
    if (!dir.is_absolute()) continue;
    std::filesystem::path p = dir / std::string(name);
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0) return p;
  }
  return std::nullopt;
}

std::unique_ptr<LineProgram> LineProgram::start(Machine& m, const std::filesystem::path& program,
                                                const std::vector<std::string>& args,
                                                const std::filesystem::path& cwd, int& error) {
  std::string logged = program.filename().string();
  for (const auto& a : args) logged += " " + a;
  m.capture().spawn(logged);

  int sv[2];
  // Both socket ends and the pipe below close on exec; the copies dup2 makes as 0, 1 and 2 do not,
  // so of these descriptors the child keeps just those three.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
    error = errno;
    return nullptr;
  }
  int err_pipe[2];
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    error = errno;
    ::close(sv[0]);
    ::close(sv[1]);
    return nullptr;
  }
  std::vector<std::string> argv_text{program.filename().string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = proc::child_environment(program.filename().string(), {});
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  SpawnSetup s;
  posix_spawn_file_actions_adddup2(&s.actions, sv[1], 0);
  posix_spawn_file_actions_adddup2(&s.actions, sv[1], 1);
  posix_spawn_file_actions_adddup2(&s.actions, err_pipe[1], 2);
  posix_spawn_file_actions_addchdir_np(&s.actions, cwd.c_str());
  // Its own process group, so that stopping it reaches whatever it started.
  posix_spawnattr_setpgroup(&s.attr, 0);
  // Ignored signals and the blocked mask pass through exec. Without this reset a child could start
  // with SIGTERM ignored or blocked, and stop() would not end it.
  sigset_t def, none;
  sigemptyset(&def);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&def, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&s.attr, &def);
  posix_spawnattr_setsigmask(&s.attr, &none);
  posix_spawnattr_setflags(&s.attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno. The child's ends are closed
  // next whatever the result: while the parent held copies, reads would never reach the end of the
  // stream.
  int rc = ::posix_spawn(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), envp.data());
  ::close(sv[1]);
  ::close(err_pipe[1]);
  if (rc != 0) {
    error = rc;
    ::close(sv[0]);
    ::close(err_pipe[0]);
    return nullptr;
  }
  std::unique_ptr<LineProgram> p(new LineProgram(m));
  p->pid_ = pid;
  p->line_fd_ = sv[0];
  p->messages_fd_ = err_pipe[0];
  set_nonblocking(p->line_fd_);
  set_nonblocking(p->messages_fd_);
  m.watch_fd(p->line_fd_);
  return p;
}

// The line closes first, then the child's group gets SIGTERM, and SIGKILL if the child has not
// ended within 500 ms, about 100 polls at 5 ms each. The last wait blocks, so no zombie is left.
LineProgram::~LineProgram() {
  if (line_fd_ >= 0) {
    m_.unwatch_fd(line_fd_);
    ::close(line_fd_);
  }
  if (messages_fd_ >= 0) ::close(messages_fd_);
  if (pid_ > 0 && !status_) {
    ::kill(-pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!poll() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!status_) {
      ::kill(-pid_, SIGKILL);
      int st = 0;
      while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

// An empty result means nothing to read yet or the end of the output; output_ended_ records the
// end and stops later reads. max must be above zero, since a zero-length read returns 0 and counts
// as the end.
std::string LineProgram::read_output(size_t max) {
  std::string out;
  if (line_fd_ < 0 || output_ended_) return out;
  out.resize(max);
  ssize_t n;
  do {
    n = ::read(line_fd_, out.data(), max);
  } while (n < 0 && errno == EINTR);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) output_ended_ = true;
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

// Returns how many bytes were taken, which can be fewer than given, so the caller must keep the
// rest. A full buffer and a failed send both give 0, and a closed peer raises no SIGPIPE.
size_t LineProgram::write_input(std::string_view bytes) {
  if (line_fd_ < 0 || bytes.empty()) return 0;
  ssize_t n;
  do {
    n = ::send(line_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  return n > 0 ? size_t(n) : 0;
}

std::string LineProgram::read_messages() {
  std::string out;
  if (messages_fd_ < 0) return out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(messages_fd_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, size_t(n));
      // What is left stays in the pipe for the next call. The test follows the append, so at
      // exactly 65536 bytes one more read is made and the result can reach 69632.
      if (out.size() > 65536) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      ::close(messages_fd_);
      messages_fd_ = -1;
    }
    break;
  }
  return out;
}

void LineProgram::stop() {
  if (pid_ > 0 && !status_) ::kill(-pid_, SIGTERM);
}

// waitpid can collect a child just once, so the status is kept for later calls. When waitpid fails
// for a reason other than EINTR, 255 stands in for the unknown status.
std::optional<int> LineProgram::poll() {
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  int st = 0;
  pid_t r = ::waitpid(pid_, &st, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return std::nullopt;
  status_ = r < 0 ? 255 : proc::decode_status(st);
  return status_;
}

}  // namespace pc
