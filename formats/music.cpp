/*
 * Turns a music string into timed notes in one left-to-right pass. The loop reads an item letter,
 * and helpers sharing one read position consume its numbers, accidentals and dots. Settings such
 * as octave and tempo change a private copy of the player state, which later notes in the string
 * read. The first bad item ends the pass with no result, and the caller's state is replaced only
 * after the whole string has been read.
 */
#include "formats/music.h"

#include <algorithm>

namespace formats {
namespace {

constexpr int kMaxNumber = 99999;  // longer numbers are refused, not wrapped

class Parser {
 public:
  Parser(std::string_view text, MusicState st) : text_(text), st_(st) {}

  std::optional<std::vector<MusicNote>> run() {
    for (;;) {
      skip_blanks();
      // An empty or blank string ends here at once and succeeds with an empty list, which differs
      // from the nullopt of a refused string.
      if (pos_ >= text_.size()) return notes_;
      char c = upper(text_[pos_++]);
      bool ok = true;
      switch (c) {
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G':
          ok = note(c);
          break;
        case 'N': {
          auto n = number();
          ok = n && *n <= kHighestNote;
          // N has no length of its own, so both the note and the N0 rest take the current L
          // length.
          if (ok) ok = *n == 0 ? rest(st_.length) : sound(*n, st_.length);
          break;
        }
        case 'O': {
          auto n = number();
          ok = n && *n <= 6;
          if (ok) st_.octave = *n;
          break;
        }
        case '>':
          st_.octave = std::min(st_.octave + 1, 6);
          break;
        case '<':
          st_.octave = std::max(st_.octave - 1, 0);
          break;
        case 'L': {
          auto n = number();
          ok = n && *n >= 1 && *n <= 64;
          if (ok) st_.length = *n;
          break;
        }
        case 'T': {
          auto n = number();
          ok = n && *n >= 32 && *n <= 255;
          if (ok) st_.tempo = *n;
          break;
        }
        case 'P': {
          auto n = number();
          ok = n && *n >= 1 && *n <= 64 && rest(*n);
          break;
        }
        case 'M':
          ok = mode();
          break;
        default:
          ok = false;
      }
      if (!ok) return std::nullopt;
    }
  }

  const MusicState& state() const { return st_; }

 private:
  static char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

  void skip_blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  bool digit_next() {
    skip_blanks();
    return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9';
  }

  // Blanks may precede the digits but not split them: "L1 6" sets length 1, then fails on 6 as an
  // unknown item. The limit is checked after each digit, so v never exceeds 999999 and cannot
  // overflow an int.
  std::optional<int> number() {
    if (!digit_next()) return std::nullopt;
    int v = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      v = v * 10 + (text_[pos_++] - '0');
      if (v > kMaxNumber) return std::nullopt;
    }
    return v;
  }

  // Dots after a note or rest: each one multiplies the length by 3/2 again (two dots are
  // 9/4). More than kMostDots make the string unplayable: no tune needs them, and each
  // one makes the note half as long again.
  double dots() {
    double f = 1.0;
    for (int n = 0;; ++n) {
      skip_blanks();
      if (pos_ >= text_.size() || text_[pos_] != '.') return f;
      ++pos_;
      f *= 1.5;
      // n counts the dots before this one, so ten pass and the eleventh gives -1, which callers
      // test as failure.
      if (n >= kMostDots) return -1;
    }
  }

  // A whole note is four quarters, 240 / tempo seconds. At T120, L4 gives 240 / 480 = 0.5 s, and
  // one dot makes it 0.75 s.
  double seconds(int length, double dotted) const {
    return 240.0 / (double(st_.tempo) * length) * dotted;
  }

  bool sound(int n, int length) {
    double d = dots();
    if (d < 0) return false;
    // With 7 eighths, a 0.5 s note sounds for 0.4375 s and is silent for 0.0625 s.
    double all = seconds(length, d), on = all * st_.sound_eighths / 8.0;
    notes_.push_back({n, on, all - on});
    return true;
  }

  bool rest(int length) {
    double d = dots();
    if (d < 0) return false;
    notes_.push_back({0, seconds(length, d), 0.0});
    return true;
  }

  bool note(char letter) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Octaves start at C and numbers at 1: C in octave 3 is 3 * 12 + 0 + 1 = 37.
    int n = st_.octave * 12 + kSemitone[letter - 'A'] + 1;
    skip_blanks();
    if (pos_ < text_.size() && (text_[pos_] == '#' || text_[pos_] == '+')) {
      ++n;
      ++pos_;
    } else if (pos_ < text_.size() && text_[pos_] == '-') {
      --n;
      ++pos_;
    }
    // Checked after the accidental: C- in octave 0 gives 0, which would otherwise read as a rest.
    if (n < 1 || n > kHighestNote) return false;
    int length = st_.length;
    if (digit_next()) {
      auto l = number();
      if (!l || *l < 1 || *l > 64) return false;
      length = *l;
    }
    return sound(n, length);
  }

  bool mode() {
    skip_blanks();
    if (pos_ >= text_.size()) return false;
    switch (upper(text_[pos_++])) {
      case 'L':
        st_.sound_eighths = 8;
        return true;
      case 'N':
        st_.sound_eighths = 7;
        return true;
      case 'S':
        st_.sound_eighths = 6;
        return true;
      case 'B':
        st_.background = true;
        return true;
      case 'F':
        st_.background = false;
        return true;
      default:
        return false;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  MusicState st_;
  std::vector<MusicNote> notes_;
};

}  // namespace

std::optional<std::vector<MusicNote>> parse_music(std::string_view text, MusicState& state) {
  Parser p(text, state);
  auto notes = p.run();
  if (notes) state = p.state();
  return notes;
}

// The octave matters because it decides whether notes stay in range: "C-" plays in octave 1 but
// not in 0. Background starts on, so a playable string without MF or MB returns true.
bool plays_in_background(std::string_view text, int octave) {
  MusicState st;
  st.octave = octave;
  st.background = true;
  return parse_music(text, st) && st.background;
}

}  // namespace formats
