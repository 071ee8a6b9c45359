/*
 * Lets the user build a picture from typed graphics commands, or starts the external picture
 * editor if it can be found. The built-in system keeps the picture only as the terminal's picture
 * list: each pass of its loop clears the screen, runs the grid and then the whole list through
 * execute_command, and reads one line at the status row. Star commands work on the list or the
 * file GRAPHICS.PXL, and other lines are added to the list. A change therefore becomes visible on
 * the next pass and needs no drawing of its own.
 */
#include "korvel/multimedia/design_system.h"

#include <cctype>
#include <span>

#include "formats/pxl_file.h"
#include "korvel/core/key_dispatch.h"
#include "korvel/core/numbers.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/multimedia/execute_command.h"
#include "korvel/multimedia/record_command.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace korvel {

// The order matters, since a label is written where its own body left the text position. The
// labels beginning with 479 also carry the one for the right edge at 639, so a single step serves
// two grid points.
const GridStep kGrid[kGridSteps] = {
    {"R15 0,0 639,319", ""},   {"F0 1,1 15", ""},
    {"L10 159,0 159,319", ""}, {"L10 319,0 319,319", ""},
    {"L10 479,0 479,319", ""}, {"L11 0,079 639,079", ""},
    {"L11 0,159 639,159", ""}, {"L11 0,239 639,239", ""},
    {"D15 02 02", "0,0"},      {"D15 02 22", "159,0"},
    {"D15 02 42", "319,0"},    {"D15 02 62", "479,0       639,0"},
    {"D15 07 02", "0,79"},     {"D15 07 22", "159,79"},
    {"D15 07 42", "319,79"},   {"D15 07 62", "479,79    639,79"},
    {"D15 11 02", "0,159"},    {"D15 11 22", "159,159"},
    {"D15 11 42", "319,159"},  {"D15 11 62", "479,159   639,159"},
    {"D15 17 02", "0,239"},    {"D15 17 22", "159,239"},
    {"D15 17 42", "319,239"},  {"D15 17 62", "479,239   639,239"},
    {"D15 22 02", "0,319"},    {"D15 22 22", "159,319"},
    {"D15 22 42", "319,319"},  {"D15 22 62", "479,319   639,319"},
    {"D15 01 01", ""},
};

namespace {

constexpr char kIntroducer = 31;
constexpr int kPromptColumn = 25;
// The prompt's 19 characters fill columns 25 to 43, so the limit below is 80 - 24 - 19 - 1 = 36
// and the last typed character lands in column 79.
constexpr std::string_view kPrompt = "Graphics command : ";
// Typing stops short of column 80 of the status row, where a character would scroll the
// picture away.
constexpr size_t kMaxInput = 80 - (kPromptColumn - 1) - kPrompt.size() - 1;
constexpr double kPauseSeconds = 2.0;
constexpr double kEditorNoticeSeconds = 3.0;

std::string upper(std::string_view s) {
  std::string u(s);
  // The cast matters: toupper is undefined for a negative char, which a character above 127 can
  // be.
  for (char& c : u) c = char(std::toupper(uint8_t(c)));
  return u;
}

std::string trim_right(std::string_view s) {
  // A string of blanks only has no last non-blank and gives an empty result.
  size_t end = s.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1));
}

void print_line(Terminal& t, std::string_view text) {
  t.m.text().print(std::string(text) + "\r\n");
}

// The status row cleared with 80 blanks, the cursor at its column 1, in the colours now.
void blank_status_row(Terminal& t) {
  pc::TextScreen& s = t.m.text();
  s.locate(t.state.screen_rows, 1);
  s.write(std::string(80, ' '));
  s.locate(t.state.screen_rows, 1);
}

void status_note(Terminal& t, std::string_view text) {
  blank_status_row(t);
  // Cut at 79 characters to keep out of column 80, for the same reason as the input limit.
  t.m.text().write(text.substr(0, 79));
  t.m.clock().sleep(kPauseSeconds);
}

void draw_grid(Media& md) {
  Terminal& t = md.t;
  for (const GridStep& g : kGrid) {
    execute_command(md, g.body);
    if (g.label.empty()) continue;
    pc::TextScreen& s = t.m.text();
    // On the graphics screen the text position is kept in the terminal state, so it is copied to
    // the text screen before the label is written.
    if (t.state.screen_mode == kGraphicsScreen) s.locate(t.state.cursor_row, t.state.cursor_col);
    s.write(g.label);
  }
}

void draw_picture(Media& md) {
  // Picture entries are numbered from 1, and picture_count is the number of the last one.
  const PictureList& list = md.t.picture_list;
  for (int n = 1; n <= list.picture_count; ++n) execute_command(md, picture_entry(list, n));
}

// Wait for key and clear: a key (an extended one runs as a command), then white on blue
// (white on black on the graphics screen) and a cleared screen.
void wait_for_key_and_clear(Terminal& t) {
  wait_for_key(t);
  select_colour(t, 15, 1);
  t.m.text().clear();
}

void show_help(Terminal& t) {
  t.m.text().clear();
  print_line(t, "*? - Displays this screen");
  print_line(t, "*D - Delete last graphics command");
  print_line(t, "*E - End graphics design system (and save)");
  print_line(t, "*G - Get a graphics file");
  print_line(t, "*L - List graphics commands created (and save)");
  print_line(t, "");
  wait_for_key_and_clear(t);
}

