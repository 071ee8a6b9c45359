/*
 * Writes received text and screen rows to files that the user names, and edits the default names
 * offered for them. Capture and snapshot share one prompt, which hands back an open file; the
 * screen is redrawn once the name is settled. Capture keeps its file in the transfer module
 * between calls, with a flag in the terminal state that goes up and down with it, while a snapshot
 * opens, writes and closes within one call. A failed write closes the file and shows a message on
 * the status row.
 */
#include "korvel/transfer/file_commands.h"

#include <string>

#include "korvel/core/screen.h"
#include "korvel/core/settings_file.h"
#include "korvel/core/terminal.h"
#include "korvel/transfer/transfer_module.h"
#include "platform/machine.h"

namespace korvel {

namespace {
constexpr int kCaptureColumn = 70;
constexpr int kSnapshotColumn = 31;
constexpr double kBadNameSeconds = 3;
constexpr double kErrorSeconds = 3;
// Room for a name on the status row; a longer answer is no DOS name anyway.
constexpr size_t kMaxNameAnswer = 64;

// The status-row prompt: the default name shown, a line read; empty keeps the default.
std::string status_row_prompt(Terminal& t, const std::string& default_name) {
  pc::TextScreen& screen = t.m.text();
  clear_status_row(t, 1, 15);
  screen.show_cursor(true);
  screen.write("File name >> " + default_name + " << ");
  std::string answer =
      t.m.keyboard().input_line("Press ENTER if okay or type in new name : ", kMaxNameAnswer);
  // ENTER alone gives an empty answer, so the result is empty only if the default itself is.
  return answer.empty() ? default_name : answer;
}

void bad_file_name(Terminal& t) {
  clear_status_row(t, t.state.screen_mode == kGraphicsScreen ? 4 : 20, 7);
  t.m.text().show_cursor(true);
  t.m.text().locate(t.state.screen_rows, 30);
  t.m.sound().beep();
  write_status(t, 30, ">>> Bad File Name <<<");
  // The pause keeps the message readable before the redraw replaces it.
  t.m.clock().sleep(kBadNameSeconds);
  redraw_screen(t);
}

// A file error that stops what was running: the message, a pause, the status line again.
void file_error(Terminal& t, int col, std::string_view text) {
  t.m.sound().beep();
  status_message(t, 4, col, text);
  t.m.clock().sleep(kErrorSeconds);
  draw_status_line(t);
}

// Opens a file for appending after the status-row prompt, asking again after a bad name.
pc::TextWriter open_after_prompt(Terminal& t, const std::string& default_name) {
  // Only a successful open leaves the loop. ENTER tries the default again, so a default that
  // cannot be opened is refused each time until another name is typed.
  for (;;) {
    std::string name = status_row_prompt(t, default_name);
    try {
      return t.m.files().open_append(name);
    } catch (const pc::RuntimeError&) {
      bad_file_name(t);
    }
  }
}

void status_note(Terminal& t, int fg, int col, std::string_view text) {
  select_colour(t, fg, 7);
  write_status(t, col, text);
  click(t);
  apply_colours(t);
}

// True when the file can be opened for writing without changing what it holds.
bool usable_name(Terminal& t, const std::string& name) {
  try {
    // Closed at once, as only the success of the open matters here; the close is inside the try,
    // so an error it raises also counts as a refusal.
    t.m.files().open_append(name).close();
    return true;
  } catch (const pc::RuntimeError&) {
    return false;
  }
}
}  // namespace

void capture_toggle(Terminal& t, TransferModule& tm) {
  TerminalState& s = t.state;
  // The same key ends a running capture; this branch returns before the prompt, so a second file
  // is not opened over the first.
  if (s.capture_on == 1) {
    tm.capture_file.close();
    s.capture_on = 0;
    status_note(t, 1, kCaptureColumn, "Capture OFF");
    put_cursor(t);
    return;
  }
  tm.capture_file = open_after_prompt(t, t.settings.capture_name);
  redraw_screen(t);
  // Set only after the open has succeeded, because capture_write takes the flag as leave to write.
  s.capture_on = 1;
  // The trailing blank makes this 11 characters, as long as the OFF text, so that either one fully
  // covers the other in columns 70 to 80.
  status_note(t, 4, kCaptureColumn, "Capture ON ");
  put_cursor(t);
}

void capture_write(Terminal& t, TransferModule& tm, std::string_view text) {
  if (t.state.capture_on != 1 || !tm.capture_file.is_open()) return;
  try {
    tm.capture_file.write(text);
  } catch (const pc::RuntimeError&) {
    tm.capture_file.close();
    // The flag falls with the file, so the next capture_toggle asks for a name instead of closing
    // a file already closed.
    t.state.capture_on = 0;
    file_error(t, 21, ">>> Capture file error - Capture OFF <<<");
  }
}

std::string snapshot_text(const Terminal& t) {
  std::string out;
  // The last row is left out because it holds the status line: with 25 rows, rows 1 to 24 are
  // taken.
  for (int r = 1; r < t.state.screen_rows; ++r) {
    std::string_view line = line_text(t.screen_line_store.line(r));
    size_t end = line.find_last_not_of(' ');
    // A row of blanks finds no last character and adds nothing, so it becomes a bare CR LF and the
    // row count is kept.
    out += line.substr(0, end == std::string_view::npos ? 0 : end + 1);
    out += "\r\n";
  }
  return out;
}

void snapshot(Terminal& t) {
  pc::TextWriter file = open_after_prompt(t, t.settings.snapshot_name);
  redraw_screen(t);
  status_note(t, 4, kSnapshotColumn, "ALT S - Snapshot");
  try {
    // The rows are read from the line store at this point, after the prompt has been answered, not
    // when the key was pressed.
    file.write(snapshot_text(t));
  } catch (const pc::RuntimeError&) {
    file.close();
    file_error(t, 24, ">>> Snapshot file error <<<");
    return;
  }
  file.close();
  status_note(t, 1, kSnapshotColumn, "ALT S - Snapshot");
  put_cursor(t);
}

void file_names(Terminal& t) {
  pc::TextScreen& screen = t.m.text();
  pc::Keyboard& keys = t.m.keyboard();
  if (t.state.screen_mode == kTextScreen) screen.set_colour(7, 1);
  screen.clear();
  screen.print("Current name of capture  file : " + t.settings.capture_name + "\r\n");
  screen.print("\r\n");
  screen.print("Current name of snapshot file : " + t.settings.snapshot_name + "\r\n");
  screen.print("\r\n\r\n\r\n");
  struct Question {
    std::string_view prompt, refusal;
    // A reference into the settings, so assigning an accepted answer changes the setting itself.
    std::string& name;
  } questions[] = {
      {"New capture  file name (or press ENTER to leave it unchanged : ",
       "Unable to use capture file requested", t.settings.capture_name},
      {"New snapshot file name (or press ENTER to leave it unchanged : ",
       "Unable to use snapshot file requested", t.settings.snapshot_name},
  };
  bool first = true;
  for (Question& q : questions) {
    for (;;) {
      // An empty line goes before each prompt but the very first, including one repeated after a
      // refusal.
      if (!first) screen.print("\r\n");
      first = false;
      std::string answer = keys.input_line(q.prompt);
      if (answer.empty()) break;
      if (usable_name(t, answer)) {
        q.name = answer;
        break;
      }
      screen.print("\x07");
      screen.print(std::string(q.refusal) + "\r\n");
    }
  }
  // Saved once, after both questions, even when nothing changed. A capture already running goes on
  // in its open file; the new name is first offered at the next capture_toggle.
  write_settings(t);
  redraw_screen(t);
}

}  // namespace korvel
