#include "korvel/serial/serial_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "korvel/serial/com_spec.h"
#include "korvel/serial/uart_registers.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace korvel {

namespace {
using pc::kBadFileMode;
using pc::kBadFileNumber;
using pc::kDeviceTimeout;
using pc::kIllegalFunctionCall;
using pc::kInputPastEnd;
using pc::kOutOfMemory;
constexpr int kMinBufferSize = 128;
constexpr int kReceiveLoopLimit = 4096;  // a UART holds a few bytes; this only guards a fault
}  // namespace

SerialDriver::SerialDriver(pc::Machine& m) : m_(m), self_(std::make_shared<SerialDriver*>(this)) {}

SerialDriver::~SerialDriver() {
  // The token goes first, so an exit callback that runs after the driver is gone finds its weak
  // pointer expired and does nothing.
  self_.reset();
  close_all();
}

void SerialDriver::select_slot(int16_t slot) {
  error_code_ = 0;
  // A bad number leaves the earlier slot selected; only the error code changes.
  if (slot < 1 || slot > 4) {
    error_code_ = kIllegalFunctionCall;
    return;
  }
  slot_ = slot;
}

// Tells a UART from an empty address by the divisor latch. With the latch on, the base register
// must hold the 0x30 written to it; with the latch off, the same address is the receive register
// and must read differently. Interrupts stay off because the registers have changed meanings
// meanwhile.
bool SerialDriver::probe(uint16_t base) {
  pc::Bus& bus = m_.bus();
  bus.cli();
  uint16_t lcr = uint16_t(base + uart::kLineControl);
  uint8_t saved_lcr = bus.in(lcr);
  bus.out(lcr, uint8_t(saved_lcr | uart::kLcrDivisorLatch));
  uint8_t saved_divisor = bus.in(base);
  bus.out(base, 0x30);
  bool ok = bus.in(base) == 0x30;
  if (ok) {
    bus.out(lcr, uint8_t(saved_lcr & ~uart::kLcrDivisorLatch));
    bus.in(base);
    ok = bus.in(base) != 0x30;  // with the latch off the register must be another one
  }
  // The latch has to be on again for the saved divisor to reach its register, and the line control
  // value goes back last because it switches the latch to its former state.
  bus.out(lcr, uint8_t(saved_lcr | uart::kLcrDivisorLatch));
  bus.out(base, saved_divisor);
  bus.out(lcr, saved_lcr);
  bus.sti();
  return ok;
}

int SerialDriver::set_line_parameters(PortBlock& p, int32_t speed, char parity, int16_t data,
                                      int16_t stop) {
  // A speed that gives no divisor the UART can hold (0, above 115200, negative: a damaged
  // setup line) is refused like any other bad field, so the terminal starts without a port
  // instead of ending on a division by zero or setting a wrapped-around speed.
  if (speed == 0) return kIllegalFunctionCall;
  // The division drops the remainder: 9600 gives 12 and 115200 gives 1. A speed of 230400 gives 0
  // and a speed of 1 gives 115200, and both are refused.
  int32_t divisor = 115200 / speed;
  if (divisor < 1 || divisor > 65535) return kIllegalFunctionCall;
  if (data < 5 || data > 8) return kIllegalFunctionCall;
  // The UART codes 5 to 8 data bits as 0 to 3.
  uint8_t bits = uint8_t(data - 5);
  uint8_t parity_bits = 0;
  if (parity == 'O')
    parity_bits = uart::kLcrParityOdd;
  else if (parity == 'E')
    parity_bits = uart::kLcrParityEven;
  else if (parity != 'N')
    return kIllegalFunctionCall;
  uint8_t stop_bits = 0;
  if (stop == 2)
    stop_bits = uart::kLcrTwoStopBits;
  else if (stop != 1)
    return kIllegalFunctionCall;
  pc::Bus& bus = m_.bus();
  uint8_t lcr = uint8_t(bits | parity_bits | stop_bits);
  bus.cli();
  // While the latch bit is set, the addresses of the transmit and interrupt enable registers hold
  // the low and high byte of the divisor. For 9600 these are 12 and 0. Writing the line control
  // value without the bit ends this and sets the format in one step.
  bus.out(p.lcr, uint8_t(lcr | uart::kLcrDivisorLatch));
  bus.out(p.thr, uint8_t(divisor & 0xFF));
  bus.out(p.ier, uint8_t((divisor >> 8) & 0xFF));
  bus.out(p.lcr, lcr);
  bus.sti();
  return 0;
}

