#pragma once
// Spots the request with which a Zmodem sender starts a download ("**", ZDLE, "B00") in
// the received stream, also when a read splits it.
#include <cstddef>
#include <string_view>

namespace korvel {

class ZmodemRequestWatch {
 public:
  static constexpr std::string_view kRequest =
      "**\x18"
      "B00";
  // Where in `text` the request begins: its offset when it begins in this text, 0 when
  // it began in an earlier one, npos when `text` completes none.
  size_t find(std::string_view text);

 private:
  size_t matched_ = 0;  // characters of the request matched at the end of the last text
};

}  // namespace korvel
