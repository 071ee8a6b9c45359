/*
 * Makes the data set in one pass: it obtains a height map, imported or generated, and derives the
 * detail, overview, shadow and title files from it. The canned tour comes last because it is flown
 * over terrain read back from the directory just written. Each phase logs its result and time, and
 * the first failure ends the build, leaving the files already written in place.
 */
#include "tools/keldor/builder.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <fstream>
#include <iomanip>

#include "skyrun/terrain/host_files.h"
#include "skyrun/terrain/terrain_cache.h"
#include "tools/keldor/dem_import.h"
#include "tools/keldor/shadows.h"
#include "tools/keldor/terrain_gen.h"
#include "tools/keldor/terrain_writer.h"
#include "tools/keldor/title_pictures.h"
#include "tools/keldor/tour.h"

namespace keldor {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool write_file(const std::filesystem::path& dir, std::string_view name,
                const std::vector<uint8_t>& bytes, std::string* error) {
  auto path = dir / std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing before the test flushes the buffered bytes, so a disk that fills up only at the last
  // flush is still reported. A failed open ends here too, since the stream stays in its failed
  // state.
  out.close();
  if (!out) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool build_data_set(const BuildOptions& options, std::ostream& log, std::string* error) {
  const auto start = Clock::now();
  std::error_code ec;
  // A directory that already exists is no error; with ec passed in, a failure is reported there
  // instead of thrown.
  std::filesystem::create_directories(options.out, ec);
  if (ec) {
    if (error) *error = "cannot create " + options.out.string() + ": " + ec.message();
    return false;
  }

  auto phase = Clock::now();
  Heightmap map;
  if (options.dem) {
    auto imported = import_dem(*options.dem, error);
    if (!imported) return false;
    map = std::move(*imported);
    log << "terrain: imported " << options.dem->string();
  } else {
    TerrainSummary summary;
    map = generate_terrain(options.seed, &summary);
    log << "terrain: seed " << options.seed << ", lake of " << summary.lake_cells
        << " samples at height " << int{summary.lake_height} << " (dam at A " << summary.lake_a
        << ", B " << summary.lake_b << "), " << summary.river_cells << " river samples";
  }
  auto [lo, hi] = std::minmax_element(map.h.begin(), map.h.end());
  // Finishes the line that either branch above left open. The heights are bytes, and int{} makes
  // them print as numbers, not characters.
  log << ", heights " << int{*lo} << ".." << int{*hi} << " (" << seconds_since(phase) << " s)\n";

  phase = Clock::now();
  if (!write_file(options.out, skyrun::kDetailFile, write_detail_file(map, kHighResBlocks),
                  error) ||
      !write_file(options.out, skyrun::kOverviewFile, write_overview_file(map), error)) {
    return false;
  }
  log << "detail and overview files (" << seconds_since(phase) << " s)\n";

  phase = Clock::now();
  log << "shadowed samples:";
  for (const auto& time : skyrun::kShadowTimes) {
    auto file = cast_shadows(map, sun_position(time.minutes));
    if (!write_file(options.out, time.file, file, error)) return false;
    uint64_t shadowed = 0;
    // Each sample has one bit in the file, so the count of set bits is the count of shadowed
    // samples. The grid has 2816 x 1792 = 5,046,272 of them, so 504,627 set bits show as 10%.
    for (uint8_t byte : file) shadowed += std::popcount(byte);
    log << " " << time.shown << " " << std::setprecision(3)
        << 100.0 * static_cast<double>(shadowed) / (skyrun::kGridA * skyrun::kGridB) << "%";
  }
  // The precision set in the loop sticks to the caller's stream, so it goes back to the default of
  // 6 here.
  log << std::setprecision(6) << "\n22 shadow files (" << seconds_since(phase) << " s)\n";

  phase = Clock::now();
  if (!write_file(options.out, skyrun::kEagleFile, skyrun::encode_eagle(draw_eagle()), error) ||
      !write_file(options.out, skyrun::kContourFile,
                  skyrun::encode_contour(draw_contour_title(map)), error)) {
    return false;
  }
  log << "title pictures (" << seconds_since(phase) << " s)\n";

  // The canned tour, flown with skyrun's flight model over the files just written.
  phase = Clock::now();
  skyrun::HostDirectory written(options.out);
  skyrun::TerrainCache cache;
  // Needs the detail and overview files complete on disk, and must succeed before the ground
  // lambda below looks up heights in the cache.
  skyrun::TerrainInit init = skyrun::init_terrain(cache, written, skyrun::kMaxSlots * 4096);
  if (init.fault != skyrun::TerrainFault::kNone) {
    if (error) *error = "cannot read back the terrain: " + init.message;
    return false;
  }
  TourSummary tour;
  auto ground = [&cache](int32_t x, int32_t y) { return skyrun::ground_height(cache, x, y); };
  if (!write_file(options.out, kTourFile, fly_tour(canned_tour_plan(), ground, &tour), error)) {
    return false;
  }
  log << "canned tour: " << tour.frames << " frames (" << tour.frames / kTourFrameRate
      << " s at 70 a second), " << tour.parameter_records << " parameter records, lowest "
      << tour.lowest_clearance << " units above the ground (" << seconds_since(phase) << " s)\n";
  log << "data set written to " << options.out.string() << " in " << seconds_since(start) << " s\n";
  return true;
}

}  // namespace keldor
