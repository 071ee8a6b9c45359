// The PC Pursuit connection script against any replies of the network: the input arrives
// on COM2 a piece at a time, a piece whenever the terminal sends a command and nothing is
// left to read. The first byte picks the size of the pieces. The script must end, connected
// or disconnected, with the screen's cursor in place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/terminal_bench.h"
#include "korvel/core/pc_pursuit.h"
#include "korvel/core/screen.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

constexpr size_t kPieces[4] = {1, 2, 8, 64};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static fuzzing::TerminalBench* b = new fuzzing::TerminalBench("pursuit");
  korvel::Terminal& t = b->reset(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), kPieces[data[0] & 3]);
  t.settings.pursuit_indial = "555-0190";
  t.settings.pursuit_account = "ACCT42";
  t.settings.pursuit_password = "TIDES";
  t.settings.pursuit_target = "555-0124";
  korvel::select_text_screen(t);
  korvel::clear_screen(t);
  korvel::pursuit_connect(t);
  check(t.m.text().row() >= 1 && t.m.text().row() <= t.m.text().rows());
  return 0;
}