// Writes GRAPHICS.PXL whole: the new text goes to a file beside it that then takes its
// place, so a full disk leaves the old file as it was and says so.
void save(Terminal& t) {
  const PictureList& list = t.picture_list;
  // With an empty list nothing is written, so an existing GRAPHICS.PXL keeps its contents.
  if (list.picture_count <= 0) return;
  t.m.text().clear();
  for (int n = 1; n <= list.picture_count; ++n) print_line(t, picture_entry(list, n));
  std::string text = design_file_text(list);
  // The success text is the default and is replaced only if the write throws; either way the note
  // stays for two seconds before the caller goes on.
  std::string note = " >>> Recorded to file GRAPHICS.PXL <<<";
  try {
    t.m.files().replace_all(
        kDesignFile,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  } catch (const pc::RuntimeError& e) {
    note = e.code() == pc::kDiskFull
               ? " >>> GRAPHICS.PXL not saved: the disk is full <<<"
               : " >>> GRAPHICS.PXL not saved (error " + std::to_string(e.code()) + ") <<<";
  }
  status_note(t, note);
}

void get(Terminal& t) {
  t.m.text().clear();
  PictureList& list = t.picture_list;
  // The count goes to zero before reading, so the file's entries replace the current list instead
  // of being added to it.
  list.picture_count = 0;
  try {
    pc::TextReader in = t.m.files().open_input(kDesignFile);
    while (!in.at_end()) {
      std::string line = in.read_line();
      if (line.empty()) continue;
      // The leading ASCII 31 belongs to the file format and not to the list entry. A line without
      // it is taken as it stands.
      if (line[0] == kIntroducer) line.erase(0, 1);
      record_command(list, line);
      print_line(t, picture_entry(list, list.picture_count));
    }
  } catch (const pc::RuntimeError& e) {
    // A missing file is the user's slip, not a reason to end the terminal.
    status_note(t, e.code() == pc::kFileNotFound
                       ? " >>> GRAPHICS.PXL not found <<<"
                       : " >>> GRAPHICS.PXL not read (error " + std::to_string(e.code()) + ") <<<");
    // status_note has already paused, so this path skips the sleep below, which gives the user
    // time to read the listed entries before the next pass clears them.
    return;
  }
  t.m.clock().sleep(kPauseSeconds);
}

bool editor_present(Terminal& t) {
  return t.m.process().find_program(kEditorProgram).has_value();
}

void run_editor(Terminal& t) {
  pc::TextScreen& s = t.m.text();
  s.clear();
  print_line(t, "      >>> Be sure to save any graphics you create as a PXL format file <<<");
  print_line(t, "");
  print_line(t, "    >>> This will allow you to upload them using ALT-T for others to see <<<");
  print_line(t, "");
  t.m.clock().sleep(kEditorNoticeSeconds);
  t.m.process().run(kEditorProgram);
  // Leaving by "*E" makes the same two calls, so ALT-G ends on a cleared text screen with either
  // tool.
  select_text_screen(t);
  clear_screen(t);
}

}  // namespace

DesignInput classify_design_input(std::string_view u) {
  // An empty line asks for help, so pressing Enter alone records nothing. Star commands must match
  // exactly: "*DX" falls through to the end and is treated as a graphics command.
  if (u.empty() || u == "*?") return DesignInput::help;
  if (u == "*D") return DesignInput::delete_last;
  if (u == "*E") return DesignInput::end;
  if (u == "*G") return DesignInput::get;
  if (u == "*L") return DesignInput::list;
  return DesignInput::command;
}

std::string design_file_text(const PictureList& list) {
  std::string text;
  // Stops at picture_count, so an entry removed with "*D" does not reach the file.
  for (int n = 1; n <= list.picture_count; ++n)
    text += formats::pxl_file_line(trim_right(picture_entry(list, n)));
  return text;
}

void design_system(Media& md) {
  Terminal& t = md.t;
  pc::TextScreen& s = t.m.text();
  for (;;) {
    s.clear();
    draw_grid(md);
    draw_picture(md);
    blank_status_row(t);
    s.write("Total commands :" + signed_number(t.picture_list.picture_count));
    s.locate(t.state.screen_rows, kPromptColumn);
    // Upper-casing here lets "*d" match "*D"; recorded commands are stored in upper case as well.
    std::string input = upper(t.m.keyboard().input_line(kPrompt, kMaxInput));
    switch (classify_design_input(input)) {
      case DesignInput::help:
        show_help(t);
        break;
      case DesignInput::delete_last:
        // Lowering the count is the whole deletion: the next pass draws one entry fewer. The test
        // keeps the count from going below zero.
        if (t.picture_list.picture_count > 0) --t.picture_list.picture_count;
        break;
      case DesignInput::end:
        save(t);
        select_text_screen(t);
        clear_screen(t);
        return;
      case DesignInput::get:
        get(t);
        break;
      case DesignInput::list:
        save(t);
        break;
      case DesignInput::command:
        // The command is only recorded here; draw_picture runs it on the next pass, after the grid
        // and the earlier entries.
        record_command(t.picture_list, input);
        break;
    }
  }
}

void graphics_design(Media& md) {
  // The editor is looked up on each call, so the choice follows whether it can be found at that
  // moment.
  if (editor_present(md.t)) {
    run_editor(md.t);
  } else {
    design_system(md);
  }
}

}  // namespace korvel
