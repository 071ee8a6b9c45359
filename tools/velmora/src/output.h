// What a session has waiting to be sent, as a list of pieces. A message that
// many members hear is built once and shared between their lists; bytes meant
// for one member only are gathered into pieces of their own. The network side
// writes the pieces out with one gathered write.
//
// The shared messages are set one after the other in the blocks of a Press, so
// that a member who hears several of them in a row holds one piece for all of
// them: a busy talk line costs each member one piece (and one reference to a
// block) for each burst, not one for each message.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Bytes to send, in a refcounted buffer whose bytes never change once handed
// out. A default Chunk is "nothing built yet", unlike an empty one.
class Chunk {
 public:
  Chunk() = default;
  // Bytes in a buffer of their own.
  static Chunk of(std::string bytes) {
    auto owned = std::make_shared<const std::string>(std::move(bytes));
    const char* data = owned->data();
    const std::size_t size = owned->size();
    return Chunk(std::move(owned), data, size);
  }

  explicit operator bool() const { return keep_ != nullptr; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_, size_}; }
  char back() const { return data_[size_ - 1]; }

  // Whether `next` goes on right where these bytes end, in the same buffer.
  bool continued_by(const Chunk& next) const {
    return keep_.get() == next.keep_.get() && data_ + size_ == next.data_;
  }
  // Takes in `next`, which continues these bytes.
  void extend(const Chunk& next) { size_ += next.size_; }

 private:
  friend class Press;
  Chunk(std::shared_ptr<const void> keep, const char* data, std::size_t size)
      : keep_(std::move(keep)), data_(data), size_(size) {}

  std::shared_ptr<const void> keep_;  // what holds the bytes
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

inline Chunk make_chunk(std::string bytes) {
  return Chunk::of(std::move(bytes));
}

// Sets messages one after the other in blocks of memory, each message's bytes
// written once and never changed (readers on other threads may be sending
// the earlier ones while later ones are added). A block lives as long as a
// piece of it waits for someone.
class Press {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  Chunk add(std::string_view bytes) {
    if (bytes.size() > kBlock) return Chunk::of(std::string(bytes));  // a buffer of its own
    if (!block_ || kBlock - used_ < bytes.size()) {
      // The bytes in an allocation of their own, away from the count of references.
      block_ = std::shared_ptr<char[]>(new char[kBlock]);
      used_ = 0;
    }
    char* at = block_.get() + used_;
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    used_ += bytes.size();
    return Chunk(block_, at, bytes.size());
  }

 private:
  std::shared_ptr<char[]> block_;
  std::size_t used_ = 0;
};

class OutputQueue {
 public:
  void append(std::string_view bytes) {
    if (bytes.empty()) return;
    own_.append(bytes);
    bytes_ += bytes.size();
  }
  void append(const Chunk& shared) {
    if (!shared || shared.empty()) return;
    seal();
    bytes_ += shared.size();
    if (!chunks_.empty() && chunks_.back().continued_by(shared)) {
      chunks_.back().extend(shared);
    } else {
      chunks_.push_back(shared);
    }
  }
  bool empty() const { return bytes_ == 0; }
  std::size_t bytes() const { return bytes_; }
  // The last byte waiting; 0 when nothing is.
  char back() const {
    if (!own_.empty()) return own_.back();
    return chunks_.empty() ? '\0' : chunks_.back().back();
  }

  // Everything waiting, in order, appended to `into`, leaving the queue
  // empty; returns the number of bytes. The queue keeps its own list (and
  // its room), which stays near at hand for the thread that fills it.
  std::size_t take(std::vector<Chunk>& into) {
    seal();
    const std::size_t n = bytes_;
    bytes_ = 0;
    for (auto& c : chunks_) into.push_back(std::move(c));
    chunks_.clear();
    return n;
  }
  // The same as one string.
  std::string take_text() {
    std::string text;
    text.reserve(bytes_);
    std::vector<Chunk> all;
    take(all);
    for (const auto& c : all) text.append(c.view());
    return text;
  }

 private:
  void seal() {
    if (own_.empty()) return;
    chunks_.push_back(Chunk::of(std::move(own_)));
    own_.clear();
  }

  std::vector<Chunk> chunks_;
  std::string own_;  // bytes for this member alone, after the last piece
  std::size_t bytes_ = 0;
};

}  // namespace velmora
