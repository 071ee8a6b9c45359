/*
 * Reads the leading number of a text into a finite double and brings doubles down to 16 bits. The
 * reader makes one forward pass with an index and has no error result, so a caller cannot tell "0"
 * from a text without a number. to_int16 rounds through round_half_even, so both follow the same
 * rule for halves.
 */
#include "formats/numbers.h"

#include <cctype>
#include <cmath>

namespace formats {

double numeric_value(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i + 1 < s.size() && s[i] == '&') {
    char kind = char(std::toupper(static_cast<unsigned char>(s[i + 1])));
    // Any other letter leaves base 0 and falls through to the decimal reader, which stops at the
    // '&' and gives 0.
    int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    if (base != 0) {
      double v = 0;
      for (i += 2; i < s.size(); ++i) {
        int d = std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                : (base == 16 && std::isxdigit(static_cast<unsigned char>(s[i])))
                    ? std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 10
                    : -1;
        // In octal, 8 and 9 pass isdigit but end the number here: "&O18" gives 1.
        if (d < 0 || d >= base) break;
        v = v * base + d;
      }
      return std::isfinite(v) ? v : 1e308;
    }
  }
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double v = 0;
  bool digits = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
      v += (s[i] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (digits && i < s.size()) {
    char e = char(std::toupper(static_cast<unsigned char>(s[i])));
    if (e == 'E' || e == 'D') {
      size_t j = i + 1;
      bool neg_exp = false;
      if (j < s.size() && (s[j] == '+' || s[j] == '-')) neg_exp = s[j++] == '-';
      int exp = 0;
      bool exp_digits = false;
      for (; j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])); ++j) {
        // Growth stops once exp reaches 1000, so it peaks at 9999 and cannot overflow the int.
        if (exp < 1000) exp = exp * 10 + (s[j] - '0');
        exp_digits = true;
      }
      if (exp_digits) v *= std::pow(10.0, neg_exp ? -exp : exp);
    }
  }
  if (!std::isfinite(v)) v = 1e308;
  return negative ? -v : v;
}

double round_half_even(double v) {
  return std::nearbyint(v);  // the default rounding mode rounds halves to even
}

int16_t to_int16(double v) {
  if (std::isnan(v)) return 0;
  double r = round_half_even(v);
  // The limits are tested before the cast, because converting an out-of-range double to int16_t is
  // undefined.
  if (r > 32767) return 32767;
  if (r < -32768) return -32768;
  return int16_t(r);
}

}  // namespace formats
