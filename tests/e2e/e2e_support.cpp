#include "e2e_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace e2e {

std::string bin(const std::string& program) {
  return std::string(E2E_BIN_DIR) + "/" + program;
}

std::string fresh_dir(const std::string& name) {
  fs::path p = fs::path(E2E_WORK_DIR) / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

std::string Run::read(const std::string& file) const {
  std::ifstream in(capture + "/" + file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Run run_program(const std::string& program, const std::string& script, const std::string& cwd,
                const std::map<std::string, std::string>& env, double limit_seconds) {
  Run r;
  fs::create_directories(cwd);
  r.capture = cwd + "/capture";
  fs::remove_all(r.capture);
  std::string script_path = cwd + "/script.txt";
  std::ofstream(script_path) << script;

  std::map<std::string, std::string> vars = {{"PC_VIDEO", "headless"},
                                             {"PC_CLOCK", "virtual"},
                                             {"PC_SOUND", "off"},
                                             {"PC_SCRIPT", script_path},
                                             {"PC_CAPTURE", r.capture}};
  for (const auto& [k, v] : env) vars[k] = v;
  std::string path = bin(program);

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    for (const auto& [k, v] : vars) setenv(k.c_str(), v.c_str(), 1);
    unsetenv("DISPLAY");
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
  int status = 0;
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      r.status = -9;
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return r;
}

}  // namespace e2e
