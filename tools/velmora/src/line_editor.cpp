/*
 * Collects typed bytes into text_ and builds their echo; Enter moves the text to done_, where
 * take_line must fetch it before the next Enter overwrites it.
 */
#include "tools/velmora/src/line_editor.h"

#include <algorithm>

namespace velmora {

bool LineEditor::feed(unsigned char c, std::string& echo) {
  // Makes CR LF count as one Enter: the LF after a CR ends no line and is then dropped as
  // unprintable.
  const bool after_cr = last_was_cr_;
  last_was_cr_ = c == '\r';
  if (c == '\r' || (c == '\n' && !after_cr)) {
    // With a 10-column prompt, 70 typed characters reach column 80 and get CR alone; an empty line
    // or one holding ASCII 31 gets CR LF.
    const bool filled_row = !text_.empty() && (start_column_ + text_.size()) % 80 == 0 &&
                            text_.find('\x1f') == std::string::npos;
    done_ = std::move(text_);
    text_.clear();
    bell_sent_ = false;
    echo += filled_row ? "\r" : "\r\n";
    return true;
  }
  if (c == 8 || c == 127) {
    if (!text_.empty()) {
      text_.pop_back();
      echo += "\b \b";
    }
    bell_sent_ = false;
    return false;
  }
  const bool printable = (c >= 32 && c < 127) || (c >= 128 && c < 255);
  if (!printable && !(c == 31 && allow_pictures_)) return false;
  if (text_.size() >= max_length_) {
    // One bell per overflow, so a flood of input does not become a flood of bells.
    if (!bell_sent_) echo += '\a';
    bell_sent_ = true;
    return false;
  }
  text_ += static_cast<char>(c);
  echo += masked_ ? '*' : static_cast<char>(c);
  return false;
}

std::string LineEditor::take_line() {
  std::string line = std::move(done_);
  done_.clear();
  return line;
}

void LineEditor::clear() {
  if (!text_.empty()) std::fill(text_.begin(), text_.end(), '\0');  // may be a password
  text_.clear();
  done_.clear();
  bell_sent_ = false;
}

void LineEditor::set_max_length(std::size_t n) {
  max_length_ = n;
  if (text_.size() > n) text_.resize(n);
}

}  // namespace velmora
