#pragma once
// The crash picture: short line drawings played on the two pages when the aircraft meets the
// ground. The drawings are a built-in list of 16-bit words read with a cursor that keeps its
// place from one crash to the next and starts again at the end marker 10000.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace skyrun {

inline constexpr int16_t kCrashListEnd = 10000;

// The list: per drawing, a skipped word and a count before each group of lines (x1, y1, x2,
// y2): the fixed part, the line pairs (image A then image B), the lines drawn black first,
// then three groups drawn with growing stereo shifts.
const std::vector<int16_t>& crash_picture_list();

// Reads the list at the cursor; on the 350-row screen every y value is converted.
class CrashReader {
 public:
  CrashReader(const std::vector<int16_t>& list, size_t& cursor, bool vga)
      : list_(list), cursor_(cursor), vga_(vga) {}
  int16_t word();
  int16_t x() { return word(); }
  int16_t y();

 private:
  const std::vector<int16_t>& list_;
  size_t& cursor_;
  bool vga_;
};

// y on the 350-row screen for a y of the 480-row one.
int16_t crash_ega_y(int16_t y);

}  // namespace skyrun
