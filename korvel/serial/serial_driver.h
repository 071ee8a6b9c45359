#pragma once
// The serial driver: an 8250/16450 UART driven through its I/O ports, received by interrupt
// into a ring buffer in DOS memory, transmitted by polling with a time-out and an optional
// RTS/CTS or XON/XOFF handshake. Reception lowers RTS at the high-water mark whatever the
// handshake (XON/XOFF also sends XOFF) and raises it again at the low-water mark. Operations
// act on the current slot and record their outcome in error_code() instead of raising errors.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pc {
class Machine;
}

namespace korvel {

// The PC's truth values, which the driver's flags and readings hold, and the terminal's
// -1/0 flags above it.
inline constexpr int16_t kTrue = -1, kFalse = 0;

struct PortBlock {
  int16_t open_flag = kFalse;  // kTrue open
  int16_t overflow_flag =
      kFalse;  // kTrue after a byte arrived while the buffer was full (or overran)
  uint16_t buffer_segment = 0;
  int16_t port_number = 0;       // 1..4 as parsed
  int16_t interrupt_vector = 0;  // 0x0B (IRQ 3) or 0x0C (IRQ 4)
  int16_t write_index = 0, read_index = 0, count = 0;
  int16_t buffer_size = 0;
  int16_t handshake_mode = 0;          // 0 none, 1 RTS/CTS, 2 XON/XOFF
  int16_t receive_throttled = kFalse;  // kTrue after the driver asked the sender to stop
  int16_t transmit_paused = kFalse;    // kTrue after an XOFF arrived
  uint16_t thr = 0, rbr = 0, ier = 0, lcr = 0, mcr = 0, lsr = 0, msr = 0, iir = 0;
  int16_t high_water = 0, low_water = 0;
  uint16_t saved_vector_offset = 0, saved_vector_segment = 0;
  std::function<void()> saved_vector;  // the handler that was installed before the open
  uint8_t saved_mask_bit = 0;          // non-zero: the IRQ was masked before the open
  uint8_t saved_ier = 0, saved_lcr = 0, saved_mcr = 0;
};

class SerialDriver {
 public:
  static constexpr int16_t kTransmitTimeoutTicks = 90;

  explicit SerialDriver(pc::Machine& m);
  ~SerialDriver();  // closes every open slot
  SerialDriver(const SerialDriver&) = delete;
  SerialDriver& operator=(const SerialDriver&) = delete;

  void open(std::string_view spec);
  void close();
  int16_t carrier();  // kTrue carrier detect on, else kFalse
  int16_t empty();    // kTrue nothing waiting, else kFalse
  int16_t count();    // bytes waiting
  std::string read(int16_t n);
  void send(std::string_view text);
  void flush();
  void select_slot(int16_t slot);
  void close_all();
  // The current slot's overflow flag (kTrue: received bytes were lost, in a full buffer or in
  // the UART), cleared by taking it so that each loss is reported once.
  int16_t take_overflow();

  int16_t error_code() const { return error_code_; }
  bool is_open() const { return block().open_flag != 0; }
  const PortBlock& port_block(int slot) const { return blocks_[size_t(slot)]; }
  int16_t current_slot() const { return slot_; }
  int32_t transmit_position() const { return transmit_position_; }
  int16_t transmit_timeout = kTransmitTimeoutTicks;  // 0 waits for ever

 private:
  PortBlock& block() { return blocks_[size_t(slot_)]; }
  const PortBlock& block() const { return blocks_[size_t(slot_)]; }
  bool probe(uint16_t base);
  int set_line_parameters(PortBlock& p, int32_t speed, char parity, int16_t data, int16_t stop);
  void interrupt(int slot);
  void receive(PortBlock& p);
  void resume_check(PortBlock& p);
  bool wait_transmitter(PortBlock& p);
  bool timed_out(uint16_t start_tick);

  pc::Machine& m_;
  std::array<PortBlock, 5> blocks_{};  // slots 1..4
  std::array<uint8_t, 5> in_use_{};    // IRQ of the open port in each slot, 0 when closed
  int16_t slot_ = 1;
  int32_t transmit_position_ = 1;  // 1-based index of the next character of a send
  std::string options_text_;
  int16_t error_code_ = 0;
  std::shared_ptr<SerialDriver*> self_;  // lets exit routines outlive the driver safely
  bool exit_routine_added_ = false;      // one routine closes every port, however often opened
};

}  // namespace korvel
