// Input scripts: parsing, escapes and the order in which commands reach the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "platform/machine.h"
#include "platform/script.h"

namespace {

// Script text is parsed into commands, and a runner then plays those commands against a machine on
// a virtual clock. The parsing tests compare command fields and the error text for bad lines. The
// run tests work in two ways: some build a ScriptRunner and call its feed by hand, while others
// put the script in the machine's configuration, so that the test's own mouse and keyboard calls
// take the place of a program. In both, what the test asks of the machine and in what order
// decides what it should see.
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
  // The comment and the blank line yield no command, so the 13 script lines give 11 commands and
  // cmds[0] is the "key" line.
  ASSERT_EQ(cmds.size(), 11u);
  EXPECT_EQ(cmds[0].kind, pc::ScriptCommand::kKey);
  EXPECT_EQ(cmds[0].key, (pc::KeyPress{0, 19}));
  EXPECT_EQ(cmds[1].text, std::string("ab\r\x1b\x1f\\\""));
  EXPECT_DOUBLE_EQ(cmds[2].seconds, 1.5);
  EXPECT_EQ(cmds[3].text, "Hello world");
  // An "until" with no number gets a limit of 10 seconds; the next one gives its own 3.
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
  // This moves the clock by exactly the script's "wait 1", so F1 is due at the next feed.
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

// A machine that runs `script` as its PC_SCRIPT, on the virtual clock.
std::unique_ptr<pc::Machine> scripted(const std::string& name, const std::string& script) {
  std::filesystem::path path = std::filesystem::path(testing::TempDir()) / (name + ".script");
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the Machine is built from its path.
  std::ofstream(path) << script;
  pc::Config c;
  c.virtual_clock = true;
  c.sound = false;
  c.script = path.string();
  auto m = std::make_unique<pc::Machine>(c);
  m->video().set_mode(0x12);
  m->mouse().reset();
  return m;
}

struct Press {
  int button, count, x, y;
  bool operator==(const Press&) const = default;
  friend std::ostream& operator<<(std::ostream& o, const Press& p) {
    return o << "button " << p.button << " x" << p.count << " at " << p.x << "," << p.y;
  }
};

TEST(ScriptRun, BackToBackClicksReachACountingProgramAsPressesOfTheirOwn) {
  // The program looks at the mouse as an editor does: the right count, the position, the
  // left count; after a press it drops any press of the other button.
  auto m = scripted("clicks",
                    "click left 10 20\nclick left 30 40\nclick right 50 60\nclick left 70 80\n");
  pc::Mouse& mouse = m->mouse();
  std::vector<Press> seen;
  int buttons = -1;
  for (int i = 0; i < 10000 && seen.size() < 4; ++i) {
    for (int b : {1, 0}) {
      pc::ButtonCount c = mouse.presses(b);
      if (c.count == 0) continue;
      seen.push_back({b, c.count, c.x, c.y});
      mouse.presses(1 - b);
    }
    buttons = mouse.state().buttons;
  }
  const std::vector<Press> expected = {
      {0, 1, 10, 20}, {0, 1, 30, 40}, {1, 1, 50, 60}, {0, 1, 70, 80}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(buttons, 0);
  EXPECT_TRUE(m->script()->finished());
  // Every press taken and the mouse looked at since: the headless run ends as if quit came.
  EXPECT_THROW(mouse.state(), pc::ProgramExit);
}

TEST(ScriptRun, APollingProgramSeesEachClickDownThenUp) {
  auto m = scripted("polling", "click left 1 2\nclick right 3 4\nclick left 5 6\n");
  std::vector<pc::MouseState> changes;
  int last = 0;
  for (int i = 0; i < 10000 && changes.size() < 6; ++i) {
    pc::MouseState st = m->mouse().state();
    // A mask equal to the last one is skipped, so three clicks leave six entries: left is 1, right
    // is 2, and 0 stands between them.
    if (st.buttons != last) changes.push_back(st);
    last = st.buttons;
  }
  ASSERT_EQ(changes.size(), 6u);
  const int buttons[] = {1, 0, 2, 0, 1, 0};
  const int xs[] = {1, 1, 3, 3, 5, 5};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(changes[i].buttons, buttons[i]) << i;
    EXPECT_EQ(changes[i].x, xs[i]) << i;
  }
}

TEST(ScriptRun, CommandAfterAClickStartsWithoutAnotherLookAtTheMouse) {
  // The click opens a message and the program then waits for a key only: the "until" sees
  // the message and the key comes, the click's release has happened meanwhile.
  auto m = scripted("until", "click left 5 5\nuntil \"OPENED\" 2\nkey a\n");
  while (m->mouse().presses(0).count == 0) {
  }
  // The text is drawn at a pixel position and not through the text cursor, and the "until" must
  // still find it.
  m->graphics().draw().text(100, 100, "OPENED", 15);
  std::optional<pc::KeyPress> k;
  for (int i = 0; i < 10000 && !k; ++i) k = m->keyboard().read_key();
  ASSERT_TRUE(k);
  EXPECT_EQ(k->ascii, 'a');
  EXPECT_EQ(m->mouse().buttons_held(), 0);
  EXPECT_EQ(m->mouse().releases(0).count, 1);
}

}  // namespace
