/*
 * Asks for port, speed and area code, and builds the first settings from the answers. Each
 * question goes through ask with its own check, so the functions that build the port specification
 * and the dial number work on answers already accepted. The settings are stored in the terminal
 * before write_settings is called.
 */
#include "korvel/core/first_time_setup.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "korvel/core/numbers.h"
#include "korvel/core/service_numbers.h"
#include "korvel/core/settings.h"
#include "korvel/core/settings_file.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {
// An empty text passes, so callers must check the length themselves.
bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(uint8_t(c)) != 0; });
}

// Repeats the question until the check accepts the answer; there is no limit on tries.
std::string ask(Terminal& t, std::string_view prompt, bool (*valid)(std::string_view)) {
  for (;;) {
    t.m.text().print("\r\n");
    std::string answer = t.m.keyboard().input_line(prompt);
    if (valid(answer)) return answer;
  }
}
}  // namespace

bool valid_port_answer(std::string_view a) {
  return a.size() == 1 && a[0] >= '1' && a[0] <= '4';
}

bool valid_speed_answer(std::string_view a) {
  // Only digits: the answer goes into the port specification, where "12E2" would be 12.
  return a.size() == 4 && all_digits(a) && (a == "1200" || a == "2400" || a == "9600");
}

// The value is tested as well as the length, so "099" is refused because 99 is below 100.
bool valid_area_code(std::string_view a) {
  if (a.size() != 3) return false;
  double v = numeric_value(a);
  return v >= 100 && v <= 999;
}

std::string setup_com_spec(std::string_view port, std::string_view speed) {
  return "COM" + std::string(port) + ":" + std::string(speed) + ",N,8,1,RB16384";
}

std::string setup_dial_number(std::string_view speed, std::string_view area_code) {
  std::string number(local_number_for_speed(int(numeric_value(speed))));
  if (area_code != kHomeAreaCode) number = std::string(kLongDistancePrefix) + number;
  return number;
}

void first_time_setup(Terminal& t) {
  t.m.text().clear();
  std::string port =
      ask(t, "Is your modem on communications port 1, 2, 3 or 4? ", valid_port_answer);
  std::string speed = ask(t, "Is your modem speed 1200, 2400 or 9600 baud? ", valid_speed_answer);
  std::string com_spec = setup_com_spec(port, speed);
  std::string area = ask(t, "What is your telephone area code? ", valid_area_code);
  t.settings = first_time_settings(com_spec, setup_dial_number(speed, area));
  write_settings(t);
  // Record 1 of the resume file is overwritten with 64 spaces.
  std::vector<uint8_t> blank(64, ' ');
  t.download_resume_file.write(1, blank);
}

}  // namespace korvel
