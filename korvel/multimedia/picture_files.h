#pragma once
// Where the terminal finds the picture files that come with it (KORO1.PXL and the
// gallery): in the current directory first, else beside the program.
#include <filesystem>
#include <optional>
#include <string_view>

namespace korvel {

// The file `name` (a plain DOS name, matched without regard to case) in the current
// directory, else in `program_dir`; nothing when neither holds it or the name is not
// plain.
std::optional<std::filesystem::path> find_picture_file(std::string_view name,
                                                       const std::filesystem::path& program_dir);

}  // namespace korvel
