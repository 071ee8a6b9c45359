#pragma once
// The PC's address spaces as programs see them: I/O ports, the first megabyte of memory
// (BIOS data area, DOS memory blocks, video memory windows), interrupt vectors, the 8259
// interrupt controller and the CPU interrupt flag.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pc {

class Machine;

// A device on the I/O bus: the ports it claims reach it with their full address.
class PortDevice {
 public:
  virtual uint8_t in(uint16_t port) = 0;
  virtual void out(uint16_t port, uint8_t value) = 0;
  // Reads of `port` alternating with reads of the device's data port, taken in one call: see
  // Bus::receive_run. 0 when the device cannot tell without the reads themselves.
  virtual size_t receive_run(uint16_t /*port*/, uint8_t* /*to*/, size_t /*max*/) { return 0; }

 protected:
  ~PortDevice() = default;
};

// Real-mode address helpers.
constexpr uint32_t linear(uint16_t seg, uint16_t off) {
  return (uint32_t(seg) << 4) + off;
}

class Bus {
 public:
  using PortIn = std::function<uint8_t(uint16_t port)>;
  using PortOut = std::function<void(uint16_t port, uint8_t value)>;
  using MemRead = std::function<uint8_t(uint32_t addr)>;
  using MemWrite = std::function<void(uint32_t addr, uint8_t value)>;
  using Handler = std::function<void()>;

  // A claim on a range of ports or memory, held by the device that made it: destroying it
  // (or reset) gives back whatever of the range is still this claim's, so a device that
  // holds its mappings as members is never reached after it is gone. The bus must outlive
  // it (the machine destroys the bus last).
  class Mapping {
   public:
    Mapping() = default;
    Mapping(Mapping&& o) noexcept : release_(std::exchange(o.release_, nullptr)) {}
    Mapping& operator=(Mapping&& o) noexcept {
      if (this != &o) {
        reset();
        release_ = std::exchange(o.release_, nullptr);
      }
      return *this;
    }
    ~Mapping() { reset(); }
    void reset() {
      if (auto release = std::exchange(release_, nullptr)) release();
    }
    explicit operator bool() const { return bool(release_); }

   private:
    friend class Bus;
    explicit Mapping(std::function<void()> release) : release_(std::move(release)) {}
    std::function<void()> release_;
  };

  explicit Bus(Machine& m);

  // --- I/O ports. Unclaimed ports read FFh and ignore writes; the latest mapping of a port
  // wins. A mapping of functions owns them; unmap_ports gives a range back whoever claimed it.
  [[nodiscard]] Mapping map_ports(uint16_t first, uint16_t last, PortDevice& device);
  [[nodiscard]] Mapping map_ports(uint16_t first, uint16_t last, PortIn in, PortOut out);
  void unmap_ports(uint16_t first, uint16_t last);
  // Each access is a service point, except inside an interrupt handler (which runs within
  // one already): the handler's port accesses cost a table look-up and the device's call.
  uint8_t in(uint16_t port) {
    if (!delivering_) service_point();
    return port_map_[port]->in(port);
  }
  void out(uint16_t port, uint8_t value) {
    port_map_[port]->out(port, value);
    if (!delivering_) service_point();
  }
  // Inside an interrupt handler: the bytes that a loop of status reads at `status_port`, each
  // followed by a receive buffer read while the status shows data ready and nothing else,
  // would take now, at most `max`, put into `to` in one call. It leaves the device as those
  // reads would have; the loop's next status read goes on from there. 0 when the device
  // cannot hand them over that way (the handler then reads the registers one by one).
  size_t receive_run(uint16_t status_port, uint8_t* to, size_t max) {
    if (!delivering_) return 0;
    return port_map_[status_port]->receive_run(status_port, to, max);
  }

  // --- Memory: 1 MiB; ranges claimed by devices (video windows) go to them, the latest
  // mapping of an address winning. unmap_memory gives a range back whoever claimed it.
  [[nodiscard]] Mapping map_memory(uint32_t first, uint32_t last, MemRead rd, MemWrite wr);
  void unmap_memory(uint32_t first, uint32_t last);
  uint8_t peek(uint16_t seg, uint16_t off);
  void poke(uint16_t seg, uint16_t off, uint8_t v);
  uint16_t peekw(uint16_t seg, uint16_t off);
  void pokew(uint16_t seg, uint16_t off, uint16_t v);
  uint8_t* ram() { return ram_.data(); }  // plain RAM below A000:0000

