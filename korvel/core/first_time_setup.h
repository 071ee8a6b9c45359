#pragma once
// First-time setup: with no KORVEL.SET, three questions (port, modem speed, area code)
// give the port specification and the number to dial, and the setup file is written.
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

struct Terminal;

// Exactly one character, 1..4.
bool valid_port_answer(std::string_view answer);
// Exactly four digits: 1200, 2400 or 9600.
bool valid_speed_answer(std::string_view answer);
// Exactly three characters whose value is 100..999.
bool valid_area_code(std::string_view answer);
// "COM" + port + ":" + speed + ",N,8,1,RB16384".
std::string setup_com_spec(std::string_view port, std::string_view speed);
// The local number for the speed; with the long-distance prefix outside the home area.
std::string setup_dial_number(std::string_view speed, std::string_view area_code);

// Asks the questions on the screen, writes KORVEL.SET (owner-only) and blanks the resume
// record of KORVEL.DLS.
void first_time_setup(Terminal& t);

}  // namespace korvel
