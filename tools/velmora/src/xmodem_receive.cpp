#include "tools/velmora/src/xmodem_receive.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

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

std::string XmodemReceive::numbered_name(const std::string& name, int n) {
  if (n <= 1) return name;
  const std::size_t dot = name.find('.');
  const std::string suffix = "-" + std::to_string(n);
  std::string base = name.substr(0, dot);
  base.resize(std::min(base.size(), 8 - std::min<std::size_t>(8, suffix.size())));
  return base + suffix + (dot == std::string::npos ? "" : name.substr(dot));
}

namespace {

// A temporary that is this upload's alone: created only where no file is, so
// two uploads of one name never write into the same one. Empty when none can
// be made.
std::filesystem::path own_temporary(const std::filesystem::path& folder, const std::string& name) {
  for (int n = 1; n <= XmodemReceive::kMaxNames; ++n) {
    std::filesystem::path p = folder / ("." + name + "." + std::to_string(n) + ".part");
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return p;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

XmodemReceive::~XmodemReceive() {
  file_.close();
  std::error_code ec;
  if (!part_.empty()) std::filesystem::remove(part_, ec);
}

std::string XmodemReceive::begin(const std::filesystem::path& folder, std::string_view typed,
                                 std::uint64_t now_ms) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  folder_ = folder;
  wanted_ = clean_name(typed);
  name_.clear();
  for (int n = 1; n <= kMaxNames && name_.empty(); ++n) {
    std::string candidate = numbered_name(wanted_, n);
    if (!std::filesystem::exists(folder / candidate, ec)) name_ = std::move(candidate);
  }
  announced_ = name_;
  if (!name_.empty()) part_ = own_temporary(folder, wanted_);
  if (part_.empty()) {
    outcome_ = Outcome::failed;
    return {};
  }
  file_.open(part_, std::ios::binary | std::ios::trunc);
  if (!file_) {
    std::filesystem::remove(part_, ec);
    part_.clear();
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

// Puts the temporary in place under the first free numbered name, never over
// a file that is there.
bool XmodemReceive::store() {
  for (int n = 1; n <= kMaxNames; ++n) {
    std::string candidate = numbered_name(wanted_, n);
    const std::filesystem::path target = folder_ / candidate;
    // A hard link is made only where no file is.
    if (::link(part_.c_str(), target.c_str()) == 0) {
      name_ = std::move(candidate);
      return true;  // finish() removes the temporary's own name
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: all uploads run on the service's one
    // thread, so nothing of this service comes between the look and the rename.
    std::error_code ec;
    if (std::filesystem::exists(target, ec) || ec) continue;
    std::filesystem::rename(part_, target, ec);
    if (ec) return false;
    part_.clear();
    name_ = std::move(candidate);
    return true;
  }
  return false;
}

void XmodemReceive::finish(Outcome o) {
  active_ = false;
  outcome_ = o;
  file_.close();  // the last of the data is written here
  if (o == Outcome::received && (file_.fail() || !store())) outcome_ = Outcome::failed;
  std::error_code ec;
  if (!part_.empty()) std::filesystem::remove(part_, ec);
  part_.clear();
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
