/*
 * Reads the whole file into memory, decodes it with read_voc and hands the clip to play_audio.
 * File errors go to stderr under the caller's program name, even when quiet.
 */
#include "tools/voice/src/player.h"

#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/voice/src/audio.h"
#include "tools/voice/src/voc_file.h"

namespace voice {

int play_file(const PlayArgs& args, const char* program) {
  std::ifstream in(args.file, std::ios::binary);
  if (!in) {
    std::cerr << program << ": cannot read " << args.file << "\n";
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = read_voc(bytes);
  if (!clip) {
    std::cerr << program << ": " << args.file << " is not a VOC file\n";
    return 1;
  }
  // A missing sound device is not a failure: it only changes the message, and the result stays 0.
  bool heard = play_audio(*clip);
  if (!args.quiet) {
    std::cout << program << ": " << args.file << ", " << clip->samples.size() << " samples at "
              << clip->rate << " Hz" << (heard ? "" : " (no sound device: nothing heard)") << "\n";
  }
  return 0;
}

}  // namespace voice
