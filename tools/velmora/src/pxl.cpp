/*
 * Judges PXL command bodies and sorts out lines that mix them with plain text. filter_talk_line()
 * cuts a line with split_line(), sends every command piece through check_body(), charges its
 * hold_seconds() against a budget for the line, and joins what remains back together. Parsing and
 * the final test for a clean run are left to formats, so this code adds only its own limits on
 * top. No function keeps state between calls.
 */
#include "tools/velmora/src/pxl.h"

#include <cctype>

namespace velmora::pxl {
namespace {

// The receiving terminal may have 25 or 43 rows; direct text beyond row 25
// would be ignored on the smaller screen, so it is judged on that one.
constexpr int kReceiverRows = 25;

}  // namespace

bool check_music(std::string_view music) {
  formats::PxlCommand cmd;
  cmd.action = formats::PxlAction::music;
  cmd.text = music;
  return formats::pxl_runs_cleanly(cmd);
}

bool is_music(std::string_view body) {
  return !body.empty() && std::toupper(static_cast<unsigned char>(body[0])) == 'M';
}

Verdict check_body(std::string_view body) {
  if (body.empty()) return Verdict::empty;
  if (body.size() > kMaxBody) return Verdict::too_long;
  for (char ch : body) {
    auto u = static_cast<unsigned char>(ch);
    if (u < 32 || u > 126 || ch == '*') return Verdict::bad_character;
  }
  // Sound commands are turned away before parsing, so even a well-formed B body gets sound_data
  // and not ok. Reading body[0] is possible here because the empty case has already returned.
  if (std::toupper(static_cast<unsigned char>(body[0])) == 'B') return Verdict::sound_data;
  const formats::PxlCommand cmd = formats::parse_pxl_body(body, kReceiverRows);
  if (cmd.action == formats::PxlAction::none) return Verdict::ignored;
  if (!formats::pxl_runs_cleanly(cmd)) {
    return cmd.action == formats::PxlAction::music ? Verdict::bad_music : Verdict::out_of_range;
  }
  return Verdict::ok;
}

double hold_seconds(std::string_view body) {
  return formats::pxl_hold_seconds(formats::parse_pxl_body(body, kReceiverRows));
}

std::string_view verdict_text(Verdict v) {
  switch (v) {
    case Verdict::ok:
      return "ok";
    case Verdict::empty:
      return "empty command";
    case Verdict::too_long:
      return "command longer than 28 characters";
    case Verdict::bad_character:
      return "control character or terminator inside a command";
    case Verdict::ignored:
      return "unknown command, wrong number of fields or value out of range";
    case Verdict::out_of_range:
      return "value the terminal cannot draw or sound";
    case Verdict::bad_music:
      return "music string cannot be played";
    case Verdict::sound_data:
      return "voice commands are not allowed";
    case Verdict::too_much_hold:
      return "tones and waits longer than 3 seconds in one line";
  }
  return "?";
}

std::string frame(std::string_view body) {
  std::string out;
  out.reserve(body.size() + 3);
  out += kIntroducer;
  out += body;
  out += "\r\n";
  return out;
}

std::vector<Piece> split_line(std::string_view line) {
  std::vector<Piece> pieces;
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == kIntroducer) {
      std::size_t end = line.find('*', pos + 1);
      std::size_t stop = end == std::string_view::npos ? line.size() : end;
      pieces.push_back({true, std::string(line.substr(pos + 1, stop - pos - 1))});
      // Both branches move pos forward, so the loop ends. "Hi", ASCII 31, "X*yo" gives the text
      // "Hi", the command "X" and the text "yo"; ASCII 31 directly followed by "*" gives a command
      // with an empty body.
      pos = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      std::size_t next = line.find(kIntroducer, pos);
      std::size_t stop = next == std::string_view::npos ? line.size() : next;
      pieces.push_back({false, std::string(line.substr(pos, stop - pos))});
      pos = stop;
    }
  }
  return pieces;
}

TalkLine filter_talk_line(std::string_view line) {
  TalkLine out;
  double held = 0;
  for (auto& piece : split_line(line)) {
    if (!piece.command) {
      out.said += piece.text;
      continue;
    }
    Verdict v = check_body(piece.text);
    if (v == Verdict::ok) {
      const double hold = hold_seconds(piece.text);
      // A command refused here uses none of the budget, so a later, shorter one may still fit: of
      // holds of 2, 1.5 and 1 seconds the first passes, the second is refused at 3.5, and the
      // third is accepted at exactly 3.
      if (held + hold > kMaxHoldPerLine) {
        v = Verdict::too_much_hold;
      } else {
        held += hold;
      }
    }
    if (v == Verdict::ok) {
      out.said += kIntroducer + piece.text + "*";
    } else if (v != Verdict::empty) {
      out.dropped = std::string(verdict_text(v));
    }
  }
  return out;
}

}  // namespace velmora::pxl
