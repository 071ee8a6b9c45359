#pragma once
// Import of a real elevation model: SRTM .hgt tiles and binary PGM (P5) images of 8 or 16
// bits. The model is cropped about its centre to the grid's 11:7 shape, resampled bilinearly
// to 2816 x 1792 samples and scaled so that its lowest point is height 0 and its highest 255.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/keldor/heightmap.h"

namespace keldor {

// Elevations in rows from north to south, columns from west to east; NaN marks a void.
struct Elevation {
  int width = 0, height = 0;
  std::vector<float> z;
};

std::optional<Elevation> parse_hgt(std::span<const uint8_t> bytes, std::string* error);
std::optional<Elevation> parse_pgm(std::span<const uint8_t> bytes, std::string* error);
Heightmap resample_to_grid(Elevation model);

// Reads FILE as .hgt when its name ends so (any case), else as PGM.
std::optional<Heightmap> import_dem(const std::filesystem::path& file, std::string* error);

}  // namespace keldor
