// The PC Pursuit screen and its script against the demo service's simulated dial-out
// network, behind a small local modem, on a UART of the test: the success path, a failure
// at every stage (the time-outs pass on the virtual clock), the masked password.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "korvel/core/pc_pursuit.h"
#include "korvel/core/terminal.h"
#include "korvel/serial/tests/fake_uart.h"
#include "platform/machine.h"
#include "tools/velmora/src/dialout_network.h"

namespace korvel {
namespace {

constexpr const char* kIndial = "555-0177";

// The caller's local modem, with the dial-out network behind the in-dial number.
struct LocalModem {
  testing::FakeUart& uart;
  pc::Machine& m;
  velmora::DialoutNetwork net;
  bool answers = true;  // false: nothing answers the in-dial number
  bool online = false;
  bool service_open = false;
  std::string line;
  std::string sent_online;  // what reached the network
  int plus = 0;

  LocalModem(testing::FakeUart& u, pc::Machine& machine, velmora::DialoutConfig c)
      : uart(u), m(machine), net(std::move(c)) {}

  void reply(std::string_view bytes) {
    for (char c : bytes) uart.rx.push_back(uint8_t(c));
    uart.update_irq();
  }
  void command(const std::string& cmd) {
    if (cmd == "ATZ" || cmd == "ATH") {
      reply("\r\nOK\r\n");
    } else if (cmd.rfind("ATV1DT", 0) == 0) {
      if (answers && cmd.substr(6) == kIndial) {
        online = true;
        reply("\r\nCONNECT 2400\r\n" + net.start());
      } else {
        reply("\r\nBUSY\r\n");
      }
    }
  }
  void transmitted(uint8_t b) {
    const char c = char(b);
    if (!online) {
      echo(c);
      if (c == '\r') {
        command(line);
        line.clear();
      } else {
        line += c;
      }
      return;
    }
    plus = c == '+' ? plus + 1 : 0;
    if (plus == 3) {  // back in command mode, the call stays
      online = false;
      plus = 0;
      reply("\r\nOK\r\n");
      return;
    }
    if (c == '+') return;
    sent_online += c;
    auto out = net.feed(std::string_view(&c, 1), uint64_t(m.clock().now() * 1000));
    reply(out.to_caller);
    if (out.open_service) {
      service_open = true;
      reply("\x1b[2JWelcome to Velmora\r\n");
    }
  }
  void echo(char c) { reply(std::string_view(&c, 1)); }
};

// A terminal in a fresh folder, its COM2 wired to the local modem.
struct Rig {
  pc::Machine m{pc::Config::quiet()};
  Terminal t{m};
  std::filesystem::path dir;
  testing::FakeUart com2{m, 0x2F8, 3, 1};
  std::optional<LocalModem> modem;
  std::vector<std::string> screens;  // the screen each time the terminal transmitted
  double first_disconnect_at = -1;
  pc::Bus::Mapping com2_ports;  // the fake UART with the modem behind it, seen by the test

