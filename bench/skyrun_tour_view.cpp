// Development tool: replays a tour file frame by frame and, once a second of tour time, draws
// the flying view as the program does and reports how much of the 3-D view the ground covers:
// the share of the view's rows below the terrain's outline (averaged over the columns), the
// number of inked pixels, and the aircraft's height over the ground and its pitch.
//
//   build/bin/bench_skyrun_tour_view [--tour FILE] [--data DIR] [--every FRAMES]
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/machine.h"
#include "skyrun/flight/flight_model.h"
#include "skyrun/flight/tour_file.h"
#include "skyrun/flight/tour_replay.h"
#include "skyrun/render/stereo_view.h"
#include "skyrun/render/view_coverage.h"
#include "skyrun/terrain/host_files.h"
#include "skyrun/terrain/terrain_cache.h"

int main(int argc, char** argv) {
  using namespace skyrun;
  std::filesystem::path data =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "keldor-data";
  if (const char* env = std::getenv("KELDOR_DATA")) data = env;
  std::filesystem::path tour_path;
  int every = 70;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--tour")
      tour_path = argv[i + 1];
    else if (a == "--data")
      data = argv[i + 1];
    else if (a == "--every")
      every = std::max(1, std::atoi(argv[i + 1]));
    else {
      std::cerr << "usage: bench_skyrun_tour_view [--tour FILE] [--data DIR] [--every FRAMES]\n";
      return 2;
    }
  }
  if (tour_path.empty()) tour_path = data / "KELDOR.TUR";
  std::ifstream in(tour_path, std::ios::binary);
  TourBytes tour(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  HostDirectory dir(data);
  TerrainCache cache;
  if (init_terrain(cache, dir, kMaxSlots * kBlockBytes).fault != TerrainFault::kNone) {
    std::cerr << "no terrain in " << data << "\n";
    return 1;
  }
  pc::Machine m(pc::Config::quiet());
  StereoView sv;
  // A machine of today draws a frame in far less than the cycle time: the doubling rows
  // settle at their upper limits.
  sv.lod.first_double_diag = 48;
  sv.lod.first_double_axis = 36;
  int64_t next = 1;
  int frame = 0;
  double lowest = 1, sum = 0;
  int samples = 0;
  for (;;) {
    ReplayFrame f = next_replay_frame(tour, next);
    if (f.end || f.exhausted) break;
    for (const TourParameters& p : f.parameters) set_far_diag(sv.lod, p.far_diag);
    if (!f.state) continue;
    if (frame++ % every) continue;
    const TourState& st = *f.state;
    ViewState view;
    view.pos_x = st.pos_x, view.pos_y = st.pos_y, view.alt = st.alt;
    view.quarter_x = quarter_of(st.pos_x), view.quarter_y = quarter_of(st.pos_y);
    view.heading = st.heading, view.pitch = st.pitch, view.bank = st.bank;
    ViewCoverage c = flying_view_coverage(m.video(), cache, sv, view);
    lowest = std::min(lowest, c.share);
    sum += c.share;
    ++samples;
    std::cout << frame / 70.0 << " s: " << int(c.share * 100) << " % of the view, " << c.inked
              << " pixels; " << f.state->alt - ground_height(cache, f.state->pos_x, f.state->pos_y)
              << " units over the ground, pitch " << f.state->pitch << ", at A "
              << f.state->pos_x / 16 << ", B " << f.state->pos_y / 16 << "\n";
  }
  std::cout << "lowest " << int(lowest * 100) << " %, mean " << int(sum / samples * 100)
            << " % over " << samples << " views\n";
  return 0;
}
