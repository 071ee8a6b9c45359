/*
 * Parses colour, cursor and clearing sequences, keeping its place in EscapeState between calls.
 * start_escape opens a sequence, and escape_step takes one character at a time until an action
 * ends it and sets count to 0. whole_colour_sequence recognises a complete colour sequence in a
 * buffer and leaves the same state behind.
 */
#include "korvel/core/escape_parser.h"

#include "korvel/core/numbers.h"

namespace korvel {

namespace {
// The numeric value of the parameter text; plain digits, by far the most common, are read
// directly.
int16_t parameter_value(const std::string& text) {
  // Four digits give at most 9999, which fits 16 bits, so no range check is needed. Empty, longer
  // or non-digit text goes to numeric_value.
  if (!text.empty() && text.size() <= 4) {
    int v = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return to_int16(numeric_value(text));
      v = v * 10 + (c - '0');
    }
    return int16_t(v);
  }
  return to_int16(numeric_value(text));
}
}  // namespace

void start_escape(EscapeState& e) {
  e.count = 1;
  e.parameter_text.clear();
  e.field_count = 1;
  e.first_number = 0;
}

EscapeAction escape_step(EscapeState& e, uint8_t c, EscapeArguments& r) {
  ++e.count;
  if (e.count == 2) {
    if (c == '[') return EscapeAction::kContinue;
    e.count = 0;
    return EscapeAction::kDropped;
  }
  // ESC itself is counted as 1, so the character that would bring the count to 11 is dropped
  // together with the sequence.
  if (e.count > kEscapeCountLimit) {
    e.count = 0;
    return EscapeAction::kDropped;
  }
  if (c >= '0' && c <= '9') {  // the common case: part of a number
    e.parameter_text.push_back(char(c));
    return EscapeAction::kContinue;
  }
  auto end = [&](EscapeAction a) {
    e.count = 0;
    return a;
  };

  bool moves = c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'H' || c == 'f';
  // A movement without a number means one step, so ESC [ A goes up one row.
  if (moves && e.parameter_text.empty()) e.parameter_text = "1";
  auto value = [&] { return parameter_value(e.parameter_text); };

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
      // Earlier fields were stored at each ";", while the last is still text. ESC [ 1;33;44 m
      // takes 1 and 33 from the stored numbers and 44 from the text, and with its ten characters
      // just fits the limit.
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
        return EscapeAction::kContinue;
      }
      if (e.field_count == 2) {
        e.second_number = value();
        e.field_count = 3;
        e.parameter_text.clear();
        return EscapeAction::kContinue;
      }
      break;
    default:
      break;
  }
  // An unknown character, or a third ";", joins the parameter text, and the sequence stays open
  // until a final character or the limit.
  e.parameter_text.push_back(char(c));
  return EscapeAction::kContinue;
}

size_t whole_colour_sequence(EscapeState& e, const uint8_t* text, size_t n, EscapeArguments& r) {
  if (n < 4 || text[0] != 27 || text[1] != '[') return 0;
  // Capping the scan at ten characters also limits a number to eight digits, so v cannot overflow
  // before the digit count is checked.
  size_t end = n < size_t(kEscapeCountLimit) ? n : size_t(kEscapeCountLimit);
  std::array<int16_t, 3> values{};
  int16_t fields = 0;
  size_t i = 2, digits_from = 2;
  while (true) {
    int v = 0;
    digits_from = i;
    while (i < end && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
    size_t digits = i - digits_from;
    if (digits == 0 || digits > 4 || i >= end) return 0;
    values[size_t(fields++)] = int16_t(v);
    if (text[i] == 'm') break;
    if (text[i] != ';' || fields == 3) return 0;
    ++i;
  }
  // What the sequence leaves behind, as escape_step leaves it.
  e.count = 0;
  e.parameter_text.assign(reinterpret_cast<const char*>(text + digits_from), i - digits_from);
  e.field_count = fields;
  // With a single field this is 0, as start_escape sets it; second_number keeps its old value
  // unless there are three fields, because start_escape does not reset it.
  e.first_number = fields >= 2 ? values[0] : 0;
  if (fields == 3) e.second_number = values[1];
  r.values = values;
  r.value_count = fields;
  return i + 1;
}

}  // namespace korvel
