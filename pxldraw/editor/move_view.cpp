/*
 * Drags the newest command of the buffer with the mouse, or plays the whole buffer in another
 * video mode. A drag takes the command off the picture, moves a captured box by exclusive-or until
 * the left button is pressed, then writes the shifted record back and draws it. The scratch page
 * and e.image_buffer are borrowed for the box. Viewing leaves the editing mode, so the main screen
 * has to be built again afterwards.
 */
#include "pxldraw/editor/move_view.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/machine.h"
#include "pxldraw/editor/alert_texts.h"
#include "pxldraw/editor/messages.h"
#include "pxldraw/editor/move_geometry.h"
#include "pxldraw/editor/picture.h"
#include "pxldraw/editor/screen.h"

namespace pxldraw {

namespace {

constexpr int kViewMode = 0x10;  // 640x350, 16 colours, two pages
constexpr int kEditMode = 0x12;  // 640x480, 16 colours, with the hidden surface

// The drag box (outline and both diagonals) drawn at the top left of the scratch page and
// captured; its size is the command's box.
void capture_drag_box(Editor& e, const Rect& box) {
  pc::Draw& d = e.draw();
  // The corners are inclusive, so a box from 10 to 20 gives w = 10 and a capture 11 pixels wide;
  // the limits keep it on the 640x480 page.
  const int w = std::min(box.x2 - box.x1, 639), h = std::min(box.y2 - box.y1, 479);
  d.set_active_page(kScratchPage);
  d.clear(0);
  d.rectangle(0, 0, w, h, 15);
  d.line(0, 0, w, h, 15);
  d.line(w, 0, 0, h, 15);
  e.image_buffer = d.get_image(0, 0, w, h);
  d.set_active_page(kPage);
}

void xor_box(Editor& e, int left, int top) {
  pc::Draw& d = e.draw();
  // The window keeps the box off the menus when part of it hangs below the drawing area.
  d.set_window(0, 0, 639, kAreaBottom);
  d.put_image(left, top, e.image_buffer, pc::PutOp::kXor);
  d.reset_window();
}

void redraw_without_last(Editor& e) {
  pc::Draw& d = e.draw();
  d.bar(0, 0, 639, kAreaBottom, 0);
  // Slots count from 1, so stopping before count() leaves out the last; a lone command leaves a
  // black area.
  for (int i = 1; i < e.buffer.count(); ++i) draw_command(e, e.buffer.at(i));
}

// Waits for a key (left in the buffer) or a press of either button (consumed).
void wait_key_or_press(Editor& e) {
  // Reading the press counts empties them, so clicks made before the wait do not end it.
  e.mouse.button_press_information(e.mouse_state, kLeftButton);
  e.mouse.button_press_information(e.mouse_state, kRightButton);
  for (;;) {
    if (e.m.keyboard().key_waiting()) return;
    if (e.mouse.button_press_information(e.mouse_state, kLeftButton).count > 0) return;
    if (e.mouse.button_press_information(e.mouse_state, kRightButton).count > 0) return;
  }
}

// A duration of 18 sounds for 18 * 54 = 972 ms; 0 is skipped without a pause.
void play_tone(Editor& e, const CommandRecord& r) {
  const int freq = r.word(field::kFrequency), ticks = r.byte(field::kDuration);
  if (ticks == 0) return;
  try {
    e.m.sound().tone_on(freq);
  } catch (const pc::RuntimeError&) {
    // A frequency the speaker cannot give (only a damaged file holds one) stays silent.
    e.m.clock().delay_ms(ticks * 54);
    return;
  }
  e.m.clock().delay_ms(ticks * 54);
  e.m.sound().tone_off();
}

}  // namespace

void move_command(Editor& e) {
  if (e.buffer.count() == 0) {
    show_note(e, "Array buffer empty!");
    return;
  }
  const CommandRecord last = e.buffer.last();
  switch (last.kind()) {
    case kDirectText:
      show_alert(e, alerts::kMoveDirectText);
      return;
    case kSound:
      show_alert(e, alerts::kMoveSound);
      return;
    case kWait:
      show_alert(e, alerts::kMoveWait);
      return;
    case kDamaged:
      show_alert(e, alerts::kMoveInternal);
      return;
    default:
      break;
  }
  std::optional<MoveBox> b = move_box(last);
  if (!b) return;  // an empty slot (or another kind without a place) is not moved

  hide_pointer(e);
  capture_drag_box(e, b->box);
  redraw_without_last(e);
  int left = b->box.x1, top = b->box.y1;
  xor_box(e, left, top);
  e.mouse.set_position(e.mouse_state, (b->box.x1 + b->box.x2) / 2, (b->box.y1 + b->box.y2) / 2);
  // Drops presses made before the drag, which would otherwise end it at once.
  e.mouse.button_press_information(e.mouse_state, kLeftButton);

  int px = -1, py = -1;
  for (;;) {
    PositionButtons p = e.mouse.position_and_buttons(e.mouse_state);
    int x = p.x, y = p.y;
    if (y >= kMenuTop) {
      y = kAreaBottom;
      e.mouse.set_position(e.mouse_state, x, y);
    }
    // px is -1 on the first pass, when the box already stands in place. After that a change of
    // position erases it at the old corner and draws it at the new one.
    if (px >= 0 && (x != px || y != py)) {
      xor_box(e, left, top);
      left = x - b->hw;
      top = y - b->hh;
      xor_box(e, left, top);
    }
    px = x;
    py = y;
    PressRecord pr = e.mouse.button_press_information(e.mouse_state, kLeftButton);
    if (pr.count > 0) {
      px = pr.x;
      py = std::min<int>(pr.y, kAreaBottom);
      break;
    }
  }
  // left and top still hold the corner last drawn, which the press position may not match, so this
  // removes the box exactly.
  xor_box(e, left, top);
  CommandRecord moved = moved_command(last, *b, px, py);
  e.buffer.replace_last(moved);
  e.saved = false;
  draw_command(e, moved);
  clear_scratch_page(e);
  show_pointer(e);
}

void view_picture(Editor& e) {
  hide_pointer(e);
  pc::Graphics& g = e.m.graphics();
  g.open(kViewMode);
  pc::Draw& d = e.draw();
  d.set_active_page(0);
  d.set_visual_page(0);
  d.clear(0);
  for (int i = 1; i <= e.buffer.count(); ++i) {
    const CommandRecord& r = e.buffer.at(i);
    if (r.kind() == kSound)
      play_tone(e, r);
    else if (r.kind() == kWait)
      e.m.clock().delay_ms(1000);
    else
      draw_command(d, r, std::nullopt);
  }
  // Page 1 turns white while hidden, is shown for 150 ms, and is blacked out once page 0 is back.
  d.set_active_page(1);
  d.clear(15);
  d.set_visual_page(1);
  e.m.clock().delay_ms(150);
  d.set_visual_page(0);
  d.clear(0);
  d.set_active_page(0);
  wait_key_or_press(e);

  g.open(kEditMode);
  build_main_screen(e);
  e.read_keys = true;
}

}  // namespace pxldraw
