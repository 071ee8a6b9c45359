// Input scripts: parsing, escapes and the order in which commands reach the program.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/machine.h"
#include "platform/script.h"

namespace {

TEST(ScriptParse, ReadsEveryCommandKind) {
  auto cmds = pc::parse_script(
      "# comment\n\n"
      "key Alt-R\n"
      "type \"ab\\r\\e\\x1f\\\\\\\"\"\n"
      "wait 1.5\n"
      "until \"Hello world\"\n"
      "until \"X\" 3\n"
      "mouse 10 20\n"
      "press left\n"
      "release right\n"
      "click right 5 6\n"
      "snap first\n"
      "quit\n");
  ASSERT_EQ(cmds.size(), 11u);
  EXPECT_EQ(cmds[0].kind, pc::ScriptCommand::kKey);
  EXPECT_EQ(cmds[0].key, (pc::KeyPress{0, 19}));
  EXPECT_EQ(cmds[1].text, std::string("ab\r\x1b\x1f\\\""));
  EXPECT_DOUBLE_EQ(cmds[2].seconds, 1.5);
  EXPECT_EQ(cmds[3].text, "Hello world");
  EXPECT_DOUBLE_EQ(cmds[3].seconds, 10.0);
  EXPECT_DOUBLE_EQ(cmds[4].seconds, 3.0);
  EXPECT_EQ(cmds[5].x, 10);
  EXPECT_EQ(cmds[5].y, 20);
  EXPECT_EQ(cmds[7].button, 1);
  EXPECT_EQ(cmds[8].kind, pc::ScriptCommand::kClick);
  EXPECT_EQ(cmds[9].text, "first");
  EXPECT_EQ(cmds[10].kind, pc::ScriptCommand::kQuit);
}

TEST(ScriptParse, BadLinesNameTheirLine) {
  const char* bad[] = {"key Nope", "type abc",     "type \"abc", "wait -1", "wait x",
                       "mouse 1",  "press middle", "snap ../x",  "dance",   "quit now"};
  for (const char* line : bad) {
    try {
      pc::parse_script(std::string("\n") + line + "\n");
      ADD_FAILURE() << "accepted: " << line;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptRun, KeysReachTheProgramOnlyWhenItReadsAndInOrder) {
  pc::Config c;
  c.virtual_clock = true;
  pc::Machine m(c);
  pc::ScriptRunner runner(m, pc::parse_script("type \"hi\"\nwait 1\nkey F1\n"));
  runner.tick();
  EXPECT_FALSE(m.keyboard().has_buffered());  // nothing is typed before the program reads
  runner.feed_keyboard();
  EXPECT_EQ(m.keyboard().read_key()->ascii, 'h');
  runner.feed_keyboard();
  EXPECT_EQ(m.keyboard().read_key()->ascii, 'i');
  runner.feed_keyboard();  // the wait holds F1 back for a second
  EXPECT_FALSE(m.keyboard().has_buffered());
  m.clock().delay_ms(1000);
  runner.feed_keyboard();
  EXPECT_EQ(m.keyboard().read_key()->scan, 59);
  EXPECT_TRUE(runner.finished());
}

TEST(ScriptRun, UntilSeesTextOnTheGraphicsGrid) {
  pc::Config c;
  c.virtual_clock = true;
  pc::Machine m(c);
  pc::ScriptRunner runner(m, pc::parse_script("until \"READY\"\nkey a\n"));
  m.video().set_mode(0x10, 25);
  m.text().locate(5, 10);
  runner.feed_keyboard();
  EXPECT_FALSE(m.keyboard().has_buffered());
  m.text().write("READY now");
  runner.feed_keyboard();
  EXPECT_TRUE(m.keyboard().has_buffered());
}

}  // namespace
