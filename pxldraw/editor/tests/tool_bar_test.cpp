// The tool bar's icons and labels are drawn whole inside their cells.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "pxldraw/editor/screen.h"

namespace pxldraw {
namespace {

TEST(ToolBar, EveryIconLiesWholeInsideItsCell) {
  pc::Machine m(pc::Config::quiet());
  m.video().set_mode(0x12);
  pc::Draw& d = m.graphics().draw();
  for (int cell = 0; cell < kCells; ++cell) {
    // No viewing window: a letter too large for its cell would show outside it.
    d.bar(0, 340, 639, 385, 0);
    draw_icon(d, cell);
    const int x0 = cell_left(cell);
    int inside = 0, outside = 0;
    for (int y = 340; y <= 385; ++y)
      for (int x = 0; x < 640; ++x) {
        if (d.get_pixel(x, y) == 0) continue;
        bool in = x >= x0 + 1 && x <= x0 + 24 && y >= 351 && y <= 374;
        ++(in ? inside : outside);
      }
    EXPECT_EQ(outside, 0) << "cell " << cell;
    if (cell != 9 && cell != 10) {  // 9 and 10 have no icon
      EXPECT_GT(inside, 0) << "cell " << cell;
    }
  }
}

}  // namespace
}  // namespace pxldraw
