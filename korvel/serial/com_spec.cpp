#include "korvel/serial/com_spec.h"

#include <cctype>

#include "formats/numbers.h"
#include "platform/errors.h"

namespace korvel {

namespace {
using pc::kIllegalFunctionCall;

// Tokens start at the first character that is not a blank or tab and run up to the
// delimiter, which is skipped; trailing blanks stay in the token.
struct Tokens {
  std::string_view text;
  size_t pos = 0;
  std::string_view next(char delimiter) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    size_t end = text.find(delimiter, pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view token = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    return token;
  }
};

char upper(char c) {
  return char(std::toupper(static_cast<unsigned char>(c)));
}
}  // namespace

int parse_com_spec(std::string_view text, ComSpec& spec) {
  Tokens t{text};
  std::string_view port = t.next(':');
  if (port.empty()) return kIllegalFunctionCall;
  spec.port_number = int16_t(static_cast<unsigned char>(port.back()) - '0');

  std::string_view speed = t.next(',');
  if (speed.empty()) return kIllegalFunctionCall;
  double v = formats::numeric_value(speed);
  spec.speed = v > 2147483647.0 ? 2147483647 : v < -2147483648.0 ? -2147483647 - 1 : int32_t(v);

  std::string_view parity = t.next(',');
  if (parity.empty()) return kIllegalFunctionCall;
  spec.parity = upper(parity[0]);

  std::string_view data = t.next(',');
  if (data.empty()) return kIllegalFunctionCall;
  spec.data_bits = int16_t(static_cast<unsigned char>(data[0]) - '0');

  std::string_view stop = t.next(',');
  if (stop.empty()) return kIllegalFunctionCall;
  spec.stop_bits = int16_t(static_cast<unsigned char>(stop[0]) - '0');

  for (;;) {
    std::string_view option = t.next(',');
    if (option.empty()) break;
    if (option.size() >= 2 && upper(option[0]) == 'R' && upper(option[1]) == 'B') {
      if (option.size() == 2) return kIllegalFunctionCall;
      // The size is a 16-bit signed value: sizes above 32767 come out negative.
      double size = formats::numeric_value(option.substr(2));
      int32_t n = size > 65535 ? 65535 : size < -32768 ? -32768 : int32_t(size);
      spec.buffer_size = int16_t(uint16_t(n));
    } else {
      spec.options.assign(option);
    }
  }
  return 0;
}

}  // namespace korvel
