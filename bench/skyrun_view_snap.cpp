// Development tool: draws one frame of skyrun's stereo view for a given position, heading,
// pitch, bank and view direction into a PNG snapshot, through the emulated EGA/VGA display.
// Run by hand until the flight program exists:
//
//   build/bin/bench_skyrun_view_snap [--out FILE.png] [--a A --b B | --x X --y Y]
//       [--alt UNITS | --above UNITS] [--heading Q] [--pitch Q] [--bank Q] [--view KEY]
//       [--paused] [--shadow INDEX] [--fill] [--stereo-off] [--ega] [--no-panel]
//       [--double N] [--far N] [--data DIR]
//
// Angles are quarter degrees; --view takes the numeric key (8 ahead, 6 right, 2 behind, ...).
// Without a position the frame is drawn from the start of the free flight, just above the
// ground, looking north.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/capture.h"
#include "platform/machine.h"
#include "skyrun/render/stereo_view.h"
#include "skyrun/terrain/host_files.h"
#include "skyrun/terrain/terrain_cache.h"

namespace {

using namespace skyrun;

// Keys follow the numeric keypad as seen from above, and the result is in quarter degrees
// clockwise from straight ahead: key 9 gives 180, which is 45 degrees to the right, and key 2
// gives 720, directly behind. Key 8 and any key without a case give 0.
int view_dir_of_key(int key) {
  switch (key) {
    case 9:
      return 180;
    case 6:
      return 360;
    case 3:
      return 540;
    case 2:
      return 720;
    case 1:
      return 900;
    case 4:
      return 1080;
    case 7:
      return 1260;
    default:
      return 0;
  }
}

// The environment variable wins. Otherwise the folder is found through the running program's own
// path, so the tool works from any current directory. This relies on Linux's /proc.
std::filesystem::path default_data_dir() {
  if (const char* env = std::getenv("KELDOR_DATA")) return env;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "keldor-data";
}

// Returns the exit status 2, so that main can return the call directly; status 1 is kept for data
// and output failures.
int usage() {
  std::cerr << "usage: bench_skyrun_view_snap [--out FILE.png] [--a A --b B | --x X --y Y] "
               "[--alt U | --above U] [--heading Q] [--pitch Q] [--bank Q] [--view KEY] "
               "[--paused] [--shadow INDEX] [--fill] [--stereo-off] [--ega] [--no-panel] "
               "[--double N] [--far N] [--data DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "view.png";
  std::filesystem::path data = default_data_dir();
  // World units, 16 to a terrain sample and 4 to a quarter position: 4 * 5915 = 23660 lies at
  // sample 1478.75.
  int32_t x = 4 * 5915, y = 4 * 459;
  bool alt_given = false;
  int32_t alt = 0, above = 1;
  // The -1 defaults mean "not asked for": no shadows, and the level-of-detail distances stay as
  // StereoView sets them.
  int heading = 360, pitch = 0, bank = 0, key = 8, shadow = -1, doubling = -1, far = -1;
  bool paused = false, fill = false, stereo = true, ega = false, panel = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Advances i past the value it returns, so the loop does not read that value as an option.
    // Null means the arguments ran out.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // Stores into v only on success. Trailing text is refused: "12x" stops at the x and returns
    // false.
    auto number = [&](auto& v) {
      const char* s = next();
      if (!s) return false;
      char* end = nullptr;
      long n = std::strtol(s, &end, 10);
      if (*end) return false;
      v = static_cast<std::remove_reference_t<decltype(v)>>(n);
      return true;
    };
    bool ok = true;
    if (arg == "--out") {
      const char* s = next();
      ok = s;
      if (s) out = s;
    } else if (arg == "--data") {
      const char* s = next();
      ok = s;
      if (s) data = s;
    } else if (arg == "--a") {
      // The assignment binds tighter than the comma, so ok keeps the result of number and x is
      // scaled afterwards: --a 1472 gives 23552.
      ok = number(x), x *= 16;
    } else if (arg == "--b") {
      ok = number(y), y *= 16;
    } else if (arg == "--x") {
      ok = number(x);
    } else if (arg == "--y") {
      ok = number(y);
    } else if (arg == "--alt") {
      // A flag is needed because 0 is itself an altitude that can be asked for.
      ok = number(alt), alt_given = true;
    } else if (arg == "--above") {
      ok = number(above);
    } else if (arg == "--heading") {
      ok = number(heading);
    } else if (arg == "--pitch") {
      ok = number(pitch);
    } else if (arg == "--bank") {
      ok = number(bank);
    } else if (arg == "--view") {
      ok = number(key);
    } else if (arg == "--shadow") {
      ok = number(shadow);
    } else if (arg == "--double") {
      ok = number(doubling);
    } else if (arg == "--far") {
      ok = number(far);
    } else if (arg == "--paused") {
      paused = true;
    } else if (arg == "--fill") {
      fill = true;
    } else if (arg == "--stereo-off") {
      stereo = false;
    } else if (arg == "--ega") {
      ega = true;
    } else if (arg == "--no-panel") {
      panel = false;
    } else {
      ok = false;
    }
    if (!ok) return usage();
  }

