#pragma once
// ALT-P: the PC Pursuit screen. It shows the four stored entries of the dial-out network
// (the password masked), lets the user change them, and runs the scripted connection to
// the service through the network's local node and its outdial node CASAN, or the
// disconnection. The script sends modem and network commands and waits for single
// response characters with time-outs and a fixed number of tries, reporting each step.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

struct Terminal;

// The PC Pursuit screen, until the user leaves it, connects or disconnects.
void pc_pursuit_screen(Terminal& t);
// The connection script; a stage that fails writes its message and goes on with Disconnect.
void pursuit_connect(Terminal& t);
// The disconnection script: the remote node, then the local modem, are told to hang up.
void pursuit_disconnect(Terminal& t);

// Wait for character: takes received bytes one at a time without showing them until one
// equals `c` (0) or more than `limit` seconds have passed since the start (`limit`).
// Seconds count on the clock's seconds since midnight, across midnight too.
int16_t wait_for_character(Terminal& t, char c, int16_t limit);

// One "*" per character: how the password is shown.
std::string masked(std::string_view secret);

}  // namespace korvel
