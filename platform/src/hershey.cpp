/*
 * Turns the text of a stroke font into a list of glyphs and finds a glyph by its character code.
 * Loading tries each folder in turn, hands the whole file to the parser and keeps the first result
 * that has any glyphs. Records carry no character code that is used here, so their order in the
 * file alone decides which character each one draws.
 */
#include "hershey.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pc {
namespace {

constexpr int kFirstChar = 32;
constexpr char kOrigin = 'R';  // coordinates are letters counted from R

}  // namespace

StrokeFont StrokeFont::parse(std::string_view text) {
  StrokeFont font;
  size_t pos = 0;
  auto skip_line_ends = [&] {
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
  };
  for (;;) {
    skip_line_ends();
    // Five columns of glyph number, three of vertex count.
    if (pos + 8 > text.size()) break;
    std::string_view count_field = text.substr(pos + 5, 3);
    int count = 0;
    bool digits = false;
    for (char c : count_field) {
      // The field is padded with blanks, so "  9" counts as 9.
      if (c == ' ') continue;
      if (c < '0' || c > '9') return font;
      count = count * 10 + (c - '0');
      digits = true;
    }
    // The count includes the pair holding the edges, so even a blank glyph has at least 1.
    if (!digits || count < 1) return font;
    pos += 8;
    // The coordinate pairs may run on over line ends.
    std::string pairs;
    pairs.reserve(size_t(count) * 2);
    while (pairs.size() < size_t(count) * 2 && pos < text.size()) {
      char c = text[pos++];
      if (c != '\n' && c != '\r') pairs.push_back(c);
    }
    if (pairs.size() < size_t(count) * 2) return font;
    Glyph g;
    g.left = pairs[0] - kOrigin;
    g.right = pairs[1] - kOrigin;
    bool pen_up = true;
    // Pair 0 held the edges, so points start at pair 1. The letters are offsets from R: "MW"
    // becomes x = -5, y = 5.
    for (int i = 1; i < count; ++i) {
      char x = pairs[size_t(i) * 2], y = pairs[size_t(i) * 2 + 1];
      if (x == ' ' && y == 'R') {
        pen_up = true;
        continue;
      }
      g.vertices.push_back({int8_t(x - kOrigin), int8_t(y - kOrigin), pen_up});
      pen_up = false;
    }
    font.glyphs_.push_back(std::move(g));
    // The rest of the line, if any, is not part of the record.
    while (pos < text.size() && text[pos] != '\n') ++pos;
  }
  if (const Glyph* h = font.glyph('H'); h && !h->vertices.empty()) {
    // With y growing downwards, the smallest y of H is its top and the largest its baseline.
    auto [lo, hi] = std::minmax_element(h->vertices.begin(), h->vertices.end(),
                                        [](const auto& a, const auto& b) { return a.y < b.y; });
    font.cap_top_ = lo->y;
    font.baseline_ = hi->y;
  }
  return font;
}

std::unique_ptr<StrokeFont> StrokeFont::load(const std::string& file,
                                             const std::string& program_dir) {
  std::vector<std::string> places = {"/usr/share/hershey-fonts/" + file};
  if (!program_dir.empty()) places.push_back(program_dir + "/hershey-fonts/" + file);
  for (const std::string& path : places) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::stringstream ss;
    ss << in.rdbuf();
    auto font = std::make_unique<StrokeFont>(parse(ss.str()));
    if (font->size() > 0) return font;
  }
  return nullptr;
}

const StrokeFont::Glyph* StrokeFont::glyph(uint8_t c) const {
  // Glyph 0 is the space, so 'A' (65) is found at index 33.
  if (c < kFirstChar || size_t(c - kFirstChar) >= glyphs_.size()) return nullptr;
  return &glyphs_[c - kFirstChar];
}

}  // namespace pc
