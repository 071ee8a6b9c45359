#include "platform/process.h"

#include "platform/machine.h"

namespace pc {

Process::Process(Machine& m) : m_(m) {}

}  // namespace pc
