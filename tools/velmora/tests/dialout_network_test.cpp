/*
 * Plays the caller's side of the dial-out network on an invented clock and checks what comes back
 * to the caller, what goes on to the service and when the service is opened or closed. A call
 * passes the node, the terminal prompt, the address line, the modem reset and the dial command in
 * that order; reach_outdial() covers the first three without checking their replies. The last test
 * covers the command-line options that set the network up.
 */
#include "tools/velmora/src/dialout_network.h"

#include <gtest/gtest.h>

#include "tools/velmora/src/options.h"

namespace velmora {
namespace {

// Feeds one line per second, as a caller's script types them.
struct Caller {
  DialoutNetwork net;
  std::uint64_t ms = 10000;
  DialoutNetwork::Output last;
  explicit Caller(DialoutConfig c = {}) : net(std::move(c)) { net.start(); }
  // The clock moves before the bytes go in, so two sends are a second apart, which is the pause an
  // "@" needs to count as an escape. A test that wants no pause calls net.feed() itself with ms
  // unchanged.
  std::string send(std::string_view bytes) {
    ms += 1000;
    last = net.feed(bytes, ms);
    return last.to_caller;
  }
  void reach_outdial(std::string_view connect = "C D/CASAN/24,1234,sesame\r") {
    send("@D\r");
    send("\r");
    send(connect);
  }
};

TEST(DialoutNetwork, EveryStageAnswersWithTheCharacterTheCallerAwaits) {
  Caller c({"1234", "sesame", std::nullopt});
  // "=" and "@" end the two prompts a script waits for, so a greeting holding either would set it
  // typing too early.
  EXPECT_EQ(c.net.start().find_first_of("=@"), std::string::npos);
  EXPECT_EQ(c.send("@"), "");
  EXPECT_EQ(c.send("D"), "");
  EXPECT_EQ(c.send("\r"), "\r\nTERMINAL=");
  EXPECT_EQ(c.send("\r"), "\r\n@");
  EXPECT_EQ(c.send("C D/CASAN/24,1234,sesame\r"), "\r\nD/CASAN/24 CONNECTED\r\n");
  EXPECT_EQ(c.send("ATZ\r"), "\r\nOK\r\n");
  EXPECT_EQ(c.send("ATDT555-0124\r"), "\r\nCONNECT 2400\r\n");
  EXPECT_TRUE(c.last.open_service);
  EXPECT_TRUE(c.net.connected());
  // Now everything goes to the service, an "@" without a pause included.
  c.last = c.net.feed("hello\r@x", c.ms);
  // These bytes carry the same time as the dial command before them, so the "@" is plain data and
  // is not held back.
  EXPECT_EQ(c.last.to_service, "hello\r@x");
  EXPECT_EQ(c.last.to_caller, "");
}

TEST(DialoutNetwork, WrongAccountOrPasswordIsDeniedWithoutNamingThePassword) {
  struct Case {
    const char* line;
    const char* reply;
  } cases[] = {
      {"C D/CASAN/24,1234,guess\r", "\r\nACCESS DENIED\r\n@"},
      {"C D/CASAN/24,9999,sesame\r", "\r\nACCESS DENIED\r\n@"},
      {"C D/CASAN/24\r", "\r\nACCESS DENIED\r\n@"},
      {"C D/NYNYC/24,1234,sesame\r", "\r\nUNKNOWN ADDRESS\r\n@"},
      {"HELLO\r", "\r\n?\r\n@"},
  };
  for (const Case& k : cases) {
    Caller c({"1234", "sesame", std::nullopt});
    c.reach_outdial(k.line);
    EXPECT_EQ(c.last.to_caller, k.reply) << k.line;
    // "CONNECTED" has a capital T and these refusals have none, so a script that watches for that
    // letter cannot take a refusal for a connection.
    EXPECT_EQ(c.last.to_caller.find('T'), std::string::npos) << k.line;
    EXPECT_EQ(c.last.log.find("sesame"), std::string::npos);
    EXPECT_EQ(c.last.log.find("guess"), std::string::npos);
  }
  Caller any;  // no account configured: any is taken
  // Both fields are empty, yet the line is taken, and the lower-case address comes back in upper
  // case.
  any.reach_outdial("c d/casan/12,,\r");
  EXPECT_EQ(any.last.to_caller, "\r\nD/CASAN/12 CONNECTED\r\n");
}

TEST(DialoutNetwork, SilentStageSaysNothingThere) {
  struct Case {
    DialoutStage silent;
    int quiet_step;  // the step that gets no answer
  } cases[] = {{DialoutStage::node, 0},
               {DialoutStage::prompt, 1},
               {DialoutStage::connect, 2},
               {DialoutStage::reset, 3},
               {DialoutStage::dial, 4}};
  const char* steps[] = {"@D\r", "\r", "C D/CASAN/24,a,b\r", "ATZ\r", "ATDT5550124\r"};
  for (const Case& k : cases) {
    Caller c({"", "", k.silent});
    for (int i = 0; i < 5; ++i) {
      std::string reply = c.send(steps[i]);
      // With connect silent, for example, "@D" and the return are answered and the address line
      // gets nothing; the loop stops there, as the later steps build on that answer.
      if (i == k.quiet_step) {
        EXPECT_EQ(reply, "") << dialout_stage_name(k.silent);
        break;
      }
      EXPECT_NE(reply, "") << dialout_stage_name(k.silent) << " step " << i;
    }
  }
}

TEST(DialoutNetwork, EscapeAfterAPauseEndsTheCallToTheService) {
  Caller c;
  c.reach_outdial();
  c.send("ATDT 1-617-555-0196\r");
  ASSERT_TRUE(c.net.connected());
  // The caller's Disconnect: CR, "@", CR, "D", CR, a second apart.
  EXPECT_EQ(c.send("\r"), "");
  EXPECT_EQ(c.last.to_service, "\r");
  EXPECT_EQ(c.send("@"), "");
  // Held back: until the next byte comes, this may be an escape or data for the service.
  EXPECT_EQ(c.last.to_service, "");
  EXPECT_EQ(c.send("\r"), "\r\n@");
  EXPECT_EQ(c.send("D"), "");
  EXPECT_EQ(c.send("\r"), "\r\nDISCONNECTED\r\n@");
  EXPECT_TRUE(c.last.close_service);
  EXPECT_FALSE(c.net.connected());

  // A held "@" that is not followed by a carriage return goes on to the service.
  Caller d;
  d.reach_outdial();
  d.send("ATDT5550124\r");
  d.send("\r");
  d.send("@");
  d.send("x");
  EXPECT_EQ(d.last.to_service, "@x");
  EXPECT_TRUE(d.net.connected());
  // When the service hangs up first, the caller gets the same text as after its own "D".
  EXPECT_EQ(d.net.service_closed(), "\r\nDISCONNECTED\r\n@");
}

TEST(DialoutNetwork, OutdialModemAnswersOnlyVelmorasNumbers) {
  for (const char* n : {"555-0112", "5550124", "(617) 555-0196", "1-617-555-0124"})
    EXPECT_TRUE(velmora_number(n)) << n;
  // The third has a good local number behind the wrong area code.
  for (const char* n : {"", "555-0199", "212-555-0124", "555-0124;"})
    EXPECT_FALSE(velmora_number(n)) << n;
  Caller c;
  c.reach_outdial();
  EXPECT_EQ(c.send("ATDT555-9999\r"), "\r\nNO ANSWER\r\n");
  EXPECT_FALSE(c.net.connected());
  EXPECT_EQ(c.send("ATDT\r"), "\r\nNO ANSWER\r\n");
}

TEST(DialoutNetwork, Options) {
  std::string error;
  auto o = parse_options({"--dialout-port", "6402", "--dialout-account", "1234",
                          "--dialout-password-file", "/tmp/pw", "--dialout-silent=reset"},
                         error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->dialout_port, 6402);
  EXPECT_EQ(o->dialout_account, "1234");
  EXPECT_EQ(o->dialout_password_file, "/tmp/pw");
  EXPECT_EQ(dialout_stage_named(o->dialout_silent), DialoutStage::reset);
  EXPECT_FALSE(parse_options({"--dialout-silent", "later"}, error));
  EXPECT_FALSE(parse_options({"--dialout-port", "70000"}, error));
  // Port 0 takes a free one, which the port file tells; a port file alone means nothing.
  o = parse_options({"--dialout-port", "0", "--dialout-port-file", "/tmp/d"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->dialout_port, 0);
  EXPECT_EQ(o->dialout_port_file, "/tmp/d");
  EXPECT_FALSE(parse_options({"--dialout-port-file", "/tmp/d"}, error));
  EXPECT_FALSE(parse_options({}, error)->dialout_port);
}

}  // namespace
}  // namespace velmora
