/*
 * Runs one PXL body at a time against the canvas, the speaker and the terminal state.
 * execute_command brings up the graphics screen when the mode calls for it, parse_body turns the
 * body into a PxlCommand, and carry_out dispatches on its action. A pc::RuntimeError from one of
 * these steps unwinds to execute_command, which shows the error report. The report goes back to
 * the text screen, so the next body in a drawing mode starts again on a cleared graphics screen.
 */
#include "korvel/multimedia/execute_command.h"

#include <string>

#include "formats/pxl.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/multimedia/music_check.h"
#include "korvel/multimedia/pxl_body.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace korvel {

namespace {

constexpr double kPi = 3.14159265;
constexpr int kErrorColumn = 27;
constexpr int kErrorForeground = 20;  // red, blinking
constexpr int kErrorBackground = 7;
constexpr int kErrorToneHz = 100;
constexpr int kErrorToneTicks = 10;
constexpr double kErrorPauseSeconds = 2.0;

// Mode 1 is left out because it has sound but no drawing, so its commands run without a screen
// switch.
bool graphics_enabled(const TerminalState& s) {
  return s.multimedia_mode == 2 || s.multimedia_mode == 3;
}

double radians(double degrees) {
  return degrees * kPi / 180.0;
}

// The check reads the string with the prefix on, as the player gets it: CDE is tested as MB CDE.
// Throwing here sends a bad string down the same report path as a refused drawing.
void play(Media& md, std::string_view music) {
  std::string full(kBackgroundPrefix);
  full += music;
  if (!music_playable(full)) throw pc::RuntimeError(pc::kIllegalFunctionCall, "music string");
  md.speaker.play_music(full);
}

void direct_text(Media& md, const PxlCommand& c) {
  TerminalState& s = md.t.state;
  s.cursor_row = c.whole[1];
  s.cursor_col = c.whole[2];
  s.text_colour = c.whole[0] == 0 ? 8 : c.whole[0];
  apply_colours(md.t);
  put_cursor(md.t);
}

// For drawing actions whole[0] is the colour and coordinates start at whole[1], while the canvas
// mostly takes the colour after them, so the arguments are reordered here.
void carry_out(Media& md, const PxlCommand& c) {
  const auto& w = c.whole;
  Canvas& cv = md.canvas;
  switch (c.action) {
    case PxlAction::none:
      return;
    case PxlAction::tune:
    case PxlAction::music:
      play(md, c.text);
      return;
    case PxlAction::voice_play:
      // Without a voice module, or with an empty function in it, the command does nothing and no
      // error is reported.
      if (md.voice && md.voice->play) md.voice->play(md.t, c.text);
      return;
    case PxlAction::voice_receive:
      if (md.voice && md.voice->receive) md.voice->receive(md.t, w[0]);
      return;
    case PxlAction::wait:
      md.t.m.clock().sleep(1.0);  // a waiting key ends it, as it ends every hold from the line
      return;
    case PxlAction::leave:
      leave_graphics_screen(md.t);
      return;
    case PxlAction::tone:
      md.speaker.tone(w[0], w[1]);
      return;
    case PxlAction::arc:
      // real[4] and real[5] are degrees; 90 becomes about 1.5708.
      cv.arc(w[1], w[2], w[3], radians(c.real[4]), radians(c.real[5]), w[0]);
      return;
    case PxlAction::circle:
      cv.circle(w[1], w[2], w[3], w[0]);
      return;
    case PxlAction::direct_text:
      direct_text(md, c);
      return;
    case PxlAction::ellipse:
      cv.ellipse(w[1], w[2], w[3], w[0], c.real[4]);
      return;
    case PxlAction::fill:
      cv.flood_fill(w[1], w[2], w[0], w[3]);
      return;
    case PxlAction::line:
      cv.line(w[1], w[2], w[3], w[4], w[0]);
      return;
    case PxlAction::point:
      cv.pixel(w[1], w[2], w[0]);
      return;
    case PxlAction::rectangle:
      cv.rectangle(w[1], w[2], w[3], w[4], w[0]);
      return;
    case PxlAction::triangle:
      cv.line(w[1], w[2], w[3], w[4], w[0]);
      cv.line(w[3], w[4], w[5], w[6], w[0]);
      cv.line(w[5], w[6], w[1], w[2], w[0]);
      return;
    case PxlAction::view_whole:
      cv.reset_window();
      return;
    case PxlAction::view_window:
      cv.set_window(w[1], w[2], w[3], w[4]);
      return;
  }
}

}  // namespace

void enter_graphics_screen(Media& md) {
  Terminal& t = md.t;
  TerminalState& s = t.state;
  s.screen_mode = kGraphicsScreen;
  md.canvas.select_screen(formats::kPxlScreenWidth, formats::kPxlScreenHeight, s.screen_rows);
  md.canvas.reset_window();
  md.canvas.clear();
  s.cursor_row = s.cursor_col = 1;
  // A blank is remembered at 1,1 so that the first cursor tick, which puts the remembered cell
  // back, cannot write a character from the earlier screen.
  s.graphics_cursor.row = s.graphics_cursor.col = 1;
  s.graphics_cursor.character = ' ';
  s.graphics_cursor.colour = 0;
  s.saved_row = s.saved_col = 1;
  for (int r = 1; r <= s.screen_rows && r <= ScreenLineStore::kLines; ++r)
    t.screen_line_store.line(r) = blank_line();
  apply_colours(t);
  put_cursor(t);
}

void leave_graphics_screen(Terminal& t) {
  select_text_screen(t);
  redraw_screen(t);
}

void report_graphics_error(Media& md) {
  Terminal& t = md.t;
  // A failure inside the report itself (the text screen refused, say) must not start
  // another report; the next command gets a fresh start.
  try {
    leave_graphics_screen(t);
    clear_status_row(t, kErrorForeground, kErrorBackground);
    write_status(t, kErrorColumn, kGraphicsErrorText);
    // A waiting key ends the tone and the pause, so that a flood of refused commands never
    // keeps the user waiting.
    md.speaker.tone(kErrorToneHz, kErrorToneTicks);
    t.m.clock().sleep(kErrorPauseSeconds);
    redraw_screen(t);
  } catch (const pc::RuntimeError&) {
  }
}

void execute_command(Media& md, std::string_view body) {
  TerminalState& s = md.t.state;
  try {
    // Inside the try, so that a display refusing the graphics screen is reported too.
    if (graphics_enabled(s) && s.screen_mode != kGraphicsScreen) enter_graphics_screen(md);
    if (body.empty()) return;
    carry_out(md, parse_body(body, s.multimedia_mode, s.screen_rows));
  } catch (const pc::RuntimeError&) {
    report_graphics_error(md);
  }
}

}  // namespace korvel
