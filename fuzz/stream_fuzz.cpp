// The incoming stream: any bytes from the line, arriving piece by piece on COM2, through the
// terminal's main loop with the multimedia and transfer modules built in, so text, colour
// sequences, PXL commands, voice clips (BR) and the background download's frames all see
// them. The first byte picks the screen size, whether a download runs, the edit line, the
// multimedia mode, the size of the pieces (whose lowest bit also builds in ANSI music) and
// the packets per request; the rest is the stream. The cursor and the parsers' counters
// must stay in their ranges after every turn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/terminal_bench.h"
#include "korvel/core/character_processor.h"
#include "korvel/core/main_loop.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/multimedia/ansi_music.h"
#include "korvel/multimedia/install_multimedia.h"
#include "korvel/transfer/download_formats.h"
#include "korvel/transfer/install_transfer.h"
#include "platform/machine.h"

namespace {

fuzzing::TerminalBench& bench() {
  static fuzzing::TerminalBench* b = [] {
    // A sound card, so that voice clips are received; with no voice program chosen in the
    // settings nothing is ever started.
    setenv("SOUND", "1", 1);
    return new fuzzing::TerminalBench("stream");
  }();
  return *b;
}

void check(bool ok) {
  if (!ok) std::abort();
}

void check_state(const korvel::TerminalState& s) {
  // Direct text (PXL D) may put the cursor on the status row; the next character written
  // there scrolls it back into the text rows.
  check(s.cursor_row >= 1 && s.cursor_row <= s.screen_rows);
  check(s.cursor_col >= 1 && s.cursor_col <= 80);
  check(s.escape_state.count >= 0 && s.escape_state.count <= 10);
  check(s.escape_state.parameter_text.size() <= 10);
  check(s.text_colour >= 0 && s.text_colour <= 31);
  check(s.back_colour >= 0 && s.back_colour <= 7);
}

constexpr size_t kPieces[8] = {16, 1, 3, 7, 32, 64, 128, 256};
// Turns after the input is used up: the download's requests and time-outs that follow.
constexpr int kTurnsAfter = 8;
// Turns at most: an input cannot keep the terminal busy without bound.
constexpr int kTurnsMost = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzing::TerminalBench& b = bench();
  const uint8_t mode = data[0];
  korvel::Terminal& t = b.reset(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                                kPieces[(mode >> 4) & 7]);
  t.state.screen_rows = (mode & 1) ? 43 : 25;
  t.state.edit_line_on = (mode & 4) ? 1 : 0;
  t.state.multimedia_mode = (mode & 8) ? 0 : 3;
  korvel::MultimediaModule& mm = korvel::install_multimedia(t);
  if (mode & 0x10) korvel::install_ansi_music(t, mm);
  korvel::TransferModule& tm = korvel::install_transfer(t);
  if (mode & 2) {
    // A download just set up, as the ALT-R dialogue leaves it.
    tm.download.work_file = b.m.files().open_random(korvel::kWorkFile, korvel::kBlockLength);
    tm.download.local_name = "RECEIVED.DAT";
    tm.download.packets_per_request = (mode & 0x80) ? 16 : 1;
    t.state.download_state = korvel::kDownloadStartDue;
  }
  korvel::select_text_screen(t);
  korvel::clear_screen(t);

  int after = 0;
  for (int turn = 0; turn < kTurnsMost && after < kTurnsAfter; ++turn) {
    korvel::main_loop_turn(t);
    check_state(t.state);
    if (b.line.used_up()) ++after;
  }
  korvel::redraw_screen(t);
  return 0;
}
