// The window under a virtual X server of its own (skipped when Xvfb is not installed).
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backend.h"
#include "platform/machine.h"
#include "virtual_display.h"

// SDL's start-up allocates inside libraries that it unloads again, whose frames then have
// no frame pointers to follow: the full unwinder lets LeakSanitizer see the SDL frames that
// tests/support/lsan.supp names. Only this test binary pays for the slower unwinding.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

namespace pc {
namespace {

class SdlWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!display_.up()) GTEST_SKIP() << "no Xvfb";
    dir_ = std::filesystem::path(testing::TempDir()) /
           (std::string("sdl_window_test.") +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    Config cfg;
    cfg.scale = 1;
    cfg.capture_dir = dir_.string();
    m_ = std::make_unique<Machine>(cfg);
    backend_ = make_sdl_backend(*m_);
    if (!backend_) GTEST_SKIP() << "SDL could not open a window: " << SDL_GetError();
    for (uint32_t id = 1; id < 16 && !window_; ++id) window_ = SDL_GetWindowFromID(id);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    backend_.reset();
    m_.reset();
    std::filesystem::remove_all(dir_);
  }

  Frame frame(int w, int h) { return Frame{w, h, std::vector<uint32_t>(size_t(w) * h, 0x204080)}; }
  SDL_Point window_size() {
    SDL_Point p;
    SDL_GetWindowSize(window_, &p.x, &p.y);
    return p;
  }
  void key(SDL_Scancode sc, SDL_Keycode kc, uint16_t mod, const char* text) {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = SDL_GetWindowID(window_);
    ev.key.keysym = SDL_Keysym{sc, kc, mod, 0};
    SDL_PushEvent(&ev);
    if (text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      t.text.windowID = ev.key.windowID;
      std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
      SDL_PushEvent(&t);
    }
  }

  void button(uint8_t b, bool down, int x, int y) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.windowID = SDL_GetWindowID(window_);
    ev.button.button = b;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = x;
    ev.button.y = y;
    SDL_PushEvent(&ev);
  }
  void window_event(SDL_WindowEventID what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = SDL_GetWindowID(window_);
    ev.window.event = uint8_t(what);
    SDL_PushEvent(&ev);
  }
  // The host pointer in window coordinates.
  SDL_Point host_pointer() {
    SDL_Point g, w;
    SDL_GetGlobalMouseState(&g.x, &g.y);
    SDL_GetWindowPosition(window_, &w.x, &w.y);
    return SDL_Point{g.x - w.x, g.y - w.y};
  }
  // Pumps until `done` holds, for at most five seconds of real time (a loaded machine is slow).
  template <typename F>
  bool pump_until(F done) {
    for (int i = 0; i < 1000; ++i) {
      backend_->pump();
      if (done()) return true;
      SDL_Delay(5);
    }
    return false;
  }

  // Pumps for a tenth of a second: events the X server sends late have come.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      backend_->pump();
      SDL_Delay(5);
    }
  }

  VirtualDisplay display_;
  std::filesystem::path dir_;
  std::unique_ptr<Machine> m_;
  std::unique_ptr<Backend> backend_;
  SDL_Window* window_ = nullptr;
};

TEST_F(SdlWindow, TheSizeStaysAcrossModesAndInputReachesTheMachine) {
  EXPECT_TRUE(backend_->interactive());
  SDL_Point s = window_size();
  EXPECT_EQ(s.x, 720);  // 25-row text at scale 1
  EXPECT_EQ(s.y, 540);
  for (auto [w, h] : {std::pair{640, 480}, std::pair{720, 400}, std::pair{640, 350}}) {
    backend_->present(frame(w, h));
    settle();
    s = window_size();
    EXPECT_EQ(s.x, 720) << w << "x" << h;  // the picture is scaled into the same window
    EXPECT_EQ(s.y, 540) << w << "x" << h;
  }

  key(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a");
  key(SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, "q");
  key(SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NONE, nullptr);
  backend_->pump();
  EXPECT_EQ(m_->keyboard().read_key(), (KeyPress{'a', 0x1E}));
  EXPECT_EQ(m_->keyboard().read_key(), (KeyPress{0, 16}));
  EXPECT_EQ(m_->keyboard().read_key(), (KeyPress{0, 77}));
  EXPECT_FALSE(m_->keyboard().has_buffered());

  SDL_Event ev{};
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.windowID = SDL_GetWindowID(window_);
  ev.button.button = SDL_BUTTON_RIGHT;
  ev.button.state = SDL_PRESSED;
  ev.button.x = 360;  // the middle of the 720x540 window
  ev.button.y = 270;
  SDL_PushEvent(&ev);
  backend_->pump();
  ButtonCount right = m_->mouse().presses(1);
  EXPECT_EQ(right.count, 1);
  EXPECT_EQ(right.x, 320);
  EXPECT_EQ(right.y, 175);  // the middle of 640x350

  key(SDL_SCANCODE_S, SDLK_s, KMOD_LCTRL | KMOD_LALT, "s");
  backend_->pump();
  EXPECT_FALSE(m_->keyboard().has_buffered());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "SCREEN01.PNG"));

  EXPECT_FALSE(m_->exit_requested());
  ev = SDL_Event{};
  ev.type = SDL_QUIT;
  SDL_PushEvent(&ev);
  backend_->pump();
  EXPECT_TRUE(m_->exit_requested());
  EXPECT_EQ(m_->exit_status(), 0);
}

