#pragma once
// What VPLAY and VOICE share: play a VOC file, saying so unless quiet.
#include "tools/voice/src/voice_args.h"

namespace voice {

// 0 played (or nothing audible with PC_SOUND=off), 1 the file is missing or no VOC file.
int play_file(const PlayArgs& args, const char* program);

}  // namespace voice
