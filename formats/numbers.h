#pragma once
// Numbers as the PC's programs read and round them: the numeric reading of a text and the
// rounding of a real to a 16-bit integer, halves to the even neighbour.
#include <cstdint>
#include <string_view>

namespace formats {

// The numeric value of a text as the PC reads it: leading blanks and tabs skipped, an
// optional sign, digits with an optional decimal point and an optional exponent (E or D),
// or "&H" hexadecimal / "&O" octal; reading stops at the first character that cannot
// continue the number. No number gives 0; the result is always finite.
double numeric_value(std::string_view text);

// Rounds to the nearest integer, halves to the even neighbour.
double round_half_even(double v);

// Rounds and limits to the 16-bit signed range, so that huge values never overflow.
int16_t to_int16(double v);

}  // namespace formats
