#pragma once
// The background download: the ALT-R dialogue (new download, resume, cancel), the requests
// the main loop sends at the service's turn signals, and the frame receiver that the
// incoming stream calls at an ASCII 4 while a reply is awaited.
#include <cstdint>

namespace korvel {

struct Terminal;
struct TransferModule;

// A frame whose next byte has not come for this long is given up.
inline constexpr double kFrameByteSeconds = 10;

void download_dialogue(Terminal& t, TransferModule& tm);
// The requests of the due states of `download_state`: start, next block (or, when none is
// left, the done request due instead) and done.
void download_request(Terminal& t, TransferModule& tm, int16_t state);
// Reads one frame after its ASCII 4. A frame that fails a check, stops arriving for
// kFrameByteSeconds or is cut by a lost carrier changes nothing: the bytes read are
// dropped and the request is repeated after five turn signals.
void download_frame(Terminal& t, TransferModule& tm);

}  // namespace korvel
