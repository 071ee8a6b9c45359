#pragma once
// PC speaker: tones, the beep, and the background music player of the music-string language.
// (Skeleton: the sound unit fills this in.)

namespace pc {

class Machine;

class Sound {
 public:
  Sound(Machine& m, bool device_on);
  ~Sound();
  // The BASIC BEEP: 800 Hz for a quarter second (blocking).
  void beep();
  // Speaker tone at `freq` Hz for `ticks` clock ticks (18.2 a second); blocks until done.
  void tone(double freq, double ticks);
  // Called by the machine at every service point.
  void catch_up();

 private:
  Machine& m_;
  bool device_on_;
};

}  // namespace pc
