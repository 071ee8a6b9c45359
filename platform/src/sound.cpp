/*
 * Plays tones and background music against the machine's clock, logs them to the capture, and
 * sends them to an audio device if one is open. Timing comes from the clock and not from the
 * device, so programs run the same without sound. Tones block in wait_until or stay on until
 * tone_off, while play turns a string into queued notes with fixed start and end times. catch_up
 * has to be called as time passes: it logs notes that have begun and removes those that have
 * ended.
 */
#include "platform/sound.h"

#include <algorithm>
#include <cstdio>

#include "music.h"
#include "platform/machine.h"
#include "sound_device.h"

namespace pc {
namespace {

constexpr double kMinFreq = 37, kMaxFreq = 32767;
constexpr double kMaxTicks = 65535;
constexpr double kBeepHz = 800, kBeepSeconds = 0.25;
// Notes waiting in the background queue; a longer string waits for room, as on the PC.
constexpr size_t kQueueRoom = 4096;

void check_freq(double freq) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(freq >= kMinFreq && freq <= kMaxFreq)) throw RuntimeError(kIllegalFunctionCall, "freq");
}

}  // namespace

Sound::Sound(Machine& m, bool device_on)
    : m_(m), device_on_(device_on), music_(std::make_unique<MusicState>()) {}

Sound::~Sound() = default;

SoundDevice* Sound::device() {
  // The device opens on the first sound, so programs that never sound never open one.
  if (device_on_ && !device_tried_) {
    // Set before opening, so a failed open is not tried again and the message appears once.
    device_tried_ = true;
    device_ = open_sdl_sound();
    if (!device_)
      std::fprintf(stderr, "No audio device found: sounds are timed and logged, not heard.\n");
  }
  return device_.get();
}

// Returns true only when a key ended the wait. The machine is serviced at least once even if t has
// passed, and rests are kept short on a real clock, at most 1 ms, so that a key is noticed soon.
bool Sound::wait_until(double t, bool key_ends) {
  Clock& c = m_.clock();
  for (;;) {
    m_.service();
    if (key_ends && m_.keyboard().key_waiting()) return true;
    double left = t - c.now();
    if (left <= 0) return false;
    m_.idle(c.is_virtual() ? m_.virtual_rest(left, 0.001) : std::min(left, 0.001));
  }
}

void Sound::check_tone(double freq, double ticks) {
  check_freq(freq);
  if (!(ticks >= 0 && ticks <= kMaxTicks)) throw RuntimeError(kIllegalFunctionCall, "ticks");
}

void Sound::beep() {
  tone(kBeepHz, kBeepSeconds * kTickHz);
}

void Sound::bell() {
  double now = m_.clock().now();
  if (now < bell_end_) return;  // still sounding: the bells merge
  if (tone_on_) tone_off();
  bell_end_ = now + kBeepSeconds;
  m_.capture().sound("tone", kBeepHz, kBeepSeconds * 1000.0, now);
  // The device counts the length itself, so the bell ends on time while the program is
  // busy elsewhere.
  if (SoundDevice* d = device()) d->set_tone(kBeepHz, kBeepSeconds);
}

void Sound::tone_until_key(double freq, double ticks) {
  check_tone(freq, ticks);
  if (tone_on_) tone_off();
  double seconds = ticks / kTickHz;
  // A key already waiting suppresses the tone altogether: nothing is sounded or logged.
  if (seconds <= 0 || m_.keyboard().key_waiting()) return;
  double start = m_.clock().now();
  SoundDevice* d = device();
  if (d) d->set_tone(freq, seconds);
  bool cut = wait_until(start + seconds, true);
  if (cut && d) d->set_tone(0, -1);
  // Logging waits until here because a key may have shortened the tone.
  double sounded = cut ? m_.clock().now() - start : seconds;
  if (sounded > 0) m_.capture().sound("tone", freq, sounded * 1000.0, start);
}

void Sound::tone(double freq, double ticks) {
  check_tone(freq, ticks);
  if (tone_on_) tone_off();
  double seconds = ticks / kTickHz;
  if (seconds <= 0) return;
  double start = m_.clock().now();
  m_.capture().sound("tone", freq, seconds * 1000.0, start);
  if (SoundDevice* d = device()) d->set_tone(freq, seconds);
  wait_until(start + seconds);
}

void Sound::tone_on(double freq) {
  check_freq(freq);
  if (tone_on_) tone_off();
  tone_on_ = true;
  tone_freq_ = freq;
  tone_since_ = m_.clock().now();
  if (SoundDevice* d = device()) d->set_tone(freq, -1);
}

void Sound::tone_off() {
  if (!tone_on_) return;
  tone_on_ = false;
  // The length is known only now; the line carries the time the tone started.
  m_.capture().sound("tone", tone_freq_, (m_.clock().now() - tone_since_) * 1000.0, tone_since_);
  if (SoundDevice* d = device()) d->set_tone(0, -1);
}

void Sound::play(std::string_view music, bool key_ends_wait) {
  // Parsing works on a copy, so a bad string throws with the stored music state unchanged.
  MusicState st = *music_;
  auto notes = parse_music(music, st);
  if (!notes) throw RuntimeError(kIllegalFunctionCall, "music string");
  *music_ = st;
  for (const MusicNote& n : *notes) {
    // If a key ends this wait, the remaining notes are dropped, but those already queued still
    // play.
    while (queue_.size() >= kQueueRoom)
      if (wait_until(queue_.front().end, key_ends_wait)) return;
    double now = m_.clock().now();
    // Notes follow each other without gaps. With queue_end_ at 10.0 and now at 9.5, a note of 0.4
    // s sound and 0.1 s silence runs from 10.0 to 10.5; after an idle spell it starts at now.
    double start = std::max(now, queue_end_);
    double end = start + n.sound_s + n.silence_s;
    queue_.push_back({start, end, n.freq, n.sound_s, false});
    queue_end_ = end;
    if (SoundDevice* d = device()) {
      d->queue_music(n.freq, n.sound_s);
      if (n.silence_s > 0) d->queue_music(0, n.silence_s);
    }
  }
  catch_up();
  if (!st.background && !queue_.empty()) wait_until(queue_end_, key_ends_wait);
}

int Sound::notes_waiting() const {
  return int(queue_.size());
}

double Sound::next_note_event(double now) const {
  if (queue_.empty()) return 1e300;
  return queue_.front().start > now ? queue_.front().start : queue_.front().end;
}

void Sound::stop_music() {
  queue_.clear();
  // With the end at 0, the next note starts at the current time.
  queue_end_ = 0;
  if (device_) device_->clear_music();
}

void Sound::catch_up() {
  if (device_) device_->settle();
  double now = m_.clock().now();
  while (!queue_.empty() && queue_.front().start <= now) {
    Queued& q = queue_.front();
    // A sounding note stays at the front over many calls, so the flag keeps it from being logged
    // twice.
    if (!q.logged) {
      q.logged = true;
      m_.capture().sound("note", q.freq, q.sound_s * 1000.0, q.start);
    }
    if (q.end > now) break;
    queue_.pop_front();
  }
}

}  // namespace pc
