// What a session has waiting to be sent, as a list of pieces. A message that
// many members hear is built once and shared between their lists (a refcounted
// immutable string); bytes meant for one member only are gathered into pieces
// of their own. The network side writes the pieces out with one gathered write.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

using Chunk = std::shared_ptr<const std::string>;

inline Chunk make_chunk(std::string bytes) {
  return std::make_shared<const std::string>(std::move(bytes));
}

class OutputQueue {
 public:
  void append(std::string_view bytes) {
    if (bytes.empty()) return;
    own_.append(bytes);
    bytes_ += bytes.size();
  }
  void append(Chunk shared) {
    if (!shared || shared->empty()) return;
    seal();
    bytes_ += shared->size();
    chunks_.push_back(std::move(shared));
  }
  bool empty() const { return bytes_ == 0; }
  std::size_t bytes() const { return bytes_; }
  // The last byte waiting; 0 when nothing is.
  char back() const {
    if (!own_.empty()) return own_.back();
    return chunks_.empty() ? '\0' : chunks_.back()->back();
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
    for (const auto& c : all) text += *c;
    return text;
  }

 private:
  void seal() {
    if (own_.empty()) return;
    chunks_.push_back(make_chunk(std::move(own_)));
    own_.clear();
  }

  std::vector<Chunk> chunks_;
  std::string own_;  // bytes for this member alone, after the last piece
  std::size_t bytes_ = 0;
};

}  // namespace velmora
