// Child programs: finding the program a command names, running it beside our window or in
// a terminal on the text screen, and the interactive command interpreter.
#include "platform/process.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/backend.h"
#include "platform/machine.h"
#include "process/child.h"
#include "process/command_search.h"
#include "process/console_session.h"

namespace pc {
namespace {

// Uses the error_code form so that a failure gives back the path as it came instead of throwing.
std::filesystem::path absolute_path(const std::filesystem::path& p) {
  std::error_code ec;
  auto a = std::filesystem::absolute(p, ec);
  return ec ? p : a;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

proc::ChildSpec make_spec(Machine& m, const std::filesystem::path& program,
                          const std::vector<std::string>& args,
                          const std::vector<std::string>& env_overrides) {
  proc::ChildSpec spec;
  spec.path = absolute_path(program).string();
  // The program sees only its file name as argv[0]; the full path that execve needs travels in
  // spec.path.
  spec.argv.push_back(program.filename().string());
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.cwd = absolute_path(m.files().directory()).string();
  // The lower-case file name becomes the child's own folder below PC_CAPTURE.
  spec.env = proc::child_environment(lower(program.filename().string()), env_overrides);
  return spec;
}

// Our window steps aside while a program with its own window runs, and comes back after,
// however the wait ends.
struct StepAside {
  Backend& b;
  explicit StepAside(Backend& backend) : b(backend) { b.step_aside(); }
  ~StepAside() { b.come_back(); }
};

// Keeps a descriptor registered with the machine for the length of a scope. A negative one, as
// when no exit descriptor could be opened, is skipped at both ends.
struct Watch {
  Machine& m;
  int fd;
  Watch(Machine& machine, int f) : m(machine), fd(f) {
    if (fd >= 0) m.watch_fd(fd);
  }
  ~Watch() {
    if (fd >= 0) m.unwatch_fd(fd);
  }
};

}  // namespace

Process::Process(Machine& m) : m_(m) {}

// The folder loop is the outer one, so an earlier folder wins with any of the names over a later
// folder. For PXLDRAW.EXE, both PXLDRAW and PXLDRAW.EXE are tried in the current directory before
// the program's folder is looked at.
std::optional<std::filesystem::path> Process::find_program(std::string_view word) const {
  auto names = proc::command_names(word);
  if (names.empty()) return std::nullopt;
  for (const auto& dir :
       proc::search_dirs(m_.files().directory(), m_.config().program_dir, std::getenv("PATH")))
    for (const auto& n : names)
      if (auto p = proc::find_executable(dir, n)) return absolute_path(*p);
  return std::nullopt;
}

// A COMSPEC in DOS form is turned down by host_program, so the choice falls to SHELL and at last
// to /bin/sh.
std::filesystem::path Process::interpreter() const {
  const char* path = std::getenv("PATH");
  if (auto p = proc::host_program(std::getenv("COMSPEC"), path)) return *p;
  if (auto p = proc::host_program(std::getenv("SHELL"), path)) return *p;
  return "/bin/sh";
}

int Process::run(std::string_view command_line) {
  // Recorded before the search, so commands that are not found are captured as well.
  m_.capture().spawn(command_line);
  std::vector<std::string> words = split_command_line(command_line);
  if (words.empty()) return kNotFound;
  auto program = find_program(words[0]);
  if (!program) return kNotFound;
  std::vector<std::string> args(words.begin() + 1, words.end());
  // A suite program opens its own window and needs no terminal; any other one runs on the text
  // screen, with no keyboard input.
  if (proc::is_suite_program(*program)) return run_aside(*program, args);
  return run_in_terminal(*program, args, false);
}

int Process::shell() {
  std::filesystem::path sh = interpreter();
  m_.capture().spawn(sh.string());
  // The session draws on the text screen, so graphics mode has to be left first. 43 rows are kept;
  // any other count becomes 25.
  if (m_.video().graphics()) m_.text().set_text_mode(m_.video().text_rows() == 43 ? 43 : 25);
  return run_in_terminal(sh, {}, true);
}

int Process::run_aside(const std::filesystem::path& program, const std::vector<std::string>& args) {
  proc::ChildSpec spec = make_spec(m_, program, args, {});
  // Built before the child starts, so the early return on a failed start brings the window back
  // too. Being declared before the child, it is also destroyed after it.
  StepAside aside(m_.backend());
  proc::Child child;
  int error = 0;
  if (!child.start(spec, error)) return kStartFailed;
  // Waiting, the machine goes on: the serial line keeps receiving as under DOS.
  Watch watch(m_, child.exit_fd());
  for (;;) {
    if (auto st = child.poll()) return *st;
    m_.service();
    // Without a descriptor to wake on, the loop falls back to checking every 10 ms.
    if (watch.fd >= 0)
      m_.idle(0.05);  // wakes when the child ends
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int Process::run_in_terminal(const std::filesystem::path& program,
                             const std::vector<std::string>& args, bool keyboard_input) {
  // The size given here matches the 80 columns and the row count of the pseudo-terminal, and
  // replaces values inherited from our own environment.
  std::vector<std::string> env = {"TERM=xterm-256color", "COLUMNS=80",
                                  "LINES=" + std::to_string(m_.text().rows())};
  proc::ConsoleSession session(m_, keyboard_input);
  return session.run(make_spec(m_, program, args, env));
}

}  // namespace pc
