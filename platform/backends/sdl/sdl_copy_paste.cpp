/*
 * Turns a left-button drag into a `Selection` and clipboard text into queued keystrokes. press()
 * sets the anchor cell, move() shifts the far end, and release() or cancel() drops the selection;
 * without one, those three do nothing. selection_ and moved_ together decide whether shown()
 * inverts cells. Pasting runs apart from this: paste() only fills pacer_, and repeated step()
 * calls empty it one key at a time.
 */
#include "sdl_copy_paste.h"

#include <SDL_clipboard.h>
#include <SDL_error.h>
#include <SDL_stdinc.h>

#include <cstdio>
#include <string>

#include "platform/machine.h"

namespace pc::sdl {

bool CopyPaste::available() const {
  return !m_.video().graphics() && !m_.mouse().taken_by_program();
}

Cell CopyPaste::cell(Point p, Rect picture, Size frame) const {
  const Video& v = m_.video();
  return cell_at(p, picture, frame, Size{v.cell_width(), v.cell_height()}, v.text_rows());
}

void CopyPaste::changed() {
  m_.present(true);
}

void CopyPaste::press(Point p, Rect picture, Size frame) {
  if (!available()) return;
  Cell c = cell(p, picture, frame);
  selection_ = Selection{c, c};
  moved_ = false;
}

void CopyPaste::move(Point p, Rect picture, Size frame) {
  if (!selection_) return;
  Cell c = cell(p, picture, frame);
  if (c == selection_->to) return;
  selection_->to = c;
  // Stays set when the drag returns to its first cell, so going from column 5 to 6 and back still
  // copies that one cell.
  moved_ = true;
  changed();
}

void CopyPaste::release(Point p, Rect picture, Size frame) {
  if (!selection_) return;
  move(p, picture, frame);
  Selection s = *selection_;
  bool copy = moved_;
  selection_.reset();
  if (copy) {
    const Video& v = m_.video();
    // Characters sit two bytes apart in a row, so column 3 is read at byte 6.
    std::string text = selection_text(s, [&v](Cell c) { return v.text_row(c.row)[c.col * 2]; });
    if (SDL_SetClipboardText(text.c_str()) != 0) std::fprintf(stderr, "copy: %s\n", SDL_GetError());
  }
  changed();
}

void CopyPaste::cancel() {
  if (!selection_) return;
  selection_.reset();
  changed();
}

void CopyPaste::paste() {
  if (!SDL_HasClipboardText()) return;
  char* text = SDL_GetClipboardText();
  if (!text) return;
  pacer_.add(paste_characters(text));
  SDL_free(text);
}

void CopyPaste::step() {
  if (selection_ && !available()) cancel();
  if (!pacer_.waiting()) return;
  double now = m_.clock().now();
  if (std::optional<uint8_t> c =
          pacer_.next(now, !m_.keyboard().has_buffered(), m_.serial().character_seconds_in_use()))
    m_.keyboard().push(key_for_char(*c));
  // The rest of an idle program ends in time for the next one (a key still in the buffer
  // is the program's to take first: nothing is due before then).
  if (pacer_.waiting() && !m_.keyboard().has_buffered()) m_.due_at(pacer_.due());
}

const Frame& CopyPaste::shown(const Frame& frame) {
  if (!selection_ || !moved_ || m_.video().graphics()) return frame;
  // Inverting works in place, so it is done on a copy and the caller's frame keeps its colours.
  overlay_ = frame;
  const Video& v = m_.video();
  invert_selection(overlay_, *selection_, Size{v.cell_width(), v.cell_height()});
  return overlay_;
}

}  // namespace pc::sdl
