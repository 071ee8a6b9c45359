#pragma once
// Stroked fonts in the Hershey ".jhf" form (Debian's hershey-fonts-data): one glyph per
// record for the characters 32..127 in order, each a left and right edge and pen strokes,
// in font units with y growing downwards.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class StrokeFont {
 public:
  struct Glyph {
    int left = 0, right = 0;
    // Stroke points; a point with pen_up set starts a new stroke.
    struct Vertex {
      int8_t x, y;
      bool pen_up;
    };
    std::vector<Vertex> vertices;
  };

  // Parses the records of a .jhf text; malformed records end the font there.
  static StrokeFont parse(std::string_view text);
  // Reads `file` (a name such as "futural.jhf") from the system's Hershey folder, or from
  // "hershey-fonts" beside the program; nullptr when it is found nowhere.
  static std::unique_ptr<StrokeFont> load(const std::string& file, const std::string& program_dir);

  const Glyph* glyph(uint8_t c) const;  // nullptr outside the font
  size_t size() const { return glyphs_.size(); }
  // Top of the capitals and the baseline, from the letter H.
  int cap_top() const { return cap_top_; }
  int baseline() const { return baseline_; }

 private:
  std::vector<Glyph> glyphs_;
  int cap_top_ = -12, baseline_ = 9;
};

}  // namespace pc
