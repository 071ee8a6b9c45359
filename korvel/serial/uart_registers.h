#pragma once
// 8250/16450 UART register offsets and bits, and the 8259 ports, as the driver uses them.
#include <cstdint>

namespace korvel::uart {

// Register offsets from the port's base address.
inline constexpr uint16_t kData = 0;             // RBR read, THR write; divisor low with DLAB
inline constexpr uint16_t kInterruptEnable = 1;  // IER; divisor high with DLAB
inline constexpr uint16_t kInterruptId = 2;      // IIR
inline constexpr uint16_t kLineControl = 3;      // LCR
inline constexpr uint16_t kModemControl = 4;     // MCR
inline constexpr uint16_t kLineStatus = 5;       // LSR
inline constexpr uint16_t kModemStatus = 6;      // MSR

inline constexpr uint8_t kLcrDivisorLatch = 0x80;
inline constexpr uint8_t kLcrParityOdd = 0x08;
inline constexpr uint8_t kLcrParityEven = 0x18;
inline constexpr uint8_t kLcrTwoStopBits = 0x04;
inline constexpr uint8_t kMcrDtrRtsOut2 = 0x0B;
inline constexpr uint8_t kMcrRts = 0x02;
inline constexpr uint8_t kLsrDataReady = 0x01;
inline constexpr uint8_t kLsrOverrun = 0x02;
inline constexpr uint8_t kLsrTransmitEmpty = 0x20;  // THRE
inline constexpr uint8_t kMsrCts = 0x10;
inline constexpr uint8_t kMsrCarrier = 0x80;
inline constexpr uint8_t kIerReceivedData = 0x01;
inline constexpr uint8_t kIirReceivedData = 0x04;

inline constexpr uint16_t kPicCommand = 0x20;
inline constexpr uint16_t kPicMask = 0x21;
inline constexpr uint8_t kEndOfInterrupt = 0x20;

inline constexpr uint8_t kXon = 17;
inline constexpr uint8_t kXoff = 19;

}  // namespace korvel::uart
