/*
 * Starts the editor, waits for input and carries out what the user picks in the menus. The idle
 * loop hands a press to handle_click, which maps its row and column to a tool-bar cell or a
 * palette colour. A drawing tool returns the press that ended it, and that press is handled the
 * same way until an action returns none. Leaving is signalled by the quit flag, which the loops
 * test after each action. Graphics must be open before the editor object and its screens are used,
 * and closed before text is printed.
 */
#include "pxldraw/editor/editor_core.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "pxldraw/editor/alert_texts.h"
#include "pxldraw/editor/drawing_tools.h"
#include "pxldraw/editor/messages.h"
#include "pxldraw/editor/move_view.h"
#include "pxldraw/editor/picture.h"
#include "pxldraw/editor/screen.h"
#include "pxldraw/files/picture_files.h"

namespace pxldraw {

namespace {

constexpr char kEmptyBuffer[] = "Array buffer empty!";

void print_lines(pc::Machine& m, std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) {
    m.text().print(l);
    m.text().print("\r\n");
  }
}

// A start that fails says why on the text screen and, for whoever started the program from
// a shell (the window closes at once), on standard error too.
int refuse_start(pc::Machine& m, const std::string& why, int status) {
  // Graphics mode has to be left first, so that the lines below land on the text screen.
  m.graphics().close();
  print_lines(m, {why, "Program aborted..."});
  std::fprintf(stderr, "%s\nProgram aborted...\n", why.c_str());
  return status;
}

void start_up_screen(Editor& e) {
  pc::Draw& d = e.draw();
  d.clear(0);
  d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kTop);
  d.set_text_style(pc::TextFont::kTriplex, 6);
  d.text(320, 40, "PXLDraw", 15);
  d.set_text_style(pc::TextFont::kBitmap8, 1);
  d.set_text_justify(pc::HJustify::kRight, pc::VJustify::kTop);
  d.text(630, 10, "Version 1.10", 15);
  d.rectangle(200, 200, 440, 240, 14);
  d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
  d.text(320, 220, "Press any key to continue", 14);
  static constexpr const char* kNotice[] = {
      "A picture editor for the PXL pictures of the Velmora service.",
      "Draw with the mouse; save as .PXL to show and send the picture with korvel.",
      "Copyright Quillworks.  This program may be copied and shared freely",
      "with the Velmora disk, but not sold."};
  // The notice lines are 14 rows apart, at y 410, 424, 438 and 452.
  for (int i = 0; i < 4; ++i) d.text(320, 410 + 14 * i, kNotice[i], 9);
  // Any key or a press of either button goes on; the key or press is consumed.
  e.mouse.button_press_information(e.mouse_state, kLeftButton);
  // Presses counted before this screen appeared are dropped for both buttons; an old click would
  // otherwise end the wait at once.
  e.mouse.button_press_information(e.mouse_state, kRightButton);
  for (;;) {
    if (e.m.keyboard().key_waiting()) {
      // The key is taken out of the queue. Left there, a Q would reach the idle loop, which reads
      // keys after start-up, and act as an exit request.
      e.m.keyboard().read_key();
      return;
    }
    if (e.mouse.button_press_information(e.mouse_state, kLeftButton).count > 0) return;
    if (e.mouse.button_press_information(e.mouse_state, kRightButton).count > 0) return;
  }
}

// Starts the current tool again after a colour choice; returns the click that ended it.
std::optional<Click> restart_tool(Editor& e) {
  // Text placement works through a dialog and has no ending click, so there is nothing further to
  // handle.
  if (e.current_tool == Tool::kText) {
    text_placement(e);
    return std::nullopt;
  }
  return run_drawing_tool(e, e.current_tool);
}

