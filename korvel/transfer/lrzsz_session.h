#pragma once
// A file transfer done by one of lrzsz's programs (rz, sz, rb, sb, rx, sx) as a child on
// the terminal's serial line: what the line receives goes to the program's input, what the
// program writes goes out through the port, its messages feed the pop-up status window.
// Esc cancels (the cancel sequence goes to the far end, the program is stopped); a carrier
// that drops stops it too. Received files land in the current folder (lrzsz_files.h).
#include <string>
#include <vector>

#include "korvel/transfer/lrzsz_files.h"

namespace korvel {

struct Terminal;
struct StatusWindow;

enum class LrzszProtocol { kZmodem, kYmodem, kXmodem1k };
enum class LrzszDirection { kSend, kReceive };

struct LrzszJob {
  LrzszProtocol protocol = LrzszProtocol::kZmodem;
  LrzszDirection direction = LrzszDirection::kReceive;
  // Send: the files (names in the current folder). Xmodem receive: the one name to keep.
  std::vector<std::string> names;
  std::string initial_input;  // line bytes already received that belong to the transfer
};

struct LrzszOutcome {
  enum Kind { kDone, kFailed, kCancelled, kLineDropped, kNoProgram, kNoFolder } kind = kFailed;
  std::string program;  // rz, sz, ...
  int exit_status = 0;
  int files = 0;  // files the program began
  int errors = 0;
  std::vector<LandedFile> landed;  // received files, partial ones included
};

// The program and its arguments for a job (no shell: these go to execve as they are).
std::string lrzsz_program(const LrzszJob& job);
std::vector<std::string> lrzsz_arguments(const LrzszJob& job);

// The Zmodem-Cancel sequence: ten CAN and ten backspaces.
inline constexpr char kLrzszCancel[] =
    "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b\b\b";

// Runs the job to its end with the status window shown; the window is closed again.
LrzszOutcome run_lrzsz(Terminal& t, StatusWindow& w, const LrzszJob& job);

// The result for the status line, at most 72 characters, without the ">>> <<<" marks.
std::string lrzsz_outcome_text(const LrzszJob& job, const LrzszOutcome& o);

}  // namespace korvel