  // --- DOS memory blocks (paragraphs of 16 bytes) in conventional memory.
  // Returns the segment, or 0 when not enough is free (DOS error 8).
  uint16_t dos_alloc(uint32_t paragraphs);
  bool dos_free(uint16_t segment);
  uint32_t dos_largest_free() const;  // paragraphs

  // --- Interrupt vectors. A program installs a handler and restores the old one later;
  // the vector table in memory (0000:0000) shows a distinct far address per handler.
  Handler get_vector(int n) const;
  void set_vector(int n, Handler h);
  bool vector_present(int n) const;

  // --- 8259 interrupt controller and the CPU interrupt flag.
  // A device raises or lowers its IRQ line; a raised, unmasked line runs its vector's
  // handler at the next service point while interrupts are enabled and no handler of the
  // same or higher priority is in service (end-of-interrupt clears in-service). Priorities
  // are the AT's: IRQ 0, 1, then 8-15 through the cascade on IRQ 2, then 3-7. A handler left
  // by an exception leaves delivery as a return would, with its in-service bit cleared.
  void set_irq(int irq, bool level);
  void cli() { if_ = false; }
  void sti() { if_ = true; }
  bool interrupts_enabled() const { return if_; }
  // Runs pending interrupt handlers now (called by the machine at every service point).
  void deliver_interrupts();
  uint8_t pic_mask(int chip) const { return imr_[chip]; }

 private:
  // Ports served by a pair of functions.
  struct FunctionPorts final : PortDevice {
    PortIn in_fn;
    PortOut out_fn;
    uint8_t in(uint16_t port) override { return in_fn ? in_fn(port) : 0xFF; }
    void out(uint16_t port, uint8_t value) override {
      if (out_fn) out_fn(port, value);
    }
  };
  struct Unclaimed final : PortDevice {
    uint8_t in(uint16_t) override { return 0xFF; }
    void out(uint16_t, uint8_t) override {}
  };
  struct PicPorts final : PortDevice {
    Bus& bus;
    explicit PicPorts(Bus& b) : bus(b) {}
    uint8_t in(uint16_t port) override { return bus.pic_in(port); }
    void out(uint16_t port, uint8_t value) override { bus.pic_out(port, value); }
  };
  struct MemRange {
    uint32_t first, last;
    uint64_t claim;  // the mapping it belongs to (a range given back in part is split)
    MemRead rd;
    MemWrite wr;
  };
  struct Block {
    uint16_t seg;
    uint32_t paragraphs;
  };
  void service_point();
  void claim_ports(uint16_t first, uint16_t last, PortDevice& device);
  void release_ports(uint16_t first, uint16_t last, const PortDevice& device);
  uint8_t pic_in(uint16_t port);
  void pic_out(uint16_t port, uint8_t v);
  const MemRange* find_mem(uint32_t addr) const;

  Machine& m_;
  std::vector<uint8_t> ram_;
  Unclaimed unclaimed_;
  PicPorts pic_ports_{*this};
  // Port dispatch: the device of each of the 64 Ki ports.
  std::vector<PortDevice*> port_map_;
  std::vector<MemRange> mem_;  // latest mapping first
  uint64_t next_claim_ = 1;
  std::vector<Block> blocks_;
  std::array<Handler, 256> vectors_{};
  std::array<uint8_t, 2> imr_{0xB8, 0xFF};  // timer, keyboard, cascade, disk, ... unmasked
  std::array<uint8_t, 2> isr_{0, 0};
  std::array<uint8_t, 2> irr_{0, 0};
  std::array<uint8_t, 2> ocw3_{0, 0};
  std::array<uint8_t, 2> line_{0, 0};
  std::array<int, 2> init_step_{0, 0};
  bool if_ = true;
  bool delivering_ = false;
};

}  // namespace pc
