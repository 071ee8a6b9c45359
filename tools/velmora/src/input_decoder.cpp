#include "tools/velmora/src/input_decoder.h"

#include <cctype>

namespace velmora {
namespace {

constexpr std::string_view kUploadPrefix = "*UKORVELUP010";

}  // namespace

bool classify_frame(std::string_view f, FrameKind& kind) {
  if (f.size() != InputDecoder::kFrameLength) return false;
  if (f == "*UKORVELUP0100U*") return kind = FrameKind::voice_upload, true;
  if (f == "*UKORVELUP0101U*") return kind = FrameKind::file_upload, true;
  if (f.substr(0, 2) != "*D" || f.substr(14) != "D*") return false;
  if (f == "*D@@          D*") return kind = FrameKind::start_request, true;
  if (f == "*D**          D*") return kind = FrameKind::done_request, true;
  return kind = FrameKind::block_request, true;
}

// While a frame is collected, each byte must still fit one of the known
// frames; as soon as one does not, the bytes were typed after all.
bool InputDecoder::frame_prefix_ok() const {
  const std::size_t n = frame_.size();
  if (n >= 2 && frame_[1] == 'D') {
    if (n == 15) return frame_[14] == 'D';
    if (n == 16) return frame_[15] == '*';
    return true;
  }
  if (n <= kUploadPrefix.size()) return frame_ == kUploadPrefix.substr(0, n);
  if (n == 14) return frame_[13] == '0' || frame_[13] == '1';
  if (n == 15) return frame_[14] == 'U';
  return frame_[15] == '*';
}

void InputDecoder::feed(std::string_view bytes, std::vector<InputEvent>& out) {
  for (char ch : bytes) feed_byte(static_cast<unsigned char>(ch), out);
}

void InputDecoder::feed_byte(unsigned char c, std::vector<InputEvent>& out) {
  if (in_frame_) {
    frame_ += static_cast<char>(c);
    if (!frame_prefix_ok()) {
      // Not a frame: the ASCII 4 is dropped and the rest goes through again.
      in_frame_ = false;
      std::string replay = std::move(frame_);
      frame_.clear();
      for (char r : replay) feed_byte(static_cast<unsigned char>(r), out);
      return;
    }
    if (frame_.size() == kFrameLength) {
      in_frame_ = false;
      InputEvent e;
      e.kind = InputEvent::Kind::frame;
      e.frame = std::move(frame_);
      frame_.clear();
      out.push_back(std::move(e));
    }
    return;
  }
  if (c == 27) {
    if (escapes_ < kMenuEscapes) ++escapes_;
    return;
  }
  const int escapes = escapes_;
  escapes_ = 0;
  if (escapes >= kMenuEscapes) {
    InputEvent e;
    e.kind = InputEvent::Kind::menu_command;
    e.byte = static_cast<unsigned char>(std::toupper(c));
    out.push_back(e);
    return;
  }
  // Fewer ESCs than a menu command needs are dropped; the byte counts as typed.
  if (c == 4) {
    in_frame_ = true;
    frame_.clear();
    return;
  }
  InputEvent e;
  e.byte = c;
  out.push_back(e);
}

}  // namespace velmora
