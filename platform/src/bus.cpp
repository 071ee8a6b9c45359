#include "platform/bus.h"

#include <algorithm>
#include <exception>

#include "platform/machine.h"

namespace pc {
namespace {
constexpr uint32_t kRamTop = 0xA0000;           // conventional memory ends at A000:0000
constexpr uint16_t kFirstFreeSegment = 0x1800;  // DOS, drivers and the program below this
constexpr uint16_t kMemTopSegment = 0xA000;
}  // namespace

Bus::Bus(Machine& m) : m_(m), ram_(kRamTop, 0), port_map_(0x10000, &unclaimed_) {
  claim_ports(0x20, 0x21, pic_ports_);
  claim_ports(0xA0, 0xA1, pic_ports_);
  // The BIOS points the hardware interrupt vectors at a handler that only acknowledges.
  for (int irq = 0; irq < 16; ++irq) {
    int vec = irq < 8 ? 8 + irq : 0x70 + irq - 8;
    set_vector(vec, [this, irq] {
      if (irq >= 8) out(0xA0, 0x20);
      out(0x20, 0x20);
    });
  }
  pokew(0x40, 0x63, 0x3D4);  // colour CRT controller
}

void Bus::claim_ports(uint16_t first, uint16_t last, PortDevice& device) {
  for (uint32_t p = first; p <= last; ++p) port_map_[p] = &device;
}

void Bus::release_ports(uint16_t first, uint16_t last, const PortDevice& device) {
  for (uint32_t p = first; p <= last; ++p)
    if (port_map_[p] == &device) port_map_[p] = &unclaimed_;
}

Bus::Mapping Bus::map_ports(uint16_t first, uint16_t last, PortDevice& device) {
  claim_ports(first, last, device);
  return Mapping([this, first, last, &device] { release_ports(first, last, device); });
}

Bus::Mapping Bus::map_ports(uint16_t first, uint16_t last, PortIn in, PortOut out) {
  auto f = std::make_shared<FunctionPorts>();
  f->in_fn = std::move(in);
  f->out_fn = std::move(out);
  claim_ports(first, last, *f);
  // The functions live as long as the mapping.
  return Mapping([this, first, last, f] { release_ports(first, last, *f); });
}

void Bus::unmap_ports(uint16_t first, uint16_t last) {
  for (uint32_t p = first; p <= last; ++p) port_map_[p] = &unclaimed_;
}

void Bus::service_point() {
  m_.service();
}

Bus::Mapping Bus::map_memory(uint32_t first, uint32_t last, MemRead rd, MemWrite wr) {
  const uint64_t claim = next_claim_++;
  mem_.insert(mem_.begin(), MemRange{first, last, claim, std::move(rd), std::move(wr)});
  return Mapping([this, claim] {
    std::erase_if(mem_, [claim](const MemRange& r) { return r.claim == claim; });
  });
}

void Bus::unmap_memory(uint32_t first, uint32_t last) {
  std::vector<MemRange> kept;
  for (MemRange& r : mem_) {
    if (r.last < first || r.first > last) {
      kept.push_back(std::move(r));
      continue;
    }
    // What lies outside first..last stays claimed.
    if (r.first < first) kept.push_back(MemRange{r.first, first - 1, r.claim, r.rd, r.wr});
    if (r.last > last) kept.push_back(MemRange{last + 1, r.last, r.claim, r.rd, r.wr});
  }
  mem_ = std::move(kept);
}

const Bus::MemRange* Bus::find_mem(uint32_t addr) const {
  for (const auto& r : mem_)
    if (addr >= r.first && addr <= r.last) return &r;
  return nullptr;
}

uint8_t Bus::peek(uint16_t seg, uint16_t off) {
  uint32_t a = linear(seg, off) & 0xFFFFF;
  if (a >= 0x46C && a <= 0x470) {
    uint32_t t = m_.clock().ticks();
    if (a == 0x470) return 0;
    return uint8_t(t >> (8 * (a - 0x46C)));
  }
  if (a < kRamTop) return ram_[a];
  if (const MemRange* r = find_mem(a)) return r->rd ? r->rd(a) : 0xFF;
  return 0xFF;
}

void Bus::poke(uint16_t seg, uint16_t off, uint8_t v) {
  uint32_t a = linear(seg, off) & 0xFFFFF;
  if (a < kRamTop) {
    ram_[a] = v;
    return;
  }
  if (const MemRange* r = find_mem(a))
    if (r->wr) r->wr(a, v);
}

uint16_t Bus::peekw(uint16_t seg, uint16_t off) {
  return uint16_t(peek(seg, off) | (peek(seg, uint16_t(off + 1)) << 8));
}

void Bus::pokew(uint16_t seg, uint16_t off, uint16_t v) {
  poke(seg, off, uint8_t(v));
  poke(seg, uint16_t(off + 1), uint8_t(v >> 8));
}

uint16_t Bus::dos_alloc(uint32_t paragraphs) {
  if (paragraphs == 0) return 0;
  std::sort(blocks_.begin(), blocks_.end(),
            [](const Block& a, const Block& b) { return a.seg < b.seg; });
  uint32_t cur = kFirstFreeSegment;
  for (const Block& b : blocks_) {
    if (b.seg - cur >= paragraphs) break;
    cur = b.seg + b.paragraphs;
  }
  if (cur + paragraphs > kMemTopSegment) return 0;
  blocks_.push_back(Block{uint16_t(cur), paragraphs});
  std::fill_n(ram_.begin() + linear(uint16_t(cur), 0), paragraphs * 16, uint8_t(0));
  return uint16_t(cur);
}

bool Bus::dos_free(uint16_t segment) {
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [&](const Block& b) { return b.seg == segment; });
  if (it == blocks_.end()) return false;
  blocks_.erase(it);
  return true;
}

