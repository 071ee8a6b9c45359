/*
 * Carries out the interpreter's drawing and sound calls on the emulated machine, nearly all of
 * them passed straight on. Decisions are made in two places only: the choice of screen mode and
 * the dropping of music. Errors thrown by the machine pass through to the caller.
 */
#include "korvel/multimedia/platform_devices.h"

#include "platform/errors.h"
#include "platform/machine.h"

namespace korvel {

namespace {

constexpr int kMode640x350 = 0x10;
constexpr int kMode640x480 = 0x12;
// Notes that may wait in the player's queue before further background music is dropped:
// a string added to a longer queue could find the queue full and hold the terminal.
constexpr int kMusicBacklog = 256;

// Fetched anew for each call, so no reference is kept across a change of mode.
pc::Draw& draw(pc::Machine& m) {
  return m.graphics().draw();
}

}  // namespace

void PlatformCanvas::select_screen(int /*width*/, int height, int text_rows) {
  // Only the height decides; `text_rows` is used for the 350-line mode alone.
  if (height == 480)
    m_.video().set_mode(kMode640x480);
  else
    m_.video().set_mode(kMode640x350, text_rows);
}

void PlatformCanvas::reset_window() {
  draw(m_).reset_window();
}

void PlatformCanvas::set_window(int x1, int y1, int x2, int y2) {
  draw(m_).set_window(x1, y1, x2, y2);
}

void PlatformCanvas::clear() {
  draw(m_).clear(0);
}

void PlatformCanvas::pixel(int x, int y, int colour) {
  draw(m_).pixel(x, y, colour);
}

void PlatformCanvas::line(int x1, int y1, int x2, int y2, int colour) {
  draw(m_).line(x1, y1, x2, y2, colour);
}

void PlatformCanvas::rectangle(int x1, int y1, int x2, int y2, int colour) {
  draw(m_).rectangle(x1, y1, x2, y2, colour);
}

void PlatformCanvas::circle(int cx, int cy, int r, int colour) {
  draw(m_).circle(cx, cy, r, colour);
}

void PlatformCanvas::ellipse(int cx, int cy, int r, int colour, double aspect) {
  // The explicit aspect replaces the screen's own, which the plain circle call leaves to the
  // library.
  draw(m_).circle(cx, cy, r, colour, aspect);
}

void PlatformCanvas::arc(int cx, int cy, int r, double start, double end, int colour) {
  draw(m_).arc(cx, cy, r, start, end, colour);
}

void PlatformCanvas::flood_fill(int x, int y, int colour, int border) {
  draw(m_).flood_fill(x, y, colour, border);
}

void PlatformSpeaker::tone(int freq, int ticks) {
  m_.sound().tone_until_key(freq, ticks);
}

void PlatformSpeaker::play_music(std::string_view music) {
  // With 256 notes waiting the string is still played, with 257 it is dropped without a sign to
  // the caller.
  if (m_.sound().notes_waiting() > kMusicBacklog) return;
  m_.sound().play(music, true);
}

}  // namespace korvel
