// VPLAY: plays a VOC file.
#include <iostream>

#include "player.h"

int main(int argc, char** argv) {
  std::string error;
  auto args = voice::parse_vplay(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!args) {
    std::cerr << "VPLAY: " << error << "\n";
    return 2;
  }
  return voice::play_file(*args, "VPLAY");
}