  HostDirectory dir(data);
  TerrainCache cache;
  // The cache size is passed in bytes, here room for 150 blocks.
  TerrainInit init = init_terrain(cache, dir, 150 * kBlockBytes);
  if (init.fault != TerrainFault::kNone) {
    std::cerr << init.message << " (looked in " << data << ")\n";
    return 1;
  }
  if (shadow >= 0 && !open_shadow(cache, dir, shadow)) {
    std::cerr << "The shadow file of time " << shadow << " cannot be used.\n";
    return 1;
  }

  pc::Config cfg = pc::Config::quiet();
  cfg.adapter = ega ? pc::Adapter::kEga : pc::Adapter::kVga;
  pc::Machine m(cfg);
  StereoView sv;
  // The last argument must agree with the adapter chosen in cfg above.
  open_stereo_screen(m.video(), sv.draw, !ega);
  sv.draw.stereo_on = stereo;
  // A distance outside 4 to 48 is ignored. Along the axis the first doubling comes at three
  // quarters of the diagonal distance, rounded down: 18 gives 18 - 21 / 4 = 13.
  if (doubling >= 4 && doubling <= 48) {
    sv.lod.first_double_diag = static_cast<int16_t>(doubling);
    sv.lod.first_double_axis = static_cast<int16_t>(doubling - (doubling + 3) / 4);
  }
  if (far > 0) set_far_diag(sv.lod, static_cast<int16_t>(far));

  ViewState view;
  view.pos_x = x, view.pos_y = y;
  // Adding 2 rounds to the nearest quarter position, halves upwards: 23661 gives 5915 and 23662
  // gives 5916.
  view.quarter_x = static_cast<int16_t>((x + 2) / 4),
  view.quarter_y = static_cast<int16_t>((y + 2) / 4);
  // --alt overrides --above whatever their order. The ground lookup reads the cache, so
  // init_terrain must have succeeded first.
  view.alt = alt_given ? alt : ground_height(cache, x, y) + above;
  view.heading = static_cast<int16_t>(heading), view.pitch = static_cast<int16_t>(pitch);
  view.bank = static_cast<int16_t>(bank),
  view.view_dir = static_cast<int16_t>(view_dir_of_key(key));

  FrameRequest request;
  request.paused = paused;
  // The same test decided whether the shadow file was opened, so shadows are requested only once
  // it is.
  request.shadows = shadow >= 0;
  request.fill = fill;
  request.panel_shown = panel;
  WalkStats stats = draw_stereo_view(m.video().vga(), cache, sv, view, request);
  show_page(m.video().vga(), sv.draw.page);

  pc::Frame frame;
  m.video().render(frame, true);
  if (!pc::write_png(out, frame.width, frame.height, frame.pixels.data())) {
    std::cerr << "Cannot write " << out << "\n";
    return 1;
  }
  // Prints the altitude actually used, so a view placed with --above can be repeated with --alt.
  std::cout << out << ": " << stats.rows << " rows, " << stats.samples << " samples, "
            << stats.edges << " edges; altitude " << view.alt << ", view angles "
            << sv.setup.angles.heading << "/" << sv.setup.angles.pitch << "/"
            << sv.setup.angles.bank << "\n";
  return 0;
}
