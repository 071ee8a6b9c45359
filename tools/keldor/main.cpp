// keldor: builds skyrun's data set.
//   keldor build --out DIR [--seed N] [--dem FILE]
#include <charconv>
#include <cstring>
#include <iostream>
#include <string_view>

#include "platform/program_info.h"
#include "tools/keldor/builder.h"

namespace {

constexpr const char* kUsage =
    "usage: keldor build --out DIR [--seed N] [--dem FILE]\n"
    "  --out DIR   directory for the data set (created when missing)\n"
    "  --seed N    seed of the synthetic terrain (default 1990)\n"
    "  --dem FILE  use a real elevation model instead: SRTM .hgt or binary PGM\n";

// Hands the status back so that callers can print and return in one statement: 0 with std::cout
// when help was asked for, 2 with std::cerr for a bad command line.
int usage(std::ostream& out, int status) {
  out << kUsage;
  return status;
}

pc::ProgramInfo keldor_info() {
  pc::ProgramInfo info;
  info.name = "keldor";
  info.summary = "builds the terrain data set of the skyrun flight";
  info.usage = kUsage;
  info.about =
      "Writes a synthetic terrain of the Keldor region (or one imported from a real elevation\n"
      "model), its overview, the 22 shadow files, the two title pictures and the canned\n"
      "tour, flown with skyrun's own flight model.\n";
  info.files =
      "  Into DIR: KELDORD.QD1, KELDORD.QD4, KELDhhmm.SDW, EAGLE.BMP, CONTOUR.MPQ and the\n"
      "  canned tour KELDOR.TUR. The data set built with the suite is installed in\n"
      "  share/skyrun, where skyrun finds it.\n";
  info.platform = false;
  return info;
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the checks below, so a request answered here needs neither a command nor --out.
  if (auto answered = pc::answer_help_or_version(argc, argv, keldor_info())) return *answered;
  if (argc < 2) return usage(std::cerr, 2);
  std::string_view command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") return usage(std::cout, 0);
  if (command != "build") return usage(std::cerr, 2);

  keldor::BuildOptions options;
  bool have_out = false;
  for (int i = 2; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return usage(std::cout, 0);
    // Every option other than help takes a value, and this is tested before the name is looked up:
    // an unknown option in last place is reported as lacking its value. A repeated option
    // overrides the earlier one.
    if (i + 1 >= argc) {
      std::cerr << "keldor: " << arg << " needs a value\n";
      return usage(std::cerr, 2);
    }
    std::string_view value = argv[++i];
    if (arg == "--out") {
      options.out = std::string(value);
      have_out = true;
    } else if (arg == "--seed") {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), options.seed);
      // from_chars stops at the first character it cannot use, so the end must be checked too:
      // "12x" parses as 12 but is refused. A sign or a leading space fails outright.
      if (ec != std::errc() || end != value.data() + value.size()) {
        std::cerr << "keldor: --seed wants a whole number, not \"" << value << "\"\n";
        return 2;
      }
    } else if (arg == "--dem") {
      // With a model given, the build does not generate terrain, and the seed goes unused.
      options.dem = std::string(value);
    } else {
      std::cerr << "keldor: unknown option " << arg << "\n";
      return usage(std::cerr, 2);
    }
  }
  if (!have_out) {
    std::cerr << "keldor: --out DIR is required\n";
    return usage(std::cerr, 2);
  }
  std::string error;
  if (!keldor::build_data_set(options, std::cout, &error)) {
    std::cerr << "keldor: " << error << "\n";
    // Status 1 means the build itself failed, as opposed to 2 for a command line refused above.
    return 1;
  }
  return 0;
}
