#pragma once
// Where a frame goes in the window: the 4:3 picture area of each video mode, window sizes
// for a scale, the letterboxed picture inside any window, and the way back from a window
// point to the mouse driver's coordinates.
namespace pc::sdl {

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};
struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The picture a frame fills on a 4:3 monitor at scale 1: its width by three quarters of it
// (720x400 -> 720x540, 640x350 and 640x480 -> 640x480).
Size display_size(Size frame);
// The window for a frame at `scale` (1..4, halves allowed), rounded to whole pixels.
Size window_size(Size frame, double scale);
// The largest scale, in steps of one half from 1 to 4, at which the widest picture of any
// mode (720x540) fits inside `room`; 1 when even that does not fit.
double fit_scale(Size room);
// The largest 4:3 rectangle centred in a window of `window` (black bars on the other sides).
Rect picture_rect(Size window);
// Whole-number enlargement per axis for a sharp picture: the frame is first enlarged by
// these factors without smoothing, then scaled smoothly to the picture. {1, 1} when the
// picture is no larger than the frame.
Size prescale(Size frame, Rect picture);
// A window point to the mouse driver's position: x 0..639 across the picture in every mode,
// y the frame's pixel row; points outside the picture are clamped to its edge.
Point pointer_position(Point window_point, Rect picture, Size frame);
// The way there: the window point in the middle of the area that maps to a driver position,
// so that pointer_position() gives that position back.
Point window_point(Point pointer, Rect picture, Size frame);

}  // namespace pc::sdl
