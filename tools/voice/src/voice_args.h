#pragma once
// The command lines the terminal starts the voice companions with, and nothing else:
//   VREC FILE /Fn /Q /Tn     and   VREC FILE /S:n /Q /T:n    record n seconds at n Hz
//   VPLAY FILE [/Q]                                         play a file
//   VOICE /OUT:FILE [/Q]                                    play a file
// Options are matched without regard to case; /Q keeps the program quiet.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voice {

struct RecordArgs {
  std::string file;
  std::uint32_t rate = 0;
  std::uint32_t seconds = 0;
  bool quiet = false;
};
struct PlayArgs {
  std::string file;
  bool quiet = false;
};

// nullopt for anything else; `error` then says why.
std::optional<RecordArgs> parse_vrec(const std::vector<std::string>& args, std::string& error);
std::optional<PlayArgs> parse_vplay(const std::vector<std::string>& args, std::string& error);
std::optional<PlayArgs> parse_voice(const std::vector<std::string>& args, std::string& error);

inline constexpr std::uint32_t kMinRate = 4000, kMaxRate = 44100, kMaxSeconds = 60;

}  // namespace voice
