#pragma once
// What a display/input backend provides: the SDL window for people, or the headless
// in-memory display for tests. Backends deliver input to the machine's keyboard and mouse.
#include <memory>
#include <string>

#include "platform/video.h"

namespace pc {

class Machine;

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows a frame; called at most every 16 ms, and only when the picture changed.
  virtual void present(const Frame& frame) = 0;
  // Moves pending window and input events to the machine (keys, mouse, close request).
  virtual void pump() = 0;
  // A child program with its own window runs: step aside, then come back.
  virtual void step_aside() {}
  virtual void come_back() {}
  // True for a window that a person looks at.
  virtual bool interactive() const = 0;
  // A descriptor that becomes readable when window events arrive, for an idle rest to
  // wait on; -1 when there is none.
  virtual int event_fd() const { return -1; }
  // Events already taken from the window system and not yet pumped.
  virtual bool events_waiting() { return false; }
};

std::unique_ptr<Backend> make_headless_backend(Machine& m);
// Returns nullptr when SDL cannot open a window a person can see; `why` then says what
// stood in the way (no display reachable, the video driver's error).
std::unique_ptr<Backend> make_sdl_backend(Machine& m, std::string* why = nullptr);

}  // namespace pc
