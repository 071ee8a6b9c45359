#include "korvel/core/escape_parser.h"

#include "korvel/core/numbers.h"

namespace korvel {

void start_escape(EscapeState& e) {
  e.count = 1;
  e.parameter_text.clear();
  e.field_count = 1;
  e.first_number = 0;
}

EscapeResult escape_step(EscapeState& e, uint8_t c) {
  EscapeResult r;
  auto end = [&](EscapeAction a) {
    e.count = 0;
    r.action = a;
    return r;
  };
  ++e.count;
  if (e.count == 2) return c == '[' ? r : end(EscapeAction::kDropped);
  if (e.count > kEscapeCountLimit) return end(EscapeAction::kDropped);

  bool moves = c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'H' || c == 'f';
  if (moves && e.parameter_text.empty()) e.parameter_text = "1";
  auto value = [&] { return to_int16(numeric_value(e.parameter_text)); };

  switch (c) {
    case 'A':
      r.n = value();
      return end(EscapeAction::kCursorUp);
    case 'B':
      r.n = value();
      return end(EscapeAction::kCursorDown);
    case 'C':
      r.n = value();
      return end(EscapeAction::kCursorForward);
    case 'D':
      r.n = value();
      return end(EscapeAction::kCursorBack);
    case 's':
      return end(EscapeAction::kSavePosition);
    case 'u':
      return end(EscapeAction::kRestorePosition);
    case 'H':
    case 'f':
      // A lone number is the row: ESC [ 5 H goes to row 5, column 1.
      if (e.first_number == 0) {
        e.first_number = value();
        e.parameter_text = "1";
      }
      r.row = e.first_number;
      r.n = value();
      return end(EscapeAction::kCursorPosition);
    case 'J':
      return end(EscapeAction::kClearScreen);
    case 'K':
      return end(EscapeAction::kClearToEndOfLine);
    case 'm':
      r.value_count = e.field_count;
      for (int16_t i = 1; i <= e.field_count; ++i) {
        int16_t v = i == e.field_count ? value() : i == 1 ? e.first_number : e.second_number;
        r.values[size_t(i - 1)] = v;
      }
      return end(EscapeAction::kSelectGraphicRendition);
    case ';':
      if (e.field_count == 1) {
        e.first_number = value();
        e.field_count = 2;
        e.parameter_text.clear();
        return r;
      }
      if (e.field_count == 2) {
        e.second_number = value();
        e.field_count = 3;
        e.parameter_text.clear();
        return r;
      }
      break;
    default:
      break;
  }
  e.parameter_text.push_back(char(c));
  return r;
}

}  // namespace korvel
