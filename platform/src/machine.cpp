#include "platform/machine.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/backend.h"
#include "platform/script.h"

namespace pc {
namespace {

double real_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Guards the heartbeat against re-entry from inside interrupt handlers and backends.
struct Reentry {
  bool& flag;
  explicit Reentry(bool& f) : flag(f) { flag = true; }
  ~Reentry() { flag = false; }
};

constexpr double kPresentInterval = 1.0 / 60.0;
constexpr double kPumpInterval = 0.002;
constexpr double kBlinkHalfPeriod = 0.267;
// How often an idle program looks for window events (keys, mouse, closing).
constexpr double kIdleWindowPoll = 0.015;

}  // namespace

Machine::Machine(Config cfg) : cfg_(std::move(cfg)) {
  fonts_ = std::make_unique<Fonts>();
  bus_ = std::make_unique<Bus>(*this);
  clock_ = std::make_unique<Clock>(*this);
  capture_ = std::make_unique<Capture>(*this, cfg_.capture_dir);
  video_ = std::make_unique<Video>(*this, cfg_.adapter, *fonts_);
  keyboard_ = std::make_unique<Keyboard>(*this);
  text_ = std::make_unique<TextScreen>(*this);
  graphics_ = std::make_unique<Graphics>(*this);
  sound_ = std::make_unique<Sound>(*this, cfg_.sound);
  mouse_ = std::make_unique<Mouse>(*this, cfg_.mouse);
  // The files come before the serial lines: the modem's phonebook is a file of the folder.
  files_ = std::make_unique<Files>(*this);
  serial_ = std::make_unique<SerialHw>(*this, cfg_.com);
  process_ = std::make_unique<Process>(*this);
  if (cfg_.video == VideoBackend::kSdl) {
    backend_ = make_sdl_backend(*this, &no_window_);
    if (!backend_ && no_window_.empty()) no_window_ = "the video driver failed";
  } else if (!cfg_.video_chosen) {
    no_window_ = "DISPLAY is not set";
  }
  // A script still drives a run without a window; without one, run() ends it.
  if (!no_window_.empty() && !cfg_.script.empty())
    std::fprintf(stderr, "no window could be opened (%s); running headless\n", no_window_.c_str());
  if (!backend_) backend_ = make_headless_backend(*this);
  if (!cfg_.script.empty()) {
    std::ifstream in(cfg_.script, std::ios::binary);
    if (!in) throw std::runtime_error("PC_SCRIPT: cannot read " + cfg_.script);
    std::stringstream ss;
    ss << in.rdbuf();
    script_ = std::make_unique<ScriptRunner>(*this, parse_script(ss.str()));
  }
}

Machine::~Machine() {
  // Devices go in the reverse order of their making, each while everything made before it
  // (and the machine's own lists: watched descriptors, exit routines) is still whole, so a
  // device may hand back what it holds as it goes.
  script_.reset();
  backend_.reset();
  process_.reset();
  serial_.reset();
  files_.reset();
  mouse_.reset();
  sound_.reset();
  graphics_.reset();
  text_.reset();
  keyboard_.reset();
  video_.reset();
  capture_.reset();
  clock_.reset();
  bus_.reset();
  fonts_.reset();
}

void Machine::service_slice() {
  Reentry guard(in_service_);
  double now = clock_->now();  // the one read of the host clock in this slice
  slice_ = now;
  serial_->catch_up(now);
  sound_->catch_up();
  bus_->deliver_interrupts();
  if (now - last_pump_ >= kPumpInterval || now < last_pump_) {
    last_pump_ = now;
    backend_->pump();
  }
  if (script_) script_->tick();
  if (now - last_present_ >= kPresentInterval || now < last_present_) present(false);
  if (exit_requested_ && !exit_thrown_) {
    exit_thrown_ = true;
    throw ProgramExit{exit_status_};
  }
}

void Machine::idle(double seconds) {
  if (seconds <= 0) return;
  bool real_wait = !clock_->is_virtual() || serial_->live() || !fds_.empty();
  if (clock_->is_virtual()) clock_->advance_virtual(seconds);
  if (!real_wait) return;
  // A window's events wake the rest too. Events the window system has already handed over
  // (read while presenting) would leave its descriptor quiet: take them now instead.
  int window_fd = in_service_ ? -1 : backend_->event_fd();
  if (window_fd >= 0 && backend_->events_waiting()) {
    last_pump_ = clock_->now();
    backend_->pump();
    return;
  }
  if (fds_.empty() && window_fd < 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(seconds * 1e6)));
    return;
  }
  std::vector<pollfd> p;
  for (int fd : fds_) p.push_back(pollfd{fd, POLLIN, 0});
  if (window_fd >= 0) p.push_back(pollfd{window_fd, POLLIN, 0});
  timespec ts{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
  ::ppoll(p.data(), p.size(), &ts, nullptr);
}

