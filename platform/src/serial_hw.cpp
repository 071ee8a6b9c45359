/*
 * Puts up to four UARTs on the machine's bus and lets the machine drive them as one device. The
 * constructor makes a UART for each backend that yields a line and maps its eight ports. From then
 * on catch_up moves the UARTs on and refreshes the watched descriptors, while a UART's request
 * changes come back through irq_changed, which merges ports sharing an interrupt before telling
 * the bus.
 */
#include "platform/serial_hw.h"

#include <algorithm>

#include "platform/machine.h"
#include "serial/line.h"
#include "serial/uart.h"

namespace pc {
namespace {

constexpr uint16_t kBase[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int kIrq[4] = {4, 3, 4, 3};

}  // namespace

SerialHw::SerialHw(Machine& m, const std::array<std::string, 4>& backends) : m_(m) {
  for (int i = 0; i < 4; ++i) {
    std::unique_ptr<serial::Line> line = serial::make_line(m_, backends[size_t(i)]);
    // Base 0 in the BIOS data area's port table at 0040:0000 tells programs that the port is
    // absent, so it is written even when no UART follows.
    uint16_t base = line ? kBase[i] : 0;
    m_.bus().pokew(0x40, uint16_t(i * 2), base);
    if (!line) continue;
    auto& uart = uarts_[size_t(i)];
    uart = std::make_unique<serial::Uart>(m_, std::move(line), m_.config().pacing,
                                          [this, i] { irq_changed(i); });
    ports_[size_t(i)] = m_.bus().map_ports(base, uint16_t(base + 7), *uart);
  }
}

SerialHw::~SerialHw() {
  // The machine outlives its devices (it destroys them first), so its list is still there.
  for (int fd : watched_)
    if (fd >= 0) m_.unwatch_fd(fd);
}

void SerialHw::irq_changed(int port) {
  // Ports sharing an IRQ (COM1 and COM3, COM2 and COM4) drive one line: it is raised while
  // either of them asks.
  int irq = kIrq[port];
  bool level = false;
  // port ^ 2 finds the partner: 0 pairs with 2, 1 with 3. Either may have no UART, hence the null
  // test.
  for (int i : {port, port ^ 2})
    if (uarts_[size_t(i)] && uarts_[size_t(i)]->irq_out()) level = true;
  if (level == irq_level_[size_t(irq)]) return;
  irq_level_[size_t(irq)] = level;
  m_.bus().set_irq(irq, level);
}

void SerialHw::watch_lines() {
  for (size_t i = 0; i < 4; ++i) {
    int fd = uarts_[i] ? uarts_[i]->line().wake_fd() : -1;
    if (fd == watched_[i]) continue;
    if (watched_[i] >= 0) m_.unwatch_fd(watched_[i]);
    if (fd >= 0) m_.watch_fd(fd);
    watched_[i] = fd;
  }
}

void SerialHw::catch_up(double now) {
  for (auto& u : uarts_)
    if (u) u->catch_up(now);
  watch_lines();
}

double SerialHw::next_event(double now) const {
  // 1e300 means that nothing is due; a real time replaces it through min.
  double e = 1e300;
  for (const auto& u : uarts_)
    if (u) e = std::min(e, u->next_event(now));
  return e;
}

bool SerialHw::live() const {
  for (const auto& u : uarts_)
    if (u && u->line().live()) return true;
  return false;
}

int SerialHw::listening_port(int port) const {
  return port >= 0 && port < 4 && uarts_[size_t(port)] ? uarts_[size_t(port)]->line().local_port()
                                                       : 0;
}

double SerialHw::character_seconds_in_use() const {
  double slowest = 0;
  for (const auto& u : uarts_)
    if (u && u->in_use()) slowest = std::max(slowest, u->character_seconds());
  return slowest;
}

uint16_t SerialHw::base(int port) const {
  return port >= 0 && port < 4 && uarts_[size_t(port)] ? kBase[port] : 0;
}

}  // namespace pc
