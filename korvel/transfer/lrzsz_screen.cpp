/*
 * Turns a user's choices, or a Zmodem request found in received text, into an LrzszJob and runs
 * it. The ALT-Y menu and the automatic download both end in run_job, which makes sure a text
 * screen is up, runs the program and shows the outcome on the status line for a few seconds. The
 * callbacks stored at installation hold the TransferModule by reference and the watch by raw
 * pointer, so both must live as long as the terminal can call them.
 */
#include "korvel/transfer/lrzsz_screen.h"

#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/transfer/lrzsz_session.h"
#include "korvel/transfer/lrzsz_watch.h"
#include "korvel/transfer/transfer_module.h"
#include "platform/machine.h"

namespace korvel {
namespace {

constexpr uint8_t kAltY = 21;
constexpr uint8_t kEscKey = 27;
constexpr double kResultSeconds = 3;
constexpr int kResultColour = 1;  // blue on light grey

// The watch's state, kept by the module that owns the hook.
struct LrzszModule : Module {
  // Kept between calls because a request split over two reads is recognised only from what the
  // previous look remembered.
  ZmodemRequestWatch watch;
};

// One key of `choices` (upper-cased), or nullopt for Esc.
std::optional<char> choose(Terminal& t, std::string_view choices) {
  for (;;) {
    pc::KeyPress k = t.m.keyboard().wait_key();
    if (k.ascii == kEscKey) return std::nullopt;
    char c = char(std::toupper(k.ascii));
    if (k.ascii != 0 && choices.find(c) != std::string_view::npos) return c;
  }
}

// A line typed after `prompt`, ended by Enter; nullopt for Esc. It stays on one row.
std::optional<std::string> read_line(Terminal& t, std::string_view prompt) {
  pc::TextScreen& screen = t.m.text();
  screen.write(prompt);
  screen.show_cursor(true);
  const int row = screen.row(), col = screen.col();
  // The blank that read_line writes after the text needs a cell too: typing from column 33 leaves
  // room for 47 characters, in columns 33 to 79, with the blank in 80.
  const size_t room = size_t(std::max(1, 80 - col));
  std::string line;
  for (;;) {
    pc::KeyPress k = t.m.keyboard().wait_key();
    if (k.ascii == kEscKey) return std::nullopt;
    if (k.ascii == '\r') return line;
    if (k.ascii == 8) {
      if (!line.empty()) line.pop_back();
    } else if (k.ascii >= 32 && k.ascii != 127 && line.size() < room) {
      line.push_back(char(k.ascii));
    } else {
      continue;
    }
    screen.locate(row, col);
    // The whole line is written again for each key; the blank behind it wipes the character a
    // backspace has just removed.
    screen.write(line + " ");
    screen.locate(row, col + int(line.size()));
  }
}

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    // Trailing blanks leave j equal to i, so they add no empty word: " a  b " gives "a" and "b".
    if (j > i) out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

void show_result(Terminal& t, const std::string& text) {
  std::string message = ">>> " + text + " <<<";
  // A message of 30 characters starts at 51 / 2 + 1 = 26. The longest outcome text, 72 characters
  // plus 8 for the marks, starts at 1.
  const int col = std::max(1, int(81 - message.size()) / 2 + 1);
  status_message(t, kResultColour, col, message);
  t.m.clock().sleep(kResultSeconds);
  draw_status_line(t);
}

void run_job(Terminal& t, TransferModule& tm, const LrzszJob& job) {
  // The status window writes straight into text video memory, so any other screen mode has to be
  // left before run_lrzsz opens it.
  if (t.state.screen_mode != kTextScreen) {
    select_text_screen(t);
    redraw_screen(t);
  }
  LrzszOutcome o = run_lrzsz(t, tm.window, job);
  show_result(t, lrzsz_outcome_text(job, o));
}

}  // namespace

void transfer_screen(Terminal& t, TransferModule& tm) {
  pc::TextScreen& screen = t.m.text();
  select_text_screen(t);
  screen.set_colour(15, 1);
  screen.clear();
  click(t);
  screen.print(
      "\r\n  File transfer\r\n\r\n"
      "    S  send a file\r\n"
      "    R  receive a file\r\n\r\n"
      "  Esc goes back to the terminal, also during the transfer.\r\n\r\n");
  LrzszJob job;
  auto direction = choose(t, "SR");
  if (!direction) {
    redraw_screen(t);
    return;
  }
  job.direction = *direction == 'S' ? LrzszDirection::kSend : LrzszDirection::kReceive;
  screen.print(*direction == 'S' ? "  Send with\r\n" : "  Receive with\r\n");
  screen.print(
      "    Z  Zmodem\r\n"
      "    Y  Ymodem (batch)\r\n"
      "    X  Xmodem-1K\r\n\r\n");
  auto protocol = choose(t, "ZYX");
  if (!protocol) {
    redraw_screen(t);
    return;
  }
  job.protocol = *protocol == 'Z'   ? LrzszProtocol::kZmodem
                 : *protocol == 'Y' ? LrzszProtocol::kYmodem
                                    : LrzszProtocol::kXmodem1k;
  const bool xmodem = job.protocol == LrzszProtocol::kXmodem1k;
  // Xmodem carries no file name, so a receive with it needs one typed here; Zmodem and Ymodem
  // receives get their names from the sender.
  if (job.direction == LrzszDirection::kSend || xmodem) {
    for (;;) {
      auto answer =
          read_line(t, job.direction == LrzszDirection::kReceive ? "  Name to keep the file under? "
                       : xmodem                                  ? "  Name of file to send? "
                                                                 : "  Name of file(s) to send? ");
      // A line of nothing but blanks leaves the screen just as Esc does, so job.names is never
      // empty past this point.
      if (!answer || words(*answer).empty()) {
        redraw_screen(t);
        return;
      }
      job.names = words(*answer);
      std::string problem;
      if (xmodem && job.names.size() > 1) problem = "Xmodem sends one file at a time";
      for (const auto& n : job.names) {
        if (!problem.empty()) break;
        if (job.direction == LrzszDirection::kSend) {
          // Names are looked up in the folder run_lrzsz starts the program in. With an error code
          // given, a failed lookup counts as not found and does not throw.
          std::error_code ec;
          if (!std::filesystem::is_regular_file(std::filesystem::path(t.m.files().directory()) / n,
                                                ec))
            problem = "File not found: " + n;
        } else if (n.find('/') != std::string::npos || n == "." || n == "..") {
          problem = "A name without a folder, please";
        }
      }
      if (problem.empty()) break;
      screen.print("\a\r\n  " + problem + "\r\n");
    }
  }
  // The terminal screen must be back before the job starts: the status window saves the cells it
  // covers and restores them on closing, which would otherwise bring back pieces of the menu.
  redraw_screen(t);
  run_job(t, tm, job);
}

void zmodem_auto_download(Terminal& t, TransferModule& tm, std::string_view request) {
  LrzszJob job;
  job.protocol = LrzszProtocol::kZmodem;
  job.direction = LrzszDirection::kReceive;
  // These bytes have already been read from the line, so they are passed to the program ahead of
  // what arrives next; without them it would miss the start of the sender's request.
  job.initial_input = std::string(request);
  run_job(t, tm, job);
}

void install_lrzsz(Terminal& t, TransferModule& tm) {
  auto owned = std::make_unique<LrzszModule>();
  // Taken before the move: ownership passes to t.modules, but the object keeps its address.
  LrzszModule* lm = owned.get();
  t.modules.push_back(std::move(owned));
  t.commands[kAltY] = [&tm](Terminal& t) { transfer_screen(t, tm); };
  t.hooks.transfer_watch = [lm](Terminal& t, std::string& text) {
    // The background download has the line while it runs: its frames are not looked into.
    if (t.state.download_state != kDownloadIdle) {
      // Held-back text goes back into the stream here, so it is not lost when a download starts
      // between two reads.
      lm->watch.release(text);
      return std::string::npos;
    }
    return lm->watch.look(text);
  };
  t.hooks.transfer_start = [&tm](Terminal& t, std::string_view from) {
    zmodem_auto_download(t, tm, from);
  };
}

}  // namespace korvel
