#include "korvel/transfer/lrzsz_session.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>

#include "korvel/core/port_output.h"
#include "korvel/core/terminal.h"
#include "korvel/transfer/lrzsz_messages.h"
#include "korvel/transfer/status_window.h"
#include "korvel/transfer/transfer_module.h"
#include "platform/line_program.h"
#include "platform/machine.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;

constexpr int kFileRow = 12, kBytesRow = 13, kTextColumn = 22;
constexpr uint8_t kWindowAttribute = 112;
constexpr double kUpdateSeconds = 0.25;
// After a dropped carrier the program has this long to finish by itself; given the cancel
// sequence, this long to stop, after which it is ended.
constexpr double kDropWaitSeconds = 1;
constexpr double kStopGraceSeconds = 2;
constexpr double kQuietSeconds = 1;
constexpr size_t kMaxPendingInput = 64 * 1024;
constexpr size_t kOutputPiece = 1024;

const char* protocol_title(LrzszProtocol p) {
  switch (p) {
    case LrzszProtocol::kZmodem:
      return "Zmodem";
    case LrzszProtocol::kYmodem:
      return "Ymodem";
    case LrzszProtocol::kXmodem1k:
      return "Xmodem-1K";
  }
  return "";
}

// The window closes however the transfer ends, also when the port fails.
struct WindowGuard {
  pc::Machine& m;
  StatusWindow& w;
  ~WindowGuard() {
    if (w.open_flag != 0) status_window(m, w, "");
  }
};

