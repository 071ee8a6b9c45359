/*
 * Turns a PXL command body into an action with its operands, then answers questions about that
 * result. parse_pxl_body tries the sound forms first, then W and X, and cuts what remains into
 * numeric fields, which choose matches by letter and count. A refused body is not reported
 * separately: its action is simply none. The mode, error and hold functions at the end work from
 * the parsed action and keep no state, so their order among themselves does not matter.
 */
#include "formats/pxl.h"

#include <cctype>
#include <string>

#include "formats/music.h"
#include "formats/numbers.h"

namespace formats {

namespace {

bool is_separator(char c) {
  return c == ' ' || c == ',' || c == '/';
}

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// A voice file name that is safe to hand to the outside player: a plain DOS name of up
// to eight letters, digits, "_" or "-", with an optional extension of up to three.
bool plain_file_name(std::string_view name) {
  size_t dot = name.find('.');
  // Without a dot, find gives npos and substr takes the whole name as the stem.
  std::string_view stem = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  auto plain = [](std::string_view part, size_t max) {
    if (part.size() > max) return false;
    for (char c : part) {
      // A second dot is refused here, since ext keeps everything after the first one: "A.B.C"
      // leaves "B.C" to check.
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    }
    return true;
  };
  return !stem.empty() && plain(stem, 8) && plain(ext, 3) &&
         (dot == std::string_view::npos || !ext.empty());
}

// The sound forms; true when the body was one of them (whatever its outcome).
bool parse_sound(std::string_view body, PxlCommand& cmd) {
  // Needs a body that is not empty; parse_pxl_body returns before the call otherwise.
  const char letter = upper(body[0]);
  // Must stay ahead of the general M branch, which would take "MX1" as the music string "X1".
  if (body.size() == 3 && letter == 'M' && upper(body[1]) == 'X' &&
      (body[2] == '1' || body[2] == '2')) {
    cmd.action = PxlAction::tune;
    cmd.text = body[2] == '1' ? kTune1 : kTune2;
    return true;
  }
  if (letter == 'M') {
    cmd.action = PxlAction::music;
    cmd.text = body.substr(1);
    return true;
  }
  if (letter == 'B') {
    // True with the action still none: the letter B belongs to the sound forms, so a bad B body
    // must not go on to the numeric fields.
    if (body.size() < 3) return true;
    const char kind = upper(body[1]);
    if (kind == 'P' && plain_file_name(body.substr(2))) {
      cmd.action = PxlAction::voice_play;
      cmd.text = body.substr(2);
    } else if (kind == 'R') {
      double bytes = numeric_value(body.substr(2));
      // The range is tested on the value as read, so 7999.6 is refused although it would round to
      // 8000.
      if (bytes >= 8000 && bytes <= 10000) {
        cmd.action = PxlAction::voice_receive;
        cmd.whole[0] = to_int16(bytes);
        cmd.real[0] = bytes;
      }
    }
    return true;
  }
  return false;
}

// Chooses the numeric command by letter and field count and applies its checks.
PxlAction choose(char letter, int fields, const PxlCommand& cmd, int screen_rows) {
  const auto& w = cmd.whole;
  const auto& r = cmd.real;
  switch (letter) {
    case 'S':
      if (fields != 2) return PxlAction::none;
      // Tested after rounding: 36.5 becomes 36 and is refused, 36.6 becomes 37 and passes.
      // Negative ticks pass as a tone here and are caught by pxl_runs_cleanly.
      return (w[0] > 36 && w[0] < 10000 && w[1] < 100) ? PxlAction::tone : PxlAction::none;
    case 'A':
      if (fields != 6) return PxlAction::none;
      // Angles are compared unrounded, so an end of 360.4 is refused although it rounds to 360.
      return (0 <= r[4] && r[4] <= r[5] && r[5] <= 360) ? PxlAction::arc : PxlAction::none;
    case 'C':
      return fields == 4 ? PxlAction::circle : PxlAction::none;
    case 'D':
      if (fields != 3) return PxlAction::none;
      return (w[0] >= 0 && w[0] <= 15 && w[1] >= 1 && w[1] <= screen_rows && w[2] >= 1 &&
              w[2] <= 80)
                 ? PxlAction::direct_text
                 : PxlAction::none;
    case 'E':
      return fields == 5 ? PxlAction::ellipse : PxlAction::none;
    case 'F':
      return fields == 4 ? PxlAction::fill : PxlAction::none;
    case 'L':
      return fields == 5 ? PxlAction::line : PxlAction::none;
    case 'P':
      return fields == 3 ? PxlAction::point : PxlAction::none;
    case 'R':
      return fields == 5 ? PxlAction::rectangle : PxlAction::none;
    case 'T':
      return fields == 7 ? PxlAction::triangle : PxlAction::none;
    case 'V':
      if (fields == 1) return w[0] == 1 ? PxlAction::view_whole : PxlAction::none;
      if (fields == 5) {
        if (w[0] == 1) return PxlAction::view_whole;
        if (w[0] == 2) return PxlAction::view_window;
      }
      return PxlAction::none;
    default:
      return PxlAction::none;
  }
}

bool is_colour(int v) {
  return v >= 0 && v <= 15;
}

// A window whose corners, in either order, lie on the graphics screen.
bool window_on_screen(int x1, int y1, int x2, int y2) {
  auto inside = [](int v, int size) { return v >= 0 && v < size; };
  return inside(x1, kPxlScreenWidth) && inside(x2, kPxlScreenWidth) &&
         inside(y1, kPxlScreenHeight) && inside(y2, kPxlScreenHeight);
}

// Music reaches the player with kBackgroundPrefix in front, in whatever octave the
// strings before it left the player.
bool music_plays_from_any_octave(std::string_view music) {
  std::string full(kBackgroundPrefix);
  full += music;
  // One failing octave refuses the music: "B+" plays from octave 5 but goes past the highest note
  // from octave 6.
  for (int octave = 0; octave <= 6; ++octave) {
    if (!plays_in_background(full, octave)) return false;
  }
  return true;
}

}  // namespace

PxlCommand parse_pxl_body(std::string_view body, int screen_rows) {
  PxlCommand cmd;
  if (body.empty()) return cmd;
  if (parse_sound(body, cmd)) return cmd;

  const char letter = upper(body[0]);
  if (letter == 'W' || letter == 'X') {
    cmd.action = letter == 'W' ? PxlAction::wait : PxlAction::leave;
    return cmd;
  }
  // A lone letter such as "C" stops here instead of counting as one empty field.
  if (body.size() == 1) return cmd;

  // Cut into fields: every separator ends one, so there is one field more than there are
  // separators, and empty fields count.
  std::string_view rest = body.substr(1);
  int fields = 1;
  for (char c : rest) fields += is_separator(c) ? 1 : 0;
  // Has to come before the loop, which writes one entry per field into arrays of kMaxPxlFields.
  if (fields > kMaxPxlFields) return cmd;
  size_t start = 0;
  for (int f = 0; f < fields; ++f) {
    size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    // An empty field reads as 0. After a trailing separator, start equals rest.size(), which
    // substr still accepts and answers with an empty view.
    cmd.real[f] = numeric_value(rest.substr(start, end - start));
    cmd.whole[f] = to_int16(cmd.real[f]);
    start = end + 1;
  }
  // The arrays stay filled even when choose gives none, so callers must look at the action before
  // using the values.
  cmd.action = choose(letter, fields, cmd, screen_rows);
  return cmd;
}

PxlAction action_in_mode(PxlAction action, int multimedia_mode) {
  // A mode outside 0 to 3 turns sound and drawing off but still lets W and X through.
  const bool sound = multimedia_mode == 1 || multimedia_mode == 3;
  const bool graphics = multimedia_mode == 2 || multimedia_mode == 3;
  switch (action) {
    case PxlAction::none:
      return action;
    case PxlAction::tune:
    case PxlAction::music:
    case PxlAction::voice_play:
    case PxlAction::voice_receive:
    case PxlAction::tone:
      return sound ? action : PxlAction::none;
    case PxlAction::wait:
    case PxlAction::leave:
      return multimedia_mode != 0 ? action : PxlAction::none;
    // Whatever is not named above counts as a graphics command, so a new sound action has to be
    // added to the sound list.
    default:
      return graphics ? action : PxlAction::none;
  }
}

bool pxl_runs_cleanly(const PxlCommand& cmd) {
  const auto& w = cmd.whole;
  switch (cmd.action) {
    case PxlAction::none:
    case PxlAction::tune:
    case PxlAction::wait:
    case PxlAction::leave:
    case PxlAction::direct_text:
    case PxlAction::view_whole:
      return true;
    case PxlAction::music:
      return music_plays_from_any_octave(cmd.text);
    case PxlAction::voice_play:
    case PxlAction::voice_receive:
      return false;
    case PxlAction::tone:
      return w[1] >= 0;
    case PxlAction::arc:
    case PxlAction::circle:
      // Only the colour and the rounded radius are tested; the centre in w[1] and w[2] may lie off
      // the screen.
      return is_colour(w[0]) && w[3] >= 0;
    case PxlAction::ellipse:
      // The aspect is tested as a real, because -0.3 would round to 0 and slip through.
      return is_colour(w[0]) && w[3] >= 0 && cmd.real[4] >= 0;
    case PxlAction::fill:
      return is_colour(w[0]) && is_colour(w[3]);
    case PxlAction::line:
    case PxlAction::point:
    case PxlAction::rectangle:
    case PxlAction::triangle:
      return is_colour(w[0]);
    case PxlAction::view_window:
      return window_on_screen(w[1], w[2], w[3], w[4]);
  }
  // Reached only by a value that is none of the enumerators, since the switch names each of them.
  return false;
}

double pxl_hold_seconds(const PxlCommand& cmd) {
  switch (cmd.action) {
    case PxlAction::tone:
      // 18 ticks at about 18.2 a second hold for 0.99 s; a negative count gives 0 rather than a
      // negative hold.
      return cmd.whole[1] > 0 ? cmd.whole[1] / kClockTicksPerSecond : 0.0;
    case PxlAction::wait:
      return 1.0;
    default:
      return 0.0;
  }
}

}  // namespace formats
