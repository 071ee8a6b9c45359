// BIOS tick arithmetic and the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "serial_support.h"

namespace {

TEST(Ticks, CountFromMidnightAtTheTimersRate) {
  EXPECT_EQ(pc::ticks_for_time_of_day(0), 0u);
  EXPECT_EQ(pc::ticks_for_time_of_day(1.0), 18u);
  // An hour is about 65543.3 ticks, and the fraction is dropped.
  EXPECT_EQ(pc::ticks_for_time_of_day(3600.0), 65543u);
  // The last tick of the day is 1573039; midnight starts again at 0.
  EXPECT_EQ(pc::ticks_for_time_of_day(86399.99), pc::kTicksPerDay - 1);
  EXPECT_EQ(pc::ticks_for_time_of_day(86400.0), 0u);
}

TEST(Ticks, DifferenceAcrossMidnightCountsTheWrapOnce) {
  EXPECT_EQ(pc::ticks_between(100, 118), 18u);
  // Five ticks lead up to midnight and three follow it.
  EXPECT_EQ(pc::ticks_between(pc::kTicksPerDay - 5, 3), 8u);
  EXPECT_EQ(pc::ticks_between(7, 7), 0u);
}

TEST(VirtualClock, MovesOnlyWhenTheProgramWaitsAndWrapsAtMidnight) {
  pc::Config c;
  c.virtual_clock = true;
  c.virtual_start = 86400.0 - 1.0;  // one second before midnight
  pc::Machine m(c);
  EXPECT_EQ(m.clock().now(), 0.0);
  // Servicing the machine is not waiting, so it must leave the virtual time alone.
  m.service();
  EXPECT_EQ(m.clock().now(), 0.0);
  uint32_t before = m.clock().ticks();
  EXPECT_GT(before, pc::kTicksPerDay - 20);
  m.clock().delay_ms(2000);
  EXPECT_NEAR(m.clock().now(), 2.0, 0.002);
  EXPECT_LT(m.clock().ticks(), 20u);
  // Starting one second before midnight and waiting two leaves one second of the new day; the
  // tolerance is just over one tick of about 0.055 s.
  EXPECT_NEAR(m.clock().timer(), 1.0, 0.06);
  EXPECT_NEAR(double(pc::ticks_between(before, m.clock().ticks())), 2.0 * pc::kTickHz, 1.0);
}

TEST(VirtualClock, SleepEndsEarlyOnAKeyAndLeavesTheKey) {
  pc::Config c;
  c.virtual_clock = true;
  pc::Machine m(c);
  m.keyboard().push(pc::key_for_char('x'));
  // The key is already waiting, so the sleep ends almost at once. Once inkey has taken it, the
  // second sleep runs its full time.
  m.clock().sleep(30);
  EXPECT_LT(m.clock().now(), 0.1);
  EXPECT_EQ(m.keyboard().inkey(), "x");
  m.clock().sleep(0.5);
  EXPECT_NEAR(m.clock().now(), 0.5, 0.02);
}

TEST(VirtualClock, WaitTicksCountsTickChanges) {
  pc::Config c;
  c.virtual_clock = true;
  pc::Machine m(c);
  m.clock().wait_ticks(18);
  // The wait starts at an arbitrary point within a tick, so the first change can come early; the
  // tolerance allows for one tick.
  EXPECT_NEAR(m.clock().now(), 18 / pc::kTickHz, 0.06);
}

// With nothing due, an idle poll rests until the time the program said its work is due.
TEST(VirtualClock, PollRestsUntilWhatTheProgramSaidIsDue) {
  pc::Machine m(pc::Config::quiet());
  m.due_at(3.0);
  int polls = 0;
  while (m.clock().now() < 3.0 && polls < 10000) {
    m.keyboard().key_waiting();
    ++polls;
  }
  EXPECT_LE(polls, 3);
  EXPECT_NEAR(m.clock().now(), 3.0, 0.002);
  // Once that time has passed, polls rest a millisecond again.
  m.keyboard().key_waiting();
  m.keyboard().key_waiting();
  EXPECT_NEAR(m.clock().now(), 3.0, 0.003);
}

// A long wait still stops for what is due meanwhile: each byte of the modem's reply on a
// 300 bit/s line is handed over at its own time, a byte time after the one before.
TEST(VirtualClock, WaitsStopForEachByteDueOnALine) {
  struct Case {
    const char* name;
    void (*wait)(pc::Clock&);
  } cases[] = {
      {"sleep", [](pc::Clock& c) { c.sleep(2); }},
      {"delay", [](pc::Clock& c) { c.delay_ms(2000); }},
      {"ticks", [](pc::Clock& c) { c.wait_ticks(36); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto m = serial_test::machine({"modem", "none", "none", "none"});
    std::vector<double> at;
    serial_test::Port port(*m);
    port.open(300);
    port.send("AT\r");
    pc::Bus::Handler driver = m->bus().get_vector(0x0C);
    m->bus().set_vector(0x0C, [&] {
      at.push_back(m->clock().now());
      driver();
    });
    const double began = m->clock().now();
    k.wait(m->clock());
    EXPECT_NEAR(m->clock().now() - began, 2.0, 0.06);
    EXPECT_EQ(port.received(), "AT\r\r\nOK\r\n");
    ASSERT_GE(at.size(), 5u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 1 / 30.0, 0.0015) << i;
  }
}

}  // namespace
