#include "sdl_window.h"

#include <SDL_events.h>
#include <SDL_hints.h>
#include <SDL_mouse.h>
#include <SDL_syswm.h>

#include <cstring>

namespace pc::sdl {
namespace {

// Room left on the desktop for the window's frame and title bar when it is sized to fit.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 48;

double choose_scale(int setting) {
  if (setting >= 1 && setting <= 4) return setting;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1.0;
  return fit_scale(Size{r.w - kDecorationWidth, r.h - kDecorationHeight});
}

// True for a GL renderer whose GL draws on the CPU (Mesa's llvmpipe, softpipe and swrast,
// as under Xvfb or without a graphics driver). Such a GL wakes a pool of threads for every
// frame; SDL's own software renderer does the same drawing on the calling thread only.
bool gl_on_cpu(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's name of the rasteriser
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  if (!name) return false;
  const char* n = reinterpret_cast<const char*>(name);
  return std::strstr(n, "llvmpipe") || std::strstr(n, "softpipe") || std::strstr(n, "swrast");
}

// The renderer for the window; null when the picture is better drawn on the CPU into the
// window's surface, because its GL draws on the CPU anyway. A renderer the user chose
// through SDL's own setting is kept.
SDL_Renderer* make_renderer(SDL_Window* w, bool& on_cpu) {
  on_cpu = false;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
  if (r && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && gl_on_cpu(r)) {
    SDL_DestroyRenderer(r);
    // The surface is shown as it is, not through GL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(w)) {
      on_cpu = true;
      return nullptr;
    }
    r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  return r;
}

}  // namespace

std::unique_ptr<Window> Window::open(Size frame, int scale_setting, const std::string& title) {
  double scale = choose_scale(scale_setting);
  Size size = window_size(frame, scale);
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.w, size.h, SDL_WINDOW_RESIZABLE);
  if (!w) return nullptr;
  bool on_cpu = false;
  SDL_Renderer* r = make_renderer(w, on_cpu);
  if (!r && !on_cpu) {
    SDL_DestroyWindow(w);
    return nullptr;
  }
  std::unique_ptr<Window> win(new Window(w, r, frame, scale));
  win->expected_ = size;
  win->redraw();
  return win;
}

Window::Window(SDL_Window* w, SDL_Renderer* r, Size frame, double scale)
    : window_(w), renderer_(r), frame_(frame), scale_(scale) {}

Window::~Window() {
  if (big_tex_) SDL_DestroyTexture(big_tex_);
  if (frame_tex_) SDL_DestroyTexture(frame_tex_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  if (!cursor_visible_) SDL_ShowCursor(SDL_ENABLE);
}

bool Window::ensure_texture(SDL_Texture*& tex, Size& have, Size want, int access,
                            SDL_ScaleMode mode) {
  if (tex && have == want) return true;
  if (tex) SDL_DestroyTexture(tex);
  tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, want.w, want.h);
  have = tex ? want : Size{};
  if (tex) SDL_SetTextureScaleMode(tex, mode);
  return tex != nullptr;
}

void Window::show_frame(const Frame& f) {
  Size size{f.width, f.height};
  if (size.w <= 0 || size.h <= 0) return;
  // Every mode fills a 4:3 picture, so a new mode is scaled into the window as it is: the
  // window keeps its size.
  if (!renderer_) {
    bool whole = !have_frame_ || size != frame_ || shown_.size() != f.pixels.size();
    Rect changed =
        whole ? Rect{0, 0, size.w, size.h} : changed_rect(shown_.data(), f.pixels.data(), size);
    frame_ = size;
    shown_ = f.pixels;
    have_frame_ = true;
    draw_on_cpu(changed, whole);
    return;
  }
  frame_ = size;
  if (!ensure_texture(frame_tex_, frame_tex_size_, size, SDL_TEXTUREACCESS_STREAMING,
                      SDL_ScaleModeNearest))
    return;
  SDL_UpdateTexture(frame_tex_, nullptr, f.pixels.data(), f.width * int(sizeof(uint32_t)));
  have_frame_ = true;
  redraw();
}

