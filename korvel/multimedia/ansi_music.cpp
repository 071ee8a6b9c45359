/*
 * Picks tunes out of the incoming escape sequences and plays them. The escape_offer hook passes
 * each offered character to a small state machine, which holds it, declines it, or reports the
 * tune complete or abandoned. A complete tune is rewritten for background play and given to the
 * speaker; an abandoned one is sent back through process_character. The collector lives in a
 * module owned by the terminal and keeps its state from one character to the next.
 */
#include "korvel/multimedia/ansi_music.h"

#include <memory>

#include "korvel/core/character_processor.h"
#include "korvel/core/terminal.h"
#include "korvel/multimedia/execute_command.h"
#include "korvel/multimedia/install_multimedia.h"
#include "korvel/multimedia/music_check.h"
#include "platform/errors.h"

namespace korvel {

namespace {

constexpr uint8_t kShiftOut = 14;

char upper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c);
}

// A character that can begin a music item (or the blank before one).
bool starts_item(uint8_t c) {
  switch (upper(c)) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
    case 'L':
    case 'M':
    case 'N':
    case 'O':
    case 'P':
    case 'T':
    case '<':
    case '>':
    case ' ':
      return true;
    default:
      return false;
  }
}

bool in_language(uint8_t c) {
  return starts_item(c) || (c >= '0' && c <= '9') || c == '#' || c == '+' || c == '-' || c == '.';
}

// The letters that make a mode item together with the "M" of the introducer.
bool mode_letter(char c) {
  return c == 'F' || c == 'B' || c == 'L' || c == 'N' || c == 'S';
}

struct AnsiMusicModule : Module {
  AnsiMusicCollector collector;
  bool replaying = false;
};

// The held characters and the one that gave the tune up, as the parser would have had them.
void replay(Terminal& t, AnsiMusicModule& am, uint8_t c) {
  // The held text is moved out and the collector reset before anything is fed back. While
  // replaying is set the hook declines what it is offered; otherwise the same "M" or "N" would be
  // collected again.
  std::string held = std::move(am.collector.held);
  am.collector = AnsiMusicCollector{};
  am.replaying = true;
  for (char h : held) process_character(t, uint8_t(h));
  process_character(t, c);
  am.replaying = false;
}

void play(Terminal& t, MultimediaModule& mm, const AnsiMusicCollector& a) {
  // In the other modes the tune is dropped silently, but its characters still count as taken and
  // do not appear as text.
  if (t.state.multimedia_mode != 1 && t.state.multimedia_mode != 3) return;
  std::string text = ansi_music_text(a);
  if (!music_playable(text)) return;
  try {
    mm.speaker.play_music(text);
  } catch (const pc::RuntimeError&) {
    // Malformed input from the line is ignored silently.
  }
}

}  // namespace

AnsiMusicStep ansi_music_step(AnsiMusicCollector& a, const EscapeState& e, uint8_t c) {
  using Phase = AnsiMusicCollector::Phase;
  switch (a.phase) {
    case Phase::idle:
      // Directly after the "[": count 2, nothing collected.
      if (e.count != 2 || (c != 'M' && c != 'N')) return AnsiMusicStep::not_taken;
      a.phase = Phase::introduced;
      a.form = char(c);
      a.held.assign(1, char(c));
      return AnsiMusicStep::taken;
    case Phase::introduced:
    case Phase::collecting:
      // The collector can outlast its sequence. After the reset the second call finds the idle
      // phase and the same count, so it answers not_taken and goes no deeper.
      if (e.count != 2) {  // the sequence was ended elsewhere: start afresh
        a = AnsiMusicCollector{};
        return ansi_music_step(a, e, c);
      }
      if (c == kShiftOut) return AnsiMusicStep::complete;
      // The first character has a stricter test than the rest: after ESC [ M a "5" abandons the
      // tune, while in "O5" it is held.
      if (a.phase == Phase::introduced ? !starts_item(c) : !in_language(c))
        return AnsiMusicStep::abandoned;
      // The held text includes the form letter, so a size of 1025 means 1024 tune characters. The
      // next one abandons the tune, but SO is tested earlier and can still complete it.
      if (a.held.size() > kAnsiMusicLimit) return AnsiMusicStep::abandoned;
      a.phase = Phase::collecting;
      a.held.push_back(char(c));
      return AnsiMusicStep::taken;
  }
  return AnsiMusicStep::not_taken;
}

std::string ansi_music_text(const AnsiMusicCollector& a) {
  // Drops the form letter. The empty case is handled apart because substr(1) of an empty view
  // would throw.
  std::string_view tune = a.held.empty() ? std::string_view() : std::string_view(a.held).substr(1);
  std::string out(kBackgroundPrefix);
  size_t from = out.size();
  // For ESC [ M F C the tune is "FC"; the "M" put back gives "MFC", which the loop below turns
  // into "MBC". After ESC [ N the same "F" stays a note.
  if (a.form == 'M' && !tune.empty() && mode_letter(upper(uint8_t(tune[0])))) out += 'M';
  out += tune;
  // Every M is a mode item: the next letter after blanks says which. MF becomes MB.
  for (size_t i = from; i < out.size(); ++i) {
    if (upper(uint8_t(out[i])) != 'M') continue;
    size_t j = i + 1;
    while (j < out.size() && out[j] == ' ') ++j;
    if (j < out.size() && upper(uint8_t(out[j])) == 'F') out[j] = 'B';
  }
  return out;
}

void install_ansi_music(Terminal& t, MultimediaModule& mm) {
  auto owned = std::make_unique<AnsiMusicModule>();
  AnsiMusicModule* am = owned.get();
  // The hook keeps the raw pointer, so the module must stay in t.modules for as long as the hook
  // can be called.
  t.modules.push_back(std::move(owned));
  t.hooks.escape_offer = [am, &mm](Terminal& t, uint8_t c) {
    if (am->replaying) return false;
    switch (ansi_music_step(am->collector, t.state.escape_state, c)) {
      case AnsiMusicStep::not_taken:
        return false;
      case AnsiMusicStep::taken:
        return true;
      case AnsiMusicStep::complete: {
        // The tune is taken out and the collector reset before playing, so the next sequence
        // starts from idle.
        AnsiMusicCollector done = std::move(am->collector);
        am->collector = AnsiMusicCollector{};
        t.state.escape_state.count = 0;  // the sequence ends with its tune
        play(t, mm, done);
        return true;
      }
      case AnsiMusicStep::abandoned:
        replay(t, *am, c);
        return true;
    }
    return false;
  };
}

}  // namespace korvel
