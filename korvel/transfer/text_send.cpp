/*
 * Types a text file to the serial port, or onto the local screen, one line per call. The toggle
 * asks for a file and a pacing option, then leaves the open file and `send_pacing` behind for the
 * step function, which reads one line at a time and waits after it. Calling the toggle again while
 * `text_send_on` is 1 stops the send. The high-speed option keeps nothing open here and passes the
 * folder and name to a callback.
 */
#include "korvel/transfer/text_send.h"

#include <filesystem>
#include <string>

#include "korvel/core/character_processor.h"
#include "korvel/core/port_output.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/transfer/transfer_module.h"
#include "platform/machine.h"

namespace korvel {

namespace {
constexpr size_t kMaxSentLine = 1024;
// A 12-character line pauses one tick after its 5th and 10th characters, then waits for its line
// end.
constexpr int kCharactersPerTick = 5;
constexpr int kLineEndTicks = 6;

void end_send(Terminal& t, TransferModule& tm) {
  tm.send_file.close();
  t.state.text_send_on = 0;
}

// The file in the current directory, or else beside the program: the example pictures
// that come with the terminal (KORO1.PXL) can be viewed from any folder. `folder` becomes
// the folder it was found in.
pc::TextReader open_send_file(Terminal& t, const std::string& name, std::filesystem::path& folder) {
  try {
    pc::TextReader here = t.m.files().open_input(name);
    folder = t.m.files().directory();
    return here;
  } catch (const pc::RuntimeError&) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a program path or a valid DOS name there is no second place to look, so the first
    // open error goes on to the caller.
    if (ec || !pc::valid_dos_name(name)) throw;
    // A separate `Files` object takes the program's folder, so the terminal's current directory is
    // not switched.
    pc::Files beside(t.m);
    beside.set_directory(self.parent_path());
    pc::TextReader there = beside.open_input(name);
    folder = beside.directory();
    return there;
  }
}

// The option menu until a valid answer.
int16_t ask_option(Terminal& t) {
  pc::TextScreen& screen = t.m.text();
  for (;;) {
    screen.print("Transfer Options:\r\n\r\n");
    screen.print("  1...9  Select a delay per line of 1 to 9 seconds\r\n");
    screen.print("    -    Include a line feed after each carriage return\r\n");
    screen.print("    *    Transfer file to screen only (good for graphics editing)\r\n");
    screen.print("    +    Transfer file unmodified at high speed to Velmora\r\n");
    screen.print("\r\n");
    std::string answer = t.m.keyboard().input_line("Transfer option desired (or ENTER for none)? ");
    // ENTER becomes option 0: a bare carriage return and the fixed line-end wait.
    if (answer.empty()) answer = "0";
    if (std::optional<int16_t> option = send_option(answer)) return *option;
  }
}
}  // namespace

std::optional<int16_t> send_option(std::string_view a) {
  // Exactly one character counts, so "12" gives nothing and the menu is shown again.
  if (a.size() != 1) return std::nullopt;
  char c = a[0];
  if (c >= '0' && c <= '9') return int16_t(c - '0');
  if (c == '-') return int16_t(-1);
  if (c == '*') return int16_t(-2);
  if (c == '+') return kHighSpeed;
  return std::nullopt;
}

void text_send_toggle(Terminal& t, TransferModule& tm) {
  TerminalState& s = t.state;
  click(t);
  if (s.text_send_on == 1) {
    end_send(t, tm);
    s.edit_line_on = tm.saved_edit_line_on;
    return;
  }
  pc::TextScreen& screen = t.m.text();
  if (s.screen_mode == kTextScreen) screen.set_colour(7, 1);
  screen.clear();
  std::string name;
  for (;;) {
    screen.print("\r\n");
    name = t.m.keyboard().input_line("Name of file to transfer/send? ");
    if (name.empty()) {
      redraw_screen(t);
      return;
    }
    try {
      // A failed open throws before the assignment, and the loop asks again.
      tm.send_file = open_send_file(t, name, tm.send_folder);
      break;
    } catch (const pc::RuntimeError&) {
      screen.print("\x07");
      screen.print("File not found\r\n");
    }
  }
  tm.send_name = name;
  tm.saved_edit_line_on = s.edit_line_on;
  s.edit_line_on = 0;
  s.text_send_on = 1;
  int16_t option = ask_option(t);
  // 100 lies outside the pacing values -2 to 9, so it cannot be mistaken for a delay.
  if (option == kHighSpeed) {
    end_send(t, tm);
    if (tm.high_speed_upload) {
      // The file that was found, which may be beside the program rather than here.
      pc::Files folder(t.m);
      folder.set_directory(tm.send_folder);
      tm.high_speed_upload(t, folder, tm.send_name);
    }
  } else {
    s.send_pacing = option;
  }
  redraw_screen(t);
}

void text_send_step(Terminal& t, TransferModule& tm) {
  TerminalState& s = t.state;
  // Tested before reading, so an empty file ends with the beep and sends nothing.
  if (!tm.send_file.is_open() || tm.send_file.at_end()) {
    end_send(t, tm);
    t.m.sound().beep();
    return;
  }
  std::string line = tm.send_file.read_line();
  pc::Clock& clock = t.m.clock();
  // A blank line skips the text but still gets its line end and delay below.
  if (!line.empty()) {
    if (s.send_pacing == -2) {
      show_text_locally(t, line);
    } else {
      // Only the first 1024 characters go to the port; the rest of a longer line is dropped. The
      // screen-only option shows the line uncut.
      std::string_view out = std::string_view(line).substr(0, kMaxSentLine);
      for (size_t i = 0; i < out.size(); ++i) {
        send_to_port(t, out.substr(i, 1));
        if ((i + 1) % kCharactersPerTick == 0) clock.wait_ticks(1);
      }
    }
  }
  switch (s.send_pacing) {
    case -2:
      show_text_locally(t, "\r");
      break;
    case -1:
      send_to_port(t, "\r\n");
      clock.wait_ticks(kLineEndTicks);
      break;
    case 0:
      send_to_port(t, "\r");
      clock.wait_ticks(kLineEndTicks);
      break;
    // Digits 1 to 9: option 3 sends the carriage return, then sleeps 3 seconds.
    default:
      send_to_port(t, "\r");
      clock.sleep(s.send_pacing);
      break;
  }
}

}  // namespace korvel
