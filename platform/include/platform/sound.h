#pragma once
// PC speaker: tones, the beep, and the music player of the music-string language. Music
// started in the background plays from a queue on the machine's clock while the program
// goes on; a tone that comes meanwhile sounds at once over the music (the two are mixed),
// and the music keeps its timing. Every tone and note is logged to the capture (sound.log)
// when it starts; without an audio device everything is timed and logged the same way.
#include <deque>
#include <memory>
#include <string_view>

namespace pc {

class Machine;
class SoundDevice;
struct MusicState;

class Sound {
 public:
  Sound(Machine& m, bool device_on);
  ~Sound();
  // The BASIC BEEP: 800 Hz for a quarter second (blocking).
  void beep();
  // The same beep without waiting, for a terminal's bell: it starts now, ends by itself a
  // quarter second later whatever the program does meanwhile, and is logged when it starts.
  // A bell while one still sounds merges with it.
  void bell();
  // Speaker tone at `freq` Hz (37..32767) for `ticks` clock ticks (0..65535, 18.2 a
  // second); blocks until done. Other values raise error 5.
  void tone(double freq, double ticks);
  // As tone, but a waiting key ends it early, as it ends Clock::sleep (the key stays in the
  // buffer); with a key already waiting nothing sounds. Logged when it ends, with the time it
  // started and the length it sounded.
  void tone_until_key(double freq, double ticks);
  // Speaker on at `freq` Hz (37..32767) until tone_off.
  void tone_on(double freq);
  void tone_off();
  // Plays a music string. After MB it returns at once and the notes play in the
  // background; otherwise it returns when they (and any queued before) have played.
  // A string that cannot be played raises error 5 before any of it sounds. With
  // `key_ends_wait`, a waiting key ends those waits at once: what was queued goes on playing
  // in the background, and notes that found no room in the queue are dropped.
  void play(std::string_view music, bool key_ends_wait = false);
  int notes_waiting() const;  // queued notes not yet finished
  // When the queue next changes after clock time `now`: the first note starts or ends.
  double next_note_event(double now) const;
  void stop_music();  // drops the notes still queued
  // Called by the machine at every service point.
  void catch_up();

 private:
  struct Queued {
    double start, end;  // clock seconds
    double freq, sound_s;
    bool logged;
  };
  SoundDevice* device();
  // Waits until clock time `t`; with `key_ends`, returns early (true) when a key waits.
  bool wait_until(double t, bool key_ends = false);
  static void check_tone(double freq, double ticks);

  Machine& m_;
  bool device_on_;
  bool device_tried_ = false;
  std::unique_ptr<SoundDevice> device_;
  std::unique_ptr<MusicState> music_;
  std::deque<Queued> queue_;
  double queue_end_ = 0;
  double tone_freq_ = 0, tone_since_ = 0;
  bool tone_on_ = false;
  double bell_end_ = -1;
};

}  // namespace pc
