/*
 * Breaks text into lines that fit the screen. fit_lines() puts a lead before the text and leaves
 * the breaking to wrap_text() when both do not fit on one line, while visible_width() measures
 * strings that contain escape sequences.
 */
#include "tools/velmora/src/text_fit.h"

#include <algorithm>
#include <cctype>

namespace velmora {

std::vector<std::string> wrap_text(std::string_view text, std::size_t first_width,
                                   std::size_t width) {
  std::vector<std::string> pieces;
  // A width of 0 would never shorten the text, and the loop would not end.
  first_width = std::max<std::size_t>(first_width, 1);
  width = std::max<std::size_t>(width, 1);
  std::size_t limit = first_width;
  while (text.size() > limit) {
    // The last blank that lets the piece fit, else a hard cut.
    std::size_t cut = text.rfind(' ', limit);
    std::size_t next = cut + 1;
    // A blank at position 0 would give an empty piece, so it counts as no blank. With limit 3,
    // "aaa bbb" is cut at the blank in position 3, while "aaaabb" gives "aaa" and "abb".
    if (cut == std::string_view::npos || cut == 0) {
      cut = limit;
      next = limit;
    }
    std::string_view piece = text.substr(0, cut);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    pieces.emplace_back(piece);
    text.remove_prefix(next);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    limit = width;
  }
  pieces.emplace_back(text);
  return pieces;
}

std::string fit_lines(std::string_view lead, std::size_t lead_width, std::string_view text,
                      std::size_t indent) {
  // A lead 10 columns wide leaves 69 for the first piece.
  const std::size_t first = lead_width < kLineWidth ? kLineWidth - lead_width : 1;
  indent = std::min(indent, kLineWidth - 1);
  std::string out(lead);
  if (lead_width + text.size() <= kLineWidth) {  // the common case: one line
    out.append(text).append("\r\n");
    return out;
  }
  bool first_piece = true;
  for (const auto& piece : wrap_text(text, first, kLineWidth - indent)) {
    if (!first_piece) out.append(indent, ' ');
    out.append(piece).append("\r\n");
    first_piece = false;
  }
  return out;
}

std::size_t visible_width(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b') {
      ++i;
      if (i < s.size() && s[i] == '[') {
        while (i + 1 < s.size() && !std::isalpha(static_cast<unsigned char>(s[i + 1]))) ++i;
        // Lands on the sequence's final letter, which the loop's own step then passes.
        ++i;
      }
      continue;
    }
    if (static_cast<unsigned char>(s[i]) >= 32) ++n;
  }
  return n;
}

}  // namespace velmora
