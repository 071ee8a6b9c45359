#include "korvel/transfer/lrzsz_watch.h"

#include <algorithm>
#include <cstring>

namespace korvel {

size_t ZmodemRequestWatch::look(std::string& text) {
  if (!held_.empty()) {
    text.insert(0, held_);
    held_.clear();
  }
  const std::string_view rest_of_request = kRequest.substr(2);  // ZDLE "B00"
  // A request whose "**" ended the previous text.
  if (trailing_stars_ == 2 && !text.empty() && text[0] == kRequest[2]) {
    std::string_view start = std::string_view(text).substr(0, rest_of_request.size());
    if (start == rest_of_request) {
      trailing_stars_ = 0;
      return 0;
    }
    if (start.size() == text.size() && rest_of_request.substr(0, start.size()) == start) {
      held_ = text;
      text.clear();
      return std::string_view::npos;  // trailing_stars_ stays: the "**" is still before it
    }
  }
  // ZDLE (ASCII 24) is rare in text, so it is the character looked for.
  size_t from = 0;
  while (from < text.size()) {
    const void* hit = std::memchr(text.data() + from, kRequest[2], text.size() - from);
    if (!hit) break;
    const size_t z = size_t(static_cast<const char*>(hit) - text.data());
    from = z + 1;
    if (z < 2 || text[z - 1] != '*' || text[z - 2] != '*') continue;
    std::string_view after = std::string_view(text).substr(z, rest_of_request.size());
    if (after == rest_of_request) {
      trailing_stars_ = 0;
      return z - 2;
    }
    if (z + after.size() == text.size() && rest_of_request.substr(0, after.size()) == after) {
      held_ = text.substr(z - 2);
      text.resize(z - 2);
      break;
    }
  }
  // Stars at the end, counting those of earlier texts when this one is only stars.
  size_t stars = 0;
  while (stars < 2 && stars < text.size() && text[text.size() - 1 - stars] == '*') ++stars;
  if (stars == text.size()) stars += size_t(trailing_stars_);
  trailing_stars_ = held_.empty() ? int(std::min<size_t>(stars, 2)) : 0;
  return std::string_view::npos;
}

}  // namespace korvel
