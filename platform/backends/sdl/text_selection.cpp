/*
 * Maps pointer positions to text cells, reads or inverts the cells of a selection, and converts
 * and paces pasted text. A `Selection` keeps its ends in drag order; covers(), selection_text()
 * and invert_selection() sort them through ordered() first, so a backward drag gives the same
 * result. Clipboard text becomes code page bytes in paste_characters(), and PastePacer queues such
 * bytes and hands out one per successful next() call.
 */
#include "text_selection.h"

#include <algorithm>

#include "platform/font.h"
#include "platform/video.h"

namespace pc::sdl {
namespace {

constexpr int kCols = 80;
constexpr uint8_t kTab = 9, kLineFeed = 10, kCarriageReturn = 13;

bool before(Cell a, Cell b) {
  return a.row < b.row || (a.row == b.row && a.col < b.col);
}

// The selection's first and last cell in reading order.
std::pair<Cell, Cell> ordered(const Selection& s) {
  return before(s.to, s.from) ? std::pair{s.to, s.from} : std::pair{s.from, s.to};
}

// One code point of `s` from `i` on, and the bytes it takes; nullopt for a malformed one
// (which then takes one byte).
std::optional<char32_t> decode(std::string_view s, size_t i, size_t& length) {
  uint8_t b = uint8_t(s[i]);
  length = 1;
  if (b < 0x80) return b;
  int extra = b >= 0xF0 && b < 0xF5   ? 3
              : b >= 0xE0 && b < 0xF0 ? 2
              : b >= 0xC2 && b < 0xE0 ? 1
                                      : -1;
  if (extra < 0 || i + size_t(extra) >= s.size()) return std::nullopt;
  // Keeps the lead byte's payload: with two extra bytes the mask is 0x0F, so E2 82 AC builds up
  // 0x2, 0x82, then 0x20AC.
  char32_t u = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    uint8_t c = uint8_t(s[i + size_t(k)]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    u = (u << 6) | (c & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // Rejects values spelled with more bytes than they need, such as E0 80 80 giving 0 where three
  // bytes must reach 0x800, and surrogates, which are not characters.
  if (u < kLeast[extra] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
  length = size_t(extra) + 1;
  return u;
}

}  // namespace

Cell cell_at(Point p, Rect picture, Size frame, Size cell, int rows) {
  if (picture.w <= 0 || picture.h <= 0 || cell.w <= 0 || cell.h <= 0) return Cell{};
  // Multiplies before dividing to keep precision: 300 pixels into a 960-wide picture of a 640-wide
  // frame is x 200, column 25 with 8-wide cells.
  int64_t x = int64_t(p.x - picture.x) * frame.w / picture.w;
  int64_t y = int64_t(p.y - picture.y) * frame.h / picture.h;
  // Negative positions (over the bars) clamp to the first cell like the others to the last.
  int col = int(std::clamp<int64_t>(x < 0 ? 0 : x / cell.w, 0, kCols - 1));
  int row = int(std::clamp<int64_t>(y < 0 ? 0 : y / cell.h, 0, std::max(rows, 1) - 1));
  return Cell{row, col};
}

bool Selection::covers(Cell c) const {
  auto [first, last] = ordered(*this);
  return !before(c, first) && !before(last, c);
}

std::string selection_text(const Selection& s, const std::function<uint8_t(Cell)>& char_at) {
  auto [first, last] = ordered(s);
  std::string out;
  for (int r = first.row; r <= last.row; ++r) {
    int from = r == first.row ? first.col : 0;
    int to = r == last.row ? last.col : kCols - 1;
    std::string row;
    for (int c = from; c <= to; ++c) {
      uint8_t ch = char_at(Cell{r, c});
      row.push_back(char(ch == 0 ? ' ' : ch));
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // The break goes before a row, not after it: a single row gets none, and a blank row in
    // between still leaves an empty line.
    if (r != first.row) out.push_back('\n');
    out += cp437_to_utf8(row);
  }
  return out;
}

// XOR with 0xFFFFFF leaves the top byte of a pixel alone, and a second call with the same
// selection restores the frame.
void invert_selection(Frame& frame, const Selection& s, Size cell) {
  if (cell.w <= 0 || cell.h <= 0) return;
  auto [first, last] = ordered(s);
  for (int r = first.row; r <= last.row; ++r) {
    int from = r == first.row ? first.col : 0;
    int to = r == last.row ? last.col : kCols - 1;
    int y0 = r * cell.h, y1 = std::min(frame.height, y0 + cell.h);
    int x0 = std::max(0, from * cell.w), x1 = std::min(frame.width, (to + 1) * cell.w);
    for (int y = std::max(0, y0); y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] ^= 0xFFFFFF;
  }
}

std::string paste_characters(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size() && out.size() < kPasteLimit;) {
    size_t length = 1;
    std::optional<char32_t> u = decode(utf8, i, length);
    i += length;
    if (!u) continue;
    if (*u == kCarriageReturn || *u == kLineFeed) {
      out.push_back(char(kCarriageReturn));
      // Swallows the second half of CR LF so that the pair types one return; LF CR gives two.
      if (*u == kCarriageReturn && i < utf8.size() && utf8[i] == char(kLineFeed)) ++i;
      continue;
    }
    if (*u == kTab) {
      out.push_back(char(kTab));
      continue;
    }
    std::optional<uint8_t> c = unicode_to_cp437(*u);
    // Glyphs that stand for control codes (a smiley is 1) would reach the line as controls.
    if (c && *c >= 0x20 && *c != 0x7F) out.push_back(char(*c));
  }
  return out;
}

void PastePacer::add(std::string_view cp437) {
  for (char c : cp437) {
    if (queue_.size() >= kPasteLimit) break;
    queue_.push_back(uint8_t(c));
  }
}

std::optional<uint8_t> PastePacer::next(double now, bool keyboard_empty, double character_seconds) {
  if (queue_.empty() || !keyboard_empty || now < due_) return std::nullopt;
  uint8_t c = queue_.front();
  queue_.pop_front();
  // Counted from the actual send time, so a late call does not build up credit for a burst.
  due_ = now + character_seconds;
  return c;
}

}  // namespace pc::sdl
