// Line input with echo. The terminal shows nothing it sends, so every
// accepted character is echoed here, and backspace is drawn as BS, blank, BS.
// The terminal wraps by itself after column 80 (and BS at column 1 goes back
// to column 80 of the row above), so a long line needs nothing more, except
// at its end: when the typing filled its last row exactly, the cursor already
// stands on a new row and Enter is echoed as CR alone, not CR LF, which would
// leave an empty row.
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
  // The typed part as the terminal shows it (stars when masked).
  std::string shown() const { return masked_ ? std::string(text_.size(), '*') : text_; }
  void clear();

  void set_max_length(std::size_t n);
  // Whether ASCII 31 (the picture command introducer) may be typed.
  void allow_pictures(bool on) { allow_pictures_ = on; }
  // Passwords: every character is echoed as '*'.
  void set_masked(bool on) { masked_ = on; }
  // The columns of the row in use before the typing starts (a prompt).
  void set_start_column(std::size_t used) { start_column_ = used; }

 private:
  std::string text_;
  std::string done_;
  std::size_t max_length_;
  std::size_t start_column_ = 0;
  bool allow_pictures_ = false;
  bool masked_ = false;
  bool last_was_cr_ = false;
  bool bell_sent_ = false;
};

}  // namespace velmora
