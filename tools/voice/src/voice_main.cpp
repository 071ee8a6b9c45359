// VOICE: plays the VOC file named by /OUT:.
#include <iostream>

#include "tools/voice/src/companion_info.h"
#include "tools/voice/src/player.h"

// Help and version requests are answered before the arguments are parsed, since parse_voice would
// refuse them.
int main(int argc, char** argv) {
  if (auto answered = pc::answer_help_or_version(
          argc, argv,
          voice::companion_info("voice", "VOICE /OUT:FILE [/Q]",
                                "Plays the voice clip FILE through the sound device.\n")))
    return *answered;
  std::string error;
  auto args = voice::parse_voice(std::vector<std::string>(argv + 1, argv + argc), error);
  // Status 2 means a bad command line; play_file returns 1 for a file it cannot use.
  if (!args) {
    std::cerr << "VOICE: " << error << "\n";
    return 2;
  }
  return voice::play_file(*args, "VOICE");
}
