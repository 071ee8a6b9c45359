#pragma once
// Where the terminal's other modules plug into the incoming stream, the main loop and the
// status line. Every hook is optional: an empty one means the module is not built in, and
// the terminal then behaves as described beside each hook.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace korvel {

struct Terminal;

struct Hooks {
  // Shown once at start-up before anything else (the two opening pictures). Empty: none.
  std::function<void(Terminal&)> opening_pictures;

  // PXL framing: offered every character while `pxl_collector.count` is above 0, or an
  // ASCII 31 while `multimedia_mode` is not 0; consumes it. Empty: the character is shown.
  std::function<void(Terminal&, uint8_t)> pxl_framing;

  // Offered each character of an escape sequence in progress before the escape parser
  // (ANSI music); returns true when it took the character. Empty: the parser has them all.
  std::function<bool(Terminal&, uint8_t)> escape_offer;

  // The background download's frame receiver: called with the ASCII 4 already consumed
  // while `download_state` is above kDownloadAwaitingReply. It reads the frame with
  // take_received_byte(); what it leaves goes on through the character processor. Empty: ASCII 4 is
  // shown.
  std::function<void(Terminal&)> download_frame;
  // The download's requests of the main loop, for the due states of `download_state`.
  std::function<void(Terminal&, int16_t state)> download_request;
  // The block count shown on the status line while a download runs.
  std::function<int32_t(Terminal&)> download_total_blocks;

  // A received character cell on the graphics screen (`screen_mode` kGraphicsScreen), at the cursor
  // in `text_colour`. Empty: the platform's text grid draws it.
  std::function<void(Terminal&, uint8_t)> graphics_text;
  // The blinking cursor of the graphics screen. `from_key` is true after a key command.
  std::function<void(Terminal&, bool from_key)> graphics_cursor_tick;
  // Around a scroll on the graphics screen: put back the character under the cursor, and
  // draw the cursor again afterwards.
  std::function<void(Terminal&)> graphics_cursor_restore;
  std::function<void(Terminal&)> graphics_cursor_redraw;

  // A transfer that the far end starts (a Zmodem request): offered each text a receive
  // poll reads, before it is shown. It may hold back the end of the text that could begin
  // a request (and put it back in front of the next one), and returns where in the text a
  // transfer begins, npos for none. The text before that point is shown as usual; the rest
  // goes to transfer_start, which runs the transfer. Empty: received text is only shown.
  std::function<size_t(Terminal&, std::string& text)> transfer_watch;
  std::function<void(Terminal&, std::string_view)> transfer_start;

  // Received text as read, for the capture file while `capture_on` is 1.
  std::function<void(Terminal&, std::string_view)> capture_write;
  // One step of a text file being sent, each main-loop turn while `text_send_on` is 1.
  std::function<void(Terminal&)> text_send_step;
};

}  // namespace korvel
