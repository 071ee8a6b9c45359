// SDL window backend (skeleton: not yet available, so the machine runs headless).
#include "platform/backend.h"

namespace pc {

std::unique_ptr<Backend> make_sdl_backend(Machine&) {
  return nullptr;
}

}  // namespace pc
