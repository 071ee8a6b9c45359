// The window for people: shows the monitor, takes the keyboard and the mouse, closes the
// program through its normal exit when the window is closed.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/backend.h"
#include "platform/capture.h"
#include "platform/machine.h"
#include "screenshot.h"
#include "sdl_copy_paste.h"
#include "sdl_key_input.h"
#include "sdl_window.h"
#include "video_driver.h"

namespace pc {
namespace {

std::string window_title() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("PC") : exe.stem().string();
}

class SdlBackend : public Backend {
 public:
  SdlBackend(Machine& m, std::unique_ptr<sdl::Window> w)
      : m_(m), window_(std::move(w)), fd_(window_->connection_fd()) {
    SDL_StartTextInput();
  }
  ~SdlBackend() override {
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void present(const Frame& frame) override { window_->show_frame(copy_paste_.shown(frame)); }

  void pump() override {
    window_->set_host_cursor(
        !(m_.mouse().present() && m_.mouse().pointer_visible() && m_.video().graphics()));
    follow_set_position();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) handle(ev);
    keys_.settle(out_);
    deliver();
    copy_paste_.step();
  }

  void step_aside() override { window_->hide(); }
  void come_back() override {
    window_->show();
    m_.present(true);
  }
  bool interactive() const override { return true; }
  int event_fd() const override { return fd_; }
  bool events_waiting() override {
    SDL_PumpEvents();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

 private:
  void handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT:
        m_.request_exit(0);
        break;
      case SDL_KEYDOWN:
        if (copy_paste_key(ev.key)) break;
        keys_.key_down(sdl::KeyDown{ev.key.keysym.scancode, ev.key.keysym.sym, ev.key.keysym.mod,
                                    ev.key.repeat != 0},
                       out_);
        break;
      case SDL_TEXTINPUT:
        keys_.text(ev.text.text, out_);
        break;
      case SDL_MOUSEMOTION:
        move_pointer(ev.motion.x, ev.motion.y);
        copy_paste_.move(sdl::Point{ev.motion.x, ev.motion.y}, window_->picture_in_window(),
                         window_->frame_size());
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button == SDL_BUTTON_MIDDLE && ev.type == SDL_MOUSEBUTTONDOWN &&
            copy_paste_.available())
          copy_paste_.paste();
        if (ev.button.button != SDL_BUTTON_LEFT && ev.button.button != SDL_BUTTON_RIGHT) break;
        button(ev.button);
        if (ev.button.button == SDL_BUTTON_LEFT) select(ev.button);
        break;
      case SDL_WINDOWEVENT:
        window_event(ev.window);
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        window_->lost_textures();
        m_.present(true);
        break;
      default:
        break;
    }
  }

  void window_event(const SDL_WindowEvent& w) {
    switch (w.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        window_->resized(sdl::Size{w.data1, w.data2});
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        window_->redraw();
        break;
      case SDL_WINDOWEVENT_CLOSE:
        m_.request_exit(0);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // The release of a held button goes to the window that has the focus now: end the
        // drag here, or the driver would hold the button and drop the next press.
        release_held(0);
        copy_paste_.cancel();
        break;
      case SDL_WINDOWEVENT_ENTER:
      case SDL_WINDOWEVENT_LEAVE:
        release_held(SDL_GetGlobalMouseState(nullptr, nullptr));
        break;
      default:
        break;
    }
  }

  void button(const SDL_MouseButtonEvent& b) {
    int n = b.button == SDL_BUTTON_LEFT ? 0 : 1;
    bool down = b.type == SDL_MOUSEBUTTONDOWN;
    move_pointer(b.x, b.y);
    // A press of a button the driver still holds: its release went elsewhere. Count both,
    // so that this press is not lost.
    if (down && (m_.mouse().buttons_held() & (1 << n))) m_.mouse().on_button(n, false);
    m_.mouse().on_button(n, down);
  }

  // The left button also selects text while the window may take the mouse.
  void select(const SDL_MouseButtonEvent& b) {
    sdl::Point p{b.x, b.y};
    if (b.type == SDL_MOUSEBUTTONDOWN)
      copy_paste_.press(p, window_->picture_in_window(), window_->frame_size());
    else
      copy_paste_.release(p, window_->picture_in_window(), window_->frame_size());
  }

  // Shift-Insert pastes, and Esc stops a paste that is still typing; true when the key was
  // taken so. Other keys, and these while the program has the mouse, go to the program.
  bool copy_paste_key(const SDL_KeyboardEvent& k) {
    uint16_t mod = k.keysym.mod;
    bool plain_shift = (mod & KMOD_SHIFT) && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI));
    if (k.keysym.scancode == SDL_SCANCODE_INSERT && plain_shift && copy_paste_.available()) {
      keys_.settle(out_);
      if (!k.repeat) copy_paste_.paste();
      return true;
    }
    if (k.keysym.scancode == SDL_SCANCODE_ESCAPE && copy_paste_.pasting()) {
      keys_.settle(out_);
      copy_paste_.stop_paste();
      return true;
    }
    return false;
  }

  // Releases the buttons the driver holds that are not down in `host` (SDL button masks).
  void release_held(uint32_t host) {
    if ((m_.mouse().buttons_held() & 1) && !(host & SDL_BUTTON_LMASK))
      m_.mouse().on_button(0, false);
    if ((m_.mouse().buttons_held() & 2) && !(host & SDL_BUTTON_RMASK))
      m_.mouse().on_button(1, false);
  }

  // The program placed the pointer (centring it, keeping it on a row): the host's pointer
  // goes there too, so the next motion starts from where the program put it. Motion from
  // before the placing is out of date and would undo it.
  void follow_set_position() {
    std::optional<PointerPosition> p = m_.mouse().take_set_position();
    if (!p) return;
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    window_->warp_pointer(sdl::window_point(sdl::Point{p->x, p->y}, window_->picture_in_window(),
                                            window_->frame_size()));
  }

  void move_pointer(int x, int y) {
    sdl::Point p = sdl::pointer_position(sdl::Point{x, y}, window_->picture_in_window(),
                                         window_->frame_size());
    m_.mouse().on_move(p.x, p.y);
  }

  void deliver() {
    for (const KeyPress& k : out_.keys) m_.keyboard().push(k);
    for (sdl::WindowCommand c : out_.commands) {
      if (c == sdl::WindowCommand::kToggleFullscreen) window_->toggle_fullscreen();
      if (c == sdl::WindowCommand::kScreenshot) screenshot();
    }
    out_.keys.clear();
    out_.commands.clear();
  }

  // The screen as the monitor shows it, at the mode's own resolution.
  void screenshot() {
    Frame f;
    m_.video().render(f, true);
    if (m_.video().graphics()) m_.mouse().overlay(f.pixels.data(), f.width, f.height);
    std::string path = sdl::next_screenshot_path(m_.config().capture_dir);
    if (write_png(path, f.width, f.height, f.pixels.data()))
      std::fprintf(stderr, "screenshot: %s\n", path.c_str());
    else
      std::fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
  }

  Machine& m_;
  std::unique_ptr<sdl::Window> window_;
  sdl::KeyInput keys_;
  sdl::KeyOutput out_;
  sdl::CopyPaste copy_paste_{m_};
  int fd_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(Machine& m, std::string* why) {
  auto fail = [&](std::string reason) -> std::unique_ptr<Backend> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // signals stay the program's business
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");        // presenting must not hold the machine
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(SDL_GetError());
  // When no display answers, SDL goes on to drivers that draw into memory: a window there is
  // one nobody sees. Only a driver chosen on purpose (SDL_VIDEODRIVER) may be one of those.
  if (!sdl::shows_a_window(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(sdl::unreachable_display(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")));
  }
  auto w = sdl::Window::open(sdl::Size{m.video().width(), m.video().height()}, m.config().scale,
                             window_title());
  if (!w) {
    std::string error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fail(error.empty() ? "the window could not be made" : error);
  }
  return std::make_unique<SdlBackend>(m, std::move(w));
}

}  // namespace pc
