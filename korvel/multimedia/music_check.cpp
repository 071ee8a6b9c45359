/*
 * Hands the string unchanged to the shared grammar's background check.
 */
#include "korvel/multimedia/music_check.h"

#include "formats/music.h"

namespace korvel {

bool music_playable(std::string_view music) {
  return formats::plays_in_background(music);
}

}  // namespace korvel
