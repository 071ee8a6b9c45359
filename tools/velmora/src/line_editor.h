// Line input with echo. The terminal shows nothing it sends, so every
// accepted character is echoed here, and backspace is drawn as BS, blank, BS.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

class LineEditor {
 public:
  explicit LineEditor(std::size_t max_length = 200) : max_length_(max_length) {}

  // Takes one received byte and appends what must be echoed to `echo`.
  // Returns true when the byte completed a line (CR, or LF not after CR).
  bool feed(unsigned char c, std::string& echo);

  // The completed line; the editor is empty afterwards.
  std::string take_line();
  const std::string& partial() const { return text_; }
  void clear();

  void set_max_length(std::size_t n);
  // Whether ASCII 31 (the picture command introducer) may be typed.
  void allow_pictures(bool on) { allow_pictures_ = on; }

 private:
  std::string text_;
  std::string done_;
  std::size_t max_length_;
  bool allow_pictures_ = false;
  bool last_was_cr_ = false;
  bool bell_sent_ = false;
};

}  // namespace velmora
