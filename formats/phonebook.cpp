#include "formats/phonebook.h"

#include <cctype>

namespace formats {
namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

struct Word {
  size_t begin, end;  // [begin, end) in the line
};

std::vector<Word> split_words(std::string_view s) {
  std::vector<Word> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !blank(s[j])) ++j;
    if (j > i) out.push_back({i, j});
    i = j;
  }
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

constexpr std::string_view kBuiltin =
    "# NUMBER        HOST:PORT      [telnet] [SPEED] [# NAME]\n"
    "555-0112        127.0.0.1:6401 1200 # Velmora 1200 bit/s\n"
    "555-0124        127.0.0.1:6401 2400 # Velmora 2400 bit/s\n"
    "555-0196        127.0.0.1:6401 9600 # Velmora 9600 bit/s\n"
    "617-555-0112    127.0.0.1:6401 1200 # Velmora 1200 (617)\n"
    "617-555-0124    127.0.0.1:6401 2400 # Velmora 2400 (617)\n"
    "617-555-0196    127.0.0.1:6401 9600 # Velmora 9600 (617)\n"
    "1-617-555-0112  127.0.0.1:6401 1200 # Velmora 1200 (1-617)\n"
    "1-617-555-0124  127.0.0.1:6401 2400 # Velmora 2400 (1-617)\n"
    "1-617-555-0196  127.0.0.1:6401 9600 # Velmora 9600 (1-617)\n"
    "555-0177        127.0.0.1:6402 # PC Pursuit local node\n";

}  // namespace

bool phone_number_char(char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '-' || c == '(' || c == ')' ||
         c == '+' || c == ',' || c == 'W' || c == 'w' || c == '!' || c == '@' || c == '*' ||
         c == '#';
}

bool phone_name_char(unsigned char c) {
  return c >= 32 && c != 127;
}

std::string dial_digits(std::string_view text) {
  std::string d;
  for (char c : text) {
    if (!phone_number_char(c)) return {};
    if (c >= '0' && c <= '9') d += c;
  }
  return d;
}

bool split_host_port(std::string_view text, int default_port, std::string& host, int& port) {
  std::string_view h, p;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    h = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return false;
      p = text.substr(close + 2);
      if (p.empty()) return false;
    }
  } else {
    size_t colon = text.rfind(':');
    if (colon != std::string_view::npos && text.find(':') != colon) return false;  // bare v6
    h = text.substr(0, colon);
    if (colon != std::string_view::npos) {
      p = text.substr(colon + 1);
      if (p.empty()) return false;
    }
  }
  if (h.empty()) return false;
  for (char c : h)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' ||
          c == ':'))
      return false;
  int value = default_port;
  if (!p.empty()) {
    if (p.size() > 5) return false;
    value = 0;
    for (char c : p) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
  }
  if (value < 1 || value > 65535) return false;
  host = std::string(h);
  port = value;
  return true;
}

PhoneLine parse_phone_line(std::string_view text) {
  PhoneLine l;
  l.text = std::string(text);
  const std::vector<Word> w = split_words(text);
  auto word = [&](size_t i) { return text.substr(w[i].begin, w[i].end - w[i].begin); };
  if (w.empty() || text[w[0].begin] == '#') return l;  // blank or a comment
  auto bad = [&](std::string why) {
    l.kind = PhoneLine::kBad;
    l.error = std::move(why);
    return l;
  };
  // The number is every leading word made of number characters; the next word is the host.
  size_t i = 0;
  while (i < w.size() && !dial_digits(word(i)).empty()) ++i;
  if (i == 0) return bad("expected NUMBER HOST:PORT [telnet] [SPEED] [# NAME]");
  if (i >= w.size()) return bad("a host is missing after the number");
  PhoneEntry e;
  e.number = std::string(text.substr(w[0].begin, w[i - 1].end - w[0].begin));
  e.digits = dial_digits(e.number);
  if (!split_host_port(word(i), 23, e.host, e.port))
    return bad("bad host or port \"" + std::string(word(i)) + "\"");
  for (++i; i < w.size(); ++i) {
    std::string_view t = word(i);
    if (t[0] == '#') {
      // The name: the rest of the line; characters a name cannot hold are shown as "?".
      for (char c : trim(text.substr(w[i].begin + 1)))
        e.name += phone_name_char(static_cast<unsigned char>(c)) ? c : '?';
      break;
    }
    if (t == "telnet") {
      e.telnet = true;
    } else if (t.size() <= 6 && t.find_first_not_of("0123456789") == std::string_view::npos) {
      e.speed = uint32_t(std::stoul(std::string(t)));
    } else {
      return bad("unknown word \"" + std::string(t) + "\"");
    }
  }
  l.kind = PhoneLine::kEntry;
  l.entry = std::move(e);
  return l;
}

