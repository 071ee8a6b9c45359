#pragma once
// VOC sound files (Creative Voice File) as the voice companions write and read them:
// 8-bit unsigned mono samples at one rate. Reading takes the sound data (type 1), its
// continuations (2), silence (3) and the extended 8-bit mono form (9), and skips the rest;
// a damaged or truncated file gives what could be read, never more.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voice {

inline constexpr char kVocSignature[] = "Creative Voice File\x1a";  // 20 bytes
inline constexpr std::uint16_t kVocHeaderSize = 26;
inline constexpr std::uint16_t kVocVersion = 0x010A;
inline constexpr std::uint8_t kSilence = 128;  // the middle of the 8-bit unsigned range

struct Clip {
  std::uint32_t rate = 0;             // samples a second
  std::vector<std::uint8_t> samples;  // 8-bit unsigned, mono
};

// The time constant of a sound block for a rate: 256 - 1000000 / rate (rates 3922..1000000).
std::uint8_t time_constant(std::uint32_t rate);
std::uint32_t rate_of(std::uint8_t time_constant);

// The file: header, one sound data block (split when longer than a block can hold) and
// the terminator.
std::string write_voc(const Clip& clip);
// nullopt when the bytes are not a VOC file (wrong signature or header).
std::optional<Clip> read_voc(const std::string& bytes);

}  // namespace voice