void SerialDriver::open(std::string_view spec) {
  error_code_ = 0;
  PortBlock& p = block();
  if (p.open_flag) {
    error_code_ = kBadFileNumber;
    return;
  }
  pc::Bus& bus = m_.bus();
  bool allocated = false;
  auto fail = [&](int16_t code) {
    error_code_ = code;
    p.open_flag = kFalse;
    in_use_[size_t(slot_)] = 0;
    if (allocated) {
      bus.dos_free(p.buffer_segment);
      p.buffer_segment = 0;
    }
  };
  if (spec.empty()) return fail(kIllegalFunctionCall);

  std::array<uint16_t, 5> bases{};
  for (int i = 1; i <= 4; ++i) bases[size_t(i)] = bus.peekw(0x40, uint16_t((i - 1) * 2));
  if (bases[3] == 0) bases[3] = 0x3E8;
  if (bases[4] == 0) bases[4] = 0x2E8;

  ComSpec cs;
  cs.buffer_size = p.buffer_size;
  cs.options = options_text_;
  int parsed = parse_com_spec(spec, cs);
  p.buffer_size = cs.buffer_size;
  options_text_ = cs.options;
  if (parsed != 0) return fail(int16_t(parsed));
  p.port_number = cs.port_number;

  uint16_t base = 0;
  switch (cs.port_number) {
    case 1:
      base = bases[1];
      p.interrupt_vector = base == 0x2F8 ? 0x0B : 0x0C;
      break;
    case 2:
      base = bases[2];
      p.interrupt_vector = 0x0B;
      break;
    case 3:
      base = bases[3];
      p.interrupt_vector = 0x0C;
      break;
    case 4:
      base = bases[4];
      p.interrupt_vector = 0x0B;
      break;
    default:
      return fail(kIllegalFunctionCall);
  }
  uint8_t irq = uint8_t(p.interrupt_vector & 7);
  if (irq == in_use_[1] || irq == in_use_[2]) return fail(kBadFileNumber);
  in_use_[size_t(slot_)] = irq;
  if (base == 0 || !probe(base)) return fail(kBadFileMode);

  p.thr = p.rbr = base;
  p.ier = uint16_t(base + uart::kInterruptEnable);
  p.iir = uint16_t(base + uart::kInterruptId);
  p.lcr = uint16_t(base + uart::kLineControl);
  p.mcr = uint16_t(base + uart::kModemControl);
  p.lsr = uint16_t(base + uart::kLineStatus);
  p.msr = uint16_t(base + uart::kModemStatus);

  // Sizes above 32767 are negative here and fall back to the smallest buffer.
  if (p.buffer_size < kMinBufferSize) p.buffer_size = kMinBufferSize;
  p.buffer_segment = bus.dos_alloc(uint32_t(p.buffer_size) / 16 + 1);
  if (p.buffer_segment == 0) return fail(kOutOfMemory);
  allocated = true;
  p.high_water = int16_t(p.buffer_size - 64);
  p.low_water = 32;

  char mode = options_text_.empty() ? 0 : char(std::toupper(uint8_t(options_text_[0])));
  p.handshake_mode = (mode == 'C' || mode == 'R') ? 1 : mode == 'X' ? 2 : 0;
  p.receive_throttled = p.transmit_paused = kFalse;

  p.saved_ier = bus.in(p.ier);
  p.saved_lcr = bus.in(p.lcr);
  p.saved_mcr = bus.in(p.mcr);

  p.open_flag = kTrue;
  flush();
  int line = set_line_parameters(p, cs.speed, cs.parity, cs.data_bits, cs.stop_bits);
  if (line != 0) return fail(int16_t(line));

  int vec = p.interrupt_vector;
  p.saved_vector = bus.get_vector(vec);
  p.saved_vector_offset = bus.peekw(0, uint16_t(vec * 4));
  p.saved_vector_segment = bus.peekw(0, uint16_t(vec * 4 + 2));
  int slot = slot_;
  bus.set_vector(vec, [this, slot] { interrupt(slot); });

  bus.cli();
  bus.out(p.mcr, uart::kMcrDtrRtsOut2);
  bus.in(p.lsr);
  bus.in(p.rbr);
  uint8_t mask = bus.in(uart::kPicMask);
  uint8_t bit = uint8_t(1u << irq);
  p.saved_mask_bit = mask & bit;
  bus.out(uart::kPicMask, uint8_t(mask & ~bit));
  bus.out(p.ier, uart::kIerReceivedData);
  bus.sti();

  if (!exit_routine_added_) {
    exit_routine_added_ = true;
    std::weak_ptr<SerialDriver*> weak = self_;
    m_.at_exit([weak] {
      if (auto self = weak.lock()) (*self)->close_all();
    });
  }
  // A text cut off by a time-out on an earlier port is not resumed on this one.
  transmit_position_ = 1;
  error_code_ = 0;
}

