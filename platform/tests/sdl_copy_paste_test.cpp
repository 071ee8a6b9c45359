// Copy and paste in the window under a virtual X server, with xclip as the other program on
// the desktop's clipboard (skipped when Xvfb or xclip is not installed).
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/machine.h"
#include "virtual_display.h"

extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";  // as in the window test: SDL's frames for LeakSanitizer
}

namespace pc {
namespace {

bool have_xclip() {
  return std::system("command -v xclip >/dev/null 2>&1") == 0;
}

// xclip, run as a child: the text it is given on its standard input, and what it writes.
class Xclip {
 public:
  explicit Xclip(std::vector<std::string> args, const std::string& input = "") {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(in[0], 0);
      dup2(out[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);  // its "waiting for selection requests"
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      std::vector<char*> argv{const_cast<char*>("xclip")};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp("xclip", argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
    }
    close(in[1]);
    out_ = out[0];
  }
  ~Xclip() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  // Reads its output to the end, calling `pump` meanwhile (the window answers its requests
  // for the clipboard only while its events are pumped); at most five seconds.
  template <typename F>
  std::string output(F pump) {
    std::string text;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      pump();
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      char buf[256];
      ssize_t n = read(out_, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, size_t(n));
    }
    return text;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

class SdlCopyPaste : public testing::Test {
 protected:
  void SetUp() override {
    if (!display_.up()) GTEST_SKIP() << "no Xvfb";
    if (!have_xclip()) GTEST_SKIP() << "no xclip";
    dir_ = std::filesystem::path(testing::TempDir()) /
           (std::string("sdl_copy_paste_test.") +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    Config cfg;
    cfg.scale = 1;
    cfg.capture_dir = dir_.string();
    for (auto& com : cfg.com) com = "none";
    cfg.com[0] = "modem";
    m_ = std::make_unique<Machine>(cfg);
    backend_ = make_sdl_backend(*m_);
    if (!backend_) GTEST_SKIP() << "SDL could not open a window: " << SDL_GetError();
    for (uint32_t id = 1; id < 16 && !window_; ++id) window_ = SDL_GetWindowFromID(id);
    ASSERT_NE(window_, nullptr);
    m_->text().set_text_mode(25);
  }
  void TearDown() override {
    backend_.reset();
    m_.reset();
    std::filesystem::remove_all(dir_);
  }

  // The window point in the middle of a text cell (0-based) at scale 1: 9x16 cells of a
  // 720x400 frame shown 720x540.
  static SDL_Point cell_point(int row, int col) {
    return SDL_Point{col * 9 + 4, (row * 16 + 8) * 540 / 400};
  }
  void push(SDL_Event ev) {
    ev.button.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&ev);
  }
  void button(uint8_t b, bool down, SDL_Point p) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.button = b;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.x = p.x;
    ev.button.y = p.y;
    push(ev);
  }
  void motion(SDL_Point p) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(window_);
    ev.motion.x = p.x;
    ev.motion.y = p.y;
    ev.motion.state = SDL_BUTTON_LMASK;
    SDL_PushEvent(&ev);
  }
  void drag(SDL_Point from, SDL_Point to) {
    button(SDL_BUTTON_LEFT, true, from);
    motion(to);
    button(SDL_BUTTON_LEFT, false, to);
    backend_->pump();
  }
  void shift_insert() {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.windowID = SDL_GetWindowID(window_);
    ev.key.keysym = SDL_Keysym{SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LSHIFT, 0};
    SDL_PushEvent(&ev);
  }
  void write_row(int row, std::string_view cp437) {
    for (size_t i = 0; i < cp437.size(); ++i)
      m_->text().put(row, int(i) + 1, uint8_t(cp437[i]), 0x07);
  }
  std::string clipboard() {
    return Xclip({"-o", "-selection", "clipboard"}).output([this] { backend_->pump(); });
  }
  // Another program owns the clipboard with `text` (xclip stays to serve it until the end).
  std::unique_ptr<Xclip> offer(const std::string& text) {
    auto x = std::make_unique<Xclip>(
        std::vector<std::string>{"-quiet", "-i", "-selection", "clipboard"}, text);
    // It owns the selection once it has read its input; wait until SDL sees it.
    for (int i = 0; i < 400 && !SDL_HasClipboardText(); ++i) SDL_Delay(5);
    return x;
  }
  // Types a paste to its end: the program takes each key as it comes; returns the keys'
  // characters and the clock time each was taken.
  std::string take_paste(std::vector<double>* times = nullptr) {
    std::string typed;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int quiet = 0;
    while (std::chrono::steady_clock::now() < end && quiet < 100) {
      backend_->pump();
      // Looked at first: reading an empty buffer would let the machine rest.
      std::optional<KeyPress> k;
      if (m_->keyboard().has_buffered()) k = m_->keyboard().read_key();
      if (k) {
        typed.push_back(char(k->ascii));
        if (times) times->push_back(m_->clock().now());
        quiet = 0;
      } else {
        ++quiet;
        SDL_Delay(1);
      }
    }
    return typed;
  }
  // COM1 opened at `bps` as a terminal opens it: the divisor, 8N1, DTR and RTS.
  void open_com1(int bps) {
    uint16_t divisor = uint16_t(115200 / bps);
    m_->bus().out(0x3FB, 0x83);
    m_->bus().out(0x3F8, uint8_t(divisor & 0xFF));
    m_->bus().out(0x3F9, uint8_t(divisor >> 8));
    m_->bus().out(0x3FB, 0x03);
    m_->bus().out(0x3FC, 0x0B);
  }

