#include "korvel/core/character_processor.h"

#include <algorithm>

#include "korvel/core/escape_parser.h"
#include "korvel/core/screen.h"
#include "korvel/core/select_graphic_rendition.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {

constexpr uint8_t kNul = 0;
constexpr uint8_t kFrameStart = 4;
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kUp = 11;
constexpr uint8_t kRight = 12;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kTurnSignal = 26;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kPxlIntroducer = 31;

// Callers add in int and narrow here, so a row of 32767 plus 1 stays 32767 instead of turning
// negative.
int16_t clamp16(int v) {
  return int16_t(std::clamp(v, -32768, 32767));
}

// Movements leave the switch by break and share the fix_up at the end, so a large move wraps only
// once: from column 10, ESC [ 500 C gives 510, which becomes column 1 of the next row. Clearing
// and colour actions return early and skip that step.
void escape_character(Terminal& t, uint8_t c) {
  TerminalState& s = t.state;
  EscapeArguments r;
  switch (escape_step(s.escape_state, c, r)) {
    case EscapeAction::kContinue:
    case EscapeAction::kDropped:
      return;
    case EscapeAction::kCursorUp:
      s.cursor_row = clamp16(s.cursor_row - r.n);
      break;
    case EscapeAction::kCursorDown:
      s.cursor_row = clamp16(s.cursor_row + r.n);
      break;
    case EscapeAction::kCursorForward:
      s.cursor_col = clamp16(s.cursor_col + r.n);
      break;
    case EscapeAction::kCursorBack:
      s.cursor_col = clamp16(s.cursor_col - r.n);
      break;
    case EscapeAction::kSavePosition:
      s.saved_row = s.cursor_row;
      s.saved_col = s.cursor_col;
      break;
    case EscapeAction::kRestorePosition:
      s.cursor_row = s.saved_row;
      s.cursor_col = s.saved_col;
      break;
    case EscapeAction::kCursorPosition:
      s.cursor_row = r.row;
      s.cursor_col = r.n;
      break;
    case EscapeAction::kClearScreen:
      clear_screen(t);
      return;
    case EscapeAction::kClearToEndOfLine:
      clear_to_end_of_line(t);
      return;
    case EscapeAction::kSelectGraphicRendition:
      select_graphic_rendition(s, std::span<const int16_t>(r.values.data(), size_t(r.value_count)));
      apply_colours(t);
      return;
  }
  fix_up(t);
}

// A character of the escape sequence in progress: offered first to the module that may
// take it, then to the parser.
void escape_continue(Terminal& t, uint8_t c) {
  if (t.hooks.escape_offer && t.hooks.escape_offer(t, c)) return;
  if (!escape_digit(t.state.escape_state, c)) escape_character(t, c);
}

void display_character(Terminal& t, uint8_t c) {
  TerminalState& s = t.state;
  if (s.screen_mode == kGraphicsScreen) {
    GraphicsCursorMemory& g = s.graphics_cursor;
    if (g.row == s.cursor_row && g.col == s.cursor_col) {
      g.character = c;
      g.colour = s.text_colour;
    }
    if (t.hooks.graphics_text)
      t.hooks.graphics_text(t, c);
    else
      t.m.text().put(s.cursor_row, s.cursor_col, c, t.m.text().attribute());
  } else {
    t.m.text().put(s.cursor_row, s.cursor_col, c, t.m.text().attribute());
  }
  t.screen_line_store.line(s.cursor_row)[size_t(s.cursor_col - 1)] = char(c);
  ++s.cursor_col;
  fix_up(t);
}

// How many characters from `pos` on are plain text for the text screen: no control
// character, no sequence or PXL command in progress, the cursor inside the terminal area,
// and no further than the end of the cursor's row. Such a run is drawn in one piece, with
// the same cells, stored line and cursor as one character after another would leave.
size_t plain_run(const Terminal& t, const std::string& text, size_t pos) {
  const TerminalState& s = t.state;
  if (s.escape_state.count != 0 || s.swallow_line_end || s.pxl_collector.count != 0 ||
      s.screen_mode == kGraphicsScreen || s.cursor_row < 1 || s.cursor_row > s.screen_rows - 1 ||
      s.cursor_row > ScreenLineStore::kLines || s.cursor_col < 1 || s.cursor_col > 80)
    return 0;
  size_t end = std::min(text.size(), pos + size_t(81 - s.cursor_col));
  size_t i = pos;
  while (i < end && uint8_t(text[i]) >= 32) ++i;
  return i - pos;
}

// Needs a run measured by plain_run at the present cursor, since nothing here checks row, column
// or length again. A run that fills the row leaves the column at 81, and fix_up then moves to the
// next row.
void write_plain_run(Terminal& t, const uint8_t* chars, size_t n) {
  TerminalState& s = t.state;
  s.download_go = 0;
  t.m.text().put_run(s.cursor_row, s.cursor_col, chars, n, t.m.text().attribute());
  std::copy_n(chars, n, t.screen_line_store.line(s.cursor_row).begin() + (s.cursor_col - 1));
  s.cursor_col = int16_t(s.cursor_col + int(n));
  fix_up(t);
}

}  // namespace

