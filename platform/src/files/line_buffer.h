#pragma once
// Cuts the bytes of a DOS text file into lines as they arrive in pieces: CR ends a line and
// a LF right after it is skipped, even when it comes in the next piece; a lone LF ends a
// line too; the EOF marker 1Ah ends the text; a last line without line end still counts.
#include <cstddef>
#include <string>
#include <string_view>

namespace pc::files {

class LineBuffer {
 public:
  static constexpr size_t kMaxLine = 32767;  // longer lines come in pieces of this size
  enum class Result { kLine, kNeedData, kEnd };

  void feed(std::string_view bytes);
  void finish() { finished_ = true; }  // no more bytes will come

  // kLine with the next line, kNeedData when more bytes must be fed first, kEnd at the end.
  Result next(std::string& line);
  // kEnd when no line is left, kLine when one is, kNeedData when that is not known yet.
  Result peek();

 private:
  void settle();  // drops the LF of a CR LF pair once it has arrived
  std::string buf_;
  size_t pos_ = 0;
  bool finished_ = false;
  bool after_cr_ = false;
  bool eof_mark_ = false;
};

}  // namespace pc::files
