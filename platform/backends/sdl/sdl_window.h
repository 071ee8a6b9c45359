#pragma once
// The window that shows the PC's monitor: a 4:3 picture for every video mode at the chosen
// scale, letterboxed when the window has another shape, sharp at any size (whole-number
// enlargement, then smooth scaling), full screen on request.
#include <SDL_render.h>
#include <SDL_video.h>

#include <memory>
#include <string>
#include <vector>

#include "cpu_picture.h"
#include "platform/video.h"
#include "window_geometry.h"

namespace pc::sdl {

class Window {
 public:
  // Opens a window for frames of `frame` size at `scale` (0 = the largest that fits the
  // desktop). Needs SDL's video started; nullptr when no window can be made.
  static std::unique_ptr<Window> open(Size frame, int scale, const std::string& title);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  uint32_t id() const { return SDL_GetWindowID(window_); }
  // The descriptor of the connection to the window system, readable when events arrive;
  // -1 when SDL does not say (a window system other than X11).
  int connection_fd() const;
  // Uploads a frame and shows it; a frame of another mode's shape resizes the window unless
  // the user gave it a size of their own or it is full screen.
  void show_frame(const Frame& frame);
  // Shows the last frame again (exposed, resized).
  void redraw();
  // The window changed size (by the user, the window manager or a mode change).
  void resized(Size size);
  // The renderer lost its textures: they are made again at the next frame.
  void lost_textures();
  void toggle_fullscreen();
  void set_host_cursor(bool visible);
  // Puts the host's pointer at a window point, while it is over this window (a pointer
  // elsewhere on the desktop is left alone).
  void warp_pointer(Point p);
  void hide();
  void show();

  // Where the picture is in window coordinates (those of mouse events), and the frame size.
  Rect picture_in_window() const;
  Size frame_size() const { return frame_; }

 private:
  Window(SDL_Window* w, SDL_Renderer* r, Size frame, double scale);
  bool fullscreen() const;
  // Drawing on the CPU into the window's own surface (no renderer): the part of the
  // picture that `changed` (frame coordinates) touches, or all of it with the bars.
  void draw_on_cpu(Rect changed, bool whole);
  bool ensure_texture(SDL_Texture*& tex, Size& have, Size want, int access, SDL_ScaleMode mode);

  SDL_Window* window_;
  SDL_Renderer* renderer_;  // null: the picture is drawn on the CPU
  CpuPicture cpu_;
  std::vector<uint32_t> shown_;       // the frame drawn on the CPU last
  std::vector<uint32_t> convert_;     // a part of the picture on its way to another pixel format
  SDL_Texture* frame_tex_ = nullptr;  // the frame as it came, drawn without smoothing
  SDL_Texture* big_tex_ = nullptr;    // the frame enlarged by whole numbers, then smoothed
  Size frame_tex_size_, big_tex_size_;
  Size frame_;
  Size expected_;  // the window size this window last asked for
  double scale_;
  bool user_sized_ = false;
  bool have_frame_ = false;
  bool cursor_visible_ = true;
};

}  // namespace pc::sdl
