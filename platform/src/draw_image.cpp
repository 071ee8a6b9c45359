// Image capture and put: rows of the four planes packed bit by bit, put back at any pixel
// position with a combining operation and clipped to the window.
#include <algorithm>

#include "draw_state.h"
#include "platform/machine.h"

namespace pc {
namespace {

// Narrows the 64-bit offset differences of get_image. Their range can pass int: with x1 at
// INT32_MIN and the page starting at 0 the difference is 2147483648, which is stored as
// 2147483647.
int clamp_int(int64_t v) {
  return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Eight bits of a packed row starting at bit `pos` (may be negative or run past the end;
// the missing bits are 0).
uint8_t bits_at(const uint8_t* row, int bytes, int64_t pos) {
  if (pos <= -8 || pos >= int64_t(bytes) * 8) return 0;
  // The shift moves the row right and brings in zeros: at pos -3 the result holds three 0 bits,
  // then the first five pixels of the row.
  if (pos < 0) return uint8_t(row[0] >> -pos);
  int i = int(pos >> 3), sh = int(pos & 7);
  uint8_t hi = row[i], lo = i + 1 < bytes ? row[i + 1] : 0;
  return sh ? uint8_t((hi << sh) | (lo >> (8 - sh))) : hi;
}

}  // namespace

// Clips to the page, not to the drawing window. The corners may come in either order. dx and dy
// keep what was cut off at the left and top, so a put at the same corner lands on the same pixels:
// x1 = -5 gives dx = 5, and put_image at x = -5 starts at column 0.
Image Draw::get_image(int x1, int y1, int x2, int y2) const {
  detail::Surface s = surface();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int ix1 = std::max(x1, 0), iy1 = std::max(y1, 0);
  int ix2 = std::min(x2, s.width - 1), iy2 = std::min(y2, s.height - 1);
  Image img;
  if (ix1 > ix2 || iy1 > iy2) return img;
  img.width = ix2 - ix1 + 1;
  img.height = iy2 - iy1 + 1;
  img.dx = clamp_int(int64_t(ix1) - x1);
  img.dy = clamp_int(int64_t(iy1) - y1);
  const int bpr = img.bytes_per_row();
  img.bits.assign(size_t(img.height) * 4 * bpr, 0);
  // Mask of the pixels used in the last byte of a row. Width 10 gives a shift of 2 and C0h, two
  // pixels; width 8 gives a shift of 8 and FFh.
  const uint8_t tail = uint8_t(0xFF00u >> (((img.width - 1) & 7) + 1));
  for (int r = 0; r < img.height; ++r) {
    const uint32_t* row = s.cells + (iy1 + r) * detail::Surface::kStride;
    for (int p = 0; p < 4; ++p) {
      uint8_t* out = &img.bits[(size_t(r) * 4 + p) * bpr];
      for (int i = 0; i < bpr; ++i) {
        int x = ix1 + i * 8, xb = x >> 3, sh = x & 7;
        uint8_t hi = uint8_t(row[xb] >> (8 * p));
        uint8_t lo = xb + 1 < detail::Surface::kStride ? uint8_t(row[xb + 1] >> (8 * p)) : 0;
        out[i] = sh ? uint8_t((hi << sh) | (lo >> (8 - sh))) : hi;
      }
      // The last byte may have picked up page pixels beyond the right edge of the rectangle.
      out[bpr - 1] &= tail;
    }
  }
  return img;
}

void Draw::put_image(int x, int y, const Image& img, PutOp op) {
  detail::Surface s = surface();
  m_.video().touch();
  if (img.empty()) return;
  const int bpr = img.bytes_per_row();
  // The loops below index bits by width and height alone, so the size is checked before the first
  // pixel changes.
  if (img.bits.size() < size_t(img.height) * 4 * bpr)
    throw RuntimeError(kIllegalFunctionCall, "image data");
  const int64_t left = int64_t(x) + img.dx, top = int64_t(y) + img.dy;
  const int64_t cx1 = std::max<int64_t>(left, s.win.x1);
  const int64_t cx2 = std::min<int64_t>(left + img.width - 1, s.win.x2);
  if (cx1 > cx2) return;
  for (int r = 0; r < img.height; ++r) {
    int64_t yy = top + r;
    if (yy < s.win.y1 || yy > s.win.y2) continue;
    uint32_t* row = s.cells + yy * detail::Surface::kStride;
    const uint8_t* src = &img.bits[size_t(r) * 4 * bpr];
    for (int64_t xb = cx1 >> 3; xb <= cx2 >> 3; ++xb) {
      uint8_t mask = 0xFF;
      if (xb == cx1 >> 3) mask &= uint8_t(0xFFu >> (cx1 & 7));
      if (xb == cx2 >> 3) mask &= uint8_t(0xFF00u >> ((cx2 & 7) + 1));
      // Position in the image row of this cell's leftmost pixel, negative when the image starts
      // inside the cell. With left = 13 and xb = 1 it is -5, so the first three image pixels land
      // in the low three bits, just those that the mask 07h lets through.
      int64_t pos = xb * 8 - left;
      uint32_t bits = 0;
      for (int p = 0; p < 4; ++p) bits |= uint32_t(bits_at(src + p * bpr, bpr, pos)) << (8 * p);
      uint32_t m = detail::plane_mask(mask);
      uint32_t& w = row[xb];
      switch (op) {
        case PutOp::kCopy:
          w = (w & ~m) | (bits & m);
          break;
        case PutOp::kXor:
          w ^= bits & m;
          break;
        case PutOp::kOr:
          w |= bits & m;
          break;
        case PutOp::kAnd:
          // Ones outside the mask leave the neighbouring pixels as they were.
          w &= bits | ~m;
          break;
        case PutOp::kNot:
          w = (w & ~m) | (~bits & m);
          break;
      }
    }
  }
}

}  // namespace pc
