// The window under a virtual X server of its own (skipped when Xvfb is not installed).
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backend.h"
#include "platform/machine.h"

namespace pc {
namespace {

// Starts Xvfb on a free display and points DISPLAY at it; stops it at the end.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    ssize_t n = pid_ > 0 ? read(fds[0], buf, sizeof buf - 1) : 0;
    close(fds[0]);
    if (n > 0) {
      display_ = ":" + std::string(buf, strcspn(buf, "\n"));
      setenv("DISPLAY", display_.c_str(), 1);
    }
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool up() const { return !display_.empty(); }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

class SdlWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!display_.up()) GTEST_SKIP() << "no Xvfb";
    dir_ = std::filesystem::path(testing::TempDir()) / "sdl_window_test";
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

  VirtualDisplay display_;
  std::filesystem::path dir_;
  std::unique_ptr<Machine> m_;
  std::unique_ptr<Backend> backend_;
  SDL_Window* window_ = nullptr;
};

TEST_F(SdlWindow, SizesFollowTheModeAndInputReachesTheMachine) {
  EXPECT_TRUE(backend_->interactive());
  SDL_Point s = window_size();
  EXPECT_EQ(s.x, 720);  // 25-row text at scale 1
  EXPECT_EQ(s.y, 540);
  backend_->present(frame(640, 350));
  s = window_size();
  EXPECT_EQ(s.x, 640);
  EXPECT_EQ(s.y, 480);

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
  ev.button.x = 320;
  ev.button.y = 240;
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

}  // namespace
}  // namespace pc
