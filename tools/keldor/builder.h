#pragma once
// Builds skyrun's whole data set into a directory: the terrain and overview files, the 22
// shadow files, the two title pictures and the canned tour.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace keldor {

struct BuildOptions {
  std::filesystem::path out;
  uint64_t seed = 1990;
  std::optional<std::filesystem::path> dem;  // real elevations instead of the synthetic terrain
};

// Writes the files and a progress report to `log`; false with `error` set when it fails.
bool build_data_set(const BuildOptions& options, std::ostream& log, std::string* error);

}  // namespace keldor