// The action of a tool-bar cell; a drawing tool returns the click that ended it.
std::optional<Click> cell_action(Editor& e, int cell) {
  switch (cell) {
    case 0:
      return run_drawing_tool(e, Tool::kPixel);
    case 1:
      text_placement(e);
      return std::nullopt;
    case 2:
      // A click on the line icon while the plain line tool is current switches to thick lines, and
      // the next one switches back. Coming from another tool it starts with plain lines.
      return run_drawing_tool(e, e.current_tool == Tool::kLine ? Tool::kThickLine : Tool::kLine);
    case 3:
      redraw_picture(e);
      show_note(e, "Arc command not yet implemented.");
      return std::nullopt;
    case 4:
      return run_drawing_tool(e, Tool::kFill);
    case 5:
      return run_drawing_tool(e, Tool::kEllipse);
    case 6:
      return run_drawing_tool(e, Tool::kCircle);
    case 7:
      return run_drawing_tool(e, Tool::kTriangle);
    case 8:
      return run_drawing_tool(e, Tool::kRectangle);
    case 9:
      show_note(e, "Future expansion #1");
      return std::nullopt;
    case 10:
      show_note(e, "Future expansion #2");
      return std::nullopt;
    case 11:
      sound_command(e);
      return std::nullopt;
    case 12:
      wait_command(e);
      return std::nullopt;
    case 13:
      view_picture(e);
      return std::nullopt;
    case 14:
      move_command(e);
      return std::nullopt;
    case 15:
      undo_command(e);
      return std::nullopt;
    case 16:
      load_picture(e);
      return std::nullopt;
    case 17:
      save_picture(e);
      return std::nullopt;
    case 18:
      new_command(e);
      return std::nullopt;
    case 19:
      // Just sets the flag; the loops see it and return, so that run_editor can close down in
      // order.
      if (exit_command(e)) e.quit = true;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<Click> palette_choice(Editor& e, Click c) {
  int k = palette_cell_at(c.x);
  // A click beside the colour cells changes no colour and does not restart the tool.
  if (k < 0) return std::nullopt;
  (c.button == kLeftButton ? e.left_colour : e.right_colour) = k;
  draw_colour_squares(e);
  // The tool carries on with the new colour at once, and the click that later ends it is passed up
  // for handling.
  return restart_tool(e);
}

std::optional<Click> one_click(Editor& e, Click c) {
  // The right button works on the palette rows alone. A right press on a tool icon thus ends the
  // running tool without starting another.
  if (c.button == kRightButton) {
    if (c.y >= 450 && c.y <= 475) return palette_choice(e, c);
    return std::nullopt;
  }
  {
    // The pointer is hidden for this clean-up alone; the block ends before the action starts,
    // because the tools wait for presses with the pointer in view.
    PointerHidden hidden(e);
    clear_scratch_page(e);
    draw_tool_bar(e);
  }
  std::optional<Click> next;
  // Rows between the two bands, such as 400, match neither test, so next stays empty and the chain
  // stops.
  if (c.y >= 350 && c.y <= 375) {
    int k = tool_cell_at(c.x);
    if (k >= 0) next = cell_action(e, k);
  } else if (c.y >= 450 && c.y <= 475) {
    next = palette_choice(e, c);
  }
  // After a confirmed exit the editing screen is not touched again.
  if (!e.quit) draw_colour_squares(e);
  return next;
}

}  // namespace

void handle_click(Editor& e, Click c) {
  std::optional<Click> next = c;
  while (next && !e.quit) next = one_click(e, *next);
}

void idle_loop(Editor& e) {
  while (!e.quit) {
    for (int button : {kLeftButton, kRightButton}) {
      PressRecord pr = e.mouse.button_press_information(e.mouse_state, button);
      if (pr.count > 0) handle_click(e, {button, pr.x, pr.y});
      // Leaves before the other button, the pointer or the keyboard is looked at once an exit was
      // confirmed.
      if (e.quit) return;
    }
    PositionButtons p = e.mouse.position_and_buttons(e.mouse_state);
    follow_pointer_shape(e, p.y);
    // Looks for a waiting key first, so the loop goes on polling the mouse when there is none.
    // Keys other than Q are read and dropped.
    if (e.read_keys && e.m.keyboard().key_waiting()) {
      std::optional<pc::KeyPress> k = e.m.keyboard().read_key();
      if (k && (k->ascii == 'Q' || k->ascii == 'q') && exit_command(e)) e.quit = true;
    }
  }
}

void undo_command(Editor& e) {
  if (e.buffer.count() == 0) {
    show_note(e, kEmptyBuffer);
    return;
  }
  // Picks the message alone; whatever the kind, the last record is removed below. Drawn shapes get
  // no note, as the redraw follows anyway.
  switch (e.buffer.last().kind()) {
    case kDirectText:
      show_note(e, "Direct text command removed.");
      break;
    case kSound:
      show_note(e, "Sound command removed.");
      break;
    case kWait:
      show_note(e, "Wait command removed.");
      break;
    case kEmpty:
      show_alert(e, alerts::kUndoEmptySlot);
      break;
    case kHeader:
      show_alert(e, alerts::kUndoHeader);
      break;
    default:
      break;
  }
  // Has to come before the redraw, which shows the picture without the removed command.
  e.buffer.remove_last();
  e.saved = false;
  redraw_picture(e);
}

void new_command(Editor& e) {
  // Set on both paths, since an empty picture counts as saved.
  e.saved = true;
  if (e.buffer.count() == 0) {
    show_note(e, kEmptyBuffer);
    return;
  }
  e.buffer.clear();
  PointerHidden hidden(e);
  // Covers rows 0 to 349, so the menus below stay on screen.
  e.draw().bar(0, 0, 639, kAreaBottom, 0);
}

bool exit_command(Editor& e) {
  if (!e.picture_saved()) {
    char c = ask_letter(e, alerts::kExitUnsaved, "SQ");
    if (c == 'S') {
      save_picture(e);
      // The save may not have gone through. The picture then still counts as unsaved, and the exit
      // is called off instead of losing it.
      if (!e.picture_saved()) return false;
    } else {
      // Any answer but S gives up the changes; the flag keeps a later check from asking again.
      e.saved = true;
    }
  }
  return true;
}

int run_editor(pc::Machine& m) {
  // A result other than 0 is a failure, and its text becomes the reason shown to the user.
  int rc = m.graphics().open(0x12);
  if (rc != 0)
    return refuse_start(m, std::string("Graphics error : ") + pc::Graphics::error_text(rc),
                        kExitNoGraphics);
  Editor e(m);
  // Checked before the first screen is drawn, because the tools work by mouse alone. The refusal
  // also closes the graphics opened above.
  if (!e.mouse.present())
    return refuse_start(m, "Mouse error : Mouse not installed or compatible", kExitNoMouse);
  e.draw().set_active_page(kPage);
  e.draw().clear(0);
  e.buffer.clear();
  e.saved = true;
  start_up_screen(e);
  build_main_screen(e);
  idle_loop(e);

  // The closing lines are meant for the text screen, so graphics mode ends before they are
  // printed.
  m.graphics().close();
  print_lines(m, {"PXLDraw version 1.10, release A", "",
                  "PXLDraw was written by Quillworks for the members of the Velmora service.",
                  "New releases and the manual are in the Velmora file shop, under PXLDRAW.",
                  "Questions and suggestions go to the Quillworks conference on Velmora.", ""});
  return kExitNormal;
}

}  // namespace pxldraw
