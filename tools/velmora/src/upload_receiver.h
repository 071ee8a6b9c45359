// What a member's terminal sends behind an upload marker: a voice clip (ASCII 31, "BR",
// its length, "*" and that many raw bytes) or a small file sent unchanged at high speed,
// which ends when the line has been quiet for a while. The receiver takes these bytes
// before the input decoder sees them, so that no byte of a clip is read as typing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class UploadReceiver {
 public:
  enum class Kind { voice_clip, file };
  enum class Outcome {
    pending,
    clip,          // a clip of 8000 to 10000 bytes: relayed to the talk line
    refused_clip,  // a clip of another length: its receivers would show it as text
    file,          // 1 to 10000 bytes: stored
    too_long,      // a file of more than 10000 bytes: not stored
    abandoned,     // no upload came after the marker
  };
  static constexpr std::size_t kMinClip = 8000, kMaxClip = 10000, kMaxFile = 10000;
  static constexpr std::uint64_t kStartMs = 10000;  // the terminal waits 4 s after the marker
  static constexpr std::uint64_t kQuietMs = 3000;   // the terminal waits 4 s after the bytes

  UploadReceiver(Kind kind, std::uint64_t now_ms);
  // Takes what belongs to the upload from `bytes` and returns how many it took; the rest
  // is ordinary input again.
  std::size_t feed(std::string_view bytes, std::uint64_t now_ms);
  // Time passing: a quiet line ends the upload.
  void tick(std::uint64_t now_ms);

  bool active() const { return outcome_ == Outcome::pending; }
  Outcome outcome() const { return outcome_; }
  Kind kind() const { return kind_; }
  const std::string& data() const { return data_; }
  std::uint64_t received() const { return received_; }  // bytes taken, beyond data() too
  std::uint64_t declared() const { return declared_; }  // a clip's length from its header

 private:
  void finish();

  Kind kind_;
  Outcome outcome_ = Outcome::pending;
  bool in_header_ = false;
  std::string header_;
  std::string data_;
  std::uint64_t declared_ = 0;
  std::uint64_t received_ = 0;
  std::uint64_t started_ms_;
  std::uint64_t last_ms_;
};

// Stores an uploaded file in `dir` (created when missing) under the first free name
// UP000001.DAT, UP000002.DAT, ..., written beside and renamed into place. nullopt when the
// folder cannot take it or already holds kMaxStoredUploads of them.
inline constexpr int kMaxStoredUploads = 1000;
std::optional<std::string> store_upload(const std::filesystem::path& dir, std::string_view data);

}  // namespace velmora
