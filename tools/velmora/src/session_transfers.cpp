// The session's part in the terminal's file transfers: the background
// download's frames (replies to the terminal's requests), Xmodem uploads to
// the Warehall, and what comes behind an upload marker (a voice clip for the
// talk line or a high-speed upload).
#include "tools/velmora/src/ansi.h"
#include "tools/velmora/src/session.h"

namespace velmora {

using ansi::colour;

namespace {
// A download in a quiet talk line still needs turn signals: after its last frame the
// terminal needs two (one finds no block left, the next sends the done request), and a
// rejected frame is asked for again only after five. So when the terminal has not asked for
// this long, a turn signal goes out alone; after a few unanswered ones the terminal is
// taken to have given up (cancelled), and they stop.
constexpr std::uint64_t kQuietSignalMs = 2000;
constexpr int kMaxQuietSignals = 8;
}  // namespace

void Session::handle_frame(const std::string& frame) {
  FrameKind kind;
  if (!classify_frame(frame, kind)) return;
  if (kind == FrameKind::start_request || kind == FrameKind::block_request ||
      kind == FrameKind::done_request) {
    last_request_ms_ = now_ms_;
    quiet_signals_ = 0;
  }
  switch (kind) {
    case FrameKind::start_request: {
      std::string reply = downloads_.start_reply(name_);
      // Turn signals only while the terminal's download runs: after a start
      // reply of 0 blocks it is idle and would show them.
      downloading_ = downloads_.running();
      env_.log.log(id_, downloading_ ? "download started" : "download start: no file chosen");
      emit(reply);
      break;
    }
    case FrameKind::done_request:
      downloading_ = false;
      env_.log.log(id_, "download done");
      emit(downloads_.done_reply(name_));
      break;
    case FrameKind::block_request: {
      std::string reply = downloads_.data_frame(frame);
      if (reply.empty()) env_.log.log(id_, "download block request not answered: " + frame);
      emit(reply);
      break;
    }
    case FrameKind::voice_upload:
    case FrameKind::file_upload:
      marker_upload_.emplace(kind == FrameKind::voice_upload ? UploadReceiver::Kind::voice_clip
                                                             : UploadReceiver::Kind::file,
                             env_.world.now());
      break;
  }
}

void Session::begin_xmodem_upload(std::string_view typed) {
  if (typed.empty()) return show_area(Area::warehall, false);
  std::string ask = env_.shelf && !env_.shelf->uploads.empty()
                        ? xmodem_upload_.begin(env_.shelf->uploads, typed, now_ms_)
                        : std::string();
  if (!xmodem_upload_.active()) {
    emit("\r\n  The Warehall cannot take uploads just now.\r\n");
    xmodem_upload_.take_outcome();
    return wait_key(Area::warehall);
  }
  env_.log.log(id_, "Xmodem upload to " + xmodem_upload_.name() + " started");
  emit("\r\n  Start the Xmodem upload now (ALT-U). Your file will be kept as " +
       xmodem_upload_.name() + ".\r\n");
  emit(ask);
}

std::size_t Session::xmodem_upload_bytes(std::string_view bytes) {
  std::string replies;
  std::size_t used = xmodem_upload_.feed(bytes, now_ms_, replies);
  emit(replies);
  if (!xmodem_upload_.active()) xmodem_upload_ended();
  return used;
}

void Session::xmodem_upload_ended() {
  std::string taken, text;
  switch (xmodem_upload_.take_outcome()) {
    case XmodemReceive::Outcome::received:
      // Another upload may have taken the name announced at the start meanwhile.
      if (xmodem_upload_.name() != xmodem_upload_.announced())
        taken = xmodem_upload_.announced() + " was taken meanwhile.";
      text = "Thank you: " + xmodem_upload_.name() + " (" + std::to_string(xmodem_upload_.bytes()) +
             " bytes) is in the Warehall.";
      break;
    case XmodemReceive::Outcome::cancelled:
      text = "The upload was cancelled.";
      break;
    default:
      text = "The upload did not come through.";
      break;
  }
  env_.log.log(id_, "Xmodem upload ended: " + text);
  emit("\r\n  " + (taken.empty() ? "" : taken + "\r\n  ") + text + "\r\n");
  wait_key(Area::warehall);
}

void Session::finish_marker_upload() {
  UploadReceiver up = std::move(*marker_upload_);
  marker_upload_.reset();
  const std::string n = std::to_string(up.received());
  switch (up.outcome()) {
    case UploadReceiver::Outcome::clip: {
      if (state_ != State::talk_line) {
        interject("(Voice clips are heard in the talk lines.)\r\n");
        return;
      }
      std::size_t heard = env_.world.relay_clip(*this, up.data());
      env_.log.log(
          id_, "voice clip of " + n + " bytes relayed to " + std::to_string(heard) + " members");
      interject(colour(2, false) + "(Your voice clip went to " + std::to_string(heard) +
                (heard == 1 ? " member" : " members") + " of the talk line.)" + colour(7, true) +
                "\r\n");
      return;
    }
    case UploadReceiver::Outcome::refused_clip:
      env_.log.log(id_, "voice clip of " + n + " bytes not relayed");
      interject("(A voice clip of " + n +
                " bytes is not passed on: clips of 8000 to 10000 bytes are.)\r\n");
      return;
    case UploadReceiver::Outcome::file: {
      auto name = store_upload(env_.uploads, up.data());
      env_.log.log(id_, "high-speed upload of " + n + " bytes " +
                            (name ? "stored as " + *name : std::string("not stored")));
      interject(name ? "(Your file of " + n + " bytes is stored as " + *name + ".)\r\n"
                     : std::string("(Your file could not be stored today.)\r\n"));
      return;
    }
    case UploadReceiver::Outcome::too_long:
      env_.log.log(id_, "high-speed upload of " + n + " bytes refused: too long");
      interject("(Files of more than 10000 bytes are not taken at high speed.)\r\n");
      return;
    case UploadReceiver::Outcome::abandoned:
    case UploadReceiver::Outcome::pending:
      env_.log.log(id_, "upload marker without an upload");
      return;
  }
}

void Session::tick(std::uint64_t now_ms) {
  now_ms_ = now_ms;
  if (downloading_ && state_ == State::talk_line && turn_signals_ &&
      quiet_signals_ < kMaxQuietSignals &&
      now_ms - last_request_ms_ >= kQuietSignalMs * std::uint64_t(quiet_signals_ + 1)) {
    ++quiet_signals_;
    emit("\x1a");
  }
  if (marker_upload_) {
    marker_upload_->tick(now_ms);
    if (!marker_upload_->active()) finish_marker_upload();
  }
  if (!xmodem_upload_.active()) return;
  emit(xmodem_upload_.tick(now_ms));
  if (!xmodem_upload_.active()) xmodem_upload_ended();
}

}  // namespace velmora