PhonebookFile parse_phonebook(std::string_view text) {
  PhonebookFile f;
  bool first = true;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    if (first) f.crlf = cr;
    first = false;
    f.lines.push_back(parse_phone_line(line));
  }
  return f;
}

std::string format_phone_entry(const PhoneEntry& e) {
  std::string s = e.number + " ";
  if (e.host.find(':') != std::string::npos)
    s += "[" + e.host + "]:" + std::to_string(e.port);
  else
    s += e.port == 23 ? e.host : e.host + ":" + std::to_string(e.port);
  if (e.telnet) s += " telnet";
  if (e.speed != 0) s += " " + std::to_string(e.speed);
  if (!e.name.empty()) s += " # " + e.name;
  return s;
}

std::string format_phonebook(const PhonebookFile& f) {
  std::string out;
  for (const PhoneLine& l : f.lines) out += l.text + (f.crlf ? "\r\n" : "\n");
  return out;
}

std::vector<size_t> PhonebookFile::entry_lines() const {
  std::vector<size_t> out;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == PhoneLine::kEntry) out.push_back(i);
  return out;
}

size_t PhonebookFile::bad_lines() const {
  size_t n = 0;
  for (const PhoneLine& l : lines) n += l.kind == PhoneLine::kBad;
  return n;
}

size_t PhonebookFile::find_digits(std::string_view digits, size_t except) const {
  for (size_t i = 0; i < lines.size(); ++i)
    if (i != except && lines[i].kind == PhoneLine::kEntry && lines[i].entry.digits == digits)
      return i;
  return SIZE_MAX;
}

void PhonebookFile::add(const PhoneEntry& e) {
  PhoneLine l;
  l.kind = PhoneLine::kEntry;
  l.entry = e;
  l.text = format_phone_entry(e);
  lines.push_back(std::move(l));
}

void PhonebookFile::change(size_t line, const PhoneEntry& e) {
  PhoneLine& l = lines.at(line);
  l.kind = PhoneLine::kEntry;
  l.entry = e;
  l.text = format_phone_entry(e);
  l.error.clear();
}

void PhonebookFile::remove(size_t line) {
  lines.erase(lines.begin() + std::ptrdiff_t(line));
}

std::string check_phone_entry(const PhoneEntry& e) {
  if (e.number.empty()) return "A number, please";
  if (e.number.size() > kMaxPhoneNumber || dial_digits(e.number).empty() || e.number[0] == '#' ||
      trim(e.number) != e.number)
    return "A number is digits, blanks and - ( ) + , W ! @ * #";
  if (e.host.empty() || e.host.size() > kMaxPhoneHost) return "A host, please (HOST or HOST:PORT)";
  if (e.speed > kMaxPhoneSpeed) return "A speed of up to six digits, please";
  if (e.name.size() > kMaxPhoneName) return "A shorter name, please";
  for (char c : e.name)
    if (!phone_name_char(static_cast<unsigned char>(c)))
      return "The name holds a character it cannot";
  if (trim(e.name) != e.name) return "The name holds a character it cannot";
  // What is written must read back as the same entry.
  PhoneLine back = parse_phone_line(format_phone_entry(e));
  PhoneEntry want = e;
  want.digits = dial_digits(e.number);
  if (back.kind != PhoneLine::kEntry || back.entry != want) return "That entry cannot be written";
  return {};
}

std::string_view builtin_phonebook_text() {
  return kBuiltin;
}

}  // namespace formats
