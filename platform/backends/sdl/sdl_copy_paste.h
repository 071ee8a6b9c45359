#pragma once
// Copy and paste in the window, while the program does not use the mouse itself (a text
// mode, and a program that never reset the mouse driver): a drag of the left button selects
// cells, shown inverted, and its release puts their text on the clipboard; Shift-Insert or
// the middle button types the clipboard, paced to the line; Esc stops a paste.
#include <optional>

#include "platform/video.h"
#include "text_selection.h"
#include "window_geometry.h"

namespace pc {
class Machine;
}

namespace pc::sdl {

class CopyPaste {
 public:
  explicit CopyPaste(Machine& m) : m_(m) {}
  // The window may take the mouse and Shift-Insert now.
  bool available() const;

  // The left button went down or up, or the pointer moved, at a window point.
  void press(Point p, Rect picture, Size frame);
  void move(Point p, Rect picture, Size frame);
  void release(Point p, Rect picture, Size frame);
  // The drag ends without copying (the focus went elsewhere, the program took the mouse).
  void cancel();
  bool selecting() const { return selection_.has_value(); }

  // Types the clipboard's text.
  void paste();
  bool pasting() const { return pacer_.waiting(); }
  void stop_paste() { pacer_.clear(); }
  // Each pump: the next pasted character into the keyboard buffer when it is due; a drag
  // the program has taken the mouse from ends.
  void step();

  // The frame as shown: `frame` with the selection inverted while a drag runs.
  const Frame& shown(const Frame& frame);

 private:
  Cell cell(Point p, Rect picture, Size frame) const;
  void changed();

  Machine& m_;
  std::optional<Selection> selection_;
  bool moved_ = false;  // the drag has left its first cell: a plain click copies nothing
  PastePacer pacer_;
  Frame overlay_;
};

}  // namespace pc::sdl
