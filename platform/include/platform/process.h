#pragma once
// Child programs: a DOS-style command line run and waited for, and the interactive command
// interpreter, shown inside the text screen through a pseudo-terminal.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Machine;

// The words of a command line, split at blanks and tabs. No other character means
// anything: quotes, ">", "|", ";", "$" and "*" stay inside their words.
std::vector<std::string> split_command_line(std::string_view line);

class Process {
 public:
  static constexpr int kNotFound = -1;     // no program of the command's name
  static constexpr int kStartFailed = -2;  // found, but it could not be started

  explicit Process(Machine& m);

  // Runs a command line and waits for it to end. The first word names the program: NAME,
  // NAME.EXE, NAME.COM and NAME.BAT all mean the host program NAME (see find_program); the
  // other words are its arguments, passed unchanged and without a shell. A program of
  // this suite opens its own window, so ours steps aside meanwhile; any other program
  // runs in a pseudo-terminal whose output appears on the text screen, without keyboard
  // input (keys stay for the caller). Every start is logged to spawn.log. Returns the exit
  // status (128 + signal when a signal ended it), kNotFound or kStartFailed.
  int run(std::string_view command_line);

  // The interactive command interpreter on the text screen, typed into from the keyboard,
  // until it ends (the user types exit). The screen starts as the caller left it; the
  // caller repaints its own afterwards. Returns as run() does.
  int shell();

  // The host program a command word names, looked up without regard to case in the
  // current directory, then beside the running program, then on PATH. nullopt when there
  // is none, or when the word is not a plain 8.3 name (no path part).
  std::optional<std::filesystem::path> find_program(std::string_view word) const;

  // What shell() runs: COMSPEC when it names a host program, else SHELL, else /bin/sh.
  std::filesystem::path interpreter() const;

 private:
  int run_aside(const std::filesystem::path& program, const std::vector<std::string>& args);
  int run_in_terminal(const std::filesystem::path& program, const std::vector<std::string>& args,
                      bool keyboard_input);
  Machine& m_;
};

}  // namespace pc
