#pragma once
// Number conversions the terminal shares: the PC's numeric reading of text, rounding of a
// real to a 16-bit integer, and the signed number form used in messages.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// The numeric value of a text as the PC reads it: leading blanks and tabs skipped, an
// optional sign, digits with an optional decimal point and an optional exponent (E or D),
// or "&H" hexadecimal / "&O" octal; reading stops at the first character that cannot
// continue the number. No number gives 0.
double numeric_value(std::string_view text);

// Rounds to the nearest integer, halves to the even neighbour.
double round_half_even(double v);

// Rounds and limits to the 16-bit signed range, so that huge values never overflow.
int16_t to_int16(double v);

// The signed number form: a blank or a minus sign in front of the digits ("  5" is " 5").
std::string signed_number(int32_t n);

}  // namespace korvel
