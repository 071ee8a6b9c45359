#pragma once
// What the PXL interpreter works on: the terminal, its drawing device and its speaker, and
// the voice-clip commands when a voice module is built in.
#include <cstdint>
#include <functional>
#include <string_view>

#include "korvel/multimedia/media_devices.h"

namespace korvel {

struct Terminal;

struct VoiceCommands {
  std::function<void(Terminal&, std::string_view file)> play;  // BP: a plain DOS file name
  std::function<void(Terminal&, int16_t bytes)> receive;       // BR: 8000..10000 bytes
};

struct Media {
  Terminal& t;
  Canvas& canvas;
  Speaker& speaker;
  const VoiceCommands* voice = nullptr;
};

}  // namespace korvel
