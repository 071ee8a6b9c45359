#pragma once
// Helpers for end-to-end tests: run a built program headless with a script, read captures.
#include <map>
#include <string>

namespace e2e {

struct Run {
  int status = -1;                                  // exit status of the program
  std::string capture;                              // capture directory
  std::string read(const std::string& file) const;  // a capture file's text ("" if absent)
};

// Runs BIN_DIR/program in `cwd` (created if missing) with PC_VIDEO=headless,
// PC_CLOCK=virtual (unless env overrides), PC_SCRIPT = the script text, PC_CAPTURE = a fresh
// directory. `env` adds or overrides variables. Kills the program after `limit_seconds`.
Run run_program(const std::string& program, const std::string& script, const std::string& cwd,
                const std::map<std::string, std::string>& env = {}, double limit_seconds = 60);

// A fresh empty directory under the e2e work folder.
std::string fresh_dir(const std::string& name);
std::string bin(const std::string& program);

}  // namespace e2e
