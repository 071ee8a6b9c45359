#include "serial/phonebook.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "serial/stream.h"

namespace pc::serial {
namespace {

constexpr int kServicePort = 6401;
// The local node of the demo service's dial-out network (velmora --dialout-port 6402).
constexpr const char* kDialoutNode = "555-0177";
constexpr int kDialoutPort = 6402;

bool number_char(char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '\t' || c == '-' || c == '(' || c == ')' ||
         c == '+' || c == ',' || c == 'W' || c == 'w' || c == '!' || c == '@' || c == '*' ||
         c == '#';
}

// The service answers at 1200, 2400 and 9600 bit/s on three local numbers, reached from
// outside its home area code 617 in the long-distance form.
constexpr struct {
  const char* number;
  uint32_t speed;
} kServiceNumbers[] = {{"555-0112", 1200}, {"555-0124", 2400}, {"555-0196", 9600}};
const char* const kAreaPrefixes[] = {"", "617", "1617"};

bool loopback(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

}  // namespace

bool service_number(const std::string& digits) {
  for (const auto& n : kServiceNumbers)
    for (const char* prefix : kAreaPrefixes)
      if (digits == prefix + dial_digits(n.number)) return true;
  return false;
}

std::string dial_digits(const std::string& text) {
  std::string d;
  for (char c : text) {
    if (!number_char(c)) return {};
    if (c >= '0' && c <= '9') d += c;
  }
  return d;
}

Phonebook Phonebook::builtin() {
  Phonebook b;
  for (const auto& n : kServiceNumbers) {
    std::string local = dial_digits(n.number);
    for (const char* prefix : kAreaPrefixes)
      b.entries_.push_back(
          PhoneEntry{prefix + local, "127.0.0.1", kServicePort, false, n.speed, true});
  }
  b.entries_.push_back(PhoneEntry{dial_digits(kDialoutNode), "127.0.0.1", kDialoutPort, false, 0});
  return b;
}

Phonebook Phonebook::parse(const std::string& text) {
  Phonebook b;
  std::istringstream in(text);
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty() || w[0][0] == '#') continue;
    auto bad = [&](const std::string& why) {
      throw std::runtime_error("PC_PHONEBOOK line " + std::to_string(lineno) + ": " + why);
    };
    // The number is every leading word made of number characters; the next word is the host.
    size_t i = 0;
    std::string number;
    while (i < w.size() && !dial_digits(w[i]).empty()) number += w[i++];
    if (number.empty()) bad("expected NUMBER HOST:PORT [telnet] [SPEED]");
    if (i >= w.size()) bad("a host is missing after the number");
    PhoneEntry e;
    e.digits = dial_digits(number);
    if (!split_host_port(w[i], 23, e.host, e.port)) bad("bad host or port \"" + w[i] + "\"");
    for (++i; i < w.size(); ++i) {
      if (w[i] == "telnet") {
        e.telnet = true;
      } else if (w[i].size() <= 6 && w[i].find_first_not_of("0123456789") == std::string::npos) {
        e.speed = uint32_t(std::stoul(w[i]));
      } else {
        bad("unknown word \"" + w[i] + "\"");
      }
    }
    // The service's own numbers on this machine may start its demo service (Modem).
    e.service = service_number(e.digits) && loopback(e.host);
    b.entries_.push_back(e);
  }
  return b;
}

Phonebook Phonebook::load(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("PC_PHONEBOOK: cannot read " + path);
  std::stringstream ss;
  ss << f.rdbuf();
  return parse(ss.str());
}

std::optional<PhoneEntry> Phonebook::find(const std::string& number) const {
  std::string d = dial_digits(number);
  if (d.empty()) return std::nullopt;
  for (const PhoneEntry& e : entries_)
    if (e.digits == d) return e;
  return std::nullopt;
}

}  // namespace pc::serial
