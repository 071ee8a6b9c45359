/*
 * Sends one file as numbered 128-byte blocks, each held until the receiver acknowledges it. The
 * receiver speaks first, and its opening byte picks the check used for the whole transfer. Blocks
 * are then read, padded, framed and sent, and an end mark closes the exchange. Port, clock and
 * status window are reached through the caller's XmodemLine, and failures it does not throw come
 * back as result codes.
 */
#include "korvel/transfer/xmodem.h"

#include <vector>

#include "formats/xmodem_crc.h"
#include "korvel/core/numbers.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace korvel {

namespace {
constexpr size_t kBlockData = 128;
constexpr char kPad = 26;
constexpr int kCancelCount = 8, kBackspaceCount = 5;

// Waits for one of the accepted replies; other bytes are dropped. -1 on a time-out.
int wait_reply(XmodemLine& line, std::string_view accepted) {
  // The start is taken once and dropped bytes do not renew it, so line noise cannot stretch the
  // wait.
  uint32_t start = line.ticks();
  for (;;) {
    int b = line.read_byte();
    if (b >= 0 && accepted.find(char(b)) != std::string_view::npos) return b;
    if (pc::ticks_between(start, line.ticks()) > kXmodemTimeoutTicks) return -1;
  }
}

std::string base_name(std::string_view name) {
  size_t slash = name.find_last_of('\\');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}
}  // namespace

std::string_view xmodem_result_text(int16_t r) {
  switch (r) {
    case kSentOk:
      return "File sent successfully";
    case kDosFileError:
      return "DOS file error";
    case kTimeoutError:
      return "Timeout error";
    case kTooManyErrors:
      return "Too many transmission errors";
    case kReceiverCancelled:
      return "Receiver cancelled transmission";
    default:
      return "";
  }
}

std::string checksum(std::string_view data) {
  if (data.empty()) return {};
  uint8_t sum = 0;
  for (char c : data) sum = uint8_t(sum + uint8_t(c));
  return std::string(1, char(sum));
}

std::string crc(std::string_view data) {
  if (data.empty()) return {};
  const uint16_t v = formats::xmodem_crc(data);
  return std::string{char(v >> 8), char(v & 0xFF)};
}

std::string xmodem_block(int16_t number, std::string_view data, bool crc_mode) {
  // Only the low byte travels: block 256 goes out as 0 with complement 255, and counting continues
  // from there.
  uint8_t n = uint8_t(number & 255);
  std::string b;
  b.reserve(3 + kBlockData + 2);
  b.push_back(char(kSoh));
  b.push_back(char(n));
  b.push_back(char(255 - n));
  b.append(data);
  b += crc_mode ? crc(data) : checksum(data);
  return b;
}

int16_t xmodem_send(pc::Files& files, XmodemLine& line, std::string_view name) {
  line.flush();
  pc::BinaryFile file;
  uint64_t size = 0;
  try {
    if (files.find(name).empty()) return kDosFileError;
    file = files.open_binary(name);
    size = file.length();
  } catch (const pc::RuntimeError&) {
    return kDosFileError;
  }
  // Rounds up: 300 bytes give 427 / 128 = 3 blocks, the last holding 44 bytes of data and 84 of
  // padding.
  int32_t blocks = int32_t((size + kBlockData - 1) / kBlockData);
  // Drops requests that arrived while the file was being opened; a later byte decides the start.
  line.flush();

  const std::string start_replies{char(kCrcRequest), char(kNak), char(kCan)};
  int reply = wait_reply(line, start_replies);
  if (reply < 0) return kTimeoutError;
  if (reply == kCan) return kReceiverCancelled;
  const bool crc_mode = reply == kCrcRequest;
  const std::string replies{char(kAck), char(kNak), char(kCan)};

  line.status(std::string("XModem ") + (crc_mode ? "CRC" : "Checksum") + " Send  |  " +
              base_name(name) + "-" + signed_number(blocks) + " Blocks");
  // Returns from here on go through this, to close the window and the file. An exception from the
  // line skips it, so the caller must close the window then.
  auto finish = [&](int16_t result) {
    line.status("");
    file.close();
    return result;
  };

  int16_t number = 1;
  uint64_t taken = 0;
  // An empty file has no block to send: the transfer goes straight to its EOT.
  bool end_of_file = size == 0;
  while (!end_of_file) {
    std::vector<uint8_t> data;
    try {
      data = file.read(taken, kBlockData);
    } catch (const pc::RuntimeError&) {
      return finish(kDosFileError);
    }
    taken += kBlockData;
    // A size of 256 ends with the second block, so no block of pure padding follows.
    if (taken >= size) end_of_file = true;
    std::string text(data.begin(), data.end());
    text.resize(kBlockData, kPad);
    std::string block = xmodem_block(number, text, crc_mode);
    int retries = 0;
    for (;;) {
      line.send(block);
      reply = wait_reply(line, replies);
      if (reply == kCan) {
        // A single CAN does not cancel. The next reply decides: another CAN ends the send, while
        // ACK or NAK counts as the answer to the block.
        reply = wait_reply(line, replies);
        if (reply == kCan) return finish(kReceiverCancelled);
      }
      if (reply < 0) return finish(kTimeoutError);
      if (reply == kAck) break;
      ++retries;  // NAK
      // Extra replies still waiting would otherwise be taken as the answer to the resent block.
      line.flush();
      line.status("Checksum Error Block " + signed_number(number));
      if (retries >= kXmodemRetries) {
        line.send(std::string(kCancelCount, char(kCan)) + std::string(kBackspaceCount, '\b'));
        return finish(kTooManyErrors);
      }
    }
    line.status("Sent Block " + signed_number(number));
    number = int16_t(number + 1);
  }

  for (int retries = 0;;) {
    line.send(std::string(1, char(kEot)));
    // Silence or CAN is treated like NAK here and repeats the end mark, so ten time-outs end as
    // too many errors.
    if (wait_reply(line, replies) == kAck) return finish(kSentOk);
    line.status("EOT Not Acknowledge");
    if (++retries >= kXmodemRetries) {
      line.send(std::string(kCancelCount, char(kCan)) + std::string(kBackspaceCount, '\b'));
      return finish(kTooManyErrors);
    }
  }
}

}  // namespace korvel
