/*
 * Splits a tour into frames, numbers the records of a recording and keeps the list a tour is
 * picked from. The caller's replay_next is the only reading position, so it has to be passed back
 * from frame to frame. The names padded by replay_list go to ReplayPicker, which shows them
 * through a window of kReplayRows rows.
 */
#include "skyrun/flight/tour_replay.h"

#include <algorithm>

namespace skyrun {

ReplayFrame next_replay_frame(const TourSource& tour, int64_t& replay_next) {
  ReplayFrame frame;
  const int64_t count = tour.count();
  if (replay_next < 1 || replay_next > count) {
    frame.exhausted = true;
    return frame;
  }
  TourRecord r = tour.read(replay_next);
  int16_t type = record_type(r);
  if (type == kEndRecordType) {
    frame.end = true;
    return frame;
  }
  if (type == kParameterRecordType) {
    frame.parameters.push_back(decode_parameters(r));
    // The count is tested before the read, so nothing past the last record is requested. With
    // records parameter, parameter, state and replay_next 1, the loop stops at 2, record 3 gives
    // the state and replay_next ends at 4.
    while (replay_next < count &&
           record_type(r = tour.read(replay_next + 1)) == kParameterRecordType) {
      ++replay_next;
      frame.parameters.push_back(decode_parameters(r));
    }
    // The record after the run is taken as a state, whatever its type word.
    ++replay_next;
    if (replay_next > count) {
      frame.exhausted = true;
      return frame;
    }
    // An end record here is applied as a state without setting end.
    r = tour.read(replay_next);
  }
  frame.state = decode_state(r);
  ++replay_next;
  return frame;
}

void TourRecorder::record_step(const TourState& s) {
  last_ = s;
  sink_.write(next_++, encode_state(s));
}

// After three steps this writes record 4; without any step it carries a default state.
void TourRecorder::stop() {
  sink_.write(next_++, encode_state(last_, kEndRecordType));
}

std::vector<std::string> replay_list(const std::vector<std::string>& directory_names) {
  std::vector<std::string> names;
  for (const std::string& n : directory_names) {
    // The cut comes before the sort, so directory order decides which names are kept.
    if (names.size() == kReplayListMax) break;
    std::string field = n.substr(0, 12);
    field.resize(12, ' ');
    names.push_back(field);
  }
  if (names.size() > 1) {
    // Bubble sort: smaller names move forward; stops after a pass without an exchange.
    bool exchanged = true;
    while (exchanged) {
      exchanged = false;
      for (size_t i = 0; i + 1 < names.size(); ++i) {
        if (names[i + 1] < names[i]) {
          std::swap(names[i], names[i + 1]);
          exchanged = true;
        }
      }
    }
  }
  return names;
}

bool ReplayPicker::down() {
  // With seven names, top_ 2 and row_ 4 mark the last one, and 2 + 4 + 1 >= 7 refuses the move.
  if (top_ + row_ + 1 >= names_.size()) return false;
  if (row_ < kReplayRows - 1)
    ++row_;
  else
    ++top_;
  return true;
}

bool ReplayPicker::up() {
  if (top_ + row_ == 0) return false;
  if (row_ > 0)
    --row_;
  else
    --top_;
  return true;
}

std::vector<std::string> ReplayPicker::shown() const {
  size_t end = std::min(names_.size(), top_ + kReplayRows);
  return {names_.begin() + static_cast<std::ptrdiff_t>(top_),
          names_.begin() + static_cast<std::ptrdiff_t>(end)};
}

}  // namespace skyrun
