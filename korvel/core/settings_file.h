#pragma once
// KORVEL.SET and KORVEL.DLS on disk: Read settings (first-time setup when the setup file
// cannot be opened or read, or is empty), Write settings, and the resume file of the
// background download.
#include <cstddef>

namespace korvel {

struct Terminal;

void read_settings(Terminal& t);
// Replaces KORVEL.SET as a whole: when the save fails (a full disk: error 61, which goes to
// the main error handler) the old file stays as it was. The file holds the PC Pursuit
// password, so only its owner may read it.
void write_settings(Terminal& t);
// Removes the hidden temporaries that saves of KORVEL.SET cut off by a kill left beside it.
// Run at start-up, before the settings are read.
void remove_stale_settings_saves(Terminal& t);
// KORVEL.DLS, records of kResumeRecordLength bytes, created when missing; stays open for the
// whole run.
inline constexpr size_t kResumeRecordLength = 64;
void open_download_resume_file(Terminal& t);

}  // namespace korvel
