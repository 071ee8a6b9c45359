// skyrun's data files. The first byte picks the file, the rest is its bytes:
//   0 a tour (*.TUR): checked as skyrun checks it, then replayed frame by frame into a
//     flight whose panel is off, every frame taking at least one record;
//   1 EAGLE.BMP and 2 CONTOUR.MPQ, the title pictures: decoded, and a whole EAGLE.BMP
//     written back the same;
//   3 the terrain's detail file KELDORD.QD1: its directory and the blocks that follow, the
//     rest of the file as long as the real one; then heights, shadow bits and ground
//     heights all over the grid and beyond it.
// For 3 the second byte shortens the overview and shadow files (bits 0 and 1) and picks the
// time of day of the shadows; the detail file's bytes follow it.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/machine.h"
#include "skyrun/flight/skyrun_state.h"
#include "skyrun/flight/tour_file.h"
#include "skyrun/flight/tour_hooks.h"
#include "skyrun/flight/tour_replay.h"
#include "skyrun/terrain/block_file.h"
#include "skyrun/terrain/terrain_cache.h"
#include "skyrun/terrain/terrain_format.h"
#include "skyrun/terrain/title_format.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

pc::Machine& machine() {
  static pc::Machine* m = new pc::Machine(pc::Config::quiet());
  return *m;
}

void tour(std::span<const uint8_t> bytes) {
  auto file = std::make_unique<skyrun::TourBytes>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (!skyrun::check_tour(bytes.size(), *file).empty()) return;
  const int64_t records = file->count();
  skyrun::Skyrun s{machine()};
  skyrun::TourSession t;
  t.replay_file = std::move(file);
  t.replay_next = 1;
  s.run.replaying = true;
  s.run.panel_on = false;
  for (int64_t frame = 0; s.run.replaying && !s.run.end_request; ++frame) {
    check(frame <= records);
    const int64_t before = t.replay_next;
    skyrun::replay_step(s, t);
    check(t.replay_next > before || !s.run.replaying || s.run.end_request);
  }
}

void titles(uint8_t which, std::span<const uint8_t> bytes) {
  if (which == 1) {
    auto picture = skyrun::decode_eagle(bytes);
    if (!picture) return;
    check(picture->width == skyrun::kEagleWidth && picture->height == skyrun::kEagleRows);
    if (bytes.size() == size_t(skyrun::kEagleRows) * skyrun::kEagleRecordBytes)
      check(skyrun::encode_eagle(*picture) == std::vector<uint8_t>(bytes.begin(), bytes.end()));
  } else {
    auto picture = skyrun::decode_contour(bytes);
    if (!picture) return;
    check(picture->width == skyrun::kContourWidth && picture->height == skyrun::kContourHeight);
  }
}

// The made-up bytes of every file, by their offset, long enough for `length` bytes.
const std::vector<uint8_t>& pattern(uint64_t length) {
  static std::vector<uint8_t> bytes;
  while (bytes.size() < length) {
    const uint64_t at = bytes.size();
    bytes.push_back(uint8_t(at * 7 + (at >> 12)));
  }
  return bytes;
}

// A file whose first bytes are given and whose rest, up to its length, is made up.
class MadeUpFile final : public skyrun::BlockFile {
 public:
  MadeUpFile(std::span<const uint8_t> head, uint64_t length) : head_(head), length_(length) {}
  bool read(uint32_t offset, uint8_t* dst, size_t n) override {
    if (uint64_t{offset} + n > length_) return false;
    // The given head, then the made-up bytes, copied from one pattern made once.
    const size_t from_head = offset < head_.size() ? std::min(n, head_.size() - offset) : 0;
    if (from_head) std::memcpy(dst, head_.data() + offset, from_head);
    const std::vector<uint8_t>& rest = pattern(offset + n);
    if (n > from_head)
      std::memcpy(dst + from_head, rest.data() + offset + from_head, n - from_head);
    return true;
  }
  uint64_t size() override { return length_; }

 private:
  std::span<const uint8_t> head_;
  uint64_t length_;
};

constexpr uint64_t kRealDetailBytes = 647168;

class MadeUpFiles final : public skyrun::FileOpener {
 public:
  MadeUpFiles(std::span<const uint8_t> detail, uint8_t shape) : detail_(detail), shape_(shape) {}
  std::unique_ptr<skyrun::BlockFile> open(std::string_view name) override {
    if (name == skyrun::kDetailFile)
      return std::make_unique<MadeUpFile>(detail_,
                                          std::max<uint64_t>(detail_.size(), kRealDetailBytes));
    if (name == skyrun::kOverviewFile)
      return std::make_unique<MadeUpFile>(std::span<const uint8_t>{},
                                          skyrun::kOverviewFileBytes - (shape_ & 1));
    if (name.size() == 12 && name.ends_with(".SDW"))
      return std::make_unique<MadeUpFile>(std::span<const uint8_t>{},
                                          skyrun::kShadowFileBytes - ((shape_ >> 1) & 1));
    return nullptr;
  }

 private:
  std::span<const uint8_t> detail_;
  uint8_t shape_;
};

void terrain(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  const uint8_t shape = bytes[0];
  MadeUpFiles files(bytes.subspan(1), shape);
  static skyrun::TerrainCache cache;
  skyrun::TerrainInit init = skyrun::init_terrain(cache, files, 40 * skyrun::kBlockBytes);
  if (init.fault != skyrun::TerrainFault::kNone) return;
  skyrun::open_shadow(cache, files, (shape >> 2) % skyrun::kShadowTimeCount);
  try {
    for (int a = -65; a <= skyrun::kGridA + 65; a += 131)
      for (int b = -33; b <= skyrun::kGridB + 33; b += 67) {
        skyrun::height_detail(cache, int16_t(a), int16_t(b));
        skyrun::height_overview4(cache, int16_t(a), int16_t(b));
        skyrun::shadow_bit(cache, int16_t(a), int16_t(b));
        skyrun::ground_height(cache, a * 16 + b % 16, b * 16 + a % 16);
      }
    for (int32_t x : {INT32_MIN, INT32_MIN + 15, -1, 0, 45055, INT32_MAX - 15, INT32_MAX})
      for (int32_t y : {INT32_MIN, -17, 0, 28671, INT32_MAX}) skyrun::ground_height(cache, x, y);
  } catch (const skyrun::TerrainReadError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> bytes(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      tour(bytes);
      break;
    case 1:
    case 2:
      titles(data[0] % 4, bytes);
      break;
    default:
      terrain(bytes);
      break;
  }
  return 0;
}