  VirtualDisplay display_;
  std::filesystem::path dir_;
  std::unique_ptr<Machine> m_;
  std::unique_ptr<Backend> backend_;
  SDL_Window* window_ = nullptr;
};

TEST_F(SdlCopyPaste, ADragCopiesTheCellsAsUtf8) {
  write_row(1, "Caf\x82 \xC9\xCD\xBB  ");  // Café ╔═╗ and trailing blanks
  write_row(2, "second row");
  write_row(3, "third row, not taken");
  drag(cell_point(0, 0), cell_point(1, 5));  // from the first cell to "second"'s d
  EXPECT_EQ(clipboard(), "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\nsecond");

  // Backwards, within one row: the same cells as forwards.
  drag(cell_point(1, 9), cell_point(1, 7));
  EXPECT_EQ(clipboard(), "row");
  // A click that never leaves its cell copies nothing.
  drag(cell_point(3, 0), cell_point(3, 0));
  EXPECT_EQ(clipboard(), "row");
}

TEST_F(SdlCopyPaste, ThePasteIsTypedAtTheLinesPace) {
  auto owner = offer(
      "ab\r\nc\xE2\x82\xAC"
      "d\n\xC3\xA9");  // a line end each way, a euro sign, é
  open_com1(1200);
  shift_insert();
  // One key at a time: the next only once the program has taken the one before.
  for (int i = 0; i < 50; ++i) {
    backend_->pump();
    SDL_Delay(1);
  }
  EXPECT_EQ(m_->keyboard().read_key(), (KeyPress{'a', 0x1E}));
  EXPECT_FALSE(m_->keyboard().has_buffered());
  std::vector<double> times;
  EXPECT_EQ(take_paste(&times), "b\rcd\r\x82");
  // No two characters closer than one character time at 1200 bit/s (10 bits, 8.3 ms; the
  // keys are taken up to a millisecond after they are typed).
  constexpr double kCharacter = 10.0 / 1200;
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(times[i] - times[i - 1], kCharacter - 0.0015) << i;
  EXPECT_GE(times.back() - times.front(), 5 * kCharacter - 0.0015);

  // The middle button pastes the same way, and Esc stops a paste still typing.
  button(SDL_BUTTON_MIDDLE, true, cell_point(5, 5));
  backend_->pump();
  EXPECT_EQ(take_paste(), "ab\rcd\r\x82");
  button(SDL_BUTTON_MIDDLE, true, cell_point(5, 5));
  backend_->pump();
  SDL_Event esc{};
  esc.type = SDL_KEYDOWN;
  esc.key.windowID = SDL_GetWindowID(window_);
  esc.key.keysym = SDL_Keysym{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, 0};
  SDL_PushEvent(&esc);
  backend_->pump();
  std::string rest = take_paste();
  EXPECT_LT(rest.size(), 3u) << rest;  // one or two typed before the Esc came, Esc not typed
  EXPECT_EQ(rest.find('\x1b'), std::string::npos);
}

// The mouse is the program's in the graphics modes and once it resets the driver: a drag
// copies nothing and Shift-Insert is the program's key (the BIOS word of Ins).
TEST_F(SdlCopyPaste, TheProgramsMouseIsLeftAlone) {
  auto owner = offer("before");
  for (const char* what : {"graphics mode", "driver reset"}) {
    if (std::string(what) == "graphics mode") {
      m_->video().set_mode(0x10);
    } else {
      m_->text().set_text_mode(25);
      m_->mouse().reset();
    }
    write_row(1, "keep me");
    drag(cell_point(0, 0), cell_point(0, 6));
    shift_insert();
    backend_->pump();
    EXPECT_EQ(m_->keyboard().read_key(), (KeyPress{0, 82})) << what;
    EXPECT_FALSE(m_->keyboard().has_buffered()) << what;
    EXPECT_EQ(clipboard(), "before") << what;
  }
}

}  // namespace
}  // namespace pc
