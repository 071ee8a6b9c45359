/*
 * Receives one file at a time as a state machine that sends nothing itself: begin, feed and tick
 * hand back the reply bytes for the caller to send. feed gathers a block and block_done judges it,
 * while tick handles silence. Every end of a running transfer goes through finish, which settles
 * the file on disk and leaves the outcome for take_outcome.
 */
#include "xmodem_receive.h"

#include <cctype>

#include "formats/xmodem_crc.h"

namespace velmora {
namespace {

constexpr char kSoh = 1, kEot = 4, kAck = 6, kNak = 21, kCan = 24;
// A block is 133 bytes: SOH, number, complement, 128 of data and a two-byte CRC.
constexpr std::size_t kBlockBytes = 3 + 128 + 2;

std::string cleaned(std::string_view s, std::size_t max) {
  std::string out;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '_') out.push_back(static_cast<char>(std::toupper(u)));
    if (out.size() == max) break;
  }
  return out;
}

}  // namespace

// "C:\pics\my cat.v1.pxl" becomes "MYCAT.V1P": the space and the second dot are dropped before the
// lengths are cut. A name of dots alone has an empty base and gives "UPLOAD.BIN".
std::string XmodemReceive::clean_name(std::string_view typed) {
  // Only the last part of a path counts, and only its first dot separates.
  std::size_t slash = typed.find_last_of("/\\:");
  if (slash != std::string_view::npos) typed = typed.substr(slash + 1);
  std::size_t dot = typed.find('.');
  std::string base = cleaned(typed.substr(0, dot), 8);
  std::string ext = dot == std::string_view::npos ? "" : cleaned(typed.substr(dot + 1), 3);
  if (base.empty()) return "UPLOAD.BIN";
  return ext.empty() ? base : base + "." + ext;
}

std::string XmodemReceive::begin(const std::filesystem::path& folder, std::string_view typed,
                                 std::uint64_t now_ms) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  name_ = clean_name(typed);
  target_ = folder / name_;
  // Data goes to a .PART file, so the final name appears only once the transfer has ended well.
  part_ = folder / (name_ + ".PART");
  file_.open(part_, std::ios::binary | std::ios::trunc);
  if (!file_) {
    outcome_ = Outcome::failed;
    return {};
  }
  active_ = true;
  started_ = false;
  block_.clear();
  expected_ = 1;
  errors_ = cancels_ = 0;
  bytes_ = 0;
  last_byte_ms_ = last_ask_ms_ = now_ms;
  return "C";
}

void XmodemReceive::finish(Outcome o) {
  active_ = false;
  outcome_ = o;
  file_.close();
  std::error_code ec;
  if (o == Outcome::received) {
    std::filesystem::rename(part_, target_, ec);
    if (ec) outcome_ = Outcome::failed;
  }
  // This tests outcome_ rather than o, so a failed rename also removes the partial file.
  if (outcome_ != Outcome::received) std::filesystem::remove(part_, ec);
}

void XmodemReceive::block_done(std::string& out) {
  auto number = static_cast<unsigned char>(block_[1]);
  auto complement = static_cast<unsigned char>(block_[2]);
  std::string_view data = std::string_view(block_).substr(3, 128);
  std::uint16_t check = static_cast<std::uint16_t>(static_cast<unsigned char>(block_[131]) << 8 |
                                                   static_cast<unsigned char>(block_[132]));
  bool good = number + complement == 255 && formats::xmodem_crc(data) == check;
  // expected_ keeps counting past 255 while the number on the line wraps: block 256 arrives as 0.
  if (good && number == (expected_ & 0xFF)) {
    file_.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!file_) {
      out += std::string(2, kCan);
      finish(Outcome::failed);
      block_.clear();
      return;
    }
    // Whole blocks are counted, so the size is a multiple of 128, with the sender's padding
    // included.
    bytes_ += data.size();
    ++expected_;
    errors_ = 0;
    out += kAck;
  } else if (good && number == ((expected_ - 1) & 0xFF)) {
    out += kAck;  // our ACK was lost: the block came again
  } else if (++errors_ >= kMaxErrors) {
    out += std::string(2, kCan);
    finish(Outcome::failed);
  } else {
    out += kNak;
  }
  block_.clear();
}

std::size_t XmodemReceive::feed(std::string_view bytes, std::uint64_t now_ms, std::string& out) {
  std::size_t used = 0;
  while (active_ && used < bytes.size()) {
    char c = bytes[used++];
    last_byte_ms_ = now_ms;
    // Inside a block every byte is data, even one equal to CAN or EOT.
    if (!block_.empty()) {
      block_ += c;
      if (block_.size() == kBlockBytes) block_done(out);
      continue;
    }
    if (c == kCan) {
      // Two CANs in a row are needed; any other byte between blocks resets the count, so one stray
      // CAN does no harm.
      if (++cancels_ >= 2) finish(Outcome::cancelled);
      continue;
    }
    cancels_ = 0;
    if (c == kSoh) {
      started_ = true;
      block_ += c;
    } else if (c == kEot) {
      out += kAck;  // before any block: an empty file
      finish(Outcome::received);
    }
    // Anything else between blocks (line noise, the sender's backspaces) is dropped.
  }
  return used;
}

std::string XmodemReceive::tick(std::uint64_t now_ms) {
  if (!active_) return {};
  if (now_ms - last_byte_ms_ >= kGiveUpMs) {
    finish(Outcome::failed);
    return std::string(2, kCan);
  }
  if (!started_ && block_.empty() && now_ms - last_ask_ms_ >= kAskEveryMs) {
    last_ask_ms_ = now_ms;
    return "C";
  }
  return {};
}

}  // namespace velmora
