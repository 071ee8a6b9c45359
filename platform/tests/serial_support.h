#pragma once
// Test fixtures for the serial hardware: a machine with chosen line backends, an
// interrupt-driven port driver written against the UART registers the way a DOS program
// drives them, and a loopback TCP peer run on its own thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/machine.h"

namespace serial_test {

constexpr uint16_t kCom1 = 0x3F8;

inline std::unique_ptr<pc::Machine> machine(std::array<std::string, 4> com, bool pacing = true,
                                            const std::string& phonebook = {}) {
  pc::Config c;
  c.virtual_clock = true;
  c.com = std::move(com);
  c.pacing = pacing;
  c.phonebook = phonebook;
  c.sound = false;
  return std::make_unique<pc::Machine>(c);
}

// Runs the machine (service and short idles) until `done` holds; false after `limit`
// seconds of machine time or 20 seconds of real time.
inline bool run_until(pc::Machine& m, const std::function<bool()>& done, double limit = 10) {
  double end = m.clock().now() + limit;
  auto real_end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (m.clock().now() > end || std::chrono::steady_clock::now() > real_end) return false;
    m.service();
    m.idle(0.001);
  }
  return true;
}

// Waits in real time (for another thread) until `done` holds; false after `ms`.
inline bool eventually(const std::function<bool()>& done, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline void run_for(pc::Machine& m, double seconds) {
  run_until(
      m, [] { return false; }, seconds);
}

// An interrupt-driven receiver and polled transmitter on one UART.
class Port {
 public:
  Port(pc::Machine& m, uint16_t base = kCom1, int irq = 4) : m_(m), base_(base), irq_(irq) {}
  ~Port() { close(); }

  void open(uint32_t bps = 9600, uint8_t mcr = 0x0B) {
    pc::Bus& b = m_.bus();
    uint16_t div = uint16_t(115200 / bps);
    b.out(base_ + 3, 0x83);
    b.out(base_, uint8_t(div));
    b.out(base_ + 1, uint8_t(div >> 8));
    b.out(base_ + 3, 0x03);
    old_ = b.get_vector(8 + irq_);
    b.set_vector(8 + irq_, [this] { handler(); });
    b.cli();
    b.out(base_ + 4, mcr);
    b.in(base_ + 5);
    b.in(base_);
    b.out(0x21, uint8_t(b.in(0x21) & ~(1u << irq_)));
    b.out(base_ + 1, 0x01);
    b.sti();
    open_ = true;
  }

  void close() {
    if (!open_) return;
    open_ = false;
    pc::Bus& b = m_.bus();
    b.out(base_ + 1, 0);
    b.out(base_ + 4, 0);
    b.out(0x21, uint8_t(b.in(0x21) | (1u << irq_)));
    b.set_vector(8 + irq_, old_);
  }

  void send(const std::string& s) {
    for (char c : s) {
      while (!(m_.bus().in(base_ + 5) & 0x20)) {
      }
      m_.bus().out(base_, uint8_t(c));
    }
  }
  // Waits until `text` has been received (anywhere in what is waiting).
  bool expect(const std::string& text, double limit = 10) {
    return run_until(
        m_, [&] { return received().find(text) != std::string::npos; }, limit);
  }
  std::string received() const { return std::string(rx_.begin(), rx_.end()); }
  std::string take() {
    std::string s = received();
    rx_.clear();
    return s;
  }
  bool carrier() { return m_.bus().in(base_ + 6) & 0x80; }
  void set_mcr(uint8_t v) { m_.bus().out(base_ + 4, v); }
  int interrupts() const { return interrupts_; }
  std::deque<uint8_t>& bytes() { return rx_; }

 private:
  void handler() {
    pc::Bus& b = m_.bus();
    b.sti();
    ++interrupts_;
    if ((b.in(base_ + 2) & 7) == 4)
      while (b.in(base_ + 5) & 1) rx_.push_back(b.in(base_));
    b.cli();
    b.out(0x20, 0x20);
  }

  pc::Machine& m_;
  uint16_t base_;
  int irq_;
  bool open_ = false;
  pc::Bus::Handler old_;
  std::deque<uint8_t> rx_;
  int interrupts_ = 0;
};

// A TCP peer on 127.0.0.1 (an ephemeral port) that runs `body` on the first connection.
class Peer {
 public:
  using Body = std::function<void(int fd)>;
  explicit Peer(Body body) {
    lfd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(lfd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(lfd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(lfd_, 1);
    socklen_t len = sizeof a;
    getsockname(lfd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, body = std::move(body)] {
      pollfd p{lfd_, POLLIN, 0};
      if (::poll(&p, 1, 15000) <= 0) return;
      int fd = accept(lfd_, nullptr, nullptr);
      if (fd < 0) return;
      body(fd);
      ::close(fd);
    });
  }
  ~Peer() {
    shutdown(lfd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(lfd_);
  }
  int port() const { return port_; }
  std::string addr() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int lfd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Reads from `fd` until `text` has arrived (returns all read) or 10 s pass.
inline std::string read_until(int fd, const std::string& text, int ms = 10000) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, size_t(n));
  }
  return got;
}

// True once the far end has closed `fd` (reads to the end first).
inline bool wait_closed(int fd, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    if (::read(fd, buf, sizeof buf) <= 0) return true;
  }
  return false;
}

inline void write_all(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += size_t(n);
  }
}

}  // namespace serial_test
