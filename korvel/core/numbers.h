#pragma once
// Number conversions the terminal shares: the PC's numeric reading of text and rounding of a
// real to a 16-bit integer (from the formats library, which the PXL language uses too), and
// the signed number form used in messages.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/numbers.h"

namespace korvel {

using formats::numeric_value;
using formats::round_half_even;
using formats::to_int16;

// The signed number form: a blank or a minus sign in front of the digits ("  5" is " 5").
std::string signed_number(int32_t n);

}  // namespace korvel
