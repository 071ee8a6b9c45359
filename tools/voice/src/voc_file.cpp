/*
 * Turns a Clip into the bytes of a VOC file and back. Both directions work on a string in memory:
 * a header, then blocks of one type byte, a 24-bit little-endian length and a body. The reader
 * walks from block to block by those lengths, cuts each body to the bytes really present and keeps
 * the rate of the first block that gives a usable one.
 */
#include "tools/voice/src/voc_file.h"

#include <algorithm>
#include <cstring>

namespace voice {
namespace {

constexpr std::size_t kSignatureLength = 20;
constexpr std::uint32_t kMaxBlockData = 0xFFFFFF - 2;  // a 24-bit length holds tc and pack too
// Silence blocks are short to store but long to play: a file never gives more than this.
constexpr std::size_t kMaxSamples = std::size_t(1) << 24;

void put16(std::string& s, std::uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void put24(std::string& s, std::uint32_t v) {
  put16(s, v);
  s += char((v >> 16) & 0xFF);
}
// Little-endian: the bytes 1a 00 give 26. The cast keeps bytes above 0x7F from being
// sign-extended. The caller checks that the bytes exist.
std::uint32_t get(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(b[at + std::size_t(i)]);
  return v;
}

}  // namespace

std::uint8_t time_constant(std::uint32_t rate) {
  // The limits keep the result inside one byte: 3922 gives 256 - 254 = 2, and 1000000 gives 255.
  rate = std::clamp<std::uint32_t>(rate, 3922, 1000000);
  return std::uint8_t(256 - 1000000 / rate);
}

std::uint32_t rate_of(std::uint8_t tc) {
  // The divisor runs from 1 to 256, so it is never zero. Rates do not always survive the round
  // trip: 44100 is stored as 234 and comes back as 45454.
  return 1000000 / (256 - std::uint32_t(tc));
}

std::string write_voc(const Clip& clip) {
  std::string s(kVocSignature, kSignatureLength);
  put16(s, kVocHeaderSize);
  put16(s, kVocVersion);
  put16(s, std::uint16_t(~kVocVersion + 0x1234));
  std::size_t at = 0;
  bool first = true;
  // The body runs at least once, so an empty clip still gets a sound block that carries its rate.
  do {
    std::size_t n = std::min<std::size_t>(clip.samples.size() - at, kMaxBlockData);
    if (first) {
      s += char(1);
      put24(s, std::uint32_t(n + 2));
      s += char(time_constant(clip.rate));
      s += char(0);  // 8-bit unsigned samples
    } else {
      s += char(2);
      put24(s, std::uint32_t(n));
    }
    s.append(reinterpret_cast<const char*>(clip.samples.data()) + at, n);
    at += n;
    first = false;
  } while (at < clip.samples.size());
  s += char(0);
  return s;
}

std::optional<Clip> read_voc(const std::string& b) {
  if (b.size() < kVocHeaderSize || std::memcmp(b.data(), kVocSignature, kSignatureLength) != 0)
    return std::nullopt;
  std::size_t at = get(b, 20, 2);
  if (at < kVocHeaderSize || at > b.size()) return std::nullopt;
  Clip clip;
  bool pcm = true;  // the last sound block held 8-bit unsigned mono samples
  // The limit is checked between blocks, so one block can overshoot it; the resize after the loop
  // trims that.
  while (at < b.size() && clip.samples.size() < kMaxSamples) {
    const std::uint8_t type = std::uint8_t(b[at]);
    if (type == 0 || at + 4 > b.size()) break;
    const std::size_t length = get(b, at + 1, 3);
    const std::size_t body = at + 4;
    const std::size_t end = std::min(b.size(), body + length);
    switch (type) {
      case 1:
        if (end >= body + 2) {
          if (clip.rate == 0) clip.rate = rate_of(std::uint8_t(b[body]));
          pcm = b[body + 1] == 0;
          if (pcm)
            clip.samples.insert(clip.samples.end(), b.begin() + long(body + 2),
                                b.begin() + long(end));
        }
        break;
      case 2:
        // A continuation has no format of its own and follows the last sound block's.
        if (pcm)
          clip.samples.insert(clip.samples.end(), b.begin() + long(body), b.begin() + long(end));
        break;
      case 3:
        if (end >= body + 3) {
          // The stored count is one less than the length: 0x63 means 100 samples.
          std::size_t n = std::size_t(get(b, body, 2)) + 1;
          if (clip.rate == 0) clip.rate = rate_of(std::uint8_t(b[body + 2]));
          clip.samples.insert(clip.samples.end(), n, kSilence);
        }
        break;
      case 9:
        if (end >= body + 12) {
          std::uint32_t rate = get(b, body, 4);
          // Eight bits, one channel and codec 0; samples in another form are skipped, as are their
          // continuations.
          pcm = b[body + 4] == 8 && b[body + 5] == 1 && get(b, body + 6, 2) == 0;
          if (clip.rate == 0 && pcm) clip.rate = rate;
          if (pcm)
            clip.samples.insert(clip.samples.end(), b.begin() + long(body + 12),
                                b.begin() + long(end));
        }
        break;
      default:
        break;
    }
    // The block ran past the end of the file, so nothing can follow it.
    if (body + length > b.size()) break;
    at = body + length;
  }
  if (clip.samples.size() > kMaxSamples) clip.samples.resize(kMaxSamples);
  if (clip.rate == 0) clip.rate = 8000;
  return clip;
}

}  // namespace voice
