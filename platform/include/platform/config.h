#pragma once
// The platform's settings, read from the environment (PC_VIDEO, PC_CLOCK, ...).
#include <array>
#include <string>

namespace pc {

enum class VideoBackend { kSdl, kHeadless };
enum class Adapter { kVga, kEga, kEga64k, kNone };

struct Config {
  VideoBackend video = VideoBackend::kHeadless;
  bool video_chosen = true;    // PC_VIDEO was given; false: chosen by whether a display is set
  int scale = 0;               // 1..4, 0 = fit the desktop
  bool virtual_clock = false;  // PC_CLOCK=virtual
  double virtual_start = 12 * 3600.0;  // time of day a virtual clock starts at (virtual@HH:MM:SS)
  std::string script;                  // PC_SCRIPT
  std::string capture_dir;             // PC_CAPTURE
  std::array<std::string, 4> com = {"modem", "modem", "modem", "modem"};
  std::string phonebook;  // PC_PHONEBOOK, empty = built-in
  Adapter adapter = Adapter::kVga;
  bool mouse = true;
  bool sound = true;
  bool pacing = true;
  bool ansi_music = false;  // PC_ANSI_MUSIC: a terminal plays the ANSI music BBSes send
  std::string program_dir;  // folder of the running executable (companion files)

  // Reads every PC_* variable; throws std::invalid_argument naming the bad setting.
  static Config from_environment();
  // A machine for tests, benchmarks and fuzzing: headless, virtual clock, no sound device,
  // no mouse driver, no serial ports.
  static Config quiet();
};

}  // namespace pc
