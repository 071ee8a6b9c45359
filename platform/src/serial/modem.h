#pragma once
// A Hayes-compatible modem on a serial line. In command mode it reads AT command lines
// (echo, result codes in words or digits, S-registers, &C, &D, &K, +NET), dials a phonebook
// number, a host name or HOST:PORT over TCP, and passes data once connected; "+++" with the
// guard time returns to command mode; carrier loss and DTR drop end the call. Telnet is
// spoken for port 23, for phonebook entries marked telnet, or when AT+NET1 says so.
// With an answer port, TCP callers to 127.0.0.1:PORT ring the modem (RING, S0 auto-answer
// after that many rings, S1 counts them, ATA answers).
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "serial/demo_service.h"
#include "serial/line.h"
#include "serial/phonebook.h"
#include "serial/stream.h"
#include "serial/telnet.h"

namespace pc::serial {

class Modem : public Line {
 public:
  // `pacing`: received data reaches the line at the speed of the connection.
  // `answer_port` >= 0: listens for incoming calls there, 0 for any free port (throws when
  // the port is taken). `service`: the demo service program started when one of the
  // service's numbers is dialled and nothing answers (DemoService::installed); empty: none,
  // the caller gets a hint on standard error instead.
  Modem(PhonebookSource book, bool pacing, int answer_port = -1, std::filesystem::path service = {});
  ~Modem() override;

  void poll(double now) override;
  void write(uint8_t byte, double now) override;
  void set_control(bool dtr, bool rts, double now) override;
  void set_speed(uint32_t bps) override { dte_speed_ = bps ? bps : 1; }
  LineStatus status() const override;
  bool honours_rts() const override { return flow_ != 0; }
  bool live() const override;
  int wake_fd() const override;
  double next_event(double now) const override;
  int local_port() const override { return bound_port(listen_fd_); }

  // Result codes (their numeric forms; CONNECT with a speed has its own numbers).
  enum Result {
    kOk = 0,
    kConnect = 1,
    kRing = 2,
    kNoCarrier = 3,
    kError = 4,
    kNoDialtone = 6,
    kBusy = 7,
    kNoAnswer = 8,
  };

 private:
  enum class Mode { kCommand, kDialing, kOnline, kOnlineCommand };

  void factory_settings();
  void command_byte(uint8_t b, double now);
  void execute(const std::string& commands, double now);
  void dial(std::string target, double now);
  void dial_poll(double now);
  bool wait_for_service();
  void call_connected(double now);
  void online_poll(double now);
  void online_byte(uint8_t b, double now);
  void ring_poll(double now);
  void answer(double now);
  void hang_up();
  void result(Result r);
  void result_connect();
  void info(const std::string& text);
  void emit(const std::string& text);
  void send_remote(uint8_t b);

  PhonebookSource book_;
  bool pacing_;
  Mode mode_ = Mode::kCommand;

  // Settings (ATZ and AT&F restore them).
  bool echo_ = true, verbose_ = true, quiet_ = false;
  int result_set_ = 4;  // X0..X4
  int amp_c_ = 1, amp_d_ = 2, flow_ = 3;
  int net_ = -1;  // +NET: -1 by destination, 0 raw TCP, 1 telnet
  uint8_t s_[256] = {};
  int selected_s_ = 0;

  // Command line being typed, and the last one (for A/).
  std::string line_;
  bool line_overflow_ = false;
  std::string last_line_;
  std::string last_dial_;

  // The call.
  Stream conn_;
  Telnet telnet_;
  bool telnet_on_ = false;
  bool entry_telnet_ = false;
  uint32_t entry_speed_ = 0, dte_speed_ = 9600, connect_speed_ = 0;
  double dial_deadline_ = 0;
  std::string dial_host_;
  int dial_port_ = 0;

  // The demo service started for a call to its number that nothing answered: the dial holds
  // (in real time, whatever the machine's clock) and calls again until it answers.
  DemoService service_;
  bool entry_service_ = false;
  bool awaiting_service_ = false;
  bool hinted_ = false;
  std::chrono::steady_clock::time_point service_deadline_, next_try_;
  std::deque<uint8_t> remote_;  // received from the far end, released at the call's speed
  size_t backlog() const { return received_.size() + remote_.size(); }
  double release_next_ = 0;
  std::vector<uint8_t> scratch_, reply_;

  // Escape sequence: time of the last byte from the program, '+' count and time.
  double last_dte_byte_ = 0;
  int plus_count_ = 0;
  double last_plus_ = 0;

  // Incoming calls: the listening socket, the caller ringing, the time of the next ring.
  int listen_fd_ = -1;
  Stream caller_;
  double next_ring_ = 0;
  double ring_started_ = 0;
  double last_poll_ = 0;
  PollThrottle accept_throttle_;

  bool dtr_ = false;
  PollThrottle throttle_;
};

}  // namespace pc::serial
