// The escape-sequence parser on its own: what each sequence decides, and how long
// sequences that are not understood are swallowed.
#include "korvel/core/escape_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

struct EscapeResult : EscapeArguments {
  EscapeAction action = EscapeAction::kContinue;
};

// Runs the characters after ESC; returns the result of the last one and how many were taken.
EscapeResult run(EscapeState& e, std::string_view after_esc, size_t* taken = nullptr) {
  start_escape(e);
  EscapeResult r;
  size_t i = 0;
  for (; i < after_esc.size(); ++i) {
    r.action = escape_step(e, uint8_t(after_esc[i]), r);
    if (e.count == 0) break;
  }
  if (taken) *taken = i + (i < after_esc.size() ? 1 : 0);
  return r;
}

TEST(KorvelEscapeParser, FinalCharactersAndTheirNumbers) {
  struct Case {
    const char* seq;
    EscapeAction action;
    int16_t n, row;
  } cases[] = {
      {"[A", EscapeAction::kCursorUp, 1, 0},
      {"[5A", EscapeAction::kCursorUp, 5, 0},
      {"[12B", EscapeAction::kCursorDown, 12, 0},
      {"[3C", EscapeAction::kCursorForward, 3, 0},
      {"[D", EscapeAction::kCursorBack, 1, 0},
      {"[H", EscapeAction::kCursorPosition, 1, 1},
      {"[5H", EscapeAction::kCursorPosition, 1, 5},
      {"[5;10H", EscapeAction::kCursorPosition, 10, 5},
      {"[5;10f", EscapeAction::kCursorPosition, 10, 5},
      {"[;7H", EscapeAction::kCursorPosition, 1, 7},
      {"[2J", EscapeAction::kClearScreen, 0, 0},
      {"[J", EscapeAction::kClearScreen, 0, 0},
      {"[K", EscapeAction::kClearToEndOfLine, 0, 0},
      {"[s", EscapeAction::kSavePosition, 0, 0},
      {"[u", EscapeAction::kRestorePosition, 0, 0},
      {"[2.6A", EscapeAction::kCursorUp, 3, 0},
      {"[999999B", EscapeAction::kCursorDown, 32767, 0},
      {"[99999999B", EscapeAction::kDropped, 0, 0},  // the B comes after the limit
      {"[7xB", EscapeAction::kCursorDown, 7, 0},
  };
  for (const Case& c : cases) {
    EscapeState e;
    EscapeResult r = run(e, c.seq);
    EXPECT_EQ(r.action, c.action) << c.seq;
    EXPECT_EQ(r.n, c.n) << c.seq;
    if (c.action == EscapeAction::kCursorPosition) {
      EXPECT_EQ(r.row, c.row) << c.seq;
    }
    EXPECT_EQ(e.count, 0) << c.seq;
  }
}

TEST(KorvelEscapeParser, ColourValuesTakeTheLastFieldFromTheParameterText) {
  struct Case {
    const char* seq;
    std::vector<int16_t> values;
  } cases[] = {
      {"[m", {0}},
      {"[0m", {0}},
      {"[1;31m", {1, 31}},
      {"[1;5;44m", {1, 5, 44}},
      {"[1;5;4;4m", {1, 5, 4}},  // a third ";" is part of the text: "4;4" reads as 4
  };
  for (const Case& c : cases) {
    EscapeState e;
    EscapeResult r = run(e, c.seq);
    ASSERT_EQ(r.action, EscapeAction::kSelectGraphicRendition) << c.seq;
    EXPECT_EQ(std::vector<int16_t>(r.values.begin(), r.values.begin() + r.value_count), c.values)
        << c.seq;
  }
}

TEST(KorvelEscapeParser, UnknownSequencesAreSwallowedUpToTheLimit) {
  struct Case {
    std::string seq;
    size_t taken;  // characters after ESC that the sequence consumed
    EscapeAction last;
  } cases[] = {
      {"x", 1, EscapeAction::kDropped},                // not "[": both swallowed
      {"[?7hello world", 10, EscapeAction::kDropped},  // ten characters after ESC
      {"[?7h Hi", 6, EscapeAction::kCursorPosition},   // the H of a word ends it
      {std::string("[\x1b[2J"), 5, EscapeAction::kClearScreen},
  };
  for (const Case& c : cases) {
    EscapeState e;
    size_t taken = 0;
    EscapeResult r = run(e, c.seq, &taken);
    EXPECT_EQ(taken, c.taken) << c.seq;
    EXPECT_EQ(r.action, c.last) << c.seq;
    EXPECT_EQ(e.count, 0) << c.seq;
  }
}

TEST(KorvelEscapeParser, SequencesMaySplitAnywhere) {
  EscapeState e;
  EscapeArguments r;
  start_escape(e);
  EXPECT_EQ(escape_step(e, '[', r), EscapeAction::kContinue);
  EXPECT_EQ(escape_step(e, '1', r), EscapeAction::kContinue);
  EXPECT_EQ(escape_step(e, '2', r), EscapeAction::kContinue);
  EXPECT_EQ(escape_step(e, ';', r), EscapeAction::kContinue);
  EXPECT_EQ(escape_step(e, 'H', r), EscapeAction::kCursorPosition);
  EXPECT_EQ(r.row, 12);
  EXPECT_EQ(r.n, 1);
}

}  // namespace
}  // namespace korvel
