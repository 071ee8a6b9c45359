#pragma once
// The Xmodem upload command (ALT-U): asks for a file, sends it with xmodem_send over the
// serial port while the pop-up status window shows the progress, and reports the result.
namespace korvel {

struct Terminal;
struct TransferModule;

void xmodem_upload(Terminal& t, TransferModule& tm);

}  // namespace korvel
