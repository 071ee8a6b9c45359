#pragma once
// Capture (ALT-C), snapshot (ALT-S) and the default file names (ALT-F): received text
// appended to a file as it came, the text rows of the screen appended to a file, and the
// two names that the setup file keeps.
#include <string_view>

namespace korvel {

struct Terminal;
struct TransferModule;

void capture_toggle(Terminal& t, TransferModule& tm);
// Appends received text, exactly as it came, while capture is on. A write that fails (disk
// full) ends the capture with a message; what the file held stays in it.
void capture_write(Terminal& t, TransferModule& tm, std::string_view text);
void snapshot(Terminal& t);
void file_names(Terminal& t);

// The text of a snapshot: rows 1 .. `screen_rows` - 1 of the screen line store, trailing
// blanks removed, each ended by CR LF.
std::string snapshot_text(const Terminal& t);

}  // namespace korvel
