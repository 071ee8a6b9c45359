// Splits what a member's terminal sends into typed bytes, menu commands (ten
// or more ESC characters and a letter) and terminal frames (ASCII 4 and 16
// characters: download requests and upload markers).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct InputEvent {
  enum class Kind { typed, menu_command, frame };
  Kind kind = Kind::typed;
  unsigned char byte = 0;  // typed: the byte; menu_command: the letter, upper-cased
  std::string frame;       // frame: the 16 characters after ASCII 4
};

class InputDecoder {
 public:
  static constexpr int kMenuEscapes = 10;
  static constexpr std::size_t kFrameLength = 16;

  // Decodes `bytes` and appends the events to `out`. State carries over, so
  // commands and frames may be split across calls.
  void feed(std::string_view bytes, std::vector<InputEvent>& out);

 private:
  void feed_byte(unsigned char c, std::vector<InputEvent>& out);
  bool frame_prefix_ok() const;

  int escapes_ = 0;
  bool in_frame_ = false;
  std::string frame_;
};

// What a frame from the terminal asks for.
enum class FrameKind { start_request, block_request, done_request, voice_upload, file_upload };
bool classify_frame(std::string_view frame, FrameKind& kind);

}  // namespace velmora
