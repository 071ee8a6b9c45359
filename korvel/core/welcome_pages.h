#pragma once
// The three welcome pages shown after the port is opened: the sponsor's message, what a
// new member gets, and the program page with the first steps. Each waits for a key; an
// extended key runs its command first.
namespace korvel {

struct Terminal;

void welcome_pages(Terminal& t);

}  // namespace korvel
