// Speaker output through SDL's audio subsystem, independent of any window: two square-wave
// voices (queued music, and a tone over it) mixed in the audio callback. Buffers of 256
// samples at 44.1 kHz keep the delay from a call to the sound well under 30 ms. The audio
// thread wakes for every buffer, silence too, so the device closes after a few seconds of
// nothing to play and opens again at the next sound.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/quiet_stderr.h"
#include "sound_device.h"

namespace pc {
namespace {

constexpr int kRate = 44100;
constexpr int kBufferSamples = 256;
constexpr float kAmplitude = 0.18f * 32767;
// Silent buffers in a row after which the device closes (about three seconds).
constexpr int kSilentBuffersToClose = 3 * kRate / kBufferSamples;

struct Voice {
  double freq = 0;
  long long samples = 0;  // left of the current sound; -1: until changed
  double phase = 0;

  bool sounding() const { return samples != 0 && freq > 0; }

  float next(int rate) {
    if (samples == 0 || freq <= 0 || freq >= rate / 2.0) {
      if (samples > 0) --samples;
      return 0;
    }
    if (samples > 0) --samples;
    phase += freq / rate;
    if (phase >= 1) phase -= 1;
    return phase < 0.5 ? kAmplitude : -kAmplitude;
  }
};

class SdlSound : public SoundDevice {
 public:
  bool open() {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    inited_ = true;
    return open_device();
  }

  ~SdlSound() override {
    if (dev_) SDL_CloseAudioDevice(dev_);
    if (inited_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void queue_music(double freq, double seconds) override {
    wake();
    std::lock_guard<std::mutex> lock(mu_);
    segments_.push_back({freq, (long long)(seconds * rate_ + 0.5), 0});
  }

  void clear_music() override {
    std::lock_guard<std::mutex> lock(mu_);
    segments_.clear();
    music_ = {};
  }

  void set_tone(double freq, double seconds) override {
    if (freq > 0 && seconds != 0) wake();
    std::lock_guard<std::mutex> lock(mu_);
    double phase = tone_.phase;
    tone_ = {freq, seconds < 0 ? -1 : (long long)(seconds * rate_ + 0.5), phase};
  }

  void settle() override {
    if (!dev_ || silent_buffers_.load(std::memory_order_relaxed) < kSilentBuffersToClose) return;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!segments_.empty() || music_.sounding() || tone_.sounding()) return;
    }
    // Not under mu_: closing waits for the audio thread, whose callback takes it.
    SDL_CloseAudioDevice(dev_);
    dev_ = 0;
  }

 private:
  bool open_device() {
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &SdlSound::callback;
    want.userdata = this;
    silent_buffers_.store(0, std::memory_order_relaxed);
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev_ == 0) return false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      rate_ = have.freq;
    }
    SDL_PauseAudioDevice(dev_, 0);
    return true;
  }

  // A sound is coming: the device opens again if it had closed, before the sound is timed
  // in its samples.
  void wake() {
    silent_buffers_.store(0, std::memory_order_relaxed);
    if (!dev_ && inited_) {
      QuietStderr quiet;
      open_device();
    }
  }

  static void callback(void* self, Uint8* stream, int len) {
    static_cast<SdlSound*>(self)->fill(reinterpret_cast<Sint16*>(stream), len / 2);
  }

  void fill(Sint16* out, int n) {
    std::lock_guard<std::mutex> lock(mu_);
    bool silent = true;
    for (int i = 0; i < n; ++i) {
      while (music_.samples == 0 && !segments_.empty()) {
        double phase = music_.phase;
        music_ = segments_.front();
        music_.phase = phase;
        segments_.pop_front();
      }
      out[i] = Sint16(music_.next(rate_) + tone_.next(rate_));
      silent = silent && out[i] == 0;
    }
    if (silent)
      silent_buffers_.fetch_add(1, std::memory_order_relaxed);
    else
      silent_buffers_.store(0, std::memory_order_relaxed);
  }

  SDL_AudioDeviceID dev_ = 0;
  bool inited_ = false;
  int rate_ = kRate;
  std::mutex mu_;
  std::deque<Voice> segments_;
  Voice music_, tone_;
  std::atomic<int> silent_buffers_{0};  // counted by the audio thread
};

}  // namespace

std::unique_ptr<SoundDevice> open_sdl_sound() {
  auto s = std::make_unique<SdlSound>();
  if (!s->open()) return nullptr;
  return s;
}

}  // namespace pc
