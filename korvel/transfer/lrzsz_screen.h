#pragma once
// The terminal's side of lrzsz transfers: ALT-Y's transfer screen (send or receive, then
// Zmodem, Ymodem or Xmodem-1K, each one key; a name for a send; Esc leaves at any point),
// the Zmodem download that starts by itself when the far end's request arrives, and the
// result on the status line once the terminal screen is back.
#include <string_view>

namespace korvel {

struct Terminal;
struct TransferModule;

// ALT-Y.
void transfer_screen(Terminal& t, TransferModule& tm);
// A Zmodem download for the request that arrived; `request` is the received text from it on.
void zmodem_auto_download(Terminal& t, TransferModule& tm, std::string_view request);
// Fills the hooks and the key of these transfers.
void install_lrzsz(Terminal& t, TransferModule& tm);

}  // namespace korvel
