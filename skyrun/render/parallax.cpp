/*
 * Tabulates by depth index how far each image is shifted, from a separation that grows towards 191
 * pixels.
 */
#include "skyrun/render/parallax.h"

#include "skyrun/render/rounding.h"

namespace skyrun {

ParallaxTable make_parallax_table() {
  ParallaxTable t;
  for (int32_t d = 0; d <= kMaxDepthIndex; ++d) {
    int32_t s = div_round_even(191 * d, d + 100);
    // An odd separation gives A the extra pixel: d = 200 makes s = 127, split 64 and 63.
    t.offset_a[d] = static_cast<uint8_t>((s + 1) / 2);
    t.offset_b[d] = static_cast<uint8_t>(s / 2);
  }
  return t;
}

}  // namespace skyrun
