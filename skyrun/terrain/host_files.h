#pragma once
// Data files in a host directory. DOS names are matched without regard to case, so
// KELDORD.QD1 finds keldord.qd1 as well.
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "skyrun/terrain/block_file.h"

namespace skyrun {

class HostDirectory : public FileOpener {
 public:
  explicit HostDirectory(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::unique_ptr<BlockFile> open(std::string_view dos_name) override;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// The entry of `dir` whose name equals `dos_name` ignoring ASCII case; an exact match wins.
std::optional<std::filesystem::path> find_file_nocase(const std::filesystem::path& dir,
                                                      std::string_view dos_name);

// Where skyrun looks for its data: the current directory first, then keldor-data beside the
// program, where the build puts the data set, then share/skyrun of the installed prefix.
std::vector<std::filesystem::path> terrain_search_dirs(const std::filesystem::path& program_dir);

// The first of `dirs` that holds both terrain files, or nullopt.
std::optional<std::filesystem::path> find_terrain_dir(std::span<const std::filesystem::path> dirs);

}  // namespace skyrun
