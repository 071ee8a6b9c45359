#pragma once
// The start of every program of the platform: answers --help and --version, refuses any
// other command-line word, enters the folder PC_FOLDER names, then runs the program on a
// machine built from the environment (see pc::run in machine.h).
#include <functional>

#include "platform/machine.h"
#include "platform/program_info.h"

namespace pc {

int run(int argc, char** argv, const ProgramInfo& info,
        const std::function<int(Machine&)>& program);

}  // namespace pc
