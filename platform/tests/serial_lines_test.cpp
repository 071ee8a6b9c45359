// The line backends behind the UARTs: a program of the lrzsz package as the far end
// (exec:), TCP in both directions (tcp:, listen:), a pseudo-terminal as a device (device:),
// and the refusal of malformed settings.
#include <gtest/gtest.h>
#include <pty.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "serial_support.h"

namespace {

using serial_test::machine;
using serial_test::Peer;
using serial_test::Port;
using serial_test::read_until;
using serial_test::run_until;
using serial_test::wait_closed;
using serial_test::write_all;

constexpr uint8_t kSoh = 0x01, kEot = 0x04, kAck = 0x06, kNak = 0x15;

uint16_t crc16(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc ^= uint16_t(p[i] << 8);
    for (int b = 0; b < 8; ++b) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::string test_data(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += char((i * 131 + i / 7) & 0xFF);  // every byte value
  return s;
}

std::filesystem::path fresh_dir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() /
           ("serial_lines_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// An Xmodem receiver on the UART: asks with `start` ('C' for CRC-16, NAK for the checksum),
// checks each 128-byte block, and returns the file (padding included) once EOT came.
bool xmodem_receive(pc::Machine& m, Port& p, uint8_t start, std::string& file) {
  const bool crc = start == 'C';
  const size_t block = crc ? 133 : 132;
  uint8_t expected = 1;
  double next_ask = 0;
  bool started = false;
  return run_until(
      m,
      [&] {
        auto& q = p.bytes();
        if (!started && m.clock().now() >= next_ask) {
          p.send(std::string(1, char(start)));
          next_ask = m.clock().now() + 1.0;
        }
        while (!q.empty()) {
          if (q.front() == kEot) {
            q.pop_front();
            p.send(std::string(1, char(kAck)));
            return true;
          }
          if (q.front() != kSoh) {
            q.pop_front();
            continue;
          }
          if (q.size() < block) return false;
          started = true;
          std::string b(q.begin(), q.begin() + long(block));
          q.erase(q.begin(), q.begin() + long(block));
          const uint8_t* d = reinterpret_cast<const uint8_t*>(b.data()) + 3;
          bool good = uint8_t(b[1]) == uint8_t(~uint8_t(b[2]));
          if (crc) {
            good = good && crc16(d, 128) == ((uint8_t(b[131]) << 8) | uint8_t(b[132]));
          } else {
            uint8_t sum = 0;
            for (int i = 0; i < 128; ++i) sum = uint8_t(sum + d[i]);
            good = good && sum == uint8_t(b[131]);
          }
          if (!good) {
            p.send(std::string(1, char(kNak)));
            continue;
          }
          if (uint8_t(b[1]) == expected) {
            file.append(reinterpret_cast<const char*>(d), 128);
            ++expected;
          }
          p.send(std::string(1, char(kAck)));
        }
        return false;
      },
      60);
}

// An Xmodem sender on the UART, following the receiver's choice of check.
bool xmodem_send(pc::Machine& m, Port& p, const std::string& data) {
  auto wait_byte = [&](uint8_t& got) {
    return run_until(
        m,
        [&] {
          if (p.bytes().empty()) return false;
          got = p.bytes().front();
          p.bytes().pop_front();
          return true;
        },
        30);
  };
  uint8_t c = 0;
  do {
    if (!wait_byte(c)) return false;
  } while (c != 'C' && c != kNak);
  const bool crc = c == 'C';
  for (size_t off = 0, n = 1; off < data.size(); off += 128, ++n) {
    std::string d = data.substr(off, 128);
    d.resize(128, '\x1a');
    std::string b = {char(kSoh), char(n & 0xFF), char(~n & 0xFF)};
    b += d;
    if (crc) {
      uint16_t v = crc16(reinterpret_cast<const uint8_t*>(d.data()), 128);
      b += char(v >> 8);
      b += char(v & 0xFF);
    } else {
      uint8_t sum = 0;
      for (char x : d) sum = uint8_t(sum + uint8_t(x));
      b += char(sum);
    }
    for (int tries = 0;; ++tries) {
      if (tries == 10) return false;
      p.send(b);
      if (!wait_byte(c)) return false;
      if (c == kAck) break;
    }
  }
  for (int tries = 0; tries < 10; ++tries) {
    p.send(std::string(1, char(kEot)));
    if (!wait_byte(c)) return false;
    if (c == kAck) return true;
  }
  return false;
}

TEST(SerialLines, ExecRunsSxAsTheSendingFarEnd) {
  for (uint8_t start : {uint8_t('C'), kNak}) {
    SCOPED_TRACE(start == 'C' ? "CRC-16" : "checksum");
    auto dir = fresh_dir("sx");
    const std::string data = test_data(1000);
    std::ofstream(dir / "FILE.BIN", std::ios::binary) << data;
    auto m = machine({"exec:sx -q " + (dir / "FILE.BIN").string(), "none", "none", "none"});
    Port p(*m);
    p.open(38400);
    EXPECT_TRUE(p.carrier());  // the program runs
    std::string file;
    ASSERT_TRUE(xmodem_receive(*m, p, start, file));
    ASSERT_EQ(file.size(), 1024u);
    EXPECT_EQ(file.substr(0, 1000), data);
    EXPECT_EQ(file.substr(1000), std::string(24, '\x1a'));
    EXPECT_TRUE(run_until(*m, [&] { return !p.carrier(); }));  // and ends
    std::filesystem::remove_all(dir);
  }
}

TEST(SerialLines, ExecRunsRxAsTheReceivingFarEnd) {
  auto dir = fresh_dir("rx");
  const std::string data = test_data(700);
  auto m = machine({"exec:cd " + dir.string() + " && rx -c -q OUT.BIN", "none", "none", "none"});
  Port p(*m);
  p.open(38400);
  ASSERT_TRUE(xmodem_send(*m, p, data));
  ASSERT_TRUE(run_until(*m, [&] { return !p.carrier(); }));
  std::ifstream in(dir / "OUT.BIN", std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), data + std::string(768 - 700, '\x1a'));
  std::filesystem::remove_all(dir);
}

TEST(SerialLines, TcpConnectsAtStartWithCarrierWhileConnected) {
  std::string heard;
  Peer peer([&](int fd) {
    read_until(fd, "go");
    write_all(fd, "hello");
    heard = read_until(fd, "back");
  });
  auto m = machine({"tcp:" + peer.addr(), "none", "none", "none"});
  Port p(*m);
  p.open(9600);
  p.send("go");
  ASSERT_TRUE(p.expect("hello"));
  EXPECT_TRUE(p.carrier());
  p.send("back");
  ASSERT_TRUE(run_until(*m, [&] { return !p.carrier(); }));  // the peer hung up
  EXPECT_EQ(heard, "back");
}

// A far end that greets as soon as it accepts: the greeting waits while RTS is low, and the
// port's open (RTS up, then LSR and RBR read to clear them) must not eat its first byte.
TEST(SerialLines, GreetingHeldBeforeTheOpenArrivesWhole) {
  for (bool pacing : {true, false}) {
    SCOPED_TRACE(pacing);
    Peer peer([](int fd) {
      write_all(fd, "Hello");
      wait_closed(fd);
    });
    auto m = machine({"tcp:" + peer.addr(), "none", "none", "none"}, pacing);
    serial_test::run_for(*m, 0.3);  // connected, the greeting held by the low RTS
    Port p(*m);
    p.open(9600);
    ASSERT_TRUE(p.expect("Hello")) << p.received();
    EXPECT_EQ(p.received(), "Hello");
  }
}

// The program was away for a while (the bytes of 0.2 s are due at once) and its handler
// lowers RTS after the tenth byte: the far end stops there, not at the end of the backlog.
TEST(SerialLines, RtsLoweredInsideABurstStopsItAtOnce) {
  Peer peer([](int fd) {
    write_all(fd, std::string(4000, 'z'));
    wait_closed(fd);
  });
  auto m = machine({"tcp:" + peer.addr(), "none", "none", "none"});
  pc::Bus& b = m->bus();
  Port p(*m);
  p.open(115200);
  size_t got = 0;
  size_t hold_at = 0;
  b.set_vector(0x0C, [&] {
    b.sti();
    if ((b.in(serial_test::kCom1 + 2) & 7) == 4)
      while (b.in(serial_test::kCom1 + 5) & 1) {
        b.in(serial_test::kCom1);
        if (++got == hold_at) b.out(serial_test::kCom1 + 4, 0x09);  // RTS off
      }
    b.cli();
    b.out(0x20, 0x20);
  });
  ASSERT_TRUE(run_until(*m, [&] { return got >= 3; }));
  hold_at = got + 10;
  m->clock().advance_virtual(0.2);
  serial_test::run_for(*m, 0.2);
  EXPECT_EQ(got, hold_at);
  hold_at = 0;
  b.out(serial_test::kCom1 + 4, 0x0B);
  EXPECT_TRUE(run_until(*m, [&] { return got == 4000; }));
}

// A program that wrote its output and ended: what it wrote is still delivered whole after
// the terminal has sent it something it can no longer take.
TEST(SerialLines, ExecOutputOutlivesTheProgramAndWhatIsSentToIt) {
  std::string want;
  for (int i = 1; i <= 20000; ++i) want += std::to_string(i) + "\n";
  auto m = machine({"exec:seq 1 20000", "none", "none", "none"});
  Port p(*m);
  p.open(115200, 0x09);  // RTS low: the output waits on the line
  serial_test::run_for(*m, 0.5);
  p.send("x");
  serial_test::run_for(*m, 0.1);
  p.set_mcr(0x0B);
  ASSERT_TRUE(p.expect("\n20000\n", 30));
  EXPECT_TRUE(p.received() == want) << p.received().size() << " bytes of " << want.size();
}

// The machine goes while its lines' descriptors are watched by idle waits: the serial
// hardware hands them back as it is destroyed, and the machine is still whole then.
TEST(SerialLines, MachineEndsWhileItsLinesAreWatched) {
  Peer peer([](int fd) { wait_closed(fd); });
  auto m = machine({"tcp:" + peer.addr(), "listen:0", "exec:sleep 5", "none"});
  {
    Port p(*m);
    p.open(9600);
    ASSERT_TRUE(run_until(*m, [&] { return p.carrier(); }));
    serial_test::run_for(*m, 0.05);
  }
  m.reset();
}

TEST(SerialLines, ListenTakesOneCallerAtATime) {
  auto m = machine({"listen:0", "none", "none", "none"});
  int port = m->serial().listening_port(0);
  ASSERT_GT(port, 0);
  Port p(*m);
  p.open(9600);
  EXPECT_FALSE(p.carrier());
  for (const char* who : {"first", "second"}) {
    SCOPED_TRACE(who);
    std::string heard;
    std::atomic<bool> done{false};
    std::thread caller([&] {
      int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(uint16_t(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        write_all(fd, who);
        heard = read_until(fd, "ok");
      }
      close(fd);
      done = true;
    });
    EXPECT_TRUE(p.expect(who));
    EXPECT_TRUE(p.carrier());
    p.send("ok");
    EXPECT_TRUE(run_until(*m, [&] { return done.load() && !p.carrier(); }));
    caller.join();
    EXPECT_EQ(heard, "ok");
    p.take();
  }
}

TEST(SerialLines, DeviceIsARawPseudoTerminal) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  auto m = machine({std::string("device:") + name, "none", "none", "none"});
  close(slave);
  Port p(*m);
  p.open(9600);
  EXPECT_TRUE(p.carrier());  // no modem lines on a pseudo-terminal: always ready
  ASSERT_EQ(::write(master, "abc\r\x03\xff", 6), 6);
  ASSERT_TRUE(p.expect("abc\r\x03\xff"));
  p.send("xyz\n");
  EXPECT_EQ(read_until(master, "xyz\n"), "xyz\n");  // raw: no CR added, nothing echoed
  close(master);
}

TEST(SerialLines, MalformedSettingsAreRefused) {
  for (const char* bad :
       {"serial", "modem:answer=", "modem:answer=70000", "tcp:", "tcp:host:99999", "tcp:[::1",
        "listen:", "listen:x1", "exec:", "device:", "device:/nonexistent/tty"}) {
    SCOPED_TRACE(bad);
    EXPECT_ANY_THROW(machine({bad, "none", "none", "none"}));
  }
}

}  // namespace