uint32_t Bus::dos_largest_free() const {
  std::vector<Block> sorted = blocks_;
  std::sort(sorted.begin(), sorted.end(),
            [](const Block& a, const Block& b) { return a.seg < b.seg; });
  uint32_t cur = kFirstFreeSegment, best = 0;
  for (const Block& b : sorted) {
    best = std::max(best, uint32_t(b.seg) - cur);
    cur = b.seg + b.paragraphs;
  }
  return std::max(best, uint32_t(kMemTopSegment) - cur);
}

Bus::Handler Bus::get_vector(int n) const {
  return vectors_[n & 0xFF];
}

void Bus::set_vector(int n, Handler h) {
  n &= 0xFF;
  vectors_[n] = std::move(h);
  // The vector table shows a far address: a distinct offset per vector, segment 0 when empty.
  uint16_t off = vectors_[n] ? uint16_t(0x100 + n * 4) : 0;
  uint16_t seg = vectors_[n] ? uint16_t(0xF000) : 0;
  ram_[n * 4] = uint8_t(off);
  ram_[n * 4 + 1] = uint8_t(off >> 8);
  ram_[n * 4 + 2] = uint8_t(seg);
  ram_[n * 4 + 3] = uint8_t(seg >> 8);
}

bool Bus::vector_present(int n) const {
  return bool(vectors_[n & 0xFF]);
}

void Bus::set_irq(int irq, bool level) {
  int chip = irq >> 3;
  uint8_t bit = uint8_t(1u << (irq & 7));
  // The PC's controller is edge-triggered: a rising line requests, a falling one is forgotten
  // only if it was not yet taken.
  bool was = line_[chip] & bit;
  if (level) {
    line_[chip] |= bit;
    if (!was) irr_[chip] |= bit;
  } else {
    line_[chip] &= uint8_t(~bit);
    irr_[chip] &= uint8_t(~bit);
  }
}

