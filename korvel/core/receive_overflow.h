#pragma once
// Received bytes lost on the way in (the ring buffer was full, or the UART overran) are
// reported on the status line once per loss, without holding the main loop: the message
// stays three seconds and the status line then returns.
namespace korvel {

struct Terminal;

inline constexpr const char* kReceiveOverflowText =
    ">>> Receive buffer overflow: characters were lost <<<";

// One main-loop step, after the receive poll.
void receive_overflow_watch(Terminal& t);

}  // namespace korvel
