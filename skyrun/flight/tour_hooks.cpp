/*
 * Joins recording, replaying and the contour map to the demonstration by filling s.tour with
 * lambdas; the ones that handle tour files share one TourSession. A panel hook opens or closes a
 * file there, and the step hooks then read or write it. replay_step fetches one frame's records
 * and passes them to apply_parameters and then apply_state, which write straight into s. The flags
 * s.run.recording and s.run.replaying mirror the session's pointers, so the two have to change
 * together.
 */
#include "skyrun/flight/tour_hooks.h"

#include <filesystem>

#include "platform/files.h"
#include "platform/machine.h"
#include "skyrun/flight/panel.h"
#include "skyrun/render/contour_map.h"
#include "skyrun/terrain/host_files.h"

namespace skyrun {
namespace {

constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50;
constexpr int kFileRow = 6, kFileCol = 8;  // the FILE: field of the left panel
constexpr size_t kFileField = 12;

void blank_status_word(Skyrun& s) {
  if (s.run.panel_on) print_panel(s, 3, 22, "         ");
  s.marks.status_word.clear();
}

// Leaves replay_next as it is, since open_replay sets it back to 1 for the next file.
void stop_replay(Skyrun& s, TourSession& t) {
  t.replay_file.reset();
  s.run.replaying = false;
}

// Moves a control marker to a new input value.
void set_input(Skyrun& s, int16_t& input, int16_t value, void (*marker)(Skyrun&, bool)) {
  // The marker function gets no value, only s, so it has to run with false while input still holds
  // the old position and with true after the change. An unchanged value returns early and spares
  // the redraw.
  if (input == value) return;
  marker(s, false);
  input = value;
  marker(s, true);
}

// A message on the right panel until a key is pressed.
void panel_message(Skyrun& s, const std::string& text) {
  print_panel(s, 3, 61, text);
  print_panel(s, 5, 61, "   To Continue,    ");
  print_panel(s, 6, 61, "  Press any Key.   ");
  s.m.keyboard().wait_key();
}

// The name typed at the FILE: field: printable characters, Backspace, Enter ends, Esc gives up.
std::string type_file_name(Skyrun& s) {
  std::string typed;
  auto show = [&] {
    std::string field = typed;
    // Padding to the full field width lets a redraw wipe the character that Backspace removed.
    field.resize(kFileField, ' ');
    print_panel(s, kFileRow, kFileCol, field);
  };
  show();
  for (;;) {
    pc::KeyPress k = s.m.keyboard().wait_key();
    if (k.ascii == '\r') return typed;
    // The empty string is what record_panel takes as nothing typed, so Esc leaves without creating
    // a file.
    if (k.ascii == 27) return {};
    if (k.ascii == 8) {
      if (!typed.empty()) typed.pop_back();
    } else if (k.ascii > ' ' && k.ascii < 127 && typed.size() < kFileField) {
      typed.push_back(static_cast<char>(k.ascii));
    }
    show();
  }
}

// A toggle: a call during a recording ends it, any other call asks for a name and starts one.
void record_panel(Skyrun& s, TourSession& t) {
  if (s.run.recording) {
    // The order matters: stop() writes the end record through the sink, and the recorder holds a
    // reference to that sink, so the file may go only after the recorder.
    t.recorder->stop();
    t.recorder.reset();
    t.record_file.reset();
    s.run.recording = false;
    return;
  }
  std::string typed = type_file_name(s);
  if (typed.find_first_not_of(' ') == std::string::npos) return;  // nothing typed
  std::optional<std::string> name = tour_file_name(typed);
  std::string message;
  std::unique_ptr<TourSink> file;
  if (name) file = create_tour(s.m.files(), *name, &message);
  if (!file) {
    // Without a valid name create_tour was not called and message is still empty, hence the fixed
    // text.
    print_panel(s, kFileRow, 2, name ? message : "Bad file name      ");
    s.m.keyboard().wait_key();
    return;
  }
  t.record_file = std::move(file);
  t.recorder = std::make_unique<TourRecorder>(*t.record_file);
  s.run.recording = true;
}

void replay_panel(Skyrun& s, TourSession& t) {
  if (s.run.replaying) {
    stop_replay(s, t);
    return;
  }
  // Only the current directory is listed, although open_replay also looks in the data folder.
  std::vector<std::string> names = replay_list(s.m.files().find("*.TUR"));
  if (names.empty()) {
    print_panel(s, 3, 64, "No Files Found  ");
    print_panel(s, 5, 61, "   To Continue,    ");
    print_panel(s, 6, 61, "  Press any Key.");
    s.m.keyboard().wait_key();
    return;
  }
  ReplayPicker picker(std::move(names));
  auto show = [&] {
    std::vector<std::string> shown = picker.shown();
    for (int r = 0; r < kReplayRows; ++r) {
      print_panel(s, 2 + r, 62, r == picker.marker_row() ? "->" : "  ");
      // Rows past the end of a short list are overwritten with twelve blanks, the width of a name
      // field.
      print_panel(s, 2 + r, 65, r < static_cast<int>(shown.size()) ? shown[r] : "            ");
    }
  };
  show();
  for (;;) {
    pc::KeyPress k = s.m.keyboard().wait_key();
    if (k.ascii == '\r') break;
    if (k.ascii != 0 && k.ascii != 0xE0) continue;
    // At either end of the list the picker returns false and nothing is redrawn.
    if ((k.scan == kScanDown && picker.down()) || (k.scan == kScanUp && picker.up())) show();
  }
  std::string name = picker.marked();
  // replay_list pads names to 12 characters, and the blanks must go before the name is looked up.
  // For a field of blanks find_last_not_of gives npos, npos + 1 wraps to 0 and the whole string is
  // erased.
  name.erase(name.find_last_not_of(' ') + 1);
  if (!open_replay(s, t, name)) panel_message(s, t.message);
}

// The contour map's F6: the panel drawn again without running its state once more, or its
// texts taken away with it.
void map_panel(Skyrun& s, bool on) {
  if (on) {
    draw_panel_texts(s);
    return;
  }
  for (int r = 1; r <= 6; ++r)
    for (int col = 1; col <= 80; ++col) s.m.text().put(s.panel_text_row(r), col, ' ', 0x0F);
}

void contour_map(Skyrun& s) {
  // The map toggles this copy, so s.run.panel_on keeps its earlier value while map_panel runs and
  // takes the result when the map closes.
  bool panel_on = s.run.panel_on;
  run_contour_map(s.m, s.sv.draw, map_heights(s.cache), panel_on,
                  [&s](bool on) { map_panel(s, on); });
  s.run.panel_on = panel_on;
}

}  // namespace

// An exception must not leave a destructor, so a failed write of the end record is caught here. A
// recording stopped at the panel has already reset the recorder and gets no second end record.
TourSession::~TourSession() {
  try {
    if (recorder) recorder->stop();
  } catch (const pc::RuntimeError&) {
    // The disk is gone or full: the file keeps its states and replays up to its end.
  }
}

TourState tour_state_of(const FlightState& f) {
  const ViewState& v = f.view;
  // The values are matched to TourState by position; two neighbouring int16_t fields exchanged
  // here would still compile.
  return {v.pos_x, v.pos_y, v.alt,          v.heading,    v.pitch,
          v.bank,  f.speed, f.target_speed, f.bank_input, f.pitch_input};
}

bool open_replay(Skyrun& s, TourSession& t, const std::string& name) {
  // Both texts start empty and stay so when no directory has the file; only a refusal by open_tour
  // fills them.
  t.message.clear();
  s.tour_refused.clear();
  pc::Files& here = s.m.files();
  pc::Files data(s.m);
  pc::Files* from = &here;
  if (!here.exists(name)) {
    // The canned tour lives in the data set when the current directory has none.
    std::vector<std::filesystem::path> dirs = {here.directory()};
    for (const auto& d : terrain_search_dirs(s.m.config().program_dir)) dirs.push_back(d);
    std::optional<std::filesystem::path> dir = find_terrain_dir(dirs);
    if (!dir) return false;
    data.set_directory(*dir);
    if (!data.exists(name)) return false;
    from = &data;
  }
  std::unique_ptr<TourSource> file = open_tour(*from, name, &t.message);
  if (!file) {
    s.tour_refused = t.message.substr(0, t.message.find_last_not_of(' ') + 1);
    return false;
  }
  // The session changes only after the new file has been accepted, so a failed call leaves a
  // running replay untouched.
  t.replay_file = std::move(file);
  t.replay_next = 1;
  s.run.replaying = true;
  return true;
}

void apply_parameters(Skyrun& s, const TourParameters& p) {
  set_cycle_time(s.sv.lod, p.cycle_time);
  set_far_diag(s.sv.lod, p.far_diag);
  s.shadows_on = p.shadows;
  // A time already chosen is kept. If no shadow file is available, shadow_index stays kNoShadow
  // although shadows_on is set.
  if (p.shadows && s.shadow_index == kNoShadow) {
    // No time chosen yet: the first time whose file was found.
    int first = next_shadow_time(s.shadow_available, kNoShadow);
    if (first != kNoShadow && s.data) {
      s.shadow_index = first;
      open_shadow(s.cache, *s.data, first);
    }
  }
  s.fill_mode = p.fill;
  s.sv.draw.stereo_on = p.stereo_on;
  PanelStates& panel = s.panel;
  panel.left_request = panel.right_request = p.panel_state;
  // A panel state that is not shown now appears at once.
  if (panel.left_state != p.panel_state || panel.right_state != p.panel_state)
    s.run.panel_redraw_request = true;
  // Assigned, not merged: with several parameter records in one frame the last one decides.
  s.run.end_request = p.end;
}

void apply_state(Skyrun& s, const TourState& st) {
  FlightState& f = s.flight;
  ViewState& v = f.view;
  v.pos_x = st.pos_x;
  v.pos_y = st.pos_y;
  v.alt = st.alt;
  v.heading = st.heading;
  v.pitch = st.pitch;
  v.bank = st.bank;
  f.speed = st.speed;
  // Has to precede quarter_of, which derives quarter_x from the clamped pos_x.
  clamp_to_reach(v);  // a damaged or hand-made file may hold any number
  v.quarter_x = quarter_of(v.pos_x);
  f.carry = {};
  if (!s.run.panel_on) {
    f.target_speed = st.target_speed;
    f.bank_input = st.bank_input;
    f.pitch_input = st.pitch_input;
    return;
  }
  set_input(s, f.target_speed, st.target_speed, draw_throttle_marker);
  set_input(s, f.bank_input, st.bank_input, draw_rudder_marker);
  set_input(s, f.pitch_input, st.pitch_input, draw_elevator_marker);
}

void replay_step(Skyrun& s, TourSession& t) {
  if (!t.replay_file) {
    s.run.replaying = false;
    return;
  }
  ReplayFrame frame = next_replay_frame(*t.replay_file, t.replay_next);
  if (frame.end || frame.exhausted) {
    blank_status_word(s);
    stop_replay(s, t);
    if (frame.end) s.run.end_request = true;
  }
  // A parameter run that reaches the end of the file comes back with exhausted set, so its
  // settings are still applied after the replay has stopped. The frame owns its data and does not
  // need the closed file.
  for (const TourParameters& p : frame.parameters) apply_parameters(s, p);
  if (frame.state) apply_state(s, *frame.state);
}

void install_tour_hooks(Skyrun& s) {
  // The lambdas hold copies of this pointer, so the session lives as long as the hooks and its
  // destructor runs when the last of them is released.
  auto t = std::make_shared<TourSession>();
  s.tour.open_replay = [t](Skyrun& sr, const std::string& name) {
    return open_replay(sr, *t, name);
  };
  s.tour.replay_step = [t](Skyrun& sr) { replay_step(sr, *t); };
  s.tour.record_step = [t](Skyrun& sr) {
    if (t->recorder) t->recorder->record_step(tour_state_of(sr.flight));
  };
  s.tour.record_panel = [t](Skyrun& sr) { record_panel(sr, *t); };
  s.tour.replay_panel = [t](Skyrun& sr) { replay_panel(sr, *t); };
  s.tour.contour_map = [](Skyrun& sr) { contour_map(sr); };
}

}  // namespace skyrun
