/*
 * Turns a command buffer into a flat run of fixed-size records, header first, and back again.
 * Record i starts at byte i * kSize in both directions, and a refused read leaves the buffer
 * cleared.
 */
#include "pxldraw/files/raw_format.h"

#include <algorithm>

namespace pxldraw {

std::vector<uint8_t> write_raw(const CommandBuffer& b) {
  std::vector<uint8_t> out;
  out.reserve(size_t(b.count() + 1) * CommandRecord::kSize);
  CommandRecord header = CommandRecord::header(b.count());
  out.insert(out.end(), header.bytes.begin(), header.bytes.end());
  for (int i = 1; i <= b.count(); ++i)
    out.insert(out.end(), b.at(i).bytes.begin(), b.at(i).bytes.end());
  return out;
}

RawResult read_raw(std::span<const uint8_t> bytes, CommandBuffer& b) {
  b.clear();
  constexpr size_t kSize = CommandRecord::kSize;
  if (bytes.size() < kSize) return {RawResult::kCorrupt, 0};
  CommandRecord header;
  std::copy_n(bytes.begin(), kSize, header.bytes.begin());
  const int count = header.word(field::kCount);
  if (header.kind() != kHeader || count < 0 || count > CommandBuffer::kCapacity)
    return {RawResult::kCorrupt, 0};
  // The header's slot is taken off and a partial last record does not count: 37 bytes give 37 / 14
  // - 1 = 1, so record 2 is reported as the first missing.
  const size_t records = bytes.size() / kSize - 1;
  if (records < size_t(count)) return {RawResult::kTruncated, int(records) + 1};
  for (int i = 1; i <= count; ++i) {
    CommandRecord r;
    std::copy_n(bytes.begin() + ptrdiff_t(size_t(i) * kSize), kSize, r.bytes.begin());
    if (r.has_negative_radius()) {
      b.clear();
      return {RawResult::kCorrupt, i};
    }
    b.put(i, r);
  }
  b.set_count(count);
  return {RawResult::kLoaded, 0};
}

}  // namespace pxldraw
