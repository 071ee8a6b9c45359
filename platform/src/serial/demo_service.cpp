/*
 * Checks that a helper executable and its pictures folder are in place, runs the helper as a
 * single child process and ends it with its owner. The parts share pid_: above zero it names a
 * child not yet known to have ended, and running() reaps an ended one and sets it back to -1.
 * start() asks running() first, so a second call leaves a live child alone and replaces a dead
 * one. Its true result means that fork worked; a failed exec shows later, as a child that has
 * ended.
 */
#include "serial/demo_service.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/program_info.h"

namespace pc::serial {
namespace {

constexpr double kStopSeconds = 5;

}  // namespace

std::filesystem::path DemoService::installed(const std::filesystem::path& program_dir) {
  std::error_code ec;
  // The path must be absolute because the child changes folder before execv, which would make a
  // relative one point elsewhere.
  if (program_dir.empty() || !program_dir.is_absolute()) return {};
  std::filesystem::path exe = program_dir / "velmora";
  if (::access(exe.c_str(), X_OK) != 0) return {};
  if (!std::filesystem::is_directory(program_dir / ".." / "share" / "velmora" / "pictures", ec))
    return {};
  return exe;
}

DemoService::~DemoService() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStopSeconds);
  while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool DemoService::start(int port, std::string& why) {
  if (running()) return true;
  auto folder = user_folder("velmora", std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!folder) {
    why = "no folder of the user's own (HOME is not set)";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  // This also narrows a folder that already existed to its owner. Errors here and above are passed
  // over; the directory check below decides.
  std::filesystem::permissions(*folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  if (!std::filesystem::is_directory(*folder)) {
    why = "cannot make the folder " + folder->string();
    return false;
  }
  // Everything the child needs is made before fork: afterwards it may only make
  // async-signal-safe calls until execv.
  const std::string exe = program_.string(), dir = folder->string();
  const std::string log = (*folder / "velmora.log").string();
  std::vector<std::string> args = {
      exe, "--listen", "127.0.0.1", "--port", std::to_string(port), "--state", dir};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) {
    why = std::string("cannot start it: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // It ends with the program that started it, whatever way that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died between fork and prctl, no death signal would come; a changed parent pid
    // reveals that case.
    if (::getppid() != parent) ::_exit(0);
    sigset_t none;
    // The blocked mask survives execv, and a blocked SIGTERM would make the destructor wait its
    // full 5 seconds.
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::close_range(3, ~0U, 0);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  pid_ = pid;
  return true;
}

bool DemoService::running() {
  if (pid_ <= 0) return false;
  if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
  pid_ = -1;
  return false;
}

}  // namespace pc::serial
