#pragma once
// Text send (ALT-T): a text file typed to the service line by line with a chosen pacing,
// or shown on the local screen only (which is how a PXL picture file is viewed), or handed
// whole to the high-speed upload.
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel {

struct Terminal;
struct TransferModule;

// The `send_pacing` an answer to the option menu selects: a digit d gives d, "-" -1, "*"
// -2, "+" 3 marks the high-speed upload (returned as kHighSpeed); anything else nothing.
inline constexpr int16_t kHighSpeed = 100;
std::optional<int16_t> send_option(std::string_view answer);

void text_send_toggle(Terminal& t, TransferModule& tm);
// One line of the file, sent with its pacing, or the end of the send at the end of file.
void text_send_step(Terminal& t, TransferModule& tm);

}  // namespace korvel
