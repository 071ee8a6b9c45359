#pragma once
// Spots the request with which a Zmodem sender starts a download ("**", ZDLE, "B00") in
// the received stream, also when reads split it.
#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

class ZmodemRequestWatch {
 public:
  static constexpr std::string_view kRequest =
      "**\x18"
      "B00";
  // Looks at a newly read text. First puts back in front of it what the previous look
  // held back; then holds back a tail that has begun a request ("**" ZDLE and part of the
  // rest), so that it is not shown before it is known. Returns where a whole request
  // begins in `text`, npos for none.
  size_t look(std::string& text);
  // Only puts back in front of `text` what was held back (while something else has the
  // line, such as the background download).
  void release(std::string& text) {
    text.insert(0, held_);
    held_.clear();
    trailing_stars_ = 0;
  }

 private:
  std::string held_;        // the start of a request, from the end of the previous text
  int trailing_stars_ = 0;  // "*" at the end of the previous text (0..2), already shown
};

}  // namespace korvel