void Window::draw_on_cpu(Rect changed, bool whole) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  Rect pic = picture_rect(Size{surface->w, surface->h});
  // A window of another size since the last picture is drawn whole.
  if (pic != cpu_.picture() || frame_ != cpu_.frame()) whole = true;
  cpu_.layout(frame_, pic);
  if (whole) {
    SDL_FillRect(surface, nullptr, 0);
    changed = Rect{0, 0, frame_.w, frame_.h};
  }
  if (!have_frame_) {
    if (whole) SDL_UpdateWindowSurface(window_);
    return;
  }
  const SDL_PixelFormat* fmt = surface->format;
  bool direct = fmt->BytesPerPixel == 4 && fmt->Rmask == 0xFF0000 && fmt->Gmask == 0xFF00 &&
                fmt->Bmask == 0xFF;
  Rect done;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (direct) {
    done = cpu_.scale(shown_.data(), changed, static_cast<uint32_t*>(surface->pixels),
                      surface->pitch / 4);
  } else {
    // Another pixel layout: scale into a picture-sized buffer, then convert what changed.
    convert_.resize(size_t(pic.x + pic.w) * size_t(pic.y + pic.h));
    done = cpu_.scale(shown_.data(), changed, convert_.data(), pic.x + pic.w);
    if (done.w > 0) {
      const uint32_t* src = convert_.data() + size_t(done.y) * size_t(pic.x + pic.w) + done.x;
      uint8_t* dst = static_cast<uint8_t*>(surface->pixels) + done.y * surface->pitch +
                     done.x * fmt->BytesPerPixel;
      SDL_ConvertPixels(done.w, done.h, SDL_PIXELFORMAT_RGB888, src,
                        (pic.x + pic.w) * int(sizeof(uint32_t)), fmt->format, dst, surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (done.w > 0) {
    SDL_Rect r{done.x, done.y, done.w, done.h};
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }
}

void Window::redraw() {
  if (!renderer_) {
    draw_on_cpu(Rect{}, true);
    return;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  Rect pic = picture_rect(Size{ow, oh});
  if (have_frame_ && frame_tex_ && pic.w > 0) {
    SDL_Rect dst{pic.x, pic.y, pic.w, pic.h};
    Size k = prescale(frame_, pic);
    bool exact = frame_.w * k.w == pic.w && frame_.h * k.h == pic.h;
    bool enlarge = !exact && (k.w > 1 || k.h > 1) && SDL_RenderTargetSupported(renderer_) &&
                   ensure_texture(big_tex_, big_tex_size_, Size{frame_.w * k.w, frame_.h * k.h},
                                  SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
    if (enlarge) {
      SDL_SetTextureScaleMode(frame_tex_, SDL_ScaleModeNearest);
      SDL_SetRenderTarget(renderer_, big_tex_);
      SDL_RenderCopy(renderer_, frame_tex_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, big_tex_, nullptr, &dst);
    } else {
      // Whole-number sizes stay sharp; a picture smaller than the frame is smoothed.
      SDL_SetTextureScaleMode(frame_tex_, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      SDL_RenderCopy(renderer_, frame_tex_, nullptr, &dst);
    }
  }
  SDL_RenderPresent(renderer_);
}

void Window::resized(Size size) {
  if (!fullscreen()) user_sized_ = size != expected_;
  redraw();
}

void Window::lost_textures() {
  if (big_tex_) SDL_DestroyTexture(big_tex_);
  if (frame_tex_) SDL_DestroyTexture(frame_tex_);
  big_tex_ = frame_tex_ = nullptr;
  big_tex_size_ = frame_tex_size_ = Size{};
  have_frame_ = false;
}

bool Window::fullscreen() const {
  return SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
}

void Window::toggle_fullscreen() {
  bool leaving = fullscreen();
  SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (leaving && !user_sized_) SDL_SetWindowSize(window_, expected_.w, expected_.h);
  redraw();
}

void Window::set_host_cursor(bool visible) {
  if (visible == cursor_visible_) return;
  cursor_visible_ = visible;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Window::warp_pointer(Point p) {
  if (SDL_GetMouseFocus() == window_) SDL_WarpMouseInWindow(window_, p.x, p.y);
}

void Window::hide() {
  SDL_HideWindow(window_);
}

void Window::show() {
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  redraw();
}

int Window::connection_fd() const {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display)
    return ConnectionNumber(info.info.x11.display);
#endif
  return -1;
}

Rect Window::picture_in_window() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return picture_rect(Size{w, h});
}

}  // namespace pc::sdl
