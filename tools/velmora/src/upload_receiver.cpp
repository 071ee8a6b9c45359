/*
 * Collects one upload from the bytes a terminal sends and stores a finished file on disk. feed()
 * reads a clip's header, then its data, and leaves bytes that do not belong to the upload to the
 * caller; tick() ends an upload on silence, which is the only way a file ends. Once the outcome is
 * no longer pending, both do nothing. Times must not run backwards, since the differences are
 * unsigned.
 */
#include "tools/velmora/src/upload_receiver.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace velmora {
namespace {

constexpr char kIntroducer = 31;
constexpr std::size_t kMaxHeader = 12;

// "BR", blanks, digits: the clip's length; 0 for anything else.
std::uint64_t clip_length(std::string_view h) {
  if (h.size() < 3 || (h[0] != 'B' && h[0] != 'b') || (h[1] != 'R' && h[1] != 'r')) return 0;
  h.remove_prefix(2);
  while (!h.empty() && h.front() == ' ') h.remove_prefix(1);
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(h.data(), h.data() + h.size(), n);
  // The digits must reach to the end: "BR 9000x" gives 0, as does a number too large for 64 bits.
  if (ec != std::errc() || end != h.data() + h.size()) return 0;
  return n;
}

}  // namespace

UploadReceiver::UploadReceiver(Kind kind, std::uint64_t now_ms)
    : kind_(kind), in_header_(kind == Kind::voice_clip), started_ms_(now_ms), last_ms_(now_ms) {}

std::size_t UploadReceiver::feed(std::string_view bytes, std::uint64_t now_ms) {
  std::size_t taken = 0;
  while (active() && taken < bytes.size()) {
    const char c = bytes[taken];
    if (in_header_) {
      // The byte is not counted as taken, so the caller gets it back as ordinary input.
      if (header_.empty() && c != kIntroducer) {  // not a clip after all
        outcome_ = Outcome::abandoned;
        break;
      }
      ++taken;
      last_ms_ = now_ms;
      if (c == kIntroducer && header_.empty()) {
        header_ += c;
        continue;
      }
      if (c != '*') {
        header_ += c;
        // The introducer counts too: "BR 10000" with it makes 9 characters, within the limit of
        // 12.
        if (header_.size() > kMaxHeader) outcome_ = Outcome::abandoned;
        continue;
      }
      declared_ = clip_length(std::string_view(header_).substr(1));
      in_header_ = false;
      if (declared_ == 0) outcome_ = Outcome::abandoned;
      continue;
    }
    std::size_t n = bytes.size() - taken;
    // Stops at the declared length, so typing that follows the clip in the same block is left
    // over.
    if (kind_ == Kind::voice_clip) n = std::min<std::uint64_t>(n, declared_ - received_);
    // Keeps at most kMaxClip + 1 bytes however much arrives, while received_ goes on counting.
    // finish() judges by received_, so the bytes dropped here do not hide an excessive length.
    const std::size_t keep =
        std::min<std::size_t>(n, kMaxClip + 1 > data_.size() ? kMaxClip + 1 - data_.size() : 0);
    data_.append(bytes.substr(taken, keep));
    received_ += n;
    taken += n;
    last_ms_ = now_ms;
    if (kind_ == Kind::voice_clip && received_ == declared_) finish();
  }
  return taken;
}

void UploadReceiver::tick(std::uint64_t now_ms) {
  if (!active()) return;
  const bool begun = received_ > 0 || !header_.empty();
  if (!begun && now_ms - started_ms_ >= kStartMs) {
    outcome_ = Outcome::abandoned;
  } else if (begun && now_ms - last_ms_ >= kQuietMs) {
    if (in_header_) {
      outcome_ = Outcome::abandoned;
    } else {
      finish();  // a clip that stopped short is taken as far as it came
    }
  }
}

// The length that arrived decides, not the declared one: a clip declared as 9000 that stops at
// 8500 still passes, one that stops at 7000 is refused. Data is kept only for the two accepted
// outcomes.
void UploadReceiver::finish() {
  if (kind_ == Kind::voice_clip) {
    outcome_ =
        received_ >= kMinClip && received_ <= kMaxClip ? Outcome::clip : Outcome::refused_clip;
  } else if (received_ == 0) {
    outcome_ = Outcome::abandoned;
  } else {
    outcome_ = received_ <= kMaxFile ? Outcome::file : Outcome::too_long;
  }
  if (outcome_ != Outcome::clip && outcome_ != Outcome::file) data_.clear();
}

std::optional<std::string> store_upload(const std::filesystem::path& dir, std::string_view data) {
  std::error_code ec;
  if (dir.empty()) return std::nullopt;
  // An error here is not checked at once; without the folder, the write below fails and returns
  // nullopt.
  std::filesystem::create_directories(dir, ec);
  int stored = 0;
  std::string name;
  for (int n = 1; n <= 999999 && name.empty(); ++n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "UP%06d.DAT", n);
    if (std::filesystem::exists(dir / buf, ec)) {
      // Only files before the first gap are counted, so a freed low number is used again.
      if (++stored >= kMaxStoredUploads) return std::nullopt;
      continue;
    }
    name = buf;
  }
  if (name.empty()) return std::nullopt;
  // In the same folder as the final name, so that the rename stays within one file system and no
  // half-written file bears an UP name.
  const std::filesystem::path part = dir / ("." + name + ".part");
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    // Flushing brings out write errors, such as a full disk, before the rename.
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(part, ec);
      return std::nullopt;
    }
  }
  std::filesystem::rename(part, dir / name, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    return std::nullopt;
  }
  return name;
}

}  // namespace velmora