  Rig() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvel-pp-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    m.files().set_directory(dir);
  }
  ~Rig() { std::filesystem::remove_all(dir); }
  void type(const std::string& keys) {
    for (char c : keys) m.keyboard().push(pc::key_for_char(uint8_t(c)));
  }
  std::string screen_row(int r) {
    std::string s;
    for (int c = 1; c <= 80; ++c) s.push_back(char(m.text().char_at(r, c)));
    return s;
  }
  void start(velmora::DialoutConfig net = {"1234", "sesame", std::nullopt}) {
    t.state.screen_rows = 43;  // room for the whole transcript
    t.settings.pursuit_indial = kIndial;
    t.settings.pursuit_account = "1234";
    t.settings.pursuit_password = "sesame";
    t.settings.pursuit_target = "555-0124";
    modem.emplace(com2, m, std::move(net));
    com2_ports = m.bus().map_ports(
        0x2F8, 0x2FF, [this](uint16_t p) { return com2.in(uint16_t(p - 0x2F8)); },
        [this](uint16_t p, uint8_t v) {
          const bool data = p == 0x2F8 && !com2.dlab();
          com2.out(uint16_t(p - 0x2F8), v);
          if (!data) return;
          screens.push_back(screen_text());
          if (first_disconnect_at < 0 && contains(screens.back(), "Disconnecting from"))
            first_disconnect_at = m.clock().now();
          modem->transmitted(v);
        });
    t.serial.open("COM2:2400,N,8,1,RB16384");
    ASSERT_EQ(t.serial.error_code(), 0);
  }
  std::string screen_text() {
    std::string s;
    for (int r = 1; r <= m.text().rows(); ++r) s += screen_row(r) + "\n";
    return s;
  }
  static bool contains(const std::string& s, std::string_view part) {
    return s.find(part) != std::string::npos;
  }
  static int count(const std::string& s, std::string_view part) {
    int n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
    return n;
  }
};

struct PcPursuit : ::testing::Test, Rig {};

TEST_F(PcPursuit, ConnectsThroughTheNetworkToTheService) {
  start();
  type("c\r");
  pc_pursuit_screen(t);
  EXPECT_TRUE(modem->service_open);
  EXPECT_EQ(com2.tx.substr(0, 4), "ATZ\r");
  EXPECT_TRUE(contains(com2.tx, "ATV1DT555-0177\r"));
  EXPECT_EQ(modem->sent_online, "@D\r\rC D/CASAN/24,1234,sesame\rATZ\rATDT555-0124\r");
  // The entries as the screen showed them, the password masked.
  const std::string& first = screens.front();
  EXPECT_TRUE(contains(first, "1. PC Pursuit local indial number : 555-0177"));
  EXPECT_TRUE(contains(first, "3. PC Pursuit user account passwd : ****** "));
  EXPECT_FALSE(contains(first, "sesame"));
  const std::string& last = screens.back();
  for (std::string_view step : {"Dialing PC Pursuit local indial number...",
                                "Attempting to connect to local PC Pursuit node...",
                                "Attempting to get response from local PC Pursuit node...",
                                "Attempting to get command prompt from local node...",
                                "Attempting to connect to node near Velmora (CASAN)...",
                                "Attempting to reset modem at remote node (CASAN)...",
                                "Attempting to dial Velmora from modem at remote node (CASAN)..."})
    EXPECT_EQ(count(last, step), 1) << step;
  // Nothing the network or the modem answered was shown.
  EXPECT_FALSE(contains(last, "TERMINAL"));
  EXPECT_FALSE(contains(last, "OK"));
  // What arrived after the connection was read and dropped; the screen is cleared.
  EXPECT_EQ(t.serial.count(), 0);
  EXPECT_EQ(screen_row(1), std::string(80, ' '));
  EXPECT_FALSE(contains(com2.tx, "+++"));
}

TEST_F(PcPursuit, EachSilentStageEndsInItsMessageAndTheDisconnection) {
  struct Case {
    std::optional<velmora::DialoutStage> silent;  // nullopt: nothing answers the in-dial
    std::string_view message;
    int tries;
    std::string_view failure;
  } cases[] = {
      {std::nullopt, "Attempting to connect to local PC Pursuit node...", 3,
       "Unable to get local node to answer"},
      {velmora::DialoutStage::node, "Attempting to get response from local PC Pursuit node...", 3,
       "Unable to get local node to respond"},
      {velmora::DialoutStage::prompt, "Attempting to get command prompt from local node...", 3,
       "Unable to get local node to respond"},
      {velmora::DialoutStage::connect, "Attempting to connect to node near Velmora (CASAN)...", 3,
       "Unable to get local node to respond"},
      {velmora::DialoutStage::reset, "Attempting to reset modem at remote node (CASAN)...", 3,
       "Unable to get remote node to respond"},
      {velmora::DialoutStage::dial,
       "Attempting to dial Velmora from modem at remote node (CASAN)...", 2,
       "Unable to get remote node to respond"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.failure);
    Rig f;
    f.start({"", "", k.silent});
    if (!k.silent) f.modem->answers = false;
    f.type("C\r");
    const double began = f.m.clock().now();
    pc_pursuit_screen(f.t);
    ASSERT_FALSE(f.screens.empty());
    const std::string& last = f.screens.back();
    EXPECT_EQ(count(last, k.message), k.tries);
    EXPECT_EQ(count(last, k.failure), 1);
    EXPECT_TRUE(contains(last, "Disconnecting from PC Pursuit remote node (CASAN)..."));
    EXPECT_TRUE(contains(last, "Disconnecting from PC Pursuit local node..."));
    EXPECT_FALSE(f.modem->service_open);
    // The network and the local modem are always told to hang up.
    EXPECT_TRUE(f.com2.tx.ends_with("\r@\rD\r+++ATH\r")) << f.com2.tx;
    if (!k.silent) {
      // Nine seconds of dialling, then three waits of ten seconds each.
      EXPECT_GE(f.first_disconnect_at - began, 39.0);
      EXPECT_LT(f.first_disconnect_at - began, 42.0);
    }
  }
}

TEST_F(PcPursuit, WrongPasswordIsATimeOutAtTheRemoteConnect) {
  start({"1234", "other", std::nullopt});
  type("c\r");
  pc_pursuit_screen(t);
  EXPECT_FALSE(modem->service_open);
  EXPECT_EQ(count(screens.back(), "Attempting to connect to node near Velmora (CASAN)..."), 3);
}

TEST_F(PcPursuit, EntriesAreEditedAndSavedWithThePasswordMasked) {
  start();
  // Item 5 is asked again; the password typed shows as stars; the empty answer leaves.
  type("5\r3\rtopsecret\r1\r\r2\r77\r\r");
  pc_pursuit_screen(t);
  EXPECT_EQ(t.settings.pursuit_password, "topsecret");
  EXPECT_EQ(t.settings.pursuit_account, "77");
  EXPECT_EQ(t.settings.pursuit_indial, kIndial);
  std::ifstream in(dir / "KORVEL.SET", std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(file.find("\r\n77\r\ntopsecret\r\n555-0124\r\n"), std::string::npos);
  EXPECT_EQ((std::filesystem::status(dir / "KORVEL.SET").permissions() &
             std::filesystem::perms::group_read),
            std::filesystem::perms::none);
  EXPECT_EQ(com2.tx, "");  // editing sends nothing
  EXPECT_EQ(masked("topsecret"), "*********");
  EXPECT_EQ(masked(""), "");
}

}  // namespace
}  // namespace korvel
