// The service's Xmodem receiver for uploads from the Warehall: asks for CRC
// blocks with "C" until the sender starts, checks and acknowledges each
// block, and keeps the file in the data folder's uploads/ under a cleaned-up
// name that cannot reach outside it. Every upload is written to a temporary
// of its own and never replaces a file already there: when its name is taken
// it is kept under the next free one (NAME-2.EXT, NAME-3.EXT, ...).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace velmora {

class XmodemReceive {
 public:
  enum class Outcome { none, received, cancelled, failed };
  static constexpr std::uint64_t kAskEveryMs = 3000;
  static constexpr std::uint64_t kGiveUpMs = 60000;
  static constexpr int kMaxErrors = 10;
  static constexpr int kMaxNames = 999;  // NAME.EXT, NAME-2.EXT, ... NAME-999.EXT

  XmodemReceive() = default;
  XmodemReceive(const XmodemReceive&) = delete;
  XmodemReceive& operator=(const XmodemReceive&) = delete;
  ~XmodemReceive();  // an upload cut short leaves no temporary behind

  // A DOS-style name made of letters, digits, "-" and "_" (8.3 at most, upper
  // case); "UPLOAD.BIN" when nothing is left of what was typed.
  static std::string clean_name(std::string_view typed);

  // The `n`th name for `name` (n from 1): the name itself, then NAME-n.EXT
  // with NAME shortened to keep the 8.3 form.
  static std::string numbered_name(const std::string& name, int n);

  // Starts a transfer into `folder`/clean_name(typed), or the first free
  // numbered name; the "C" to send.
  std::string begin(const std::filesystem::path& folder, std::string_view typed,
                    std::uint64_t now_ms);
  bool active() const { return active_; }
  // Takes bytes of the transfer; returns how many it used (the rest came
  // after the end) and appends the replies to `out`.
  std::size_t feed(std::string_view bytes, std::uint64_t now_ms, std::string& out);
  // "C" again while the sender has not started; gives up after kGiveUpMs of
  // silence.
  std::string tick(std::uint64_t now_ms);

  Outcome take_outcome() {
    Outcome o = outcome_;
    outcome_ = Outcome::none;
    return o;
  }
  // The name the file is kept under: the first free one when the transfer
  // began, the one it was stored as once received (another upload may have
  // taken the first meanwhile).
  const std::string& name() const { return name_; }
  const std::string& announced() const { return announced_; }  // name() when it began
  std::uintmax_t bytes() const { return bytes_; }

 private:
  void finish(Outcome o);
  bool store();
  void block_done(std::string& out);

  bool active_ = false;
  bool started_ = false;  // the first block has come
  Outcome outcome_ = Outcome::none;
  std::filesystem::path folder_, part_;
  std::ofstream file_;
  std::string wanted_;  // clean_name() of what was typed
  std::string name_, announced_;
  std::string block_;  // bytes of the block being read, SOH included
  int expected_ = 1;   // next block number, modulo 256
  int errors_ = 0;
  int cancels_ = 0;
  std::uintmax_t bytes_ = 0;
  std::uint64_t last_byte_ms_ = 0, last_ask_ms_ = 0;
};

}  // namespace velmora
