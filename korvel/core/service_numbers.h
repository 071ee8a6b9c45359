#pragma once
// The service's telephone numbers: one local dial-in number per modem speed, its home area
// code, and the long-distance form that callers outside that area dial.
#include <string>
#include <string_view>

namespace korvel {

inline constexpr std::string_view kLocalNumber1200 = "555-0112";
inline constexpr std::string_view kLocalNumber2400 = "555-0124";
inline constexpr std::string_view kLocalNumber9600 = "555-0196";
inline constexpr std::string_view kHomeAreaCode = "617";
// The digit 1, a hyphen, the home area code and a hyphen, in front of a local number.
inline constexpr std::string_view kLongDistancePrefix = "1-617-";
inline constexpr std::string_view kLongDistanceNumber = "1-617-555-0124";

// The local number for a speed of 1200, 2400 or 9600 bit/s (2400's for any other).
inline std::string_view local_number_for_speed(int speed) {
  return speed == 1200 ? kLocalNumber1200 : speed == 9600 ? kLocalNumber9600 : kLocalNumber2400;
}

}  // namespace korvel
