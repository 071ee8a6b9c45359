#include "serial/uart.h"

#include <algorithm>

#include "platform/machine.h"

namespace pc::serial {
namespace {

constexpr uint8_t kLsrDr = 0x01, kLsrOe = 0x02, kLsrPe = 0x04, kLsrFe = 0x08, kLsrBi = 0x10,
                  kLsrThre = 0x20, kLsrTemt = 0x40;
constexpr uint8_t kLsrErrors = kLsrOe | kLsrPe | kLsrFe | kLsrBi;
constexpr uint8_t kMcrDtr = 0x01, kMcrRts = 0x02, kMcrOut1 = 0x04, kMcrOut2 = 0x08, kMcrLoop = 0x10;
constexpr uint8_t kIerRx = 0x01, kIerThre = 0x02, kIerLine = 0x04, kIerModem = 0x08;
constexpr uint8_t kLcrDlab = 0x80;
constexpr uint32_t kClock = 115200;  // the UART's input clock divided by 16

}  // namespace

Uart::Uart(Machine& m, std::unique_ptr<Line> line, bool pacing, std::function<void()> irq_changed)
    : m_(m), line_(std::move(line)), pacing_(pacing), irq_changed_(std::move(irq_changed)) {
  line_->set_speed(speed());
  line_->set_control(false, false, now());
  refresh_flow();
  update_modem_status();
  msr_ &= 0xF0;  // no changes to report at power-on
}

double Uart::now() const {
  return m_.clock().now();
}

uint32_t Uart::speed() const {
  return kClock / (divisor_ ? divisor_ : 65536u);
}

double Uart::character_time() const {
  return 10.0 * (divisor_ ? divisor_ : 65536u) / double(kClock);
}

double Uart::byte_time() const {
  return pacing_ ? character_time() : 0.0;
}

uint8_t Uart::interrupt_id() const {
  if ((ier_ & kIerLine) && (lsr_ & kLsrErrors)) return 0x06;
  if ((ier_ & kIerRx) && (lsr_ & kLsrDr)) return 0x04;
  if ((ier_ & kIerThre) && thre_pending_) return 0x02;
  if ((ier_ & kIerModem) && (msr_ & 0x0F)) return 0x00;
  return 0x01;
}

void Uart::update_irq() {
  // OUT2 gates the interrupt onto the bus; in loopback mode the outputs are disconnected.
  bool level = interrupt_id() != 0x01 && (mcr_ & kMcrOut2) && !(mcr_ & kMcrLoop);
  if (level == irq_out_) return;
  irq_out_ = level;
  if (irq_changed_) irq_changed_();
}

void Uart::update_control() {
  bool loop = mcr_ & kMcrLoop;
  bool dtr = !loop && (mcr_ & kMcrDtr);
  bool rts = !loop && (mcr_ & kMcrRts);
  if (dtr == out_dtr_ && rts == out_rts_) return;
  out_dtr_ = dtr;
  out_rts_ = rts;
  line_->set_control(dtr, rts, now());
  refresh_flow();
}

void Uart::update_modem_status() {
  LineStatus in;
  if (mcr_ & kMcrLoop) {
    in.cts = mcr_ & kMcrRts;
    in.dsr = mcr_ & kMcrDtr;
    in.ri = mcr_ & kMcrOut1;
    in.dcd = mcr_ & kMcrOut2;
  } else {
    in = line_->status();
  }
  uint8_t upper =
      uint8_t((in.cts ? 0x10 : 0) | (in.dsr ? 0x20 : 0) | (in.ri ? 0x40 : 0) | (in.dcd ? 0x80 : 0));
  uint8_t changed = upper ^ (msr_ & 0xF0);
  uint8_t delta = msr_ & 0x0F;
  if (changed & 0x10) delta |= 0x01;
  if (changed & 0x20) delta |= 0x02;
  if ((changed & 0x40) && !(upper & 0x40)) delta |= 0x04;  // trailing edge of ring
  if (changed & 0x80) delta |= 0x08;
  msr_ = upper | delta;
}

void Uart::shift_out(uint8_t b, double start) {
  shift_end_ = start + byte_time();
  if (mcr_ & kMcrLoop)
    loop_.push_back(LoopByte{b, shift_end_});
  else {
    line_->write(b, start);
    refresh_flow();
  }
}

void Uart::transmitter_done() {
  thr_full_ = false;
  shift_out(thr_, shift_end_);
  thre_pending_ = true;
  update_irq();
}

bool Uart::receive_gate_open() const {
  // A far end with hardware flow control holds its data while RTS is low.
  return (mcr_ & kMcrLoop) || !honours_rts_ || (mcr_ & kMcrRts);
}

uint8_t Uart::take_received() {
  lsr_ &= uint8_t(~kLsrDr);
  if (delivering_)
    irq_dropped_ = true;  // the handler's own turn: the line follows when it returns
  else
    update_irq();
  return rbr_;
}

bool Uart::receive_queued() const {
  return (mcr_ & kMcrLoop) ? !loop_.empty() : line_->available() > 0;
}

double Uart::run_start(double t) const {
  // A far end holding its data for a low RTS starts sending when RTS rises: its first byte
  // completes one character time later, like any other, and never at the moment of the
  // rise (a driver clears the receiver right after raising RTS when it opens the port).
  // Without pacing that wait is kept only for a rise the received byte could not interrupt
  // at once; otherwise the handler takes the byte as soon as it is there, and the backlog
  // goes on at once.
  return rx_held_ && (pacing_ || !rise_interrupts_) ? t + character_time() : t;
}

bool Uart::receive_first(double t) {
  // Checked before every byte: a handler that lowers RTS stops the far end at once.
  bool loop = mcr_ & kMcrLoop;
  bool gate = receive_gate_open();
  if (!gate && receive_queued()) rx_held_ = true;
  bool have = gate && receive_queued();
  if (!have) {
    rx_restart_ = true;
    return false;
  }
  if (rx_restart_) {
    // The source was dry or held: this byte starts a new run when it is seen.
    next_due_ = std::max(next_due_, run_start(t));
    rx_restart_ = false;
    rx_held_ = false;
  }
  if (loop) next_due_ = std::max(next_due_, loop_.front().arrival);
  if (next_due_ > t) return false;
  if (!pacing_ && ((lsr_ & kLsrDr) || ++burst_ > kMaxBurst)) return false;
  uint8_t b = 0;
  if (loop) {
    b = loop_.front().value;
    loop_.pop_front();
  } else {
    b = line_->received().take();
  }
  store_received(b);
  next_due_ += byte_time();
  if (!delivering_) update_irq();
  return true;
}

void Uart::receive_due(double t) {
  burst_ = 0;
  while (receive_one(t)) {
    // The handler runs now, before the next byte can arrive. While it takes bytes one after
    // another the request line is left up; when it returns the line shows what is left, and
    // a byte it left unread raises it afresh (a new edge), as taking and receiving would.
    delivering_ = true;
    irq_dropped_ = false;
    start_drain(t);
    m_.bus().deliver_interrupts();
    end_drain();
    delivering_ = false;
    if (irq_dropped_ && irq_out_ && (lsr_ & kLsrDr)) {
      irq_out_ = false;
      if (irq_changed_) irq_changed_();
    }
    update_irq();
  }
}

void Uart::start_drain(double t) {
  // With pacing off, a byte just received, the receiver fed from the line and open to it,
  // no divisor latch, no byte in THR and no error to report, the handler's line status and
  // receive reads can hand over the bytes waiting (up to the burst's limit) without looking
  // at anything else, until it writes a register.
  end_drain();
  if (pacing_ || (mcr_ & kMcrLoop) || !receive_gate_open() || (lcr_ & kLcrDlab) || thr_full_ ||
      (lsr_ & kLsrErrors) || burst_ >= kMaxBurst)
    return;
  ReceiveQueue& q = line_->received();
  drain_start_ = drain_next_ = q.front();
  drain_end_ = drain_start_ + std::min(q.size(), size_t(kMaxBurst - burst_));
  drain_tx_bits_ = uint8_t(kLsrThre | (t >= shift_end_ ? kLsrTemt : 0));
}

double Uart::next_event(double t) const {
  double e = line_->next_event(t);
  if (thr_full_) e = std::min(e, shift_end_);
  if (mcr_ & kMcrLoop) {
    if (!loop_.empty()) e = std::min(e, loop_.front().arrival);
  } else if (receive_gate_open() && receive_queued()) {
    e = std::min(e, rx_restart_ ? run_start(t) : next_due_);
  }
  return e;
}

void Uart::catch_up(double t) {
  line_->poll(t);
  refresh_flow();
  step_transmitter(t);
  update_modem_status();
  update_irq();
  receive_due(t);
}

void Uart::advance(double seconds) {
  if (seconds <= 0) return;
  if (m_.clock().is_virtual())
    m_.clock().advance_virtual(seconds);
  else if (seconds >= 0.0005)
    m_.idle(seconds);
  // Shorter waits on the real clock: the program's own polling passes the time.
}

void Uart::wait_for_receiver() {
  // The program polls the line status for received data and finds none again.
  if (delivering_) return;
  if (!receive_gate_open() || !receive_queued()) {
    m_.poll_idle();
    return;
  }
  double t = now();
  double due = rx_restart_ ? run_start(t) : next_due_;
  if (mcr_ & kMcrLoop) due = std::max(due, loop_.front().arrival);
  if (due <= t) return;  // the next service point hands it over
  advance(std::min(due - t, 0.001));
}

void Uart::wait_for_transmitter() {
  // The program polls for the transmitter to empty and finds it busy again.
  if (delivering_) return;
  double t = now();
  advance(std::min(shift_end_ - t, 0.005));
  step_transmitter(now());
}

uint8_t Uart::in(uint16_t reg) {
  // The interrupt handler's loop with pacing off, reading the line status and the received
  // byte in turn while the transmitter is idle and no error waits: kept short, as it runs
  // twice for every byte of a backlog. Everything else takes the full register model.
  if (drain_next_) {
    // Nothing that decides the next byte's arrival has changed since the handler started
    // (a register write ends this; reads of the other registers change none of it): the
    // next byte is there once this one is taken.
    if ((reg & 7) == 5) {
      if (!(lsr_ & kLsrDr)) {
        if (drain_next_ == drain_end_) return read_slow(reg);
        rbr_ = *drain_next_++;
        lsr_ |= kLsrDr;
      }
      polled_empty_ = polled_busy_ = false;
      return uint8_t((lsr_ & ~(kLsrThre | kLsrTemt)) | drain_tx_bits_);
    }
    if ((reg & 7) == 0) return handler_takes_received();
  }
  return read_slow(reg);
}

size_t Uart::receive_run(uint16_t reg, uint8_t* to, size_t max) {
  // What line status reads (each showing data ready and no error) and receive reads in turn
  // would take: the byte in RBR, then the waiting ones, the last of them left in RBR.
  if ((reg & 7) != 5 || !drain_next_ || max == 0) return 0;
  size_t n = 0;
  if (lsr_ & kLsrDr) to[n++] = rbr_;
  size_t more = std::min(max - n, size_t(drain_end_ - drain_next_));
  if (more > 0) {
    std::copy_n(drain_next_, more, to + n);
    drain_next_ += more;
    rbr_ = drain_next_[-1];
    n += more;
  }
  if (n > 0) handler_takes_received();
  return n;
}

[[gnu::noinline]] uint8_t Uart::read_slow(uint16_t reg) {
  if ((reg & 7) == 5) end_drain();  // the full line status read takes bytes from the queue
  if (delivering_ && !pacing_ && !(lcr_ & kLcrDlab) && !thr_full_ && !(lsr_ & kLsrErrors)) {
    if ((reg & 7) == 5) {
      double t = m_.slice_time();
      if (!(lsr_ & kLsrDr)) receive_one(t);
      polled_busy_ = false;
      polled_empty_ = !(lsr_ & kLsrDr);
      return uint8_t((lsr_ & ~kLsrTemt) | kLsrThre | (t >= shift_end_ ? kLsrTemt : 0));
    }
    if ((reg & 7) == 0) return handler_takes_received();
  }
  return read_register(reg);
}

[[gnu::noinline]] uint8_t Uart::read_register(uint16_t reg) {
  bool was_empty = polled_empty_, was_busy = polled_busy_;
  polled_empty_ = polled_busy_ = false;
  switch (reg & 7) {
    case 0:
      if (lcr_ & kLcrDlab) return uint8_t(divisor_);
      return take_received();
    case 1:
      if (lcr_ & kLcrDlab) return uint8_t(divisor_ >> 8);
      return ier_;
    case 2: {
      uint8_t id = interrupt_id();
      if (id == 0x02) {  // identifying the transmitter interrupt clears it
        thre_pending_ = false;
        update_irq();
      }
      return id;
    }
    case 3:
      return lcr_;
    case 4:
      return mcr_;
    case 5: {
      // The time of this service slice: the bus caught the machine up just before.
      double t = m_.slice_time();
      step_transmitter(t);
      // With pacing off the next byte is there as soon as the handler has taken this one,
      // so a handler that loops on the line status takes a backlog in one interrupt.
      if (delivering_ && !pacing_ && !(lsr_ & kLsrDr)) receive_one(t);
      uint8_t v = lsr_ & uint8_t(~(kLsrThre | kLsrTemt));
      if (!thr_full_) v |= kLsrThre;
      if (!thr_full_ && t >= shift_end_) v |= kLsrTemt;
      if (lsr_ & kLsrErrors) {  // reading the status clears the errors and their interrupt
        lsr_ &= uint8_t(~kLsrErrors);
        update_irq();
      }
      if (!(v & kLsrDr)) {
        if (was_empty) wait_for_receiver();
        polled_empty_ = true;
      }
      if (!(v & kLsrThre)) {
        if (was_busy) wait_for_transmitter();
        polled_busy_ = true;
      }
      return v;
    }
    case 6: {
      update_modem_status();
      uint8_t v = msr_;
      msr_ &= 0xF0;
      update_irq();
      return v;
    }
    default:
      return scr_;
  }
}

void Uart::out(uint16_t reg, uint8_t v) {
  end_drain();
  polled_empty_ = polled_busy_ = false;
  switch (reg & 7) {
    case 0: {
      if (lcr_ & kLcrDlab) {
        divisor_ = uint16_t((divisor_ & 0xFF00) | v);
        line_->set_speed(speed());
        return;
      }
      double t = now();
      thre_pending_ = false;
      step_transmitter(t);
      if (!thr_full_ && t >= shift_end_) {
        // The shift register is free: the byte moves on at once and THR is empty again.
        shift_out(v, t);
        thre_pending_ = true;
      } else {
        thr_ = v;  // a byte still waiting here is overwritten, as on the chip
        thr_full_ = true;
      }
      update_irq();
      return;
    }
    case 1: {
      if (lcr_ & kLcrDlab) {
        divisor_ = uint16_t((divisor_ & 0x00FF) | (v << 8));
        line_->set_speed(speed());
        return;
      }
      uint8_t old = ier_;
      ier_ = v & 0x0F;
      // Enabling the transmitter interrupt while THR is empty raises it at once.
      if (!(old & kIerThre) && (ier_ & kIerThre) && !thr_full_) thre_pending_ = true;
      update_irq();
      return;
    }
    case 2:  // no FIFO control on the 16450
      return;
    case 3:
      lcr_ = v;
      return;
    case 4:
      if ((v ^ mcr_) & kMcrLoop) {  // the receiver changes its source
        loop_.clear();
        rx_restart_ = true;
      }
      if ((v & kMcrRts) && !(mcr_ & kMcrRts))
        rise_interrupts_ =
            (ier_ & kIerRx) && (v & kMcrOut2) && !(v & kMcrLoop) && m_.bus().interrupts_enabled();
      mcr_ = v & 0x1F;
      update_control();
      update_modem_status();
      update_irq();
      return;
    case 5:
    case 6:  // factory test registers: writes do nothing here
      return;
    default:
      scr_ = v;
      return;
  }
}

}  // namespace pc::serial
