#include "screenshot.h"

#include <cstdio>
#include <filesystem>

namespace pc::sdl {

std::string next_screenshot_path(const std::string& dir) {
  std::filesystem::path base =
      dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir);
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "SCREEN%02d.PNG", n);
    std::filesystem::path p = base / name;
    std::error_code ec;  // an unreadable folder counts as free: the write reports it
    if (!std::filesystem::exists(p, ec)) return p.string();
  }
}

}  // namespace pc::sdl
