/*
 * Runs the tools that turn mouse presses and dialog entries into command records. An interactive
 * tool waits for a press, lets a rubber band follow the pointer where the shape needs more points,
 * then stores the record and draws it, and starts over. A press in the menu rows ends the loop at
 * any stage, drops an unfinished shape and travels back to the caller as a Click, so the same
 * press can also choose the next action. Records go through store, which keeps the saved flag and
 * the full-buffer alert in one place.
 */
#include "pxldraw/editor/drawing_tools.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/draw.h"
#include "pxldraw/editor/alert_texts.h"
#include "pxldraw/editor/messages.h"
#include "pxldraw/editor/picture.h"
#include "pxldraw/editor/rubber_band.h"
#include "pxldraw/editor/screen.h"
#include "pxldraw/editor/tool_geometry.h"

namespace pxldraw {

namespace {

int button_colour(const Editor& e, int button) {
  return button == kLeftButton ? e.left_colour : e.right_colour;
}

// What follows the pointer: the region that holds it and how to draw it.
struct Band {
  Rect region;
  // Takes its colour as an argument, so the band can be shown in another colour than the one
  // stored.
  Painter paint;
};

using BandAt = std::function<Band(int x, int y)>;

// Follows the pointer with the band until a press of `button`; the pointer cannot leave the
// drawing area downwards meanwhile. Returns the press (its own position).
Click follow(Editor& e, RubberBand& rb, int button, int colour, const BandAt& band_at) {
  // A band in colour 0 would not show on a background cleared to 0, so it is drawn in 15. The
  // stored record still gets colour 0.
  const int band_colour = colour == 0 ? 15 : colour;
  // No pointer position is -1, so the first pass places a band even before the mouse moves.
  int last_x = -1, last_y = -1;
  for (;;) {
    PositionButtons p = e.mouse.position_and_buttons(e.mouse_state);
    int x = p.x, y = p.y;
    // A pointer at row 360 is put back to row 349, with its column kept, and the band is worked
    // out from the corrected row.
    if (y >= kMenuTop) {
      y = kAreaBottom;
      e.mouse.set_position(e.mouse_state, x, y);
    }
    // A resting mouse leaves the band as it is instead of placing it again on every pass.
    if (x != last_x || y != last_y) {
      Band b = band_at(x, y);
      rb.place(b.region, b.paint, band_colour);
      last_x = x;
      last_y = y;
    }
    // The press may lie elsewhere than the last band, even in the menu rows, so callers must check
    // its y before using it as a point.
    PressRecord pr = e.mouse.button_press_information(e.mouse_state, button);
    if (pr.count > 0) return {button, pr.x, pr.y};
  }
}

// Presses of the other button during a shape are ignored: drop them.
void forget_other_button(Editor& e, int button) {
  // Reading the presses uses them up. Otherwise a right press made while a left-button shape was
  // open would be taken by wait_press as the start of the next shape.
  e.mouse.button_press_information(e.mouse_state,
                                   button == kLeftButton ? kRightButton : kLeftButton);
}

// The painter copies the end points, so it stays valid after this call returns. The first side of
// a triangle uses this band too.
Band line_band(int x1, int y1, int x2, int y2) {
  return {span_region(x1, y1, x2, y2), [=](pc::Draw& d, int c) { d.line(x1, y1, x2, y2, c); }};
}

void store_and_draw(Editor& e, const CommandRecord& r) {
  // Nothing is drawn when the buffer is full, so the screen does not show a command that the list
  // lacks.
  if (store(e, r)) {
    PointerHidden hidden(e);
    draw_command(e, r);
  }
}

// The second press of a two-point shape: the record to store, or the aborted note.
struct TwoPointTool {
  const char* aborted;
  std::function<Band(int sx, int sy, int x, int y)> band;
  // Stores the shape for start (sx, sy) and end (x, y); false when it has no extent.
  std::function<bool(Editor& e, int sx, int sy, int x, int y, int colour)> finish;
};

// A finish function returns true once the shape has an extent, even if the full buffer refused it;
// that case has its own alert and must not also bring up the aborted note.
TwoPointTool two_point_tool(Tool t) {
  switch (t) {
    case Tool::kLine:
      return {"Line command aborted (mouse was not moved)", line_band,
              [](Editor& e, int sx, int sy, int x, int y, int c) {
                if (x == sx && y == sy) return false;
                store_and_draw(e, CommandRecord::line(sx, sy, x, y, c));
                return true;
              }};
    case Tool::kThickLine:
      return {"Thick line command aborted (mouse was not moved)", line_band,
              [](Editor& e, int sx, int sy, int x, int y, int c) {
                if (x == sx && y == sy) return false;
                store_and_draw(e, CommandRecord::line(sx, sy, x, y, c));
                // A thick line is two ordinary line records, so one undo takes away just this
                // second one.
                store_and_draw(e, thick_line_partner(sx, sy, x, y, c));
                return true;
              }};
    case Tool::kRectangle:
      return {"Rectangle command aborted (mouse was not moved)",
              [](int sx, int sy, int x, int y) {
                return Band{span_region(sx, sy, x, y),
                            [=](pc::Draw& d, int c) { d.rectangle(sx, sy, x, y, c); }};
              },
              [](Editor& e, int sx, int sy, int x, int y, int c) {
                if (x == sx && y == sy) return false;
                store_and_draw(e, CommandRecord::rectangle(sx, sy, x, y, c));
                return true;
              }};
    case Tool::kCircle:
      return {"Circle command aborted (mouse was not moved)",
              [](int sx, int sy, int x, int y) {
                // Worked out with the same call as in the finish step below, so the stored circle
                // has the radius last shown for that end point.
                int r = circle_radius(std::abs(x - sx), std::abs(y - sy));
                return Band{circle_region(sx, sy, r),
                            [=](pc::Draw& d, int c) { d.circle(sx, sy, r, c, kPictureAspect); }};
              },
              [](Editor& e, int sx, int sy, int x, int y, int c) {
                int r = circle_radius(std::abs(x - sx), std::abs(y - sy));
                if (r == 0) return false;
                store_and_draw(e, CommandRecord::circle(sx, sy, r, c));
                return true;
              }};
    default:  // ellipse
      return {"Ellipse command aborted (mouse was not moved)",
              [](int sx, int sy, int x, int y) {
                // The start is the centre and the distances are the radii: from (100, 100) to
                // (140, 80) gives rx 40 and ry 20, whichever way the mouse went.
                int rx = std::abs(x - sx), ry = std::abs(y - sy);
                return Band{ellipse_region(sx, sy, rx, ry),
                            [=](pc::Draw& d, int c) { d.ellipse(sx, sy, rx, ry, c); }};
              },
              [](Editor& e, int sx, int sy, int x, int y, int c) {
                int rx = std::abs(x - sx), ry = std::abs(y - sy);
                // Just a press on the start point aborts; a flat ellipse with one radius of 0 is
                // stored.
                if (rx == 0 && ry == 0) return false;
                store_and_draw(e, CommandRecord::ellipse(sx, sy, rx, ry, c));
                return true;
              }};
  }
}

// Each shape takes two presses of the same button, and that button also picks the colour.
Click two_point_loop(Editor& e, Tool t) {
  const TwoPointTool tool = two_point_tool(t);
  for (;;) {
    Click start = wait_press(e);
    if (start.y >= kMenuTop) return start;
    const int colour = button_colour(e, start.button);
    hide_pointer(e);
    Click end;
    {
      // The inner block ends the band's lifetime before the final shape is drawn and before the
      // pointer comes back.
      RubberBand rb(e);
      end = follow(e, rb, start.button, colour,
                   [&](int x, int y) { return tool.band(start.x, start.y, x, y); });
    }
    forget_other_button(e, start.button);
    // Leaving by the menu gives up the open shape without storing it or showing a note. The
    // pointer was hidden above, so it must be shown on this path too.
    if (end.y >= kMenuTop) {
      show_pointer(e);
      return end;
    }
    if (!tool.finish(e, start.x, start.y, end.x, end.y, colour)) show_note(e, tool.aborted);
    show_pointer(e);
  }
}

Click triangle_loop(Editor& e) {
  for (;;) {
    Click p1 = wait_press(e);
    if (p1.y >= kMenuTop) return p1;
    const int colour = button_colour(e, p1.button);
    hide_pointer(e);
    Click p2, p3;
    {
      // One band object serves both stages: a single line up to the second press, then all three
      // sides up to the third.
      RubberBand rb(e);
      p2 = follow(e, rb, p1.button, colour,
                  [&](int x, int y) { return line_band(p1.x, p1.y, x, y); });
      // If the second press is in the menu, p3 is never asked for and keeps its default y of 0, so
      // the test further down depends on p2 alone.
      if (p2.y < kMenuTop) {
        p3 = follow(e, rb, p1.button, colour, [&](int x, int y) {
          return Band{triangle_region(p1.x, p1.y, p2.x, p2.y, x, y), [=](pc::Draw& d, int c) {
                        d.line(p1.x, p1.y, p2.x, p2.y, c);
                        d.line(p2.x, p2.y, x, y, c);
                        d.line(x, y, p1.x, p1.y, c);
                      }};
        });
      }
    }
    forget_other_button(e, p1.button);
    clear_scratch_page(e);
    if (p2.y >= kMenuTop || p3.y >= kMenuTop) {
      show_pointer(e);
      // p2 comes first because a menu press there means that p3 holds no real press.
      return p2.y >= kMenuTop ? p2 : p3;
    }
    // Just three identical points abort; a triangle with two equal corners is stored.
    if (p1.x == p2.x && p1.y == p2.y && p2.x == p3.x && p2.y == p3.y)
      show_note(e, "Triangle command aborted (mouse was not moved)");
    else
      store_and_draw(e, CommandRecord::triangle(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, colour));
    show_pointer(e);
  }
}

Click one_press_loop(Editor& e, Tool t) {
  for (;;) {
    Click c = wait_press(e);
    if (c.y >= kMenuTop) return c;
    const int colour = button_colour(e, c.button);
    if (t == Tool::kPixel)
      store_and_draw(e, CommandRecord::pixel(c.x, c.y, colour));
    else
      store_and_draw(e, CommandRecord::fill(c.x, c.y, colour, e.right_colour));
    show_pointer(e);
  }
}

}  // namespace

Click wait_press(Editor& e) {
  // Polls without a time limit. The result is the position of the press itself, which can differ
  // from where the pointer is by now.
  for (;;) {
    PositionButtons p = e.mouse.position_and_buttons(e.mouse_state);
    follow_pointer_shape(e, p.y);
    for (int button : {kLeftButton, kRightButton}) {
      PressRecord pr = e.mouse.button_press_information(e.mouse_state, button);
      if (pr.count > 0) return {button, pr.x, pr.y};
    }
  }
}

bool store(Editor& e, const CommandRecord& r) {
  if (e.buffer.append(r)) {
    // Cleared after a successful append alone, since a refused command leaves the picture as it
    // was.
    e.saved = false;
    return true;
  }
  show_alert(e, alerts::kBufferFull);
  return false;
}

Click run_drawing_tool(Editor& e, Tool t) {
  // Remembered so that a colour choice can restart the tool and a second click on the line icon
  // can switch to thick lines.
  e.current_tool = t;
  e.read_keys = false;
  invert_icon(e, cell_of_tool(t));
  if (t == Tool::kThickLine) show_note(e, "Thick line mode engaged.");
  Click ending;
  switch (t) {
    case Tool::kPixel:
    case Tool::kFill:
      ending = one_press_loop(e, t);
      break;
    case Tool::kTriangle:
      ending = triangle_loop(e);
      break;
    default:
      ending = two_point_loop(e, t);
      // The triangle loop clears the scratch page itself after each shape; for the two line tools
      // it is done once, here.
      if (t == Tool::kLine || t == Tool::kThickLine) clear_scratch_page(e);
      break;
  }
  // The click that ends the tool, with either button, puts its icon back to normal.
  draw_tool_bar(e);
  return ending;
}

void text_placement(Editor& e) {
  e.current_tool = Tool::kText;
  for (;;) {
    std::optional<TwoNumbers> n = number_dialog(e, "Text Placement", "X position", "Y position");
    // A cancelled dialog stores nothing, but the picture is redrawn.
    if (!n) {
      redraw_picture(e);
      return;
    }
    if (n->first < 1 || n->first > 80 || n->second < 1 || n->second > 25) {
      show_note(e, "Bad data inputted");
      continue;
    }
    redraw_picture(e);
    if (store(e, CommandRecord::direct_text(int(n->first), int(n->second), e.left_colour))) {
      show_alert(e, alerts::add_text_later(e.buffer.count()));
    }
    return;
  }
}

void sound_command(Editor& e) {
  for (;;) {
    std::optional<TwoNumbers> n =
        number_dialog(e, "Sound command", "Frequency (in Hz)", "Duration (1/18 sec)");
    if (!n) break;
    redraw_picture(e);
    // Checked before the values are narrowed to int. The frequency goes into a word and the
    // duration into a byte; the longest duration, 99, is 5.5 seconds.
    if (n->first < 37 || n->first > 10000 || n->second < 0 || n->second > 99) {
      show_note(e, "Bad data inputted");
      continue;
    }
    if (store(e, CommandRecord::sound(int(n->first), int(n->second))))
      show_note(e, "Sound command inserted.");
    break;
  }
  // Reached after a cancel as well as after an accepted entry, so either way the picture is
  // redrawn at the end.
  redraw_picture(e);
}

void wait_command(Editor& e) {
  if (store(e, CommandRecord::wait())) show_note(e, "Wait command inserted.");
}

}  // namespace pxldraw
