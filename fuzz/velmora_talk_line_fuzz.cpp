// A member's talk line as the demo service relays it to the others: what the filter lets
// through holds only commands that pass the body check, and their tones and waits together
// stay within what one line may hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/velmora/src/pxl.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  velmora::pxl::TalkLine said = velmora::pxl::filter_talk_line(line);
  double hold = 0;
  for (const velmora::pxl::Piece& p : velmora::pxl::split_line(said.said)) {
    if (!p.command) continue;
    check(velmora::pxl::check_body(p.text) == velmora::pxl::Verdict::ok);
    hold += velmora::pxl::hold_seconds(p.text);
  }
  check(hold <= velmora::pxl::kMaxHoldPerLine + 1e-9);
  // The checks themselves take any body.
  velmora::pxl::check_body(line);
  velmora::pxl::hold_seconds(line);
  return 0;
}
