/*
 * Builds the program's settings, either from PC_* environment variables or as a fixed quiet set on
 * the virtual clock. Unset and empty variables read alike and leave a default in force. Where a
 * setting has a fixed set of values, anything else throws std::invalid_argument naming the
 * variable, so the caller gets no half-filled Config. Script, capture, phonebook and port strings
 * are stored as given.
 */
#include "platform/config.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pc {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

[[noreturn]] void bad(const char* name, const std::string& value, const char* allowed) {
  throw std::invalid_argument(std::string(name) + "=" + value + ": expected " + allowed);
}

bool on_off(const char* name, bool fallback) {
  std::string v = env(name);
  if (v.empty()) return fallback;
  if (v == "on") return true;
  if (v == "off" || v == "none") return false;
  bad(name, v, "on or off");
}

std::string executable_dir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the string takes its length from the return value.
  std::string p(buf, size_t(n));
  auto slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

Config Config::quiet() {
  Config c;
  c.virtual_clock = true;
  c.sound = false;
  c.mouse = false;
  for (auto& com : c.com) com = "none";
  return c;
}

Config Config::from_environment() {
  Config c;
  std::string v = env("PC_VIDEO");
  if (v.empty()) {
    bool display = !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty();
    c.video = display ? VideoBackend::kSdl : VideoBackend::kHeadless;
    // Records that the backend was picked from the display variables, not asked for by the user.
    c.video_chosen = false;
  } else if (v == "sdl") {
    c.video = VideoBackend::kSdl;
  } else if (v == "headless") {
    c.video = VideoBackend::kHeadless;
  } else {
    bad("PC_VIDEO", v, "sdl or headless");
  }

  v = env("PC_SCALE");
  if (v.empty() || v == "fit") {
    // Scale 0 stands for fit; the digits 1 to 4 are stored as numbers, and a longer value such as
    // 10 is refused.
    c.scale = 0;
  } else if (v.size() == 1 && v[0] >= '1' && v[0] <= '4') {
    c.scale = v[0] - '0';
  } else {
    bad("PC_SCALE", v, "1..4 or fit");
  }

  v = env("PC_CLOCK");
  if (v.empty() || v == "real") {
    // rfind from position 0 is a prefix test, so plain "virtual" passes too and keeps the default
    // start.
    c.virtual_clock = false;
  } else if (v.rfind("virtual", 0) == 0) {
    c.virtual_clock = true;
    if (v.size() > 7) {
      int h = 0, m = 0, s = 0;
      char tail = 0;
      // The trailing %c catches leftover text: "virtual@01:30:00" converts three fields and gives
      // 5400 seconds, while "virtual@01:30:00x" converts four and is refused.
      if (v[7] != '@' || std::sscanf(v.c_str() + 8, "%d:%d:%d%c", &h, &m, &s, &tail) != 3 ||
          h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        bad("PC_CLOCK", v, "real, virtual or virtual@HH:MM:SS");
      c.virtual_start = h * 3600.0 + m * 60.0 + s;
    }
  } else {
    bad("PC_CLOCK", v, "real, virtual or virtual@HH:MM:SS");
  }

  c.script = env("PC_SCRIPT");
  c.capture_dir = env("PC_CAPTURE");
  for (int i = 0; i < 4; ++i) {
    std::string name = "PC_COM" + std::to_string(i + 1);
    v = env(name.c_str());
    // An empty variable keeps the port's default; index 0 is PC_COM1.
    if (!v.empty()) c.com[i] = v;
  }
  c.phonebook = env("PC_PHONEBOOK");

  v = env("PC_ADAPTER");
  if (v.empty() || v == "vga")
    c.adapter = Adapter::kVga;
  else if (v == "ega")
    c.adapter = Adapter::kEga;
  else if (v == "ega64k")
    c.adapter = Adapter::kEga64k;
  else if (v == "none")
    c.adapter = Adapter::kNone;
  else
    bad("PC_ADAPTER", v, "vga, ega, ega64k or none");

  c.mouse = on_off("PC_MOUSE", true);
  c.sound = on_off("PC_SOUND", true);
  c.pacing = on_off("PC_PACING", true);
  c.ansi_music = on_off("PC_ANSI_MUSIC", false);
  c.program_dir = executable_dir();
  return c;
}

}  // namespace pc
