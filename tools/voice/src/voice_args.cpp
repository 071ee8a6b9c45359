/*
 * Parses the argument lists of the three voice programs, each in one pass over the arguments
 * followed by a check that nothing required is missing. Options are compared in an upper-case
 * copy, while file names are taken from the argument as typed. Failures set `error` and return
 * nullopt in one statement through the comma operator.
 */
#include "tools/voice/src/voice_args.h"

#include <cctype>
#include <charconv>

namespace voice {
namespace {

std::string upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The whole text must be digits within low..high, so "4000x" and "-1" fail. `out` may already be
// overwritten when the range check fails, so callers must drop it on false.
bool number(const std::string& text, std::uint32_t low, std::uint32_t high, std::uint32_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

bool is_option(const std::string& a) {
  return !a.empty() && a[0] == '/';
}

}  // namespace

std::optional<RecordArgs> parse_vrec(const std::vector<std::string>& args, std::string& error) {
  RecordArgs r;
  bool rate_form_s = false, time_form_colon = false, have_rate = false, have_time = false;
  for (const std::string& a : args) {
    const std::string u = upper(a);
    // Anything that does not begin with a slash is the file name, so a path such as /tmp/a.voc
    // cannot be given here.
    if (!is_option(a)) {
      if (!r.file.empty()) return error = "one file only: " + a, std::nullopt;
      r.file = a;
    } else if (u == "/Q") {
      r.quiet = true;
    } else if (u.rfind("/S:", 0) == 0 || u.rfind("/F", 0) == 0) {
      const bool s_form = u[1] == 'S';
      // The digits start after "/S:" or "/F". "/F:4000" leaves ":4000", which is no number and is
      // refused.
      if (!number(u.substr(s_form ? 3 : 2), kMinRate, kMaxRate, r.rate))
        return error = "bad rate " + a, std::nullopt;
      rate_form_s = s_form;
      have_rate = true;
    } else if (u.rfind("/T", 0) == 0) {
      time_form_colon = u.size() > 2 && u[2] == ':';
      // "/T:2" skips three characters and "/T2" two; both give 2 seconds.
      if (!number(u.substr(time_form_colon ? 3 : 2), 1, kMaxSeconds, r.seconds))
        return error = "bad time " + a, std::nullopt;
      have_time = true;
    } else {
      return error = "unknown option " + a, std::nullopt;
    }
  }
  if (r.file.empty() || !have_rate || !have_time)
    return error = "usage: VREC FILE /Fn /Q /Tn  or  VREC FILE /S:n /Q /T:n", std::nullopt;
  // Each spelling sets its own flag, and the two must agree: /S:4000 with /T2 is refused although
  // both numbers are good.
  if (rate_form_s != time_form_colon) return error = "/S: goes with /T:, /F with /T", std::nullopt;
  return r;
}

std::optional<PlayArgs> parse_vplay(const std::vector<std::string>& args, std::string& error) {
  PlayArgs p;
  for (const std::string& a : args) {
    if (upper(a) == "/Q") {
      p.quiet = true;
    } else if (is_option(a) || !p.file.empty()) {
      return error = "usage: VPLAY FILE [/Q]", std::nullopt;
    } else {
      p.file = a;
    }
  }
  if (p.file.empty()) return error = "usage: VPLAY FILE [/Q]", std::nullopt;
  return p;
}

std::optional<PlayArgs> parse_voice(const std::vector<std::string>& args, std::string& error) {
  PlayArgs p;
  for (const std::string& a : args) {
    const std::string u = upper(a);
    if (u == "/Q") {
      p.quiet = true;
    } else if (u.rfind("/OUT:", 0) == 0 && a.size() > 5 && p.file.empty()) {
      // Cut from `a`, not `u`, to keep the case of the name. A bare "/OUT:" or a second /OUT:
      // falls through to the usage error.
      p.file = a.substr(5);
    } else {
      return error = "usage: VOICE /OUT:FILE [/Q]", std::nullopt;
    }
  }
  if (p.file.empty()) return error = "usage: VOICE /OUT:FILE [/Q]", std::nullopt;
  return p;
}

}  // namespace voice
