#include "platform/graphics.h"

#include "platform/machine.h"

namespace pc {

Graphics::Graphics(Machine& m) : m_(m) {}

}  // namespace pc
