// What the shared world needs of a signed-in member: a name, and somewhere to
// put what the member hears. Sessions implement it; tests may too.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tools/velmora/src/output.h"

namespace velmora {

struct TalkEvent {
  enum class Kind { said, joined, left, cut_off };
  Kind kind = Kind::said;
  std::string_view from;
  std::string_view text;   // said: the line as typed (may hold picture commands)
  bool simulated = false;  // the speaker is one of the service's simulated members
  // joined: `from` names more than one member ("Ann, Bob and 12 others").
  bool several = false;
  // Where the bytes of it are built for all who hear it; null: in buffers of their own.
  Press* press = nullptr;
  // The bytes built for the first member who heard it, kept for the others
  // who need the same bytes (one slot for each way of showing it).
  mutable std::array<Chunk, 3> shown{};
};

// A voice clip for the others in a talk line; the framed bytes are built once.
struct Clip {
  std::string_view bytes;  // the raw bytes of a VOC file
  mutable Chunk framed{};
};

class Member {
 public:
  virtual ~Member() = default;
  virtual const std::string& name() const = 0;
  // Something happened in the talk line the member is in.
  virtual void hear(const TalkEvent& event) = 0;
  // A message outside the talk lines (new mail, shutdown).
  virtual void notice(std::string_view text) = 0;
  // A voice clip (the raw bytes of a VOC file) another member of the talk line sent.
  virtual void hear_clip(const Clip& clip) { (void)clip; }
};

}  // namespace velmora
