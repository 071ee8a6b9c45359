#pragma once
// The flight recorder, the replay, the replay list and the contour map joined to the running
// demonstration through its tour hooks: right panel states 4, 7 and 8, the replay step that
// stands in for the flight model, and the recorder after every step.
#include <memory>
#include <string>

#include "skyrun/flight/skyrun_state.h"
#include "skyrun/flight/tour_replay.h"

namespace skyrun {

// `tour_state`: the open replay and record files and their next record numbers.
struct TourSession {
  TourSession() = default;
  TourSession(const TourSession&) = delete;
  TourSession& operator=(const TourSession&) = delete;
  // A recording still running when the program ends gets its end record.
  ~TourSession();

  std::unique_ptr<TourSource> replay_file;
  int64_t replay_next = 1;
  std::unique_ptr<TourSink> record_file;
  std::unique_ptr<TourRecorder> recorder;
  std::string message;  // why the last tour file was refused
};

// Fills `s.tour` with the hooks; they share one session.
void install_tour_hooks(Skyrun& s);

// Opens a tour from the current directory, else from the data folder: replay_next = 1 and
// replaying on. False with the session's message set when it is missing or refused.
bool open_replay(Skyrun& s, TourSession& t, const std::string& name);

// One replayed frame: parameter records applied, then the state (or the end).
void replay_step(Skyrun& s, TourSession& t);
void apply_parameters(Skyrun& s, const TourParameters& p);
void apply_state(Skyrun& s, const TourState& state);
TourState tour_state_of(const FlightState& f);

}  // namespace skyrun
