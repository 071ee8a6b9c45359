/*
 * Sound is moved through SDL's queue calls, with no callback: recording polls SDL_DequeueAudio
 * until it has enough, playback queues the whole clip and polls until the queue has drained. Both
 * ask audio_allowed() first, then hold an AudioSystem for the length of the call and open a device
 * with the same spec. Each loop also has a deadline, so a stalled device cannot keep the program
 * waiting for ever.
 */
#include "tools/voice/src/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/quiet_stderr.h"

namespace voice {
namespace {

// SDL's audio for the length of one recording or playback.
struct AudioSystem {
  bool up = false;
  AudioSystem() {
    pc::QuietStderr quiet;
    up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  ~AudioSystem() {
    if (up) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
};

// The callback stays null, which SDL requires for queueing and dequeueing on the device.
SDL_AudioSpec spec_for(std::uint32_t rate) {
  SDL_AudioSpec want{};
  want.freq = int(rate);
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = 512;
  return want;
}

}  // namespace

bool audio_allowed() {
  const char* v = std::getenv("PC_SOUND");
  // Only the exact lower-case "off" forbids sound; an unset variable or any other value allows it.
  return !(v && std::strcmp(v, "off") == 0);
}

std::optional<std::vector<std::uint8_t>> record_audio(std::uint32_t rate, std::uint32_t seconds) {
  if (!audio_allowed()) return std::nullopt;
  AudioSystem audio;
  if (!audio.up || SDL_GetNumAudioDevices(1) <= 0) return std::nullopt;
  SDL_AudioSpec want = spec_for(rate), have{};
  SDL_AudioDeviceID dev;
  {
    pc::QuietStderr quiet;
    // With 0 as the allowed changes SDL converts to the wanted format itself, so `have` needs no
    // check and one byte stays one sample.
    dev = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  }
  if (dev == 0) return std::nullopt;
  const std::size_t wanted = std::size_t(rate) * seconds;
  std::vector<std::uint8_t> samples;
  samples.reserve(wanted);
  // SDL opens devices paused; nothing is captured before this call.
  SDL_PauseAudioDevice(dev, 0);
  const Uint64 deadline = SDL_GetTicks64() + Uint64(seconds) * 1000 + 2000;
  std::uint8_t buf[4096];
  while (samples.size() < wanted && SDL_GetTicks64() < deadline) {
    Uint32 n = SDL_DequeueAudio(dev, buf, sizeof buf);
    if (n == 0) {
      SDL_Delay(10);
      continue;
    }
    // The last chunk may hold more than is still wanted; the surplus is dropped.
    samples.insert(samples.end(), buf, buf + std::min<std::size_t>(n, wanted - samples.size()));
  }
  SDL_CloseAudioDevice(dev);
  // A device that stopped delivering leaves the rest of the clip silent.
  samples.resize(wanted, kSilence);
  return samples;
}

bool play_audio(const Clip& clip) {
  if (!audio_allowed() || clip.samples.empty()) return false;
  AudioSystem audio;
  if (!audio.up) return false;
  SDL_AudioSpec want = spec_for(clip.rate), have{};
  SDL_AudioDeviceID dev;
  {
    pc::QuietStderr quiet;
    dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (dev == 0) return false;
  SDL_QueueAudio(dev, clip.samples.data(), Uint32(clip.samples.size()));
  SDL_PauseAudioDevice(dev, 0);
  // Playing time plus two seconds: 8000 samples at 4000 Hz give 4000 ms. The rate must not be zero
  // here; read_voc guarantees that for the clips it returns.
  const Uint64 deadline = SDL_GetTicks64() + Uint64(clip.samples.size()) * 1000 / clip.rate + 2000;
  while (SDL_GetQueuedAudioSize(dev) > 0 && SDL_GetTicks64() < deadline) SDL_Delay(10);
  SDL_Delay(100);  // the device's own buffer plays out
  SDL_CloseAudioDevice(dev);
  return true;
}

}  // namespace voice
