#pragma once
// The picture in its raw form: the buffer's 14-byte records as they are held, the header
// with the command count first, nothing else. Only the editor reads it.
#include <cstdint>
#include <span>
#include <vector>

#include "pxldraw/editor/command_buffer.h"

namespace pxldraw {

// Header and records 1..count; the bytes a kind gives no meaning are written as they are
// held (zero in records the editor made).
std::vector<uint8_t> write_raw(const CommandBuffer& b);

struct RawResult {
  enum What { kLoaded, kCorrupt, kTruncated } what = kCorrupt;
  int line = 0;  // for kCorrupt: the record at fault (0 = the header); kTruncated: first missing
};
// The most of a raw file a load reads: the header and 4000 records. Whatever follows them
// is never needed, so a file of any size costs no more memory than a full picture.
inline constexpr size_t kRawReadLimit =
    size_t(CommandRecord::kSize) * (CommandBuffer::kCapacity + 1);

// Reads a raw file into `b` (emptied first). The header must be kind 17 with a count of
// 0..4000; a file that ends before its records do is refused, and so is a record with a
// negative radius (corrupt at that record).
RawResult read_raw(std::span<const uint8_t> bytes, CommandBuffer& b);

}  // namespace pxldraw
