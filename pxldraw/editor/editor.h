#pragma once
// The editor's state in one object: the command buffer, the two button colours, the tool,
// the saved flag, the mouse and the image buffer of rubber bands. Every module of the
// editor receives it explicitly.
#include "platform/draw.h"
#include "pxldraw/editor/command_buffer.h"
#include "pxldraw/mouse/mouse_driver.h"

namespace pc {
class Machine;
}

namespace pxldraw {

enum class Tool {
  kPixel,
  kText,
  kLine,
  kThickLine,
  kFill,
  kEllipse,
  kCircle,
  kTriangle,
  kRectangle
};

// A button press: which button and where it went down.
struct Click {
  int button = kLeftButton;
  int x = 0, y = 0;
};

// Screen geometry shared by the modules.
inline constexpr int kAreaBottom = 349;  // last row of the drawing area
inline constexpr int kMenuTop = 350;     // presses from here down belong to the menus
inline constexpr int kPage = 0;          // the page shown while editing
inline constexpr int kScratchPage = 1;   // the hidden page of rubber bands and the move box

struct Editor {
  explicit Editor(pc::Machine& machine);

  pc::Machine& m;
  MouseDriver mouse;
  MouseState mouse_state;
  CommandBuffer buffer;
  int left_colour = 15;
  int right_colour = 0;
  Tool current_tool = Tool::kPixel;
  bool saved = true;
  // Keys are read in the idle loop after start-up and after VIEW, not once a tool ran.
  bool read_keys = true;
  bool quit = false;
  bool menu_pointer = false;  // which of the two pointer shapes is set
  pc::Image image_buffer;     // the capture of the rubber band or move box on screen

  pc::Draw& draw();
  // An empty buffer always counts as saved.
  bool picture_saved() const { return saved || buffer.count() == 0; }
};

}  // namespace pxldraw
