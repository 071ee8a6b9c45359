#pragma once
// The terminal's fixed-size stores: a copy of every text row shown, the lines scrolled off
// the top, and the PXL picture list. Lines and slots are numbered from 1 as the terminal
// counts them; entry 0 exists but is not used.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace korvel {

inline constexpr int kLineWidth = 80;
using StoreLine = std::array<char, kLineWidth>;

inline StoreLine blank_line() {
  StoreLine l;
  l.fill(' ');
  return l;
}
inline std::string_view line_text(const StoreLine& l) {
  return std::string_view(l.data(), l.size());
}

// One line per screen row, rows 1..43. The rows' lines are kept in slots that a scroll turns
// round, so that it copies no line.
class ScreenLineStore {
 public:
  static constexpr int kLines = 43;
  ScreenLineStore() {
    lines_.fill(blank_line());
    for (size_t r = 0; r < slot_.size(); ++r) slot_[r] = uint8_t(r);
  }
  StoreLine& line(int r) { return lines_[slot_[size_t(r)]]; }
  const StoreLine& line(int r) const { return lines_[slot_[size_t(r)]]; }
  // Lines 2..last move to 1..last-1 and line `last` is blank (1 <= last <= kLines).
  void scroll_up(int last) {
    last = std::clamp(last, 1, kLines);
    std::rotate(slot_.begin() + 1, slot_.begin() + 2, slot_.begin() + last + 1);
    line(last) = blank_line();
  }

 private:
  std::array<StoreLine, kLines + 1> lines_;
  std::array<uint8_t, kLines + 1> slot_;
};

// The last 120 lines scrolled off the top; line 120 is the newest. Kept as a ring, so that
// a line scrolling off costs one copy, however full the store is.
class ScrollBackStore {
 public:
  static constexpr int kLines = 120;
  ScrollBackStore() { lines_.fill(blank_line()); }
  StoreLine& line(int r) { return lines_[slot(r)]; }
  const StoreLine& line(int r) const { return lines_[slot(r)]; }
  // Lines 2..120 move to 1..119 and line 120 takes `leaving`.
  void push(const StoreLine& leaving) {
    lines_[size_t(oldest_)] = leaving;
    oldest_ = int16_t(oldest_ + 1 == kLines ? 0 : oldest_ + 1);
  }

 private:
  size_t slot(int r) const { return size_t((oldest_ + r - 1) % kLines); }
  std::array<StoreLine, kLines> lines_;
  int16_t oldest_ = 0;  // the slot of line 1
};

// PXL command bodies in arrival order, each in a 30-character slot padded with blanks.
struct PictureList {
  static constexpr int kSlots = 2000;
  static constexpr int kSlotWidth = 30;
  std::array<std::array<char, kSlotWidth>, kSlots + 1> slots{};
  int16_t picture_count = 0;
};

}  // namespace korvel
