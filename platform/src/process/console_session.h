#pragma once
// A console program in a pseudo-terminal shown on the PC's text screen. libvterm keeps the
// terminal's screen; it starts as a copy of the text screen, and every cell the program
// changes is copied back into it, with the cursor. With keyboard input the PC keyboard
// types into the terminal. The machine is serviced all the while, so the display, the
// serial line and the script go on.
#include <string>
#include <vector>

#include "process/child.h"

struct VTerm;
struct VTermScreen;

namespace pc {
class Machine;
}

namespace pc::proc {

class ConsoleSession {
 public:
  ConsoleSession(Machine& m, bool keyboard_input);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // Runs the program to its end; its exit status, or -2 when it could not be started.
  // When the machine ends the program meanwhile (ProgramExit), the child is ended too.
  int run(ChildSpec spec);

  // libvterm callbacks.
  void mark_damage(int start_row, int end_row);
  void set_cursor_visible(bool on) { cursor_visible_ = on; }
  void bell();
  void terminal_output(const char* s, size_t len) { to_child_.append(s, len); }

 private:
  void preload();
  bool pump_output();  // false once the terminal's other side is closed
  void read_keys();
  void flush_input();
  void copy_screen();

  Machine& m_;
  bool keyboard_input_;
  int rows_ = 25;
  int def_fg_ = 7, def_bg_ = 0;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  Child child_;
  std::string to_child_;
  std::vector<bool> dirty_;
  bool cursor_visible_ = true;
  bool output_seen_ = false;  // in the last pump_output
};

}  // namespace pc::proc