// The column is settled first because its wrap changes the row. With 25 screen rows, column 0 of
// row 1 becomes column 80 of row 0 and then row 24, while column 81 of row 24 becomes column 1 of
// row 25 and returns true.
bool fix_up_position(int16_t& row, int16_t& col, int16_t screen_rows) {
  if (col < 1) {
    col = 80;
    row = clamp16(row - 1);
  }
  if (col > 80) {
    col = 1;
    row = clamp16(row + 1);
  }
  if (row < 1) row = int16_t(screen_rows - 1);
  return row > screen_rows - 1;
}

void fix_up(Terminal& t) {
  TerminalState& s = t.state;
  if (fix_up_position(s.cursor_row, s.cursor_col, s.screen_rows))
    scroll_up(t);  // also puts the cursor
  else
    put_cursor(t);
}

void process_character(Terminal& t, uint8_t c) {
  TerminalState& s = t.state;
  if (c == kNul) return;
  if (s.swallow_line_end) {
    if (c == kCarriageReturn || c == kLineFeed) return;
    s.swallow_line_end = 0;
  }
  if (c == kFrameStart && s.download_state > kDownloadAwaitingReply && t.hooks.download_frame) {
    t.hooks.download_frame(t);
    return;
  }
  if (c == kTurnSignal && s.download_state > kDownloadIdle) {
    if (s.download_state == kDownloadCancelled)
      s.download_state = kDownloadIdle;
    else
      s.download_go = 1;
    return;
  }
  s.download_go = 0;
  if (s.escape_state.count > 0) {
    escape_continue(t, c);
    return;
  }
  if ((s.pxl_collector.count > 0 || (c == kPxlIntroducer && s.multimedia_mode != 0)) &&
      t.hooks.pxl_framing) {
    t.hooks.pxl_framing(t, c);
    return;
  }
  switch (c) {
    case kEsc:
      start_escape(s.escape_state);
      return;
    case kCarriageReturn:
      s.cursor_col = 1;
      break;
    case kRight:
      ++s.cursor_col;
      break;
    case kUp:
      --s.cursor_row;
      break;
    case kLineFeed:
      ++s.cursor_row;
      break;
    case kBackspace:
      --s.cursor_col;
      break;
    case kBell:
      line_bell(t);
      return;
    default:
      display_character(t, c);
      return;
  }
  fix_up(t);
}

void receive_poll(Terminal& t) {
  ReceivedText& r = t.received;
  std::string transfer;  // received text that a transfer the far end started takes
  // Bytes left from an earlier read (a command started inside it polls again) are older
  // than anything still in the buffer, so they go first.
  if (r.pos >= r.text.size()) {
    int16_t waiting = t.serial.count();
    if (waiting <= 0) return;
    r.text = t.serial.read(waiting);
    r.pos = 0;
    if (t.hooks.transfer_watch) {
      size_t at = t.hooks.transfer_watch(t, r.text);
      if (at != std::string::npos && at <= r.text.size()) {
        transfer = r.text.substr(at);
        r.text.resize(at);
      }
    }
    if (t.state.capture_on == 1 && t.hooks.capture_write) t.hooks.capture_write(t, r.text);
  }
  TerminalState& s = t.state;
  while (r.pos < r.text.size()) {
    uint8_t c = uint8_t(r.text[r.pos]);
    if (s.escape_state.count > 0 && c >= 32) {
      // Inside a sequence a printable character only goes to the sequence (and ends a wait
      // for a line end or a download's go-ahead), as process_character would do.
      ++r.pos;
      s.swallow_line_end = 0;
      s.download_go = 0;
      escape_continue(t, c);
      continue;
    }
    if (c == kEsc && s.escape_state.count == 0 && s.pxl_collector.count == 0) {
      // A whole colour sequence, the commonest of all, in one step.
      EscapeArguments a;
      const uint8_t* at = reinterpret_cast<const uint8_t*>(r.text.data()) + r.pos;
      if (size_t n = whole_colour_sequence(s.escape_state, at, r.text.size() - r.pos, a)) {
        r.pos += n;
        s.swallow_line_end = 0;
        s.download_go = 0;
        select_graphic_rendition(s,
                                 std::span<const int16_t>(a.values.data(), size_t(a.value_count)));
        apply_colours(t);
        continue;
      }
    }
    if (size_t n = plain_run(t, r.text, r.pos)) {
      const uint8_t* run = reinterpret_cast<const uint8_t*>(r.text.data()) + r.pos;
      r.pos += n;
      write_plain_run(t, run, n);
    } else {
      ++r.pos;
      process_character(t, c);
    }
  }
  if (!transfer.empty() && t.hooks.transfer_start) t.hooks.transfer_start(t, transfer);
}

// Escape sequences and control characters act here as they do in received text, but the text never
// enters t.received, so bytes waiting there keep their place.
void show_text_locally(Terminal& t, std::string_view text) {
  for (char c : text) process_character(t, uint8_t(c));
  if (t.state.capture_on == 1 && t.hooks.capture_write) t.hooks.capture_write(t, text);
}

// The cast to uint8_t keeps byte 255 apart from the -1 that means nothing waits.
int take_received_byte(Terminal& t) {
  ReceivedText& r = t.received;
  if (r.pos < r.text.size()) return uint8_t(r.text[r.pos++]);
  if (t.serial.count() <= 0) return -1;
  std::string one = t.serial.read(1);
  return one.empty() ? -1 : uint8_t(one[0]);
}

}  // namespace korvel
