#pragma once
// Sound in and out through SDL audio, 8-bit unsigned mono. With PC_SOUND=off (the
// platform's setting) no audio device is opened at all.
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/voice/src/voc_file.h"

namespace voice {

bool audio_allowed();  // false with PC_SOUND=off
// `seconds` of sound from the default capture device; nullopt when there is none (or audio
// is not allowed).
std::optional<std::vector<std::uint8_t>> record_audio(std::uint32_t rate, std::uint32_t seconds);
// Plays the clip on the default output device and returns when it has sounded; false when
// no device could be opened (nothing is heard then).
bool play_audio(const Clip& clip);

}  // namespace voice
