#pragma once
// The Xmodem sender: 128-byte blocks with an 8-bit checksum or a CRC-16, as the receiver
// asks with NAK or "C" at the start. It runs over a small line interface, so the protocol
// is the same whether the far end is the serial port or a test's scripted receiver.
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {
class Files;
}

namespace korvel {

inline constexpr uint8_t kSoh = 1, kEot = 4, kAck = 6, kNak = 21, kCan = 24, kCrcRequest = 'C';
inline constexpr uint32_t kXmodemTimeoutTicks = 1080;  // about 59 seconds for every wait
inline constexpr int kXmodemRetries = 10;

enum XmodemResult : int16_t {
  kSentOk = 0,
  kDosFileError = 1,
  kTimeoutError = 2,
  kTooManyErrors = 3,
  kReceiverCancelled = 4,
};
std::string_view xmodem_result_text(int16_t result);

// The 8-bit sum of the bytes (1 character) and CRC-16/XMODEM, high byte first (2). Empty
// input gives an empty text.
std::string checksum(std::string_view data);
std::string crc(std::string_view data);

// One block: SOH, number AND 255, its complement, the 128 data bytes, the check.
std::string xmodem_block(int16_t number, std::string_view data128, bool crc_mode);

// What the sender needs of the line and the screen.
struct XmodemLine {
  virtual ~XmodemLine() = default;
  virtual void send(std::string_view bytes) = 0;
  virtual int read_byte() = 0;                     // -1 when nothing waits
  virtual void flush() = 0;                        // drops what waits in the receive buffer
  virtual uint32_t ticks() = 0;                    // the BIOS tick counter
  virtual void status(std::string_view text) = 0;  // the pop-up status window
};

// Sends the file `name` (looked up in `files`), showing its progress through
// `line.status`; returns an XmodemResult. The status window is closed on every ending.
int16_t xmodem_send(pc::Files& files, XmodemLine& line, std::string_view name);

}  // namespace korvel
