#pragma once
// The scroll-back viewer: PgUp shows pages of the lines scrolled off the top, up to five
// pages back; PgDn comes nearer and, at page 0, back to the live screen.
#include <cstdint>

namespace korvel {

struct Terminal;

void scroll_back_page_back(Terminal& t);     // PgUp
void scroll_back_page_forward(Terminal& t);  // PgDn
// Page p (1..5): lines 120 - 24p + 1 .. 120 - 24p + 24 of the scroll-back store.
void show_scroll_back_page(Terminal& t, int16_t p);

}  // namespace korvel
