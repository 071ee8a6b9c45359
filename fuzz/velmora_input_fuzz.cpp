// What a member's terminal sends to the demo service, through its input decoder: the
// first byte tells where the bytes are cut in two; fed whole or in the two pieces the
// decoder gives the same events, every frame is 16 characters and is classified.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/velmora/src/input_decoder.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool same(const velmora::InputEvent& a, const velmora::InputEvent& b) {
  return a.kind == b.kind && a.byte == b.byte && a.frame == b.frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
  std::vector<velmora::InputEvent> whole, pieces;
  velmora::InputDecoder one, two;
  one.feed(bytes, whole);
  two.feed(bytes.substr(0, cut), pieces);
  two.feed(bytes.substr(cut), pieces);
  check(whole.size() == pieces.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    check(same(whole[i], pieces[i]));
    if (whole[i].kind == velmora::InputEvent::Kind::frame) {
      check(whole[i].frame.size() == velmora::InputDecoder::kFrameLength);
      velmora::FrameKind kind;
      velmora::classify_frame(whole[i].frame, kind);
    }
  }
  return 0;
}
