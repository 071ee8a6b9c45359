/*
 * Builds signed number text, widening to 64 bits so that -2147483648 can be negated.
 */
#include "korvel/core/numbers.h"

namespace korvel {

std::string signed_number(int32_t n) {
  return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -int64_t(n) : int64_t(n));
}

}  // namespace korvel
