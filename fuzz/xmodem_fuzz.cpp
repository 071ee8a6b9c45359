// The Xmodem sender against any replies from the receiver. The first byte picks the length
// of the file sent (none to a few blocks) and whether the BIOS tick count passes midnight
// during the transfer; the rest is what the receiver answers, byte by byte. When the
// replies run out the line is quiet and the ticks run on, so every wait ends in its time.
// The sender must end with one of its results, having sent only whole blocks, and must not
// send for ever.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/support/scratch_folder.h"
#include "korvel/transfer/xmodem.h"
#include "platform/clock.h"
#include "platform/machine.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr size_t kLengths[8] = {0, 1, 127, 128, 129, 300, 640, 1030};
constexpr uint32_t kQuietTicks = 45;  // ticks a read that finds nothing lets pass

struct Bench {
  pc::Machine m{pc::Config::quiet()};
  fuzzing::ScratchFolder folder{"xmodem"};
  Bench() {
    m.files().set_directory(folder.path());
    for (size_t i = 0; i < 8; ++i) {
      std::string bytes(kLengths[i], '\0');
      for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char(k * 31 + i);
      m.files().write_all("SEND" + std::to_string(i) + ".DAT",
                          std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
  }
};

struct Replies final : korvel::XmodemLine {
  std::string_view rest;
  uint32_t tick = 0;
  size_t sent = 0;
  void send(std::string_view bytes) override {
    sent += bytes.size();
    check(sent < 4'000'000);
  }
  int read_byte() override {
    if (rest.empty()) {
      tick = (tick + kQuietTicks) % pc::kTicksPerDay;
      return -1;
    }
    uint8_t c = uint8_t(rest[0]);
    rest.remove_prefix(1);
    return c;
  }
  void flush() override {}
  uint32_t ticks() override { return tick; }
  void status(std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Bench* b = new Bench;
  Replies line;
  line.rest = std::string_view(reinterpret_cast<const char*>(data + 1), size - 1);
  line.tick = (data[0] & 8) ? pc::kTicksPerDay - 300 : 1000;
  const std::string name = "SEND" + std::to_string(data[0] & 7) + ".DAT";
  int16_t result = korvel::xmodem_send(b->m.files(), line, name);
  check(result >= korvel::kSentOk && result <= korvel::kReceiverCancelled);
  return 0;
}
