#include "korvel/transfer/lrzsz_watch.h"

#include <cstring>

namespace korvel {

size_t ZmodemRequestWatch::find(std::string_view text) {
  // Finish a request that an earlier read began.
  size_t i = 0;
  if (matched_ > 0) {
    while (i < text.size() && matched_ < kRequest.size() && text[i] == kRequest[matched_]) {
      ++i;
      ++matched_;
    }
    if (matched_ == kRequest.size()) {
      matched_ = 0;
      return 0;
    }
    if (i < text.size()) {
      matched_ = 0;
      i = 0;  // the partial match failed; look at the whole text afresh
    } else {
      return std::string_view::npos;
    }
  }
  // ZDLE (ASCII 24) is rare in text, so it is the character looked for.
  const char* base = text.data();
  size_t from = 0;
  while (from < text.size()) {
    const void* hit = std::memchr(base + from, 0x18, text.size() - from);
    if (!hit) break;
    size_t z = size_t(static_cast<const char*>(hit) - base);
    from = z + 1;
    if (z < 2 || text[z - 1] != '*' || text[z - 2] != '*') continue;
    std::string_view rest = text.substr(z + 1, 3);
    if (rest == kRequest.substr(3)) return z - 2;
    if (z + 1 + rest.size() == text.size() && kRequest.substr(3, rest.size()) == rest) {
      matched_ = 3 + rest.size();  // the text ends inside the request
      return std::string_view::npos;
    }
  }
  // The text may end with "*", "**" or "**" ZDLE, the start of a request.
  for (size_t n = 3; n >= 1; --n) {
    if (text.size() >= n && text.substr(text.size() - n) == kRequest.substr(0, n)) {
      matched_ = n;
      break;
    }
  }
  return std::string_view::npos;
}

}  // namespace korvel
