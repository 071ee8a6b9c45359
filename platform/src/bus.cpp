#include "platform/bus.h"

#include <algorithm>

#include "platform/machine.h"

namespace pc {
namespace {
constexpr uint32_t kRamTop = 0xA0000;           // conventional memory ends at A000:0000
constexpr uint16_t kFirstFreeSegment = 0x1800;  // DOS, drivers and the program below this
constexpr uint16_t kMemTopSegment = 0xA000;
}  // namespace

Bus::Bus(Machine& m) : m_(m), ram_(kRamTop, 0), port_map_(0x10000, &unclaimed_) {
  map_ports(0x20, 0x21, pic_ports_);
  map_ports(0xA0, 0xA1, pic_ports_);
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

void Bus::map_ports(uint16_t first, uint16_t last, PortDevice& device) {
  for (uint32_t p = first; p <= last; ++p) port_map_[p] = &device;
}

void Bus::map_ports(uint16_t first, uint16_t last, PortIn in, PortOut out) {
  auto f = std::make_unique<FunctionPorts>();
  f->in_fn = std::move(in);
  f->out_fn = std::move(out);
  map_ports(first, last, *f);
  function_ports_.push_back(std::move(f));
}

void Bus::unmap_ports(uint16_t first, uint16_t last) {
  for (uint32_t p = first; p <= last; ++p) port_map_[p] = &unclaimed_;
}

void Bus::service_point() {
  m_.service();
}

void Bus::map_memory(uint32_t first, uint32_t last, MemRead rd, MemWrite wr) {
  mem_.insert(mem_.begin(), MemRange{first, last, std::move(rd), std::move(wr)});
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

void Bus::call_interrupt(int n) {
  Handler h = vectors_[n & 0xFF];
  if (h) h();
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

void Bus::deliver_interrupts() {
  if (!if_ || delivering_) return;
  // Nothing unmasked is requested (the common case at a service point): no source to scan.
  if (!((irr_[0] & ~imr_[0]) | (irr_[1] & ~imr_[1]))) return;
  delivering_ = true;
  for (int guard = 0; guard < 1024; ++guard) {
    int found = -1;
    for (int irq = 0; irq < 16 && found < 0; ++irq) {
      int chip = irq >> 3;
      uint8_t bit = uint8_t(1u << (irq & 7));
      // A higher-priority in-service interrupt blocks this one and everything below it.
      if (chip == 0 && (isr_[0] & (bit | (bit - 1)))) break;
      if (chip == 1) {
        if ((imr_[0] & 0x04) || (isr_[0] & 0x07)) break;
        if (isr_[1] & (bit | (bit - 1))) break;
      }
      if ((irr_[chip] & bit) && !(imr_[chip] & bit)) found = irq;
    }
    if (found < 0) break;
    int chip = found >> 3;
    uint8_t bit = uint8_t(1u << (found & 7));
    irr_[chip] &= uint8_t(~bit);
    isr_[chip] |= bit;
    if (chip == 1) isr_[0] |= 0x04;
    int vec = found < 8 ? 8 + found : 0x70 + found - 8;
    if_ = false;  // the CPU enters a handler with interrupts disabled; IRET restores them
    if (vectors_[vec]) vectors_[vec]();
    if_ = true;
  }
  delivering_ = false;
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
