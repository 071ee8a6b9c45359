#pragma once
// The viewer as the view walk reads it, the view angles of one frame for the eight view
// directions, and the level-of-detail values that set how far and how finely the terrain is
// walked. Angles are quarter degrees 0..1439 (0 east, anticlockwise seen from above), kept
// even; distances are world units: 16 per grid step, 4 per height step.
#include <cstdint>

namespace skyrun {

inline constexpr int16_t kFullTurn = 1440;

// Set by the flight model (or a tour record) and read by the view walk.
struct ViewState {
  int32_t pos_x = 0, pos_y = 0;          // world units, east and north
  int32_t alt = 0;                       // world units, the datum of 4 x height
  int16_t quarter_x = 0, quarter_y = 0;  // pos / 4 rounded: quarter grid steps
  int16_t heading = 0;                   // 0 looks east (+A), 360 north
  int16_t pitch = 0;                     // 0..180 nose down, 1320..1439 nose up
  int16_t bank = 0;                      // 0..180 one way, 1260..1439 the other
  int16_t view_dir = 0;  // 0, 180, ..., 1260: the view offset of keys 8 9 6 3 2 1 4 7
};

// The heading, pitch and bank the view is projected with.
struct ViewAngles {
  int16_t heading = 0, pitch = 0, bank = 0;
  friend bool operator==(const ViewAngles&, const ViewAngles&) = default;
};

// The view angles for the aircraft's heading, pitch and bank seen in direction view_dir:
// straight ahead, the four sides and the four diagonals between them.
ViewAngles derive_view_angles(int16_t heading, int16_t pitch, int16_t bank, int16_t view_dir);
inline ViewAngles derive_view_angles(const ViewState& v) {
  return derive_view_angles(v.heading, v.pitch, v.bank, v.view_dir);
}

// Level of detail (`lod`), with its start values.
struct Lod {
  int16_t far_diag = 240;            // rows walked in diagonal sectors while flying (the horizon)
  int16_t far_axis = 180;            // the same for axis sectors: round(3 x far_diag / 4)
  int16_t first_double_diag = 24;    // row of the first step doubling while flying, 4..48
  int16_t first_double_axis = 18;    // first_double_diag - ceil(first_double_diag / 4)
  int16_t paused_double_diag = 240;  // first doubling row in a paused frame
  int16_t paused_double_axis = 170;
  int16_t walk_limit = 990;  // largest column offset walked on either side (axis sectors)
  double cycle_time = 0.5;   // target frame time, seconds
  double cycle_tol = 0.05;   // 0.05 while cycle_time is below 0.6, else 0.1
};

// The far limits of a paused (full-detail) frame.
inline constexpr int16_t kPausedFarAxis = 1296;
inline constexpr int16_t kPausedFarDiag = 1800;

// Sets the horizon setting and the axis limit that goes with it.
void set_far_diag(Lod& lod, int16_t far_diag);
// Sets the target frame time and its tolerance.
void set_cycle_time(Lod& lod, double seconds);
// After every frame: the last unpaused frame took `frame_seconds`. A slow frame moves the first
// doubling row nearer (down to 4), a fast one farther out (up to 48).
void adapt_detail(Lod& lod, double frame_seconds);

}  // namespace skyrun
