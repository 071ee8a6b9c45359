#pragma once
// The terminal state: the process-wide values that every part of the terminal shares, with
// their start values. Integers are 16-bit signed; texts are byte strings in code page 437.
#include <cstdint>
#include <limits>
#include <string>

#include "korvel/serial/serial_driver.h"  // kTrue, kFalse

namespace korvel {

// The escape-sequence parser of the incoming stream (ESC "[" parameters final).
struct EscapeState {
  int16_t count = 0;           // 0 idle, 1 after ESC, then one more per character
  std::string parameter_text;  // characters collected since the last ";"
  int16_t field_count = 1;     // 1..3: the parameter now being collected
  int16_t first_number = 0;    // value taken at the first ";"
  int16_t second_number = 0;   // value taken at the second ";"
};

// PXL command framing of the incoming stream (after ASCII 31).
struct PxlCollector {
  int16_t count = 0;  // 0 idle, 1 right after the introducer, then one more per character
  std::string body;   // the command body collected so far (at most 28 characters kept)
};

// Where the blinking text cursor of the graphics screen was last drawn, and what was there.
struct GraphicsCursorMemory {
  int16_t row = 1, col = 1;
  uint8_t character = ' ';
  int16_t colour = 7;
  int16_t blink_phase = 0;  // 0 or 1
};

// `screen_mode`: the text screen, the 640x350 graphics screen of the pictures, and the
// 640x480 screen of the opening pictures.
inline constexpr int16_t kTextScreen = 0, kGraphicsScreen = 9, kOpeningScreen = 12;

// `download_state` of the background download: a request due at the next turn signal
// (start, next block, done), the same request sent with its reply awaited (the due state
// plus kDownloadAwaitingReply; each reply's frame is read in that state), and cancelled (a
// frame still coming is read and dropped, the next turn signal ends it).
inline constexpr int16_t kDownloadIdle = 0;
inline constexpr int16_t kDownloadStartDue = 1, kDownloadBlockDue = 2, kDownloadDoneDue = 3;
inline constexpr int16_t kDownloadAwaitingReply = 10;
inline constexpr int16_t kDownloadStartSent = 11, kDownloadBlockSent = 12, kDownloadDoneSent = 13;
inline constexpr int16_t kDownloadCancelled = 14;

struct TerminalState {
  int16_t screen_rows = 25;           // 25 or 43; the last row is the status line
  int16_t screen_mode = kTextScreen;  // kTextScreen, kGraphicsScreen or kOpeningScreen
  int16_t multimedia_mode = 3;        // 0 off, 1 sound only, 2 graphics only, 3 both
  int16_t system_type = 0;            // 0 Velmora, 1 BIX; never saved
  int16_t cursor_row = 1;             // where received text is written, 1-based
  int16_t cursor_col = 1;
  int16_t text_colour = 7;  // 0..15, plus 16 when blinking
  int16_t back_colour = 1;  // 0..7
  int16_t bold_on = 0;
  int16_t ansi_fore = 7;  // last colour numbers of the colour sequences, 0..7
  int16_t ansi_back = 1;
  int16_t capture_on = 0;
  int16_t text_send_on = 0;
  int16_t send_pacing = 0;  // -2 screen only, -1 line feed added, 0 none, 1..9 s a line
  int16_t edit_line_on = 0;
  std::string edit_buffer;
  int16_t edit_length = 0;
  int16_t download_state = kDownloadIdle;  // kDownloadIdle .. kDownloadCancelled
  int16_t download_go = 0;                 // set by a turn signal, consumed by the main loop
  int16_t download_countdown = 0;
  int16_t view_back_page = 0;   // 0 live screen, 1..5 scroll-back page shown
  int16_t blink_period = 1024;  // main-loop turns between graphics cursor blinks, 2..16384
  int16_t blink_counter = 0;
  double blink_clock = -1;        // clock time up to which the real clock's turns are counted
  int16_t carrier_seen = kFalse;  // last carrier reading: kTrue present, kFalse absent
  int16_t port_retry_count = 0;   // port changes tried by the error handler, never reset
  std::string key_text;           // the key just read: one character, or NUL + scan code
  EscapeState escape_state;
  int16_t saved_row = 1, saved_col = 1;
  PxlCollector pxl_collector;
  int16_t swallow_line_end = 0;  // set after a PXL command: following CR and LF are dropped
  GraphicsCursorMemory graphics_cursor;
};

// Texts built once at start-up.
inline constexpr char kEscape = 27;
inline const std::string kHotPrefix(10, kEscape);  // prefix of the service's menu commands
inline constexpr std::string_view kStatusOnlineText =
    "ALT Q - quit   ALT H - help   ALT S - snapshot   ALT C - capture";
inline constexpr std::string_view kStatusOfflineText =
    "Shift F1 - Direct Connection          ALT H - Help           ALT I - Information";

}  // namespace korvel
