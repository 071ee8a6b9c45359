#pragma once
// The main loop: each turn polls, in this order, the keyboard, the receive buffer, a text
// file being sent, the background download, the modem's carrier and the graphics cursor.
// Nothing in a turn waits; commands that keys start run to their end inside it.
namespace korvel {

struct Terminal;

void main_loop_turn(Terminal& t);
// The background download's part of a turn: requests due now, turn signals counted.
void download_step(Terminal& t);
// A beep when the carrier came or went, and the status line redrawn.
void carrier_watch(Terminal& t);

}  // namespace korvel