std::string plural(int n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

std::string lrzsz_program(const LrzszJob& job) {
  const bool send = job.direction == LrzszDirection::kSend;
  switch (job.protocol) {
    case LrzszProtocol::kZmodem:
      return send ? "sz" : "rz";
    case LrzszProtocol::kYmodem:
      return send ? "sb" : "rb";
    case LrzszProtocol::kXmodem1k:
      return send ? "sx" : "rx";
  }
  return "";
}

std::vector<std::string> lrzsz_arguments(const LrzszJob& job) {
  // -vv: progress on standard error. Receiving: -R -R refuses absolute names, parent
  // folders, subfolders and hidden files (the names come from the far end).
  std::vector<std::string> a{"-vv"};
  if (job.direction == LrzszDirection::kReceive) {
    a.insert(a.end(), {"-R", "-R"});
    if (job.protocol == LrzszProtocol::kXmodem1k) a.push_back("-c");
  } else if (job.protocol == LrzszProtocol::kXmodem1k) {
    a.push_back("-k");
  }
  // "--" ends the options, so a file named "-x" is a file.
  if (!job.names.empty()) {
    a.push_back("--");
    a.insert(a.end(), job.names.begin(), job.names.end());
  }
  return a;
}

LrzszOutcome run_lrzsz(Terminal& t, StatusWindow& w, const LrzszJob& job) {
  LrzszOutcome o;
  o.program = lrzsz_program(job);
  auto path = pc::find_on_path(o.program);
  if (!path) {
    o.kind = LrzszOutcome::kNoProgram;
    return o;
  }
  const bool receiving = job.direction == LrzszDirection::kReceive;
  const fs::path here = fs::absolute(t.m.files().directory());
  std::optional<ReceiveFolder> folder, holding;
  if (receiving) {
    folder.emplace(here);
    holding.emplace(here);
    if (!folder->ok() || !holding->ok()) {
      o.kind = LrzszOutcome::kNoFolder;
      return o;
    }
  }
  int error = 0;
  auto program = pc::LineProgram::start(t.m, *path, lrzsz_arguments(job),
                                        receiving ? folder->path() : here, error);
  if (!program) {
    o.kind = LrzszOutcome::kNoProgram;
    return o;
  }

  pc::Clock& clock = t.m.clock();
  const std::string direction = receiving ? " Receive" : " Send";
  WindowGuard guard{t.m, w};
  status_window(t.m, w,
                std::string(protocol_title(job.protocol)) + direction + "  -  Esc cancels|" +
                    (receiving ? "waiting for the sender" : "waiting for the receiver"));

  LrzszMessages messages;
  LrzszProgress progress;
  std::string pending = job.initial_input;
  bool cancelled = false;
  double dropped_at = -1;       // when the carrier was found gone
  double cancel_given_at = -1;  // when the program was given the cancel sequence
  double last_update = -1;
  std::string shown_file;
  double file_started = clock.now();

  auto show = [&](double now) {
    if (receiving) hold_files(folder->path(), holding->path());
    int64_t bytes = progress.bytes;
    if (receiving && !progress.file.empty() && progress.file.find('/') == std::string::npos) {
      std::error_code ec;
      auto size = fs::file_size(folder->path() / progress.file, ec);
      if (!ec) bytes = std::max(bytes, int64_t(size));
    }
    if (progress.file != shown_file) {
      shown_file = progress.file;
      file_started = now;
      direct_write(t.m, w, centred_line(shown_file), kFileRow, kTextColumn, kWindowAttribute);
    }
    if (bytes < 0) bytes = 0;
    std::string line = std::to_string(bytes) + " bytes";
    if (progress.total >= 0) line += " of " + std::to_string(progress.total);
    direct_write(t.m, w, centred_line(line), kBytesRow, kTextColumn, kWindowAttribute);
    const double seconds = now - file_started;
    const int64_t rate = seconds > 0.5 ? int64_t(double(bytes) / seconds) : 0;
    status_window(t.m, w, std::to_string(rate) + " bytes/s   " + plural(progress.errors, "error"));
  };

  for (;;) {
    bool busy = false;
    const double now = clock.now();
    while (auto k = t.m.keyboard().read_key()) {
      if (k->ascii == 27 && !cancelled) {
        // Both ends hear the cancel sequence: the program ends its file and stops, as if
        // the far end had cancelled.
        cancelled = true;
        send_to_port(t, kLrzszCancel);
        pending = kLrzszCancel;
        cancel_given_at = now;
      }
    }
    // A dropped carrier: the program may still finish with what it has; if it does not,
    // it is cancelled the same way.
    if (dropped_at < 0 && t.serial.carrier() == 0) dropped_at = now;
    if (dropped_at >= 0 && cancel_given_at < 0 && now - dropped_at > kDropWaitSeconds &&
        t.serial.count() <= 0 && pending.empty()) {
      pending = kLrzszCancel;
      cancel_given_at = now;
    }
    // Line to program.
    if (!cancelled && pending.size() < kMaxPendingInput && t.serial.count() > 0) {
      pending += t.serial.read(t.serial.count());
      busy = true;
    } else if (cancelled && t.serial.count() > 0) {
      t.serial.read(t.serial.count());  // what the far end still sends is of no use now
    }
    if (!pending.empty()) {
      size_t n = program->write_input(pending);
      pending.erase(0, n);
      busy = busy || n > 0;
    }
    // Program to line.
    std::string out = program->read_output(kOutputPiece);
    if (!out.empty()) {
      if (!cancelled) send_to_port(t, out);
      busy = true;
    }
    std::string said = program->read_messages();
    if (!said.empty()) messages.feed(said, progress);

    auto status = program->poll();
    if (status && (out.empty() || cancelled)) {
      // Its last output has been passed on: the transfer is over.
      while (!cancelled) {
        std::string rest = program->read_output(kOutputPiece);
        if (rest.empty()) break;
        send_to_port(t, rest);
      }
      messages.feed(program->read_messages() + "\n", progress);
      o.exit_status = *status;
      break;
    }
    if (cancel_given_at >= 0 && now - cancel_given_at > kStopGraceSeconds) {
      o.exit_status = -1;
      break;  // the handle ends it
    }
    if (last_update < 0 || now - last_update >= kUpdateSeconds) {
      show(now);
      last_update = now;
    }
    if (!busy) t.m.poll_idle();
  }
  program.reset();  // ends and reaps it, closing the line's socket
  show(clock.now());
  // What the far end had on its way when a transfer broke off is not for the screen: the
  // line is cleared until it has been quiet a second (Esc, or a dropped carrier, ends
  // that early).
  if (cancelled || (o.exit_status != 0 && dropped_at < 0)) {
    status_window(t.m, w, "clearing the line");
    double quiet_since = clock.now();
    while (clock.now() - quiet_since < kQuietSeconds && t.serial.carrier() != 0) {
      if (t.serial.count() > 0) {
        t.serial.read(t.serial.count());
        quiet_since = clock.now();
      }
      if (auto k = t.m.keyboard().read_key(); k && k->ascii == 27) break;
    }
  }

  o.files = progress.files;
  o.errors = progress.errors;
  if (receiving) {
    // Whole files from the receive folder; then what the program removed after an error,
    // from the second names it was given while it was written.
    o.landed = land_files(folder->path(), here);
    std::vector<std::string> done;
    for (const auto& l : o.landed) done.push_back(l.name);
    for (auto& l : land_files(holding->path(), here, done)) {
      l.partial = true;
      o.landed.push_back(std::move(l));
    }
  }
  if (cancelled)
    o.kind = LrzszOutcome::kCancelled;
  else if (dropped_at >= 0 && o.exit_status != 0)
    o.kind = LrzszOutcome::kLineDropped;
  else
    o.kind = o.exit_status == 0 ? LrzszOutcome::kDone : LrzszOutcome::kFailed;
  return o;
}

std::string lrzsz_outcome_text(const LrzszJob& job, const LrzszOutcome& o) {
  const bool receiving = job.direction == LrzszDirection::kReceive;
  std::string text;
  switch (o.kind) {
    case LrzszOutcome::kNoProgram:
      return o.program + " could not be started: install lrzsz";
    case LrzszOutcome::kNoFolder:
      return "No room for received files in this folder";
    case LrzszOutcome::kDone:
      if (receiving)
        text = plural(int(std::count_if(o.landed.begin(), o.landed.end(),
                                        [](const LandedFile& l) { return !l.partial; })),
                      "file") +
               " received";
      else
        text = plural(std::max<int>(o.files, int(job.names.size())), "file") + " sent";
      break;
    case LrzszOutcome::kCancelled:
      text = "Transfer cancelled";
      break;
    case LrzszOutcome::kLineDropped:
      text = "Line dropped: transfer stopped";
      break;
    case LrzszOutcome::kFailed:
      text = "Transfer failed";
      break;
  }
  // Tell where files went that could not keep their names, and what was kept of a
  // transfer that did not finish.
  for (const auto& l : o.landed) {
    if (l.partial || o.kind != LrzszOutcome::kDone)
      text += ", partial " + l.name + " kept" + (l.kept_as != l.name ? " as " + l.kept_as : "");
    else if (l.kept_as != l.name)
      text += ", " + l.name + " kept as " + l.kept_as;
  }
  if (text.size() > 72) text = text.substr(0, 69) + "...";
  return text;
}

}  // namespace korvel
