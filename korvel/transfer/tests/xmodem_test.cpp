// The Xmodem sender against a scripted receiver: block layout and both checks, the start
// replies, NAK, CAN and time-out endings, and the EOT handshake.
#include "korvel/transfer/xmodem.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/machine.h"

namespace korvel {
namespace {

// A receiver that answers each thing the sender sends through `answer`; time passes one
// tick for every read that finds nothing.
struct ScriptedReceiver : XmodemLine {
  // The second argument is the number of sends so far, this one included, so a script can answer
  // the first send differently from later ones.
  std::function<std::string(const std::string& sent, int n)> answer;
  std::deque<uint8_t> waiting;
  std::string opening;  // the receiver's first reply
  std::vector<std::string> sent;
  std::vector<std::string> shown;
  // Time moves only when a read finds nothing, so time-outs run to their end without any real
  // waiting.
  uint32_t now = 100;
  int flushes = 0;
  void send(std::string_view bytes) override {
    sent.emplace_back(bytes);
    if (answer)
      for (char c : answer(sent.back(), int(sent.size()))) waiting.push_back(uint8_t(c));
  }
  int read_byte() override {
    // A flush empties the queue, so a first reply queued too early would be lost. It is held back
    // until the second flush and then delivered once.
    if (flushes >= 2 && !opening.empty()) {  // sent once the sender is listening
      for (char c : opening) waiting.push_back(uint8_t(c));
      opening.clear();
    }
    if (waiting.empty()) {
      ++now;
      return -1;
    }
    int b = waiting.front();
    waiting.pop_front();
    return b;
  }
  void flush() override {
    ++flushes;
    waiting.clear();
  }
  uint32_t ticks() override { return now; }
  void status(std::string_view text) override { shown.emplace_back(text); }
};

const std::string kAckText(1, char(kAck)), kNakText(1, char(kNak)), kCanText(1, char(kCan));

struct KorvelXmodem : ::testing::Test {
  pc::Machine m{pc::Config::quiet()};
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korvel-xmodem-" + std::to_string(::getpid()));
  ScriptedReceiver rx;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    m.files().set_directory(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string make_file(size_t n) {
    std::string data;
    // The bytes run 3, 10, 17 and so on, repeating after 256. Each byte is 128 away from the one a
    // block earlier, so a block sent in place of its neighbour is noticed.
    for (size_t i = 0; i < n; ++i) data.push_back(char((i * 7 + 3) & 0xFF));
    std::ofstream(dir / "F.BIN", std::ios::binary) << data;
    return data;
  }
  // The receiver opens with `start` and acknowledges everything after.
  int16_t run(char start) {
    rx.opening = std::string(1, start);
    // A script set by the test beforehand is kept; acknowledging everything is just the fallback.
    if (!rx.answer) rx.answer = [](const std::string&, int) { return kAckText; };
    return xmodem_send(m.files(), rx, "F.BIN");
  }
};

TEST(KorvelXmodemChecks, ChecksumAndCrc) {
  // 31C3 is the well-known check value of this CRC for these nine digits, sent high byte first.
  EXPECT_EQ(crc("123456789"), std::string("\x31\xC3", 2));
  // The character codes 49 to 57 add up to 477, or 1DD hex, and just the low byte DD is kept.
  EXPECT_EQ(checksum("123456789"), std::string(1, char(0xDD)));
  EXPECT_EQ(crc(""), "");
  EXPECT_EQ(checksum(""), "");
  // A block of "123456789" padded with ASCII 26 carries the check of all 128 bytes.
  std::string data = "123456789" + std::string(119, '\x1a');
  std::string block = xmodem_block(1, data, true);
  // Three header bytes, 128 of data and two of CRC make 133; the checksum form is one byte
  // shorter.
  ASSERT_EQ(block.size(), 133u);
  EXPECT_EQ(block.substr(0, 3), std::string("\x01\x01\xFE", 3));
  EXPECT_EQ(block.substr(131), crc(data));
  EXPECT_EQ(xmodem_block(1, data, false).substr(131), checksum(data));
  // The number is kept in one byte, so 256 becomes 0 with FF as its complement. The length is
  // given because the leading zero byte would otherwise end the string.
  EXPECT_EQ(xmodem_block(256, data, false).substr(1, 2), std::string("\x00\xFF", 2));
}

TEST_F(KorvelXmodem, ThreeHundredBytesGoInThreeBlocksTheLastPadded) {
  std::string data = make_file(300);
  EXPECT_EQ(run(char(kNak)), kSentOk);
  // Three blocks and the closing EOT.
  ASSERT_EQ(rx.sent.size(), 4u);
  for (int b = 0; b < 3; ++b) {
    const std::string& s = rx.sent[size_t(b)];
    ASSERT_EQ(s.size(), 132u) << b;  // checksum mode
    EXPECT_EQ(uint8_t(s[1]), b + 1);
    EXPECT_EQ(uint8_t(s[2]), 254 - b);
  }
  // After two full blocks 44 bytes are left. They fill offsets 3 to 46, and 84 bytes of ASCII 26
  // fill offsets 47 to 130, ahead of the checksum.
  EXPECT_EQ(rx.sent[2].substr(3, 44), data.substr(256));
  EXPECT_EQ(rx.sent[2].substr(47, 84), std::string(84, '\x1a'));
  EXPECT_EQ(rx.sent[3], std::string(1, char(kEot)));
  ASSERT_FALSE(rx.shown.empty());
  EXPECT_EQ(rx.shown.front(), "XModem Checksum Send  |  F.BIN- 3 Blocks");
  EXPECT_EQ(rx.shown[1], "Sent Block  1");
  EXPECT_EQ(rx.shown.back(), "");  // the window closed
}

TEST_F(KorvelXmodem, ExactBlocksNeedNoPaddingAndCrcIsUsedWhenAsked) {
  std::string data = make_file(256);
  EXPECT_EQ(run('C'), kSentOk);
  ASSERT_EQ(rx.sent.size(), 3u);
  EXPECT_EQ(rx.sent[1].size(), 133u);
  EXPECT_EQ(rx.sent[1].substr(3, 128), data.substr(128));
  EXPECT_EQ(rx.sent[1].substr(131), crc(data.substr(128)));
  EXPECT_EQ(rx.shown.front(), "XModem CRC Send  |  F.BIN- 2 Blocks");
}

TEST_F(KorvelXmodem, Block256IsNumberedZeroButShownAs256) {
  // 32769 bytes need 257 blocks, one past the wrap of the block number; with the EOT that makes
  // 258 sends.
  make_file(256 * 128 + 1);
  EXPECT_EQ(run('C'), kSentOk);
  ASSERT_EQ(rx.sent.size(), 258u);
  EXPECT_EQ(rx.sent[255].substr(1, 2), std::string("\x00\xFF", 2));
  EXPECT_EQ(rx.sent[256].substr(1, 2), std::string("\x01\xFE", 2));
  EXPECT_NE(std::find(rx.shown.begin(), rx.shown.end(), "Sent Block  256"), rx.shown.end());
}

TEST_F(KorvelXmodem, AnEmptyFileSendsOnlyTheEnd) {
  make_file(0);
  EXPECT_EQ(run(char(kNak)), kSentOk);
  ASSERT_EQ(rx.sent.size(), 1u);
  EXPECT_EQ(rx.sent[0], std::string(1, char(kEot)));
  EXPECT_EQ(rx.shown.front(), "XModem Checksum Send  |  F.BIN- 0 Blocks");
}

TEST_F(KorvelXmodem, TenNaksForOneBlockCancelWithTheCancelString) {
  make_file(200);
  // The length tells a block from the single-byte EOT, so here each block is refused.
  rx.answer = [](const std::string& s, int) { return s.size() > 1 ? kNakText : kAckText; };
  EXPECT_EQ(run(char(kNak)), kTooManyErrors);
  ASSERT_EQ(rx.sent.size(), 11u);
  // A resend must keep its number, so all ten tries carry block number 1; the eleventh send is the
  // cancel string.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(uint8_t(rx.sent[size_t(i)][1]), 1);
  EXPECT_EQ(rx.sent[10], std::string(8, char(kCan)) + std::string(5, '\b'));
  EXPECT_EQ(rx.shown[1], "Checksum Error Block  1");
  EXPECT_EQ(rx.shown.back(), "");
}

TEST_F(KorvelXmodem, ReceiverReplies) {
  // One CAN may be line noise, so the byte after it decides: ACK and NAK keep their usual meaning,
  // a second CAN cancels, and silence runs into the time-out. The last column counts the EOT and
  // any resends as well as the block.
  struct Case {
    const char* what;
    std::function<std::string(const std::string&, int)> answer;
    int16_t result;
    size_t sends;
  } cases[] = {
      {"CAN then ACK goes on",
       [](const std::string&, int n) { return n == 1 ? kCanText + kAckText : kAckText; }, kSentOk, 2},
      {"CAN then NAK resends",
       [](const std::string&, int n) { return n == 1 ? kCanText + kNakText : kAckText; }, kSentOk, 3},
      {"CAN CAN cancels", [](const std::string&, int) { return kCanText + kCanText; },
       kReceiverCancelled, 1},
      {"CAN then silence times out", [](const std::string&, int) { return kCanText; },
       kTimeoutError, 1},
      {"noise and C are dropped",
       [](const std::string&, int) { return std::string("xC\x02") + kAckText; }, kSentOk, 2},
      {"EOT never acknowledged",
       [](const std::string& s, int) { return s.size() == 1 ? kNakText : kAckText; }, kTooManyErrors,
       12},
  };
  for (Case& c : cases) {
    // A fresh receiver is needed for each case, since the old flush count would release the
    // opening reply too early and the old sends would be counted again.
    rx = ScriptedReceiver{};
    rx.answer = c.answer;
    make_file(100);
    EXPECT_EQ(run(char(kNak)), c.result) << c.what;
    EXPECT_EQ(rx.sent.size(), c.sends) << c.what;
    EXPECT_EQ(rx.shown.back(), "") << c.what;
  }
}

TEST_F(KorvelXmodem, StartEndings) {
  make_file(10);
  rx.opening = kCanText;
  EXPECT_EQ(xmodem_send(m.files(), rx, "F.BIN"), kReceiverCancelled);
  rx = ScriptedReceiver{};
  uint32_t start = rx.now;
  EXPECT_EQ(xmodem_send(m.files(), rx, "F.BIN"), kTimeoutError);
  // Each empty read adds one tick, so the elapsed time shows how long the sender listened: past
  // the limit, but by fewer than five ticks.
  EXPECT_GT(rx.now - start, kXmodemTimeoutTicks);
  EXPECT_LT(rx.now - start, kXmodemTimeoutTicks + 5);
  EXPECT_TRUE(rx.sent.empty());
  EXPECT_TRUE(rx.shown.empty());  // the window never opened
  EXPECT_EQ(xmodem_send(m.files(), rx, "GONE.BIN"), kDosFileError);
  // A name with a path separator ends in the same file error as a missing file.
  EXPECT_EQ(xmodem_send(m.files(), rx, "A\\B.BIN"), kDosFileError);
}

TEST_F(KorvelXmodem, NoAnswerAfterABlockTimesOut) {
  make_file(10);
  rx.answer = [](const std::string&, int) { return std::string(); };
  EXPECT_EQ(run('C'), kTimeoutError);
  // Silence is not treated like a NAK: the block is not repeated, and no cancel string follows.
  EXPECT_EQ(rx.sent.size(), 1u);
  EXPECT_EQ(rx.shown.back(), "");
}

TEST(KorvelXmodemTexts, ResultTexts) {
  EXPECT_EQ(xmodem_result_text(kSentOk), "File sent successfully");
  EXPECT_EQ(xmodem_result_text(kDosFileError), "DOS file error");
  EXPECT_EQ(xmodem_result_text(kTimeoutError), "Timeout error");
  EXPECT_EQ(xmodem_result_text(kTooManyErrors), "Too many transmission errors");
  EXPECT_EQ(xmodem_result_text(kReceiverCancelled), "Receiver cancelled transmission");
}

}  // namespace
}  // namespace korvel