void SerialDriver::close() {
  error_code_ = 0;
  PortBlock& p = block();
  if (!p.open_flag) return;
  pc::Bus& bus = m_.bus();
  p.open_flag = kFalse;
  in_use_[size_t(slot_)] = 0;
  bus.dos_free(p.buffer_segment);
  p.buffer_segment = 0;
  bus.cli();
  if (p.saved_mask_bit) bus.out(uart::kPicMask, uint8_t(bus.in(uart::kPicMask) | p.saved_mask_bit));
  bus.out(p.ier, p.saved_ier);
  bus.out(p.lcr, p.saved_lcr);
  bus.out(p.mcr, p.saved_mcr);
  bus.sti();
  bus.set_vector(p.interrupt_vector, std::move(p.saved_vector));
  p.saved_vector = nullptr;
}

void SerialDriver::close_all() {
  // close works on the selected slot, so the loop moves the selection and then puts it back.
  int16_t current = slot_;
  for (int16_t s = 1; s <= 4; ++s) {
    slot_ = s;
    close();
  }
  slot_ = current;
}

void SerialDriver::interrupt(int slot) {
  pc::Bus& bus = m_.bus();
  PortBlock& p = blocks_[size_t(slot)];
  bus.sti();
  if (p.open_flag) {
    uint8_t id = bus.in(p.iir);
    if ((id & 1) == 0 && (id & 7) == uart::kIirReceivedData) receive(p);
  }
  bus.cli();
  bus.out(uart::kPicCommand, uart::kEndOfInterrupt);
}

