// The display check, the tour file, the screen set-up, the terrain and the start-up order.
#include <filesystem>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "skyrun/screens/screens.h"
#include "skyrun/terrain/host_files.h"

namespace skyrun {

// Brings the program from the adapter check to the choice between tour and free flight, the steps
// handing results on through the shared Skyrun state. The adapter found decides whether start-up
// goes on and which screen is opened. The title is drawn before the terrain is opened, so it is up
// while the data is looked for. A failed adapter check ends in a message and false, a missing tour
// file in a message after which start-up continues, and unusable terrain in an exception.
DisplayCheck check_display(pc::Machine& m) {
  pc::VideoRegs r;
  r.ax = 0x1A00;
  m.graphics().int10(r);
  // A BIOS that knows function 1Ah confirms it by returning 1Ah in AL.
  if ((r.ax & 0xFF) == 0x1A) return DisplayCheck::kVga;
  constexpr uint8_t kMarker = 0xFF;
  r = {};
  r.ax = 0x1200;
  r.bx = uint16_t(kMarker << 8 | 0x10);
  m.graphics().int10(r);
  // An EGA BIOS puts 0 (colour) or 1 (mono) in BH, so a marker still there means that nothing
  // answered the call.
  if ((r.bx >> 8) == kMarker) return DisplayCheck::kNoAdapter;
  // BL gives the display memory in 64K steps from 0, so 3 stands for 256K and a lower value is too
  // little.
  if ((r.bx & 0xFF) == 3) return DisplayCheck::kEga;
  return DisplayCheck::kTooLittleMemory;
}

void wait_or_key(pc::Machine& m, double seconds) {
  if (seconds > 0) m.clock().sleep(seconds);
  m.keyboard().read_key();
}

void show_display_message(pc::Machine& m, DisplayCheck check) {
  pc::TextScreen& t = m.text();
  t.set_colour(7, 0);
  t.clear();
  static constexpr const char* kNone[4] = {"Skyrun requires a ", "VGA or an EGA display adapter",
                                           "with at least 256Kb of display",
                                           "memory.  This machine has neither."};
  static constexpr const char* kSmall[4] = {"There is not enough video memory",
                                            "on the EGA display adapter to", "run Skyrun.  256Kb",
                                            "is required."};
  const char* const* lines = check == DisplayCheck::kNoAdapter ? kNone : kSmall;
  for (int i = 0; i < 4; ++i) {
    t.locate(10 + i, 24);
    t.write(lines[i]);
  }
  t.locate(16, 24);
  t.write("   Press any key to terminate.");
  m.keyboard().wait_key();
}

void open_tour_file(Skyrun& s) {
  std::string name = s.tour_name;
  // The length test has to come first: for a name under four characters, size() - 4 would wrap
  // around and substr would throw. "DEMO" becomes "DEMO.TUR".
  if (name.size() < 4 || name.substr(name.size() - 4) != ".TUR") name += ".TUR";
  s.tour_name = name;
  // The current directory, else the folder of the data set.
  if (pc::valid_dos_name(name) && s.tour.open_replay && s.tour.open_replay(s, name)) return;
  pc::TextScreen& t = s.m.text();
  t.set_colour(7, 0);
  t.clear();
  t.locate(10, 30);
  t.write(s.tour_refused.empty() ? "File " + name + " not found."
                                 : "File " + name + ": " + s.tour_refused + ".");
  t.locate(12, 30);
  t.write("To continue, press any key.");
  s.m.keyboard().wait_key();
}

void set_up_screen(Skyrun& s, bool vga) {
  // Kept aside because open_stereo_screen is handed the same draw state and may set the flag
  // itself.
  bool stereo = s.sv.draw.stereo_on;
  open_stereo_screen(s.m.video(), s.sv.draw, vga);
  s.sv.draw.stereo_on = stereo;
  pc::TextScreen& t = s.m.text();
  t.set_scroll_window(1, t.rows());
  t.show_cursor(false);
  t.set_colour(15, 0);
}

std::vector<std::string> matching_files(const std::filesystem::path& dir,
                                        std::string_view pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    if (pc::valid_dos_name(name) && pc::dos_wildcard_match(pattern, name)) {
      // Done before the sort, so that the order does not depend on the case used on disk.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

void open_terrain(Skyrun& s) {
  std::filesystem::path cwd = s.m.files().directory();
  std::vector<std::filesystem::path> dirs = {cwd};
  for (const auto& d : terrain_search_dirs(s.m.config().program_dir))
    if (d != dirs.front()) dirs.push_back(d);
  auto dir = find_terrain_dir(dirs);
  if (!dir) {
    std::string looked;
    for (const auto& d : dirs) looked += (looked.empty() ? "" : ", ") + d.string();
    throw pc::RuntimeError(pc::kFileNotFound,
                           "KELDORD.QD1 and KELDORD.QD4 not found; looked in " + looked);
  }
  auto host = std::make_unique<HostDirectory>(*dir);
  TerrainInit init = init_terrain(s.cache, *host, kMaxSlots * kBlockBytes);
  if (init.fault != TerrainFault::kNone) {
    bool missing =
        init.fault == TerrainFault::kDetailMissing || init.fault == TerrainFault::kOverviewMissing;
    throw pc::RuntimeError(missing ? pc::kFileNotFound : pc::kDeviceIOError, init.message);
  }
  s.shadow_available = find_shadow_times(matching_files(*dir, "KELD*.SDW"));
  // The cache was set up on *host; moving the pointer passes on ownership while the object keeps
  // its address.
  s.data = std::move(host);
  ViewState& v = s.flight.view;
  v.alt = s.ground(v.pos_x, v.pos_y) + 1;
  s.flight.target_speed = 200;
}

bool run_start_up(Skyrun& s) {
  DisplayCheck check = check_display(s.m);
  if (check == DisplayCheck::kNoAdapter || check == DisplayCheck::kTooLittleMemory) {
    show_display_message(s.m, check);
    return false;
  }
  s.machine_vga = check == DisplayCheck::kVga;
  open_tour_file(s);
  set_up_screen(s, s.machine_vga);
  draw_title_screen(s);
  open_terrain(s);
  wait_or_key(s.m, 10);
  bool tour = show_introduction(s);
  if (!tour) s.run.replaying = false;
  s.run.joystick_on = false;
  return true;
}

}  // namespace skyrun
