#pragma once
// The emulated PC: owns every service and device, and catches them up at each platform call.
// Programs receive a Machine& and reach all services through it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bus.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "platform/serial_hw.h"
#include "platform/sound.h"
#include "platform/text_screen.h"
#include "platform/video.h"

namespace pc {

class Backend;
class ScriptRunner;

class Machine {
 public:
  explicit Machine(Config cfg);
  // Destroys the devices in the reverse order of their making, the machine still whole.
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const Config& config() const { return cfg_; }
  Bus& bus() { return *bus_; }
  Clock& clock() { return *clock_; }
  const Clock& clock() const { return *clock_; }
  Keyboard& keyboard() { return *keyboard_; }
  Video& video() { return *video_; }
  const Video& video() const { return *video_; }
  TextScreen& text() { return *text_; }
  Graphics& graphics() { return *graphics_; }
  Sound& sound() { return *sound_; }
  Mouse& mouse() { return *mouse_; }
  SerialHw& serial() { return *serial_; }
  Files& files() { return *files_; }
  Process& process() { return *process_; }
  Capture& capture() { return *capture_; }
  Backend& backend() { return *backend_; }
  // Why a window was wanted (PC_VIDEO=sdl, or a display set) and none opened; empty when a
  // window opened or a run without one was asked for (PC_VIDEO=headless).
  const std::string& no_window() const { return no_window_; }
  const Fonts& fonts() const { return *fonts_; }
  ScriptRunner* script() { return script_.get(); }

  // The heartbeat: devices catch up with the clock (serial bytes, music), pending
  // interrupts run, window events arrive, the display is presented (at most every 16 ms),
  // the script advances. Every platform call that a polling loop makes calls it.
  // Throws ProgramExit once an exit was requested.
  void service() {
    if (!in_service_) service_slice();
  }
  // The clock as the current service slice read it: devices compare their due times with
  // this instead of reading the host clock at every register access.
  double slice_time() const { return slice_; }
  // An idle poll found nothing: wait briefly (real clock) or let virtual time pass.
  void idle(double seconds = 0.001);
  // How long an idle wait may last now on the real clock: until the next thing due (a
  // blink, a byte or poll of a serial line, what the program said is due), at most 0.25 s;
  // 1 ms while a script runs or music is queued. On the virtual clock: until what the
  // program said is due (see virtual_rest), 1 ms when it said nothing.
  double idle_rest();
  // On the virtual clock, how much time one step of an idle wait that ends `most` seconds
  // from now may let pass: up to the next thing due that the machine knows of (a byte or
  // poll of a serial line, a queued note's start or end, what the program said is due) or
  // the wait's end, so a wait with nothing due passes in one step; never less than a
  // millisecond (within the wait). Only `step` while a script runs, a window is open, or a
  // line or descriptor waits on a real far end: those bring news the machine cannot
  // foresee.
  double virtual_rest(double most, double step);
  // A poll of the keyboard, serial line or mouse found nothing: rests about a millisecond
  // when the program is spinning, not when it is working between polls.
  void poll_idle();
  // Ends the program at the next service point with `status` (window closed, quit).
  void request_exit(int status);
  bool exit_requested() const { return exit_requested_; }
  int exit_status() const { return exit_status_; }
  // Phase of blinking text and cursor now.
  bool blink_visible() const;
  // The program has work due at clock time `t` (a blink it times itself): the idle rest
  // ends by then. A time already passed ends the next rest at once and is then forgotten.
  void due_at(double t);
  // File descriptors that an idle wait should wake for (sockets of serial lines, ptys).
  void watch_fd(int fd);
  void unwatch_fd(int fd);
  // Presents the display now if it changed (child programs, long blocking work).
  void present(bool force = false);
  // Routines run once when the program ends normally or through ProgramExit.
  void at_exit(std::function<void()> fn) { exit_fns_.push_back(std::move(fn)); }
  void run_exit_routines();
  // Pacing for loops written to run as fast as an old PC could: waits for the next
  // display refresh (about 70 a second).
  void wait_retrace();

 private:
  void service_slice();

  Config cfg_;
  std::unique_ptr<Fonts> fonts_;
  std::unique_ptr<Bus> bus_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Capture> capture_;
  std::unique_ptr<Video> video_;
  std::unique_ptr<Keyboard> keyboard_;
  std::unique_ptr<TextScreen> text_;
  std::unique_ptr<Graphics> graphics_;
  std::unique_ptr<Sound> sound_;
  std::unique_ptr<Mouse> mouse_;
  std::unique_ptr<SerialHw> serial_;
  std::unique_ptr<Files> files_;
  std::unique_ptr<Process> process_;
  std::unique_ptr<Backend> backend_;
  std::string no_window_;
  std::unique_ptr<ScriptRunner> script_;
  std::vector<std::function<void()>> exit_fns_;
  std::vector<int> fds_;
  bool exit_requested_ = false;
  bool exit_thrown_ = false;
  int exit_status_ = 0;
  bool in_service_ = false;
  double slice_ = 0;
  double last_present_ = -1;
  double last_pump_ = -1;
  uint64_t presented_generation_ = ~0ull;
  bool presented_phase_ = false;
  double last_retrace_ = 0;
  double last_poll_ = 0;
  uint64_t idle_generation_ = ~0ull;
  double program_due_ = -1;  // below 0: nothing due
  Frame frame_;
};

// Runs a program on a machine built from the environment: catches ProgramExit, reports a
// RuntimeError or any other std::exception as a run-time error (status 1), runs the exit
// routines, writes final.txt/final.png and exit.txt when capturing, returns the status.
int run(const std::function<int(Machine&)>& program);

}  // namespace pc
