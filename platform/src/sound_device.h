#pragma once
// The audio output behind the speaker: two square-wave voices, mixed. The music voice plays
// queued segments one after the other; the tone voice sounds over it.
#include <memory>

namespace pc {

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  // Appends a segment to the music voice (0 Hz is silence).
  virtual void queue_music(double freq, double seconds) = 0;
  virtual void clear_music() = 0;
  // Sets the tone voice: `freq` for `seconds`, or until changed when seconds < 0; 0 Hz stops.
  virtual void set_tone(double freq, double seconds) = 0;
  // Called often from the machine's thread: a device that has only played silence for a
  // while may stop until the next sound, so that a quiet program does not wake for it.
  virtual void settle() {}
};

// Opens the default audio device through SDL; nullptr when there is none.
std::unique_ptr<SoundDevice> open_sdl_sound();

}  // namespace pc
