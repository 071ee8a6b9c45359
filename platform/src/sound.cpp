#include "platform/sound.h"

#include "platform/machine.h"

namespace pc {

Sound::Sound(Machine& m, bool device_on) : m_(m), device_on_(device_on) {}
Sound::~Sound() = default;

void Sound::beep() {
  tone(800, 0.25 * kTickHz);
}

void Sound::tone(double freq, double ticks) {
  double ms = ticks / kTickHz * 1000.0;
  m_.capture().sound("tone", freq, ms, m_.clock().now());
  m_.clock().delay_ms(int(ms + 0.5));
}

void Sound::catch_up() {}

}  // namespace pc
