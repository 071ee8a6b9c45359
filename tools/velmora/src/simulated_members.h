// The service's simulated members: who sits in which talk line and what they
// say. Every choice comes from a random source seeded from the service's seed
// and the room, so the same seed gives the same lines in the same order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/velmora/src/splitmix.h"

namespace velmora {

struct SimulatedLine {
  std::string speaker;
  std::string text;
};

class RoomCast {
 public:
  RoomCast(std::uint64_t seed, std::size_t room_index);

  const std::vector<std::string>& names() const { return names_; }

  // Time in milliseconds: the room's next idle remark is due at next_due().
  void wake(std::uint64_t now_ms);  // the first real member came in
  std::uint64_t next_due() const { return next_due_; }
  SimulatedLine idle_line(std::uint64_t now_ms);

  // A greeting for someone who joined, and an answer when a member names one
  // of the cast (the world lets them speak a moment later).
  SimulatedLine greeting(std::string_view newcomer);
  std::optional<SimulatedLine> answer(std::string_view speaker, std::string_view text);

 private:
  std::vector<std::string> names_;
  std::vector<std::string> lines_;
  SplitMix64 chatter_;
  SplitMix64 replies_;
  std::uint64_t next_due_ = 0;
};

// Room names of the talk lines, and the whole list of simulated names.
const std::vector<std::string>& talk_line_names();
bool is_simulated_name(std::string_view name);

}  // namespace velmora
