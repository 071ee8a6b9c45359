// The session's part in the terminal's file transfers: the background
// download's frames (replies to the terminal's requests) and Xmodem uploads
// to the Warehall.
#include "ansi.h"
#include "session.h"

namespace velmora {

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
      env_.log.log(id_, "upload marker received: uploads are not taken");
      interject("Velmora takes no uploads in this demonstration.\r\n");
      break;
  }
}

void Session::begin_upload(std::string_view typed) {
  if (typed.empty()) return show_area(Area::warehall, false);
  std::string ask = env_.shelf && !env_.shelf->uploads.empty()
                        ? upload_.begin(env_.shelf->uploads, typed, now_ms_)
                        : std::string();
  if (!upload_.active()) {
    emit("\r\n  The Warehall cannot take uploads just now.\r\n");
    upload_.take_outcome();
    return wait_key(Area::warehall);
  }
  env_.log.log(id_, "Xmodem upload to " + upload_.name() + " started");
  emit("\r\n  Start the Xmodem upload now (ALT-U). Your file will be kept as " + upload_.name() +
       ".\r\n");
  emit(ask);
}

std::size_t Session::upload_bytes(std::string_view bytes) {
  std::string replies;
  std::size_t used = upload_.feed(bytes, now_ms_, replies);
  emit(replies);
  if (!upload_.active()) upload_ended();
  return used;
}

void Session::upload_ended() {
  std::string text;
  switch (upload_.take_outcome()) {
    case XmodemReceive::Outcome::received:
      text = "Thank you: " + upload_.name() + " (" + std::to_string(upload_.bytes()) +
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
  emit("\r\n  " + text + "\r\n");
  wait_key(Area::warehall);
}

void Session::tick(std::uint64_t now_ms) {
  now_ms_ = now_ms;
  if (downloading_ && state_ == State::talk_line && turn_signals_ &&
      quiet_signals_ < kMaxQuietSignals &&
      now_ms - last_request_ms_ >= kQuietSignalMs * std::uint64_t(quiet_signals_ + 1)) {
    ++quiet_signals_;
    emit("\x1a");
  }
  if (!upload_.active()) return;
  emit(upload_.tick(now_ms));
  if (!upload_.active()) upload_ended();
}

}  // namespace velmora