void SerialDriver::receive(PortBlock& p) {
  pc::Bus& bus = m_.bus();
  // The ring lies in conventional memory: a byte is a plain store into it. The ring's place
  // and fill stay in locals across the port reads and go back to the block however the loop
  // ends.
  uint8_t* ring = bus.ram() + pc::linear(p.buffer_segment, 0);
  const uint16_t lsr_port = p.lsr, rbr_port = p.rbr;
  const int size = p.buffer_size, high_water = p.high_water;
  const bool xon_xoff = p.handshake_mode == 2;
  struct Fill {
    PortBlock& p;
    int count, write;
    ~Fill() {
      p.count = int16_t(count);
      p.write_index = int16_t(write);
    }
  } fill{p, p.count, p.write_index};
  auto past_high_water = [&] {
    // Whatever the handshake, RTS asks the modem to hold its data (as one with RTS/CTS flow
    // control does), so a terminal busy drawing or sounding never loses a byte at any speed;
    // with XON/XOFF the far end is also told to stop.
    p.receive_throttled = kTrue;
    if (xon_xoff) bus.out(p.thr, uart::kXoff);
    bus.out(p.mcr, uint8_t(bus.in(p.mcr) & ~uart::kMcrRts));
  };
  for (int guard = 0; guard < kReceiveLoopLimit;) {
    // Bytes the loop below would store one after another, with nothing to decide between
    // them (no XON/XOFF to look for, room in the ring up to the byte that reaches the
    // high-water mark), are taken in one piece when the UART can hand them over so.
    int room = std::min({size - fill.count, high_water + 1 - fill.count, size - fill.write});
    if (!xon_xoff && room > 0) {
      if (size_t n = bus.receive_run(lsr_port, ring + fill.write, size_t(room))) {
        fill.write = fill.write + int(n) == size ? 0 : fill.write + int(n);
        fill.count += int(n);
        guard += int(n);
        if (fill.count > high_water) past_high_water();
        continue;
      }
    }
    ++guard;
    uint8_t lsr = bus.in(lsr_port);
    if (lsr & uart::kLsrOverrun) p.overflow_flag = kTrue;  // the UART lost a byte: report it too
    if (!(lsr & uart::kLsrDataReady)) break;
    uint8_t b = bus.in(rbr_port);
    if (xon_xoff) {
      if (b == uart::kXoff) {
        p.transmit_paused = kTrue;
        continue;
      }
      if (b == uart::kXon && p.transmit_paused) {
        p.transmit_paused = kFalse;
        continue;
      }
      p.transmit_paused = kFalse;
    }
    if (fill.count >= size) {
      p.overflow_flag = kTrue;
    } else {
      ring[fill.write] = b;
      fill.write = fill.write + 1 == size ? 0 : fill.write + 1;
      ++fill.count;
    }
    if (fill.count > high_water) past_high_water();
  }
}

void SerialDriver::resume_check(PortBlock& p) {
  if (!p.receive_throttled || p.count > p.low_water) return;
  pc::Bus& bus = m_.bus();
  bus.out(p.mcr, uint8_t(bus.in(p.mcr) | uart::kMcrRts));
  if (p.handshake_mode == 2) bus.out(p.thr, uart::kXon);
  p.receive_throttled = kFalse;
}

int16_t SerialDriver::take_overflow() {
  PortBlock& p = block();
  int16_t lost = p.overflow_flag;
  p.overflow_flag = kFalse;
  return lost;
}

int16_t SerialDriver::carrier() {
  PortBlock& p = block();
  if (!p.open_flag) {
    error_code_ = kBadFileNumber;
    return kFalse;
  }
  error_code_ = 0;
  return (m_.bus().in(p.msr) & uart::kMsrCarrier) ? kTrue : kFalse;
}

int16_t SerialDriver::empty() {
  PortBlock& p = block();
  if (!p.open_flag) {
    error_code_ = kBadFileNumber;
    return kTrue;
  }
  error_code_ = 0;
  return p.count == 0 ? kTrue : kFalse;
}

int16_t SerialDriver::count() {
  PortBlock& p = block();
  if (!p.open_flag) {
    error_code_ = kBadFileNumber;
    return 0;
  }
  error_code_ = 0;
  return p.count;
}

