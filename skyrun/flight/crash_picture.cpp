/*
 * Builds one crash drawing as a flat list of 16-bit words and reads it back through a cursor that
 * belongs to the caller. The list is built once, on first use, and its groups carry their own
 * counts. The reader hands out words strictly in stored order, so callers must ask for x and y in
 * turn: only y is rescaled for the 350-row screen, and one word too many or too few would shift
 * everything after it.
 */
#include "skyrun/flight/crash_picture.h"

namespace skyrun {
namespace {

struct Line {
  int16_t x1, y1, x2, y2;
};

void group(std::vector<int16_t>& out, const std::vector<Line>& lines) {
  out.push_back(0);  // the skipped word
  out.push_back(static_cast<int16_t>(lines.size()));
  for (const Line& l : lines) out.insert(out.end(), {l.x1, l.y1, l.x2, l.y2});
}

std::vector<int16_t> build_list() {
  // The ground, tilted across the windscreen.
  std::vector<Line> fixed = {{0, 300, 639, 250}, {0, 340, 639, 300}, {0, 370, 639, 345}};
  // Debris in stereo: image A, then image B a few pixels to the left.
  std::vector<Line> pairs_a = {{100, 310, 150, 285}, {470, 270, 520, 290}, {260, 330, 300, 300}};
  std::vector<Line> pairs_b;
  for (Line l : pairs_a) pairs_b.push_back({int16_t(l.x1 - 6), l.y1, int16_t(l.x2 - 6), l.y2});
  // Cracks of the windscreen, drawn black first.
  std::vector<Line> cracks = {{320, 90, 250, 10},  {320, 90, 410, 20},  {320, 90, 190, 130},
                              {320, 90, 460, 150}, {320, 90, 290, 240}, {320, 90, 390, 230},
                              {250, 10, 230, 0},   {190, 130, 120, 120}};
  // CRASH in stroke letters.
  std::vector<Line> word = {{210, 150, 150, 150}, {150, 150, 150, 230}, {150, 230, 210, 230},   // C
                            {230, 230, 230, 150}, {230, 150, 290, 150}, {290, 150, 290, 190},   // R
                            {290, 190, 230, 190}, {230, 190, 290, 230},                         //
                            {310, 230, 340, 150}, {340, 150, 370, 230}, {322, 198, 358, 198},   // A
                            {450, 150, 390, 150}, {390, 150, 390, 190}, {390, 190, 450, 190},   // S
                            {450, 190, 450, 230}, {450, 230, 390, 230},                         //
                            {470, 150, 470, 230}, {530, 150, 530, 230}, {470, 190, 530, 190}};  // H

  std::vector<int16_t> out;
  group(out, fixed);
  out.push_back(0);
  out.push_back(static_cast<int16_t>(pairs_a.size()));
  // The count above is of pairs, not lines: each adds eight words, four for A and four for B, so
  // group() cannot write them.
  for (size_t i = 0; i < pairs_a.size(); ++i) {
    const Line& a = pairs_a[i];
    const Line& b = pairs_b[i];
    out.insert(out.end(), {a.x1, a.y1, a.x2, a.y2, b.x1, b.y1, b.x2, b.y2});
  }
  group(out, cracks);
  // One copy for each of the three shifts, since the crash picture reads a fresh group before each
  // shifted page.
  for (int i = 0; i < 3; ++i) group(out, word);
  out.push_back(kCrashListEnd);
  return out;
}

}  // namespace

const std::vector<int16_t>& crash_picture_list() {
  static const std::vector<int16_t> list = build_list();
  return list;
}

int16_t crash_ega_y(int16_t y) {
  int32_t three = 3 * y;
  // The cap meets the formula without a jump: 366 gives 1098 / 4 = 274, less 10 is 264. Likewise
  // 300 gives 215, while 10 stays below the second threshold and gives 7.
  if (three >= 1100) return 264;
  int32_t v = three / 4;
  if (three >= 40) v -= 10;
  return static_cast<int16_t>(v);
}

int16_t CrashReader::word() {
  // The wrap comes before the read, so the cursor can rest on the end marker between crashes. No
  // coordinate or count may equal the marker.
  if (cursor_ >= list_.size() || list_[cursor_] == kCrashListEnd) cursor_ = 0;
  return list_[cursor_++];
}

int16_t CrashReader::y() {
  int16_t v = word();
  return vga_ ? v : crash_ega_y(v);
}

}  // namespace skyrun
