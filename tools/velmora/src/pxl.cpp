#include "pxl.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace velmora::pxl {
namespace {

bool is_separator(char c) {
  return c == ' ' || c == ',' || c == '/';
}

// A whole field as a number: optional sign, digits, optional point and
// exponent; anything else in the field makes it no number at all.
std::optional<double> parse_number(std::string_view field) {
  if (field.empty()) return std::nullopt;
  std::string_view digits = field;
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                   std::chars_format::general);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return negative ? -value : value;
}

// Rounds to nearest, halves to even, as the terminal does for fields 1 to 3.
std::optional<int> to_int16(double v) {
  double r = std::nearbyint(v);  // default rounding mode: halves to even
  if (r < -32768 || r > 32767) return std::nullopt;
  return static_cast<int>(r);
}

bool is_colour(double v) {
  auto c = to_int16(v);
  return c && *c >= 0 && *c <= 15;
}

Verdict check_numeric(char letter, const std::vector<double>& f) {
  const std::size_t n = f.size();
  for (double v : f) {
    if (!to_int16(v)) return Verdict::out_of_range;
  }
  auto i = [&](std::size_t k) { return *to_int16(f[k]); };
  switch (letter) {
    case 'A':
      if (n != 6) return Verdict::unknown;
      if (!is_colour(f[0]) || i(3) < 0) return Verdict::out_of_range;
      return (f[4] >= 0 && f[4] <= f[5] && f[5] <= 360) ? Verdict::ok : Verdict::out_of_range;
    case 'C':
      if (n != 4) return Verdict::unknown;
      return (is_colour(f[0]) && i(3) >= 0) ? Verdict::ok : Verdict::out_of_range;
    case 'D':
      if (n != 3) return Verdict::unknown;
      return (is_colour(f[0]) && i(1) >= 1 && i(1) <= 25 && i(2) >= 1 && i(2) <= 80)
                 ? Verdict::ok
                 : Verdict::out_of_range;
    case 'E':
      if (n != 5) return Verdict::unknown;
      return (is_colour(f[0]) && i(3) >= 0 && f[4] > 0) ? Verdict::ok : Verdict::out_of_range;
    case 'F':
      if (n != 4) return Verdict::unknown;
      return (is_colour(f[0]) && is_colour(f[3])) ? Verdict::ok : Verdict::out_of_range;
    case 'L':
    case 'R':
      if (n != 5) return Verdict::unknown;
      return is_colour(f[0]) ? Verdict::ok : Verdict::out_of_range;
    case 'P':
      if (n != 3) return Verdict::unknown;
      return is_colour(f[0]) ? Verdict::ok : Verdict::out_of_range;
    case 'T':
      if (n != 7) return Verdict::unknown;
      return is_colour(f[0]) ? Verdict::ok : Verdict::out_of_range;
    case 'S':
      if (n != 2) return Verdict::unknown;
      return (i(0) > 36 && i(0) < 10000 && i(1) >= 0 && i(1) < 100) ? Verdict::ok
                                                                    : Verdict::out_of_range;
    case 'V':
      if (n == 1) return i(0) == 1 ? Verdict::ok : Verdict::out_of_range;
      if (n == 5) return (i(0) == 1 || i(0) == 2) ? Verdict::ok : Verdict::out_of_range;
      return Verdict::unknown;
    default:
      return Verdict::unknown;
  }
}

// Reads an unsigned number at pos; false when there is none.
bool read_count(std::string_view s, std::size_t& pos, int& value) {
  std::size_t start = pos;
  value = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    if (value < 100000) value = value * 10 + (s[pos] - '0');
    ++pos;
  }
  return pos > start;
}

}  // namespace

bool check_music(std::string_view music) {
  std::size_t pos = 0;
  auto ranged = [&](int lo, int hi) {
    int v = 0;
    return read_count(music, pos, v) && v >= lo && v <= hi;
  };
  while (pos < music.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(music[pos++])));
    switch (c) {
      case ' ':
      case '<':
      case '>':
        break;
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
        if (pos < music.size() && (music[pos] == '+' || music[pos] == '#' || music[pos] == '-'))
          ++pos;
        break;
      case 'O':
        if (!ranged(0, 6)) return false;
        break;
      case 'N':
        if (!ranged(0, 84)) return false;
        break;
      case 'L':
      case 'P':
        if (!ranged(1, 64)) return false;
        break;
      case 'T':
        if (!ranged(32, 255)) return false;
        break;
      case 'M': {
        if (pos >= music.size()) return false;
        char m = static_cast<char>(std::toupper(static_cast<unsigned char>(music[pos++])));
        if (m != 'L' && m != 'N' && m != 'S' && m != 'B') return false;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool is_music(std::string_view body) {
  return !body.empty() && std::toupper(static_cast<unsigned char>(body[0])) == 'M';
}

Verdict check_body(std::string_view body) {
  if (body.empty()) return Verdict::empty;
  if (body.size() > kMaxBody) return Verdict::too_long;
  for (char ch : body) {
    auto u = static_cast<unsigned char>(ch);
    if (u < 32 || u > 126 || ch == '*') return Verdict::bad_character;
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(body[0])));
  std::string upper;
  for (char ch : body) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (upper == "MX1" || upper == "MX2") return Verdict::ok;
  if (letter == 'M') return check_music(body.substr(1)) ? Verdict::ok : Verdict::bad_music;
  if (letter == 'B') return Verdict::sound_data;
  if (letter == 'W' || letter == 'X') return Verdict::ok;
  if (body.size() == 1) return Verdict::unknown;

  std::vector<double> fields;
  std::string_view rest = body.substr(1);
  std::size_t start = 0;
  for (std::size_t k = 0; k <= rest.size(); ++k) {
    if (k == rest.size() || is_separator(rest[k])) {
      auto value = parse_number(rest.substr(start, k - start));
      if (!value) return Verdict::bad_number;
      fields.push_back(*value);
      start = k + 1;
    }
  }
  if (fields.size() > 7) return Verdict::unknown;
  return check_numeric(letter, fields);
}

std::string_view verdict_text(Verdict v) {
  switch (v) {
    case Verdict::ok:
      return "ok";
    case Verdict::empty:
      return "empty command";
    case Verdict::too_long:
      return "command longer than 28 characters";
    case Verdict::bad_character:
      return "control character or terminator inside a command";
    case Verdict::unknown:
      return "unknown command or wrong number of fields";
    case Verdict::bad_number:
      return "field is not a number";
    case Verdict::out_of_range:
      return "value out of range";
    case Verdict::bad_music:
      return "music string cannot be played";
    case Verdict::sound_data:
      return "voice commands are not allowed";
  }
  return "?";
}

std::string frame(std::string_view body) {
  std::string out;
  out.reserve(body.size() + 3);
  out += kIntroducer;
  out += body;
  out += "\r\n";
  return out;
}

std::vector<Piece> split_line(std::string_view line) {
  std::vector<Piece> pieces;
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == kIntroducer) {
      std::size_t end = line.find('*', pos + 1);
      std::size_t stop = end == std::string_view::npos ? line.size() : end;
      pieces.push_back({true, std::string(line.substr(pos + 1, stop - pos - 1))});
      pos = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      std::size_t next = line.find(kIntroducer, pos);
      std::size_t stop = next == std::string_view::npos ? line.size() : next;
      pieces.push_back({false, std::string(line.substr(pos, stop - pos))});
      pos = stop;
    }
  }
  return pieces;
}

}  // namespace velmora::pxl
