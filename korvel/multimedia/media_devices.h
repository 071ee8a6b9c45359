#pragma once
// The drawing library and the speaker as the PXL interpreter and the opening pictures use
// them. Coordinates are screen pixels, x to the right and y downwards; drawing is clipped
// to the viewing window. A call the device refuses (a colour above 15, a window off the
// screen, a music string it cannot play) throws pc::RuntimeError.
#include <string_view>

namespace korvel {

class Canvas {
 public:
  virtual ~Canvas() = default;
  // The 640x350 16-colour screen with an 80-column text grid of `text_rows` rows
  // (`width` 640, `height` 480: the screen of the opening pictures, 30 rows).
  virtual void select_screen(int width, int height, int text_rows) = 0;
  virtual void reset_window() = 0;  // the whole screen
  virtual void set_window(int x1, int y1, int x2, int y2) = 0;
  virtual void clear() = 0;
  virtual void pixel(int x, int y, int colour) = 0;
  virtual void line(int x1, int y1, int x2, int y2, int colour) = 0;
  virtual void rectangle(int x1, int y1, int x2, int y2, int colour) = 0;
  // A circle with the screen's own aspect, so that it looks round on a 4:3 monitor.
  virtual void circle(int cx, int cy, int r, int colour) = 0;
  // Aspect below 1: r is the horizontal radius and r x aspect the vertical one; otherwise r
  // is the vertical radius and r / aspect the horizontal one.
  virtual void ellipse(int cx, int cy, int r, int colour, double aspect) = 0;
  // Radians counter-clockwise from 3 o'clock, 0..2 pi, with the screen's aspect.
  virtual void arc(int cx, int cy, int r, double start, double end, int colour) = 0;
  virtual void flood_fill(int x, int y, int colour, int border) = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // A tone of `freq` Hz for `ticks` clock ticks; returns when it has sounded, or as soon as
  // a key waits (the key stays for the main loop), so that a peer never locks the user out.
  virtual void tone(int freq, int ticks) = 0;
  // Starts a music string ("MB ..." plays in the background) and returns. Music that
  // arrives while a long backlog is still to play is dropped, so that it never waits; a
  // string that would wait for its end (MF) stops waiting as soon as a key waits.
  virtual void play_music(std::string_view music) = 0;
};

}  // namespace korvel
