/*
 * Runs a program only after its command line needs no direct answer and its folder is entered; a
 * folder error returns 2 instead.
 */
#include "platform/program.h"

#include <cstdio>

namespace pc {

int run(int argc, char** argv, const ProgramInfo& info,
        const std::function<int(Machine&)>& program) {
  if (auto answered = answer_command_line(argc, argv, info)) return *answered;
  std::string notes;
  std::string error = enter_program_folder(info, notes);
  std::fputs(notes.c_str(), stderr);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  return run(program);
}

}  // namespace pc
