#pragma once
// The paged help (ALT-H) and information screens (ALT-I) on the text screen, white on
// blue; a key turns the page, ESC ends the display at once.
#include <vector>

#include "korvel/help/help_pages.h"

namespace korvel {

struct Terminal;

// Help pages 1 to 5, the first for the terminal's `system_type`.
void show_help(Terminal& t);
// Information pages 1 to 6.
void show_information(Terminal& t);

// Clears the screen white on blue and prints the page's lines from the top left.
void print_page(Terminal& t, const Page& p);
// Waits for a key and reads it, then clears the screen white on blue; true for ESC.
bool page_wait(Terminal& t);
// Shows the pages in turn until ESC or the key after the last page.
void show_pages(Terminal& t, const std::vector<Page>& pages);

}  // namespace korvel
