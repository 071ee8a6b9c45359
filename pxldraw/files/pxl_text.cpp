#include "pxldraw/files/pxl_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "formats/pxl_file.h"

namespace pxldraw {

namespace {

constexpr size_t kMaxLine = 255;
// The part after the colour is cut to this length before its numbers are read. Three points such
// as 639,349 with blanks between them need 23 characters.
constexpr size_t kMaxRest = 30;
constexpr int kDefaultWord = 32000;
constexpr int kDefaultByte = 255;

std::string num(int v) {
  return std::to_string(v);
}

std::string point(int x, int y) {
  return num(x) + "," + num(y);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_separator(char c) {
  return c == ' ' || c == ',' || c == '/';
}

// Takes the next number from the front of `rest`: a run of digits and the one character
// after it. A rest that does not start with a digit gives the default, and its field (up
// to the next separator) is dropped, so the numbers after it keep their places.
int take_number(std::string& rest, int fallback, int limit) {
  // A minus sign is not a digit: "-5,10" loses "-5," and gives the default, and the next call
  // finds "10".
  if (rest.empty() || !is_digit(rest[0])) {
    size_t sep = 0;
    while (sep < rest.size() && !is_separator(rest[sep])) ++sep;
    rest.erase(0, std::min(sep + 1, rest.size()));
    return fallback;
  }
  size_t n = 0;
  long v = 0;
  while (n < rest.size() && is_digit(rest[n])) {
    // Holding the value at the limit after each digit keeps it from overflowing however long the
    // run is. With the limit 32767, 99999 becomes 32767, and further digits leave it there.
    v = std::min<long>(v * 10 + (rest[n] - '0'), limit);
    ++n;
  }
  // The character after the digits goes whatever it is, so in "5,10*" the second call also takes
  // the star.
  rest.erase(0, std::min(n + 1, rest.size()));
  return int(v);
}

int take_word(std::string& rest) {
  return take_number(rest, kDefaultWord, 32767);
}

int take_byte(std::string& rest) {
  return take_number(rest, kDefaultByte, 255);
}

// A whole number of digits only (0..255), for the colour fields.
std::optional<int> whole_byte(std::string_view s) {
  // At most three digits means at most 999, so the sum below cannot overflow before it is compared
  // with 255.
  if (s.empty() || s.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (!is_digit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 255) return std::nullopt;
  return v;
}

// A real number at the front of the text, or 0.
double real_number(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
  // Text that is no number, or one out of range, sets the error code. The second test is needed
  // because from_chars also accepts "inf" and "nan".
  if (ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

PxlLine command(const CommandRecord& r) {
  return {PxlLine::kCommand, r};
}

PxlLine corrupt() {
  return {PxlLine::kCorrupt, {}};
}

}  // namespace

std::string ellipse_fields(int rx, int ry) {
  // A zero horizontal radius is handled apart to avoid a division by zero.
  double a = rx == 0 ? 10.0 : double(ry) / double(rx);
  a = std::clamp(a, 0.1, 10.0);
  // The larger radius is the one written. Radii 10 and 50 give the aspect 5 and R 50, from which
  // the reader gets 50 / 5 = 10 back.
  int r = a <= 1 ? rx : ry;
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", a);
  return num(r) + " " + text;
}

std::optional<std::string> pxl_body(const CommandRecord& r) {
  using namespace field;
  switch (r.kind()) {
    case kCircle:
      return "C" + num(r.byte(kCircleColour)) + " " + point(r.word(kX), r.word(kY)) + " " +
             num(r.word(kRadius));
    case kEllipse:
      return "E" + num(r.byte(kEllipseColour)) + " " + point(r.word(kX), r.word(kY)) + " " +
             ellipse_fields(r.word(kRadiusX), r.word(kRadiusY));
    case kFill:
      return "F" + num(r.byte(kFillColour)) + " " + point(r.word(kX), r.word(kY)) + " " +
             num(r.byte(kBorderColour));
    case kLine:
      return "L" + num(r.byte(kLineColour)) + " " + point(r.word(kX1), r.word(kY1)) + " " +
             point(r.word(kX2), r.word(kY2));
    case kPixel:
      return "P" + num(r.byte(kPixelColour)) + " " + point(r.word(kX), r.word(kY));
    case kRectangle:
      return "R" + num(r.byte(kRectColour)) + " " + point(r.word(kRectX1), r.word(kRectY1)) + " " +
             point(r.word(kRectX2), r.word(kRectY2));
    case kTriangle:
      return "T" + num(r.byte(kTriangleColour)) + " " + point(r.word(kX1), r.word(kY1)) + " " +
             point(r.word(kX2), r.word(kY2)) + " " + point(r.word(kX3), r.word(kY3));
    case kDirectText:
      // The text line comes before the column here, although the record's factory takes the column
      // first.
      return "D" + num(r.byte(kTextColour)) + " " + point(r.byte(kTextLine), r.byte(kColumn)) + "*";
    case kSound:
      return "S" + num(r.word(kFrequency)) + " " + num(r.byte(kDuration));
    case kWait:
      return std::string("W");
    default:
      return std::nullopt;
  }
}

std::string write_pxl_text(const CommandBuffer& b) {
  std::string out;
  // A record without a body adds nothing, so the commands after an empty slot move up when the
  // file is read back.
  for (int i = 1; i <= b.count(); ++i)
    if (std::optional<std::string> body = pxl_body(b.at(i))) out += formats::pxl_file_line(*body);
  return out;
}

PxlLine read_pxl_line(std::string_view whole) {
  std::string_view line = whole.substr(0, kMaxLine);
  if (line.empty() || line[0] != kIntroducer) return corrupt();
  const char letter = line.size() > 1 ? char(std::toupper(uint8_t(line[1]))) : '\0';
  switch (letter) {
    case 'A':
    case 'M':
    case 'V':
    case 'X':
      return {PxlLine::kSkipped, {}};
    case 'W':
      return command(CommandRecord::wait());
    case 'S': {
      std::string text(line.substr(2));
      size_t blank = text.find(' ');
      std::string freq_text = text.substr(0, blank);
      int freq = take_word(freq_text);
      int duration = kDefaultByte;
      if (blank != std::string::npos) {
        std::string rest = text.substr(blank + 1);
        duration = take_byte(rest);
      }
      return command(CommandRecord::sound(freq, duration));
    }
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'L':
    case 'P':
    case 'R':
    case 'T':
      break;
    default:
      return command(CommandRecord::empty());
  }
  // The colour: the two characters after the letter, or the first alone before a blank.
  std::string_view colour_text = line.substr(2, 2);
  if (colour_text.size() == 2 && colour_text[1] == ' ') colour_text = colour_text.substr(0, 1);
  std::optional<int> colour = whole_byte(colour_text);
  if (!colour) return corrupt();
  std::string rest(line.size() > 4 ? line.substr(4) : std::string_view());
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  if (rest.size() > kMaxRest) rest.resize(kMaxRest);
  const int c = *colour;
  switch (letter) {
    case 'C': {
      int x = take_word(rest), y = take_word(rest), r = take_word(rest);
      return command(CommandRecord::circle(x, y, r, c));
    }
    case 'D': {
      int text_line = take_byte(rest), column = take_byte(rest);
      return command(CommandRecord::direct_text(column, text_line, c));
    }
    case 'E': {
      int x = take_word(rest), y = take_word(rest), r = take_word(rest);
      double a = real_number(rest);
      // A radius that would leave the 16-bit range (only a hand-made negative aspect gives
      // one, and the line is refused for it below) is held at its edge.
      auto radius = [](double v) { return int(std::clamp(std::trunc(v), -32768.0, 32767.0)); };
      // The writer rounds the aspect to three decimals, so the radius it stands for may come
      // out just below its whole number: by at most what half the last decimal changes it
      // by. That much (less than a pixel), and a hair more for the rounding of the sums, is
      // added before truncating, so a picture saved and loaded again keeps its radii instead
      // of losing a pixel each time.
      auto slack = [r](double most) { return std::min(r * most + 1e-9, 0.5); };
      constexpr double kHalfLastDecimal = 0.0005;
      int rx = r, ry = r;
      if (a <= 1)
        ry = radius(r * a + slack(kHalfLastDecimal));
      else  // R / (A - d) - R / A = R * d / (A * (A - d)), for the aspect A was rounded up
        rx = radius(r / a + slack(kHalfLastDecimal / (a * (a - kHalfLastDecimal))));
      CommandRecord ellipse = CommandRecord::ellipse(x, y, rx, ry, c);
      // A negative aspect gives a negative radius, which the writer never makes.
      if (ellipse.has_negative_radius()) return corrupt();
      return command(ellipse);
    }
    case 'F': {
      int x = take_word(rest), y = take_word(rest);
      while (!rest.empty() && rest.back() == ' ') rest.pop_back();
      std::optional<int> border = whole_byte(rest);
      if (!border) return corrupt();
      return command(CommandRecord::fill(x, y, c, *border));
    }
    case 'L': {
      int x1 = take_word(rest), y1 = take_word(rest), x2 = take_word(rest), y2 = take_word(rest);
      return command(CommandRecord::line(x1, y1, x2, y2, c));
    }
    case 'P': {
      int x = take_word(rest), y = take_word(rest);
      return command(CommandRecord::pixel(x, y, c));
    }
    case 'R': {
      int x1 = take_word(rest), y1 = take_word(rest), x2 = take_word(rest), y2 = take_word(rest);
      return command(CommandRecord::rectangle(x1, y1, x2, y2, c));
    }
    default: {  // 'T'
      int x1 = take_word(rest), y1 = take_word(rest), x2 = take_word(rest), y2 = take_word(rest);
      int x3 = take_word(rest), y3 = take_word(rest);
      return command(CommandRecord::triangle(x1, y1, x2, y2, x3, y3, c));
    }
  }
}

PxlTextReader::PxlTextReader(CommandBuffer& b) : b_(b) {
  b_.clear();
}

int PxlTextReader::take(std::string_view text) {
  PxlLine l = read_pxl_line(text);
  if (l.what == PxlLine::kSkipped) return 0;
  ++n_;
  if (l.what == PxlLine::kCorrupt || n_ > CommandBuffer::kCapacity) return n_;
  b_.put(n_, l.record);
  return 0;
}

void PxlTextReader::finish() {
  b_.set_count(n_);
}

int read_pxl_text(const std::vector<std::string>& lines, CommandBuffer& b) {
  PxlTextReader reader(b);
  for (const std::string& text : lines)
    if (int line = reader.take(text)) return line;
  reader.finish();
  return 0;
}

}  // namespace pxldraw
