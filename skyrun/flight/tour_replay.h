#pragma once
// What one replayed frame takes from a tour, the recorder's record sequence, and the replay
// list from which the user picks a tour. Pure logic over the records of tour_file.h; the frame
// loop applies the results to the flight and the display.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "skyrun/flight/tour_file.h"

namespace skyrun {

// The records one frame consumes: a run of parameter records, all applied in this frame, then
// the state record that follows them; or the end record; or nothing when the file is used up.
struct ReplayFrame {
  std::vector<TourParameters> parameters;  // in file order
  std::optional<TourState> state;
  bool end = false;        // an end record: the replay stops and the demonstration ends
  bool exhausted = false;  // no record left (a file without an end record): the replay stops
};

// Reads the records of one frame from `replay_next` on and advances it past them.
ReplayFrame next_replay_frame(const TourSource& tour, int64_t& replay_next);

// The recorder: a state record per step from record 1 on, the end record at the stop.
class TourRecorder {
 public:
  explicit TourRecorder(TourSink& sink) : sink_(sink) {}
  void record_step(const TourState& s);
  void stop();  // the end record: the last state written, type 3
  int64_t record_next() const { return next_; }

 private:
  TourSink& sink_;
  int64_t next_ = 1;
  TourState last_;
};

// The replay list: names matching *.TUR in directory order.
inline constexpr size_t kReplayListMax = 23;
inline constexpr int kReplayRows = 5;  // panel rows 2..6 show five names

// The first 23 names, each as a 12-character field padded with blanks, sorted into ascending
// byte order when there is more than one.
std::vector<std::string> replay_list(const std::vector<std::string>& directory_names);

// The marker and the five names shown while the user picks.
class ReplayPicker {
 public:
  explicit ReplayPicker(std::vector<std::string> names) : names_(std::move(names)) {}
  // Each returns true when the panel must be redrawn.
  bool down();
  bool up();
  const std::string& marked() const { return names_[top_ + row_]; }
  int marker_row() const { return row_; }  // 0..4: panel rows 2..6
  // The names on panel rows 2..6 (fewer when the list is short).
  std::vector<std::string> shown() const;

 private:
  std::vector<std::string> names_;
  size_t top_ = 0;  // index of the name on panel row 2
  int row_ = 0;
};

}  // namespace skyrun
