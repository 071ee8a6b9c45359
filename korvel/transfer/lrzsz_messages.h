#pragma once
// Reads what lrzsz's programs write on their standard error while they work (with -vv):
// the file they are at ("Sending: NAME", "Receiving: NAME"), the bytes sent so far
// ("Bytes Sent: N/ M"), and the complaints that mean a block had to be sent again.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

struct LrzszProgress {
  std::string file;    // the file being sent or received now (as the program names it)
  int files = 0;       // files begun so far
  int64_t bytes = -1;  // bytes of the current file done, when the program says
  int64_t total = -1;  // its size, when the program says
  int errors = 0;      // retries, bad blocks, time-outs
  std::string last;    // the last complete message line
};

class LrzszMessages {
 public:
  // Takes the next piece of the program's messages and updates `p`.
  void feed(std::string_view text, LrzszProgress& p);

 private:
  void line(std::string_view l, LrzszProgress& p);
  std::string partial_;
};

}  // namespace korvel
