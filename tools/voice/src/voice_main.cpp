// VOICE: plays the VOC file named by /OUT:.
#include <iostream>

#include "player.h"

int main(int argc, char** argv) {
  std::string error;
  auto args = voice::parse_voice(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!args) {
    std::cerr << "VOICE: " << error << "\n";
    return 2;
  }
  return voice::play_file(*args, "VOICE");
}
