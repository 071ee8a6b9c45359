#pragma once
// The input script of PC_SCRIPT: keys, typing, waits, until, mouse, snapshots, quit.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/keyboard.h"

namespace pc {

class Machine;

struct ScriptCommand {
  enum Kind { kKey, kType, kWait, kUntil, kMouse, kPress, kRelease, kClick, kSnap, kQuit };
  Kind kind;
  std::string text;    // type/until text (bytes), snap name
  KeyPress key;        // key
  double seconds = 0;  // wait, until limit
  int x = 0, y = 0;    // mouse, click
  int button = 0;      // 0 left, 1 right
  int line = 0;        // script line, for messages
};

// Parses a script; throws std::invalid_argument("line N: ...") on a bad line.
std::vector<ScriptCommand> parse_script(const std::string& text);
// C escapes of script strings: \r \n \e \t \xHH \\ \" \0.
std::string unescape(std::string_view s);

class ScriptRunner {
 public:
  ScriptRunner(Machine& m, std::vector<ScriptCommand> commands);
  // Advances commands that need no program input (wait, until, snap, quit).
  void tick();
  // The program reads the keyboard with an empty buffer: hand it the next scripted key.
  // Once the script is through (without quit), a headless run ends here with status 0.
  void feed_keyboard();
  // The program reads the mouse: apply the next scripted mouse command. A click's press is
  // given at once and its release at the next tick, so the command after it starts then.
  void feed_mouse();
  bool finished() const { return pos_ >= cmds_.size(); }
  // Records a string drawn at a pixel position, for "until".
  void saw_drawn_text(const std::string& s);

 private:
  bool grid_contains(const std::string& needle) const;
  // No key waits in the buffer and no scripted press or release is still to be taken.
  bool all_input_taken() const;
  void end_when_headless();
  void start_current();
  Machine& m_;
  std::vector<ScriptCommand> cmds_;
  size_t pos_ = 0;
  size_t type_pos_ = 0;
  double started_ = -1;  // when the current command began
  std::string drawn_;    // strings drawn at pixel positions since the previous command
  uint64_t seen_generation_ = ~0ull;
  int pending_release_ = -1;       // button of a click whose release is still to come
  double last_report_ = -1;        // when the last mouse command was given
  int mouse_looks_after_end_ = 0;  // mouse reads with everything taken, after the last command
};

}  // namespace pc
