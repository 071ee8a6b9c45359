#include "platform/files.h"

#include "platform/machine.h"

namespace pc {

Files::Files(Machine& m) : m_(m) {}

}  // namespace pc
