#include "korvel/transfer/lrzsz_messages.h"

#include <algorithm>
#include <cctype>

namespace korvel {
namespace {

constexpr size_t kMaxLine = 512;

bool starts_with(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(uint8_t(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(uint8_t(s.back()))) s.remove_suffix(1);
  return s;
}

// The number at the start of `s` after blanks; -1 when there is none. Advances `s`.
int64_t take_number(std::string_view& s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  int64_t v = 0;
  size_t n = 0;
  while (n < s.size() && n < 18 && std::isdigit(uint8_t(s[n]))) v = v * 10 + (s[n++] - '0');
  s.remove_prefix(n);
  return n == 0 ? -1 : v;
}

bool contains_word(std::string_view l, std::string_view w) {
  auto it = std::search(l.begin(), l.end(), w.begin(), w.end(),
                        [](char a, char b) { return std::tolower(uint8_t(a)) == b; });
  return it != l.end();
}

}  // namespace

void LrzszMessages::feed(std::string_view text, LrzszProgress& p) {
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      if (!partial_.empty()) line(partial_, p);
      partial_.clear();
    } else if (partial_.size() < kMaxLine) {
      partial_.push_back(c);
    }
  }
  // The byte counts are written with a carriage return after, but the last one may still
  // stand alone; it is read as soon as it is whole.
}

void LrzszMessages::line(std::string_view raw, LrzszProgress& p) {
  std::string_view l = trim(raw);
  if (l.empty()) return;
  p.last = std::string(l);
  for (std::string_view head : {"Sending: ", "Receiving: "}) {
    if (starts_with(l, head)) {
      p.file = std::string(trim(l.substr(head.size())));
      ++p.files;
      p.bytes = 0;
      p.total = -1;
      return;
    }
  }
  for (std::string_view head : {"Bytes Sent:", "Bytes received:"}) {
    if (starts_with(l, head)) {
      std::string_view rest = l.substr(head.size());
      int64_t done = take_number(rest);
      if (done >= 0) p.bytes = done;
      if (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
        int64_t total = take_number(rest);
        if (total >= 0) p.total = total;
      }
      return;
    }
  }
  for (std::string_view w : {"retry", "error", "bad crc", "timeout", "garbled", "garbage"}) {
    if (contains_word(l, w)) {
      ++p.errors;
      return;
    }
  }
}

}  // namespace korvel