TEST_F(SdlWindow, ButtonsAreNeverLostAndADragThatLeavesEndsCleanly) {
  Mouse& mouse = m_->mouse();
  mouse.reset();
  // Two fast clicks between two pumps: two presses, two releases.
  button(SDL_BUTTON_LEFT, true, 100, 100);
  button(SDL_BUTTON_LEFT, false, 100, 100);
  button(SDL_BUTTON_LEFT, true, 110, 100);
  button(SDL_BUTTON_LEFT, false, 110, 100);
  backend_->pump();
  EXPECT_EQ(mouse.presses(0).count, 2);
  EXPECT_EQ(mouse.releases(0).count, 2);

  // A drag while the window loses the focus: the button goes up with it, and the next
  // press counts.
  button(SDL_BUTTON_LEFT, true, 100, 100);
  window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  backend_->pump();
  EXPECT_EQ(mouse.buttons_held(), 0);
  EXPECT_EQ(mouse.releases(0).count, 1);
  // The pointer leaves with the right button held and its release never comes: the host
  // holds no button, so the driver lets go too.
  button(SDL_BUTTON_RIGHT, true, 100, 100);
  window_event(SDL_WINDOWEVENT_LEAVE);
  backend_->pump();
  EXPECT_EQ(mouse.buttons_held(), 0);
  // A press of a button whose release went astray still counts.
  button(SDL_BUTTON_LEFT, true, 100, 100);
  backend_->pump();
  button(SDL_BUTTON_LEFT, true, 120, 100);
  backend_->pump();
  ButtonCount left = mouse.presses(0);
  EXPECT_EQ(left.count, 3);
  EXPECT_EQ(left.buttons_now, 1);
  EXPECT_EQ(mouse.presses(1).count, 1);
}

TEST_F(SdlWindow, TheHostPointerGoesWhereTheProgramPutsIt) {
  // SDL sometimes fails to reach the X server and falls back to a driver with no pointer.
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11")
    GTEST_SKIP() << "no X pointer: video driver " << SDL_GetCurrentVideoDriver();
  m_->video().set_mode(0x12);
  backend_->present(frame(640, 480));
  // A window of the frame's own size: window and driver positions are the same.
  SDL_SetWindowSize(window_, 640, 480);
  settle();
  Mouse& mouse = m_->mouse();
  SDL_Point win;
  SDL_GetWindowPosition(window_, &win.x, &win.y);
  // The user brings the pointer over the window (moving it until the window has it).
  int nudge = 0;
  ASSERT_TRUE(pump_until([&] {
    SDL_WarpMouseGlobal(win.x + 50 + (++nudge & 1), win.y + 60);
    return SDL_GetMouseFocus() == window_;
  })) << "video driver "
      << SDL_GetCurrentVideoDriver();
  // A driver reset centres the pointer, the host's with it.
  mouse.reset();
  backend_->pump();
  SDL_Point host = host_pointer();
  EXPECT_EQ(host.x, 320);
  EXPECT_EQ(host.y, 240);
  // The user moves the pointer.
  SDL_WarpMouseGlobal(win.x + 50, win.y + 60);
  ASSERT_TRUE(pump_until([&] { return mouse.state().x == 50; }));
  EXPECT_EQ(mouse.state().y, 60);

  // The program keeps the pointer on a row: the host pointer goes there, and the motion
  // that brings leaves the driver where the program put it.
  mouse.move_to(300, 349);
  backend_->pump();
  host = host_pointer();
  EXPECT_EQ(host.x, 300);
  EXPECT_EQ(host.y, 349);
  settle();
  EXPECT_EQ(mouse.state().x, 300);
  EXPECT_EQ(mouse.state().y, 349);

  // Motion the host sent before the program placed the pointer does not undo the place.
  SDL_Event stale{};
  stale.type = SDL_MOUSEMOTION;
  stale.motion.windowID = SDL_GetWindowID(window_);
  stale.motion.x = 10;
  stale.motion.y = 10;
  SDL_PushEvent(&stale);
  mouse.move_to(200, 100);
  backend_->pump();
  EXPECT_EQ(mouse.state().x, 200);
  EXPECT_EQ(mouse.state().y, 100);

  // And the user's next motion starts from there.
  SDL_WarpMouseGlobal(win.x + 310, win.y + 340);
  ASSERT_TRUE(pump_until([&] { return mouse.state().x == 310; }));
  EXPECT_EQ(mouse.state().y, 340);

  // A pointer elsewhere on the desktop is left alone.
  SDL_WarpMouseGlobal(win.x + 700, win.y + 10);
  ASSERT_TRUE(pump_until([&] { return SDL_GetMouseFocus() == nullptr; }));
  mouse.move_to(100, 100);
  backend_->pump();
  host = host_pointer();
  EXPECT_EQ(host.x, 700);
  EXPECT_EQ(host.y, 10);
}

}  // namespace
}  // namespace pc
