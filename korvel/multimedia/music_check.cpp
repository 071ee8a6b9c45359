#include "korvel/multimedia/music_check.h"

#include <cctype>

namespace korvel {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool done() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
    return pos_ >= s_.size();
  }
  char next() { return static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_++]))); }
  bool peek_is(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool peek_digit() const {
    return pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]));
  }
  // A number in lo..hi; the digits are read in full, however many, without overflow.
  bool number_in(long lo, long hi) {
    if (!peek_digit()) return false;
    long v = 0;
    while (peek_digit()) {
      if (v <= hi) v = v * 10 + (s_[pos_] - '0');
      ++pos_;
    }
    return v >= lo && v <= hi;
  }
  void skip_dots() {
    while (peek_is('.')) ++pos_;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

bool music_playable(std::string_view music) {
  Reader r(music);
  while (!r.done()) {
    char c = r.next();
    switch (c) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
        if (r.peek_is('+') || r.peek_is('#') || r.peek_is('-')) r.next();
        if (r.peek_digit() && !r.number_in(1, 64)) return false;
        r.skip_dots();
        break;
      case '<':
      case '>':
        break;
      case 'O':
        if (!r.number_in(0, 6)) return false;
        break;
      case 'N':
        if (!r.number_in(0, 84)) return false;
        r.skip_dots();
        break;
      case 'L':
        if (!r.number_in(1, 64)) return false;
        break;
      case 'P':
        if (!r.number_in(1, 64)) return false;
        r.skip_dots();
        break;
      case 'T':
        if (!r.number_in(32, 255)) return false;
        break;
      case 'M': {
        if (r.done()) return false;
        char m = r.next();
        if (m != 'L' && m != 'N' && m != 'S' && m != 'B') return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace korvel
