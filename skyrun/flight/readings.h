#pragma once
// What the instrument panel reads out, as numbers and geometry without a screen: the compass,
// the altimeter, the artificial horizon's two bars, and the "###"-style number patterns.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace skyrun {

// A number in a pattern: each "#" one digit position (right-aligned, a minus sign taking a
// position), "." the decimal point with rounding to the places after it, "&" the text in
// full, anything else as it stands. A number too wide for its positions is printed whole.
// Each number field takes the next value.
std::string format_using(std::string_view pattern, double value, std::string_view text = {});
std::string format_using(std::string_view pattern, std::initializer_list<double> values,
                         std::string_view text = {});

// Compass: round(450 - heading / 4) in 0..359; east is 90, north 0.
int compass_reading(int16_t heading);
// Altimeter: round(alt x 25 / 4 + 2000) feet.
int32_t altitude_feet(int32_t alt);

struct HorizonBar {
  int x1, y1, x2, y2;  // outer end first, then the inner end at x 296 or 344
};
struct HorizonBars {
  std::optional<HorizonBar> left, right;  // empty when the inner end lies outside the box
};
// The artificial horizon for a pitch and bank, on the 480-row (vga) or 350-row screen. A bar
// is drawn only when its inner end lies within the horizon box rows; an outer end beyond the
// box is moved along the bar to the box edge.
HorizonBars horizon_bars(int16_t pitch, int16_t bank, bool vga);

}  // namespace skyrun
