// The demo service's sign-in dialogue fed any lines a caller types (cut at carriage
// returns and line feeds, each no longer than the line editor takes in its step), with one
// member enrolled. A caller is only ever signed in under a valid member name, and the third
// refusal ends the call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/velmora/src/logger.h"
#include "tools/velmora/src/member_store.h"
#include "tools/velmora/src/sign_in.h"
#include "tools/velmora/src/world.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velmora::World world(1, false);
  static std::ostringstream log_text;
  static velmora::Logger log(&log_text);
  log_text.str({});
  velmora::MemberStore members("", velmora::HashCost::test, log);
  members.enrol("Ann", "harbour1", [](velmora::MemberStore::Enrolled) {});

  bool over = false;
  int sign_ins = 0;
  velmora::SignIn::Hooks hooks;
  hooks.emit = [](std::string_view) {};
  hooks.signed_in = [&](const std::string& name, bool) {
    check(velmora::valid_member_name(name));
    ++sign_ins;
    over = true;
  };
  hooks.give_up = [&] { over = true; };
  velmora::SignIn s(world, members, log, 7, hooks);

  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && !over) {
    size_t end = rest.find_first_of("\r\n");
    std::string line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (s.waiting()) continue;
    if (line.size() > s.max_length()) line.resize(s.max_length());
    s.line(line);
    s.prompt();
  }
  check(sign_ins <= 1);
  return 0;
}