double Machine::idle_rest() {
  // On the virtual clock a poll that the program said when its work is due rests until
  // then; other polls keep the millisecond they were written against.
  if (clock_->is_virtual()) {
    double now = clock_->now();
    if (program_due_ <= now) {
      program_due_ = -1;
      return 0.001;
    }
    return virtual_rest(program_due_ - now, 0.001);
  }
  // Scripts and queued music keep the short rest they were written against.
  if ((script_ && !script_->finished()) || sound_->notes_waiting() > 0) return 0.001;
  // Otherwise rest until the next thing due: the text blink, a byte or poll of a serial
  // line, what the program said is due, window events; a readable descriptor ends the
  // rest sooner.
  double now = clock_->now();
  double rest = 0.25;
  if (!video_->graphics()) rest = kBlinkHalfPeriod - std::fmod(now, kBlinkHalfPeriod);
  rest = std::min(rest, serial_->next_event(now) - now);
  if (program_due_ >= 0) {
    rest = std::min(rest, program_due_ - now);
    if (program_due_ <= now) program_due_ = -1;
  }
  // A window whose events cannot be waited for is looked at every 15 ms.
  if (backend_->interactive() && backend_->event_fd() < 0) rest = std::min(rest, kIdleWindowPoll);
  return std::clamp(rest, 0.001, 0.25);
}

double Machine::virtual_rest(double most, double step) {
  if ((script_ && !script_->finished()) || serial_->live() || !fds_.empty() ||
      backend_->interactive())
    return std::min(step, most);
  double now = clock_->now();
  double rest =
      std::min({most, serial_->next_event(now) - now, sound_->next_note_event(now) - now});
  if (program_due_ > now) rest = std::min(rest, program_due_ - now);
  return std::max(rest, std::min(most, 0.001));
}

void Machine::due_at(double t) {
  double now = clock_->now();
  if (program_due_ < 0 || program_due_ <= now || t < program_due_) program_due_ = std::max(t, 0.0);
}

void Machine::poll_idle() {
  // A loop that polls again and again with nothing changing on the screen is waiting for
  // input: let it rest. A loop that draws between polls is working: do not slow it down.
  double t = real_seconds();
  uint64_t gen = video_->generation();
  if (gen == idle_generation_ && t - last_poll_ < 0.002) idle(idle_rest());
  last_poll_ = real_seconds();
  idle_generation_ = gen;
}

void Machine::request_exit(int status) {
  if (exit_requested_) return;
  exit_requested_ = true;
  exit_status_ = status;
}

void Machine::watch_fd(int fd) {
  if (std::find(fds_.begin(), fds_.end(), fd) == fds_.end()) fds_.push_back(fd);
}

void Machine::unwatch_fd(int fd) {
  fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
}

bool Machine::blink_visible() const {
  return int(clock_->now() / kBlinkHalfPeriod) % 2 == 0;
}

void Machine::present(bool force) {
  last_present_ = clock_->now();
  bool phase = blink_visible();
  uint64_t gen = video_->generation();
  if (!force && gen == presented_generation_ && (video_->graphics() || phase == presented_phase_))
    return;
  presented_generation_ = gen;
  presented_phase_ = phase;
  if (!backend_->interactive()) return;  // headless: snapshots render on demand
  video_->render(frame_, phase);
  if (video_->graphics()) mouse_->overlay(frame_.pixels.data(), frame_.width, frame_.height);
  backend_->present(frame_);
}

void Machine::run_exit_routines() {
  auto fns = std::move(exit_fns_);
  exit_fns_.clear();
  for (auto it = fns.rbegin(); it != fns.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
}

void Machine::wait_retrace() {
  constexpr double kFrame = 1.0 / 70.0;
  double target = last_retrace_ + kFrame;
  double now = clock_->now();
  if (now >= target) {
    service();
    last_retrace_ = now;
    return;
  }
  // One rest until the retrace is due, cut short by what else falls due meanwhile (window
  // events wake it too); a running script and queued music keep their 1 ms steps
  // (idle_rest), and the virtual clock passes up to the next thing due (virtual_rest). What
  // the program said is due waits for the program, which is here until the retrace. A real
  // rest is cut to whole microseconds: it reaches a hair past the retrace, so as not to wake
  // just before it and rest again.
  double program_due = program_due_;
  program_due_ = -1;
  while ((now = clock_->now()) < target) {
    service();
    if (clock_->is_virtual()) {
      idle(virtual_rest(target - now, 0.001));
    } else {
      idle(std::min(idle_rest(), target - now + 1e-6));
    }
  }
  if (program_due_ < 0) program_due_ = program_due;
  last_retrace_ = target;
}

int run(const std::function<int(Machine&)>& program) {
  Config cfg;
  try {
    cfg = Config::from_environment();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  std::unique_ptr<Machine> m;
  try {
    m = std::make_unique<Machine>(cfg);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  if (!m->no_window().empty() && cfg.script.empty()) {
    // Nobody could see it and nothing could give it input: it would run on unseen.
    std::fprintf(stderr,
                 "no window could be opened (%s), and without a window or a script nothing can "
                 "give the program input: it ends. Start it where a display is reachable, or "
                 "give it a script (PC_SCRIPT).\n",
                 m->no_window().c_str());
    return 2;
  }
  int status = 0;
  try {
    status = program(*m);
  } catch (const ProgramExit& e) {
    status = e.status;
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "run-time error %d: %s\n", e.code(), e.what());
    status = 1;
  } catch (const std::exception& e) {
    // A failure the program did not name (a library's exception): ended as a run-time
    // error of its own, so the exit routines still run and the final snapshot is taken.
    std::fprintf(stderr, "run-time error %d: %s\n", int(kIllegalFunctionCall), e.what());
    status = 1;
  }
  if (m->exit_requested() && m->exit_status() == 124) status = 124;
  try {
    m->run_exit_routines();
    m->capture().snapshot("final");
    m->capture().exit_status(status);
  } catch (...) {
  }
  return status;
}

}  // namespace pc