namespace {

// The AT's fixed priorities, highest first: IRQ 8-15 come in through the master's input 2,
// the cascade, so they rank where IRQ 2 does, between IRQ 1 and IRQ 3.
constexpr std::array<int, 16> kPriorityOrder = {0,  1,  2,  8, 9, 10, 11, 12,
                                                13, 14, 15, 3, 4, 5,  6,  7};

// Marks a delivery in progress for as long as it runs, however it ends.
struct Delivering {
  bool& flag;
  explicit Delivering(bool& f) : flag(f) { flag = true; }
  ~Delivering() { flag = false; }
  Delivering(const Delivering&) = delete;
  Delivering& operator=(const Delivering&) = delete;
};

// One handler's run as the CPU makes it: entered with interrupts disabled, which its IRET
// enables again. A handler left by an exception returns through here too, but never reached
// its end-of-interrupt: its in-service bits are cleared, or its line and every line below it
// would stay held off for good.
class HandlerFrame {
 public:
  HandlerFrame(bool& interrupts, std::array<uint8_t, 2>& isr, int irq)
      : interrupts_(interrupts), isr_(isr), irq_(irq), exceptions_(std::uncaught_exceptions()) {
    interrupts_ = false;
  }
  ~HandlerFrame() {
    if (std::uncaught_exceptions() > exceptions_) {
      isr_[size_t(irq_ >> 3)] &= uint8_t(~(1u << (irq_ & 7)));
      if (irq_ >= 8 && isr_[1] == 0) isr_[0] &= uint8_t(~0x04);
    }
    interrupts_ = true;
  }
  HandlerFrame(const HandlerFrame&) = delete;
  HandlerFrame& operator=(const HandlerFrame&) = delete;

 private:
  bool& interrupts_;
  std::array<uint8_t, 2>& isr_;
  int irq_;
  int exceptions_;
};

}  // namespace

void Bus::deliver_interrupts() {
  if (!if_ || delivering_) return;
  // Nothing unmasked is requested (the common case at a service point): no source to scan.
  if (!((irr_[0] & ~imr_[0]) | (irr_[1] & ~imr_[1]))) return;
  Delivering delivering(delivering_);
  for (int guard = 0; guard < 1024; ++guard) {
    int found = -1;
    for (int irq : kPriorityOrder) {
      int chip = irq >> 3;
      uint8_t bit = uint8_t(1u << (irq & 7));
      // An in-service interrupt of the same or a higher priority holds this one off; the
      // slave's lines also need the cascade unmasked and free.
      if (isr_[chip] & (bit | (bit - 1))) continue;
      if (chip == 1 && ((imr_[0] & 0x04) || (isr_[0] & 0x07))) continue;
      if ((irr_[chip] & bit) && !(imr_[chip] & bit)) {
        found = irq;
        break;
      }
    }
    if (found < 0) break;
    int chip = found >> 3;
    uint8_t bit = uint8_t(1u << (found & 7));
    irr_[chip] &= uint8_t(~bit);
    isr_[chip] |= bit;
    if (chip == 1) isr_[0] |= 0x04;
    int vec = found < 8 ? 8 + found : 0x70 + found - 8;
    HandlerFrame frame(if_, isr_, found);
    if (vectors_[vec]) vectors_[vec]();
  }
}

uint8_t Bus::pic_in(uint16_t port) {
  int chip = port >= 0xA0 ? 1 : 0;
  if (port & 1) return imr_[chip];
  return (ocw3_[chip] & 3) == 3 ? isr_[chip] : irr_[chip];
}

void Bus::pic_out(uint16_t port, uint8_t v) {
  int chip = port >= 0xA0 ? 1 : 0;
  if (port & 1) {
    if (init_step_[chip] > 0) {
      // ICW2..ICW4 of an initialisation sequence: the vector base stays the PC's.
      if (--init_step_[chip] == 0) imr_[chip] = 0;
      return;
    }
    imr_[chip] = v;
    return;
  }
  if (v & 0x10) {  // ICW1: initialise
    init_step_[chip] = (v & 1) ? 3 : 2;
    isr_[chip] = irr_[chip] = 0;
    return;
  }
  if (v & 0x08) {  // OCW3
    ocw3_[chip] = v;
    return;
  }
  // OCW2: end of interrupt.
  uint8_t cmd = v & 0xE0;
  if (cmd == 0x20) {  // non-specific: the highest-priority in-service bit
    for (int i = 0; i < 8; ++i)
      if (isr_[chip] & (1u << i)) {
        isr_[chip] &= uint8_t(~(1u << i));
        break;
      }
  } else if (cmd == 0x60) {  // specific
    isr_[chip] &= uint8_t(~(1u << (v & 7)));
  }
}

}  // namespace pc
