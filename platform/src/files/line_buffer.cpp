/*
 * Splits bytes fed in pieces into lines, with the unconsumed ones held in buf_ from pos_ onward.
 * The caller asks through next or peek, feeds more on kNeedData, and calls finish once the source
 * is exhausted so that an unterminated last line can come out.
 */
#include "files/line_buffer.h"

#include <algorithm>

namespace pc::files {
namespace {
constexpr char kEofMark = 0x1A;
constexpr std::string_view kLineStops("\r\n\x1A", 3);
}  // namespace

void LineBuffer::feed(std::string_view bytes) {
  // Erasing moves the remaining bytes, so it waits until at least half of the buffer is consumed.
  if (pos_ > 0 && pos_ >= buf_.size() / 2) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  buf_.append(bytes);
}

void LineBuffer::settle() {
  // The flag stays set while no byte has followed the CR, so an LF in the next piece is still
  // recognised.
  if (after_cr_ && pos_ < buf_.size()) {
    if (buf_[pos_] == '\n') ++pos_;
    after_cr_ = false;
  }
}

LineBuffer::Result LineBuffer::peek() {
  settle();
  if (eof_mark_) return Result::kEnd;
  if (pos_ < buf_.size()) return buf_[pos_] == kEofMark ? Result::kEnd : Result::kLine;
  return finished_ ? Result::kEnd : Result::kNeedData;
}

LineBuffer::Result LineBuffer::next(std::string& line) {
  settle();
  if (eof_mark_) return Result::kEnd;
  std::string_view rest(buf_);
  rest.remove_prefix(pos_);
  // Looks one byte beyond kMaxLine, so that a line of exactly 32767 bytes finds its own terminator
  // instead of being cut and followed by an empty line.
  std::string_view window = rest.substr(0, std::min(rest.size(), kMaxLine + 1));
  size_t stop = window.find_first_of(kLineStops);
  if (stop != std::string_view::npos && stop <= kMaxLine) {
    char c = window[stop];
    if (c == kEofMark) {
      eof_mark_ = true;
      if (stop == 0) return Result::kEnd;
      line.assign(window.substr(0, stop));
      pos_ += stop;
      return Result::kLine;
    }
    line.assign(window.substr(0, stop));
    pos_ += stop + 1;
    after_cr_ = c == '\r';
    return Result::kLine;
  }
  if (rest.size() > kMaxLine) {  // kMaxLine + 1 bytes without a line end
    line.assign(rest.substr(0, kMaxLine));
    pos_ += kMaxLine;
    return Result::kLine;
  }
  if (!finished_) return Result::kNeedData;
  if (rest.empty()) return Result::kEnd;
  line.assign(rest);
  pos_ = buf_.size();
  return Result::kLine;
}

}  // namespace pc::files
