#pragma once
// One 8250/16450 UART: the registers a program reads and writes at base+0..7, a one-byte
// receive register with overrun, a transmit holding register in front of the shift register,
// interrupt identification by priority, and the modem control and status lines, joined to a
// Line at the speed the divisor sets (10 bit times a byte).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/bus.h"
#include "serial/line.h"

namespace pc {
class Machine;
}

namespace pc::serial {

class Uart final : public PortDevice {
 public:
  // `irq_changed` runs whenever the interrupt output (gated by OUT2) changes.
  Uart(Machine& m, std::unique_ptr<Line> line, bool pacing, std::function<void()> irq_changed);

  // The registers at any base address that is a multiple of 8 (all four BIOS ones are).
  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  // The handler's line status and receive reads of a backlog in one call, while they could
  // go without the full register model (see in()).
  size_t receive_run(uint16_t port, uint8_t* to, size_t max) override;
  // Time has passed: moves the transmitter on, follows the modem lines, and delivers the
  // bytes due by now one at a time, running the interrupt handler after each.
  void catch_up(double now);
  // The interrupt request as it reaches the interrupt controller.
  bool irq_out() const { return irq_out_; }
  Line& line() { return *line_; }
  uint32_t speed() const;
  // A program holds the port open: DTR raised.
  bool in_use() const { return (mcr_ & 0x01) != 0; }
  // One character (10 bit times) at the divisor's speed, paced or not.
  double character_seconds() const { return character_time(); }
  // When the UART or its line next has something due (a byte, the transmitter, a poll).
  double next_event(double now) const;

 private:
  uint8_t interrupt_id() const;
  void update_irq();
  void update_modem_status();
  void update_control();
  // The transmitter moves on once its byte is shifted out.
  void step_transmitter(double now) {
    if (thr_full_ && now >= shift_end_) transmitter_done();
  }
  void transmitter_done();
  uint8_t read_slow(uint16_t reg);
  // The handler's own receive buffer read: the byte leaves, and the request line follows
  // when the handler returns.
  uint8_t handler_takes_received() {
    polled_empty_ = polled_busy_ = false;
    lsr_ &= uint8_t(~0x01);
    irq_dropped_ = true;
    return rbr_;
  }
  uint8_t read_register(uint16_t reg);
  void shift_out(uint8_t b, double now);
  void receive_due(double now);
  // Delivers the next byte if it is due and the receiver may take it. The common case, a run
  // already going from the line's queue, is handled here; the rest in receive_first.
  bool receive_one(double now) {
    if (!(mcr_ & kLoopBit) && !rx_restart_ && next_due_ <= now &&
        (!honours_rts_ || (mcr_ & kRtsBit)) && !line_->received().empty()) {
      if (!pacing_ && ((lsr_ & 0x01) || ++burst_ > kMaxBurst)) return false;
      store_received(line_->received().take());
      if (pacing_) next_due_ += character_time();
      if (!delivering_) update_irq();
      return true;
    }
    return receive_first(now);
  }
  bool receive_first(double now);
  bool receive_gate_open() const;
  void advance(double seconds);
  uint8_t take_received();
  void store_received(uint8_t b) {
    if (lsr_ & 0x01) lsr_ |= 0x02;  // the previous byte was never read: it is lost (overrun)
    rbr_ = b;
    lsr_ |= 0x01;
  }
  bool receive_queued() const;
  double run_start(double t) const;
  // One character (10 bit times) at the divisor's speed; byte_time() is 0 with pacing off.
  double character_time() const;
  double byte_time() const;
  double now() const;
  void wait_for_receiver();
  void wait_for_transmitter();
  // After a call that may change it (a poll, a byte to a modem, the control lines).
  void refresh_flow() { honours_rts_ = line_->honours_rts(); }

  static constexpr uint8_t kLoopBit = 0x10, kRtsBit = 0x02;  // in MCR
  // With pacing off, bytes handed to the program in one catch-up before the program's own
  // loop gets its turn again.
  static constexpr int kMaxBurst = 4096;

  Machine& m_;
  std::unique_ptr<Line> line_;
  bool pacing_;
  std::function<void()> irq_changed_;
  bool honours_rts_ = true;  // the line's answer, looked at before every byte

  // Registers.
  uint8_t rbr_ = 0, thr_ = 0, ier_ = 0, lcr_ = 0, mcr_ = 0, lsr_ = 0x60, msr_ = 0, scr_ = 0;
  uint16_t divisor_ = 12;
  bool thr_full_ = false;
  bool thre_pending_ = false;  // the transmitter-empty interrupt waits to be identified
  double shift_end_ = 0;       // when the shift register finishes its byte
  bool irq_out_ = false;
  bool out_dtr_ = false, out_rts_ = false;  // what the line last saw

  // Receiving: when the next byte can complete; whether the source ran dry (or was held),
  // so that the next byte starts a new run at the time it is seen; whether bytes waited
  // while RTS held them back.
  double next_due_ = 0;
  bool rx_restart_ = true;
  bool rx_held_ = false;
  // RTS last rose while a received byte would interrupt at once (received-data interrupt
  // enabled, OUT2 set, interrupts enabled): a program taking bytes, not one opening its port.
  bool rise_interrupts_ = false;
  struct LoopByte {
    uint8_t value;
    double arrival;  // when its last bit reaches the receiver
  };
  std::deque<LoopByte> loop_;  // bytes sent in loopback mode, on their way to the receiver
  bool delivering_ = false;
  bool irq_dropped_ = false;  // the handler took a byte while its request line was left up
  int burst_ = 0;             // bytes received in this catch-up (pacing off)
  // Bytes of the line's queue the handler running now may take with line status and receive
  // reads alone (the next one and the end; none while drain_next_ is null), where they
  // started, and the transmitter bits its line status reads show meanwhile.
  const uint8_t* drain_next_ = nullptr;
  const uint8_t* drain_end_ = nullptr;
  const uint8_t* drain_start_ = nullptr;
  uint8_t drain_tx_bits_ = 0;
  void start_drain(double now);
  // What the handler took goes from the line's queue; before anything else looks at it.
  void end_drain() {
    if (!drain_next_) return;
    size_t n = size_t(drain_next_ - drain_start_);
    line_->received().skip(n);
    burst_ += int(n);
    drain_next_ = drain_end_ = drain_start_ = nullptr;
  }

  // Polling detection: the last register access was a line status read that found the
  // receiver empty or the transmitter busy.
  bool polled_empty_ = false;
  bool polled_busy_ = false;
};

}  // namespace pc::serial