std::string SerialDriver::read(int16_t n) {
  PortBlock& p = block();
  std::string out;
  if (!p.open_flag) {
    error_code_ = kBadFileNumber;
    return out;
  }
  error_code_ = 0;
  int16_t waiting = p.count;  // one consistent snapshot; the handler only adds to it
  // An empty ring is an error even for n = 0, while n <= 0 with bytes waiting gives an empty
  // string and no error.
  if (waiting == 0) {
    error_code_ = kInputPastEnd;
    return out;
  }
  if (n <= 0) return out;
  if (n > waiting) n = waiting;
  pc::Bus& bus = m_.bus();
  out.resize(size_t(n));
  size_t done = 0;
  while (done < size_t(n)) {
    // A read across the end of the ring takes two pieces. With size 128, read index 100 and n = 50
    // these are 28 and 22 bytes, and the index ends at 22.
    int16_t piece = int16_t(std::min<int>(n - int(done), p.buffer_size - p.read_index));
    // The ring lies in conventional memory: one piece is one block copy from it.
    const uint8_t* ring = bus.ram() + pc::linear(p.buffer_segment, uint16_t(p.read_index));
    std::copy_n(ring, size_t(piece), reinterpret_cast<uint8_t*>(out.data()) + done);
    p.read_index = int16_t(p.read_index + piece == p.buffer_size ? 0 : p.read_index + piece);
    // The count drops only after the copy, because it frees the space for the handler. Interrupts
    // are off since the handler changes the same count.
    bus.cli();
    p.count = int16_t(p.count - piece);
    bus.sti();
    done += size_t(piece);
  }
  resume_check(p);
  return out;
}

void SerialDriver::flush() {
  PortBlock& p = block();
  if (!p.open_flag) {
    error_code_ = kBadFileNumber;
    return;
  }
  error_code_ = 0;
  pc::Bus& bus = m_.bus();
  bus.cli();
  p.write_index = p.read_index = p.count = 0;
  p.overflow_flag = kFalse;
  bus.sti();
  resume_check(p);
}

bool SerialDriver::timed_out(uint16_t start_tick) {
  // A time-out of 0 waits without limit; other values are in BIOS clock ticks.
  if (transmit_timeout == 0) return false;
  int elapsed = std::abs(int(m_.bus().peekw(0x40, 0x6C)) - int(start_tick));
  return elapsed >= transmit_timeout;
}

bool SerialDriver::wait_transmitter(PortBlock& p) {
  pc::Bus& bus = m_.bus();
  // One start tick serves both waits, so the time-out covers them together and not each by itself.
  uint16_t start = bus.peekw(0x40, 0x6C);
  while (!(bus.in(p.lsr) & uart::kLsrTransmitEmpty)) {
    if (timed_out(start)) return false;
    m_.poll_idle();
  }
  if (p.handshake_mode == 1) {
    while (!(bus.in(p.msr) & uart::kMsrCts)) {
      if (timed_out(start)) return false;
      m_.poll_idle();
    }
  } else {
    while (p.transmit_paused) {
      if (timed_out(start)) return false;
      // The pause ends only when receive sees a byte, so pending interrupts get a chance to run
      // before idling.
      m_.service();
      if (p.transmit_paused) m_.poll_idle();
    }
  }
  return true;
}

void SerialDriver::send(std::string_view text) {
  PortBlock& p = block();
  if (!p.open_flag) {
    error_code_ = kBadFileNumber;
    return;
  }
  error_code_ = 0;
  if (text.empty()) return;
  // transmit_position_ is the 1-based place of the next character and survives a time-out, so
  // sending the same text again resumes it. If "HELLO" stopped after two characters, the position
  // is 3 and the next call sends "LLO". A text shorter than the position cannot be the same one
  // and starts from its beginning.
  if (int32_t(text.size()) < transmit_position_) transmit_position_ = 1;
  for (size_t i = size_t(transmit_position_ - 1); i < text.size(); ++i) {
    if (!wait_transmitter(p)) {
      error_code_ = kDeviceTimeout;
      return;
    }
    m_.bus().out(p.thr, uint8_t(text[i]));
    ++transmit_position_;
  }
  transmit_position_ = 1;
}

}  // namespace korvel
