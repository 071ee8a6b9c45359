// The simulated dial-out network: a caller's local modem reaches a local node of a packet
// network, which on request connects it to the outdial node CASAN near Velmora; that node's
// modem then dials the service. What the caller meets, stage by stage:
//   answer   the local node takes the call (the caller's modem says CONNECT)
//   node     "@D" and a carriage return give "TERMINAL="
//   prompt   a carriage return at "TERMINAL=" gives the command prompt "@"
//   connect  "C D/CASAN/<speed>,<account>,<password>" gives "D/CASAN/<speed> CONNECTED"
//   reset    "ATZ" to the outdial modem gives "OK"
//   dial     "ATDT" and one of Velmora's local numbers gives "CONNECT 2400", and from then on
//            the caller talks to the service
// While connected, a carriage return, "@" after a pause of half a second and a carriage
// return give the command prompt again, where "D" ends the call to the service and "CONT"
// goes back to it. The network can be told to say nothing at one stage, so that a caller's
// script meets each failure. Pure logic: time and bytes are passed in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum class DialoutStage { answer, node, prompt, connect, reset, dial };

// "answer", "node", "prompt", "connect", "reset", "dial".
std::optional<DialoutStage> dialout_stage_named(std::string_view name);
std::string_view dialout_stage_name(DialoutStage stage);

struct DialoutConfig {
  std::string account;   // empty: any account is taken
  std::string password;  // empty: any password is taken; never logged
  std::optional<DialoutStage> silent;
};

// Whether `number` (blanks, hyphens and parentheses allowed) is one of the service's local
// numbers, also with the area code 617 or 1-617 in front.
bool velmora_number(std::string_view number);

class DialoutNetwork {
 public:
  struct Output {
    std::string to_caller;
    std::string to_service;
    bool open_service = false;   // the outdial modem reached the service: connect to it
    bool close_service = false;  // the caller ended the call to the service
    std::string log;             // a line for the service's log (never the password)
  };

  explicit DialoutNetwork(DialoutConfig config);

  // The local node answered: the network's banner.
  std::string start();
  // Bytes the caller sent at `now_ms` (milliseconds, any fixed origin).
  Output feed(std::string_view bytes, std::uint64_t now_ms);
  // The service hung up: the caller is back at the command prompt.
  std::string service_closed();
  bool connected() const { return state_ == State::connected; }

 private:
  enum class State { idle, terminal, command, outdial, connected, escaped };
  void byte(char c, std::uint64_t now_ms, Output& out);
  void line_done(Output& out);
  void command_line(const std::string& line, Output& out);
  void outdial_line(const std::string& line, Output& out);
  void escaped_line(const std::string& line, Output& out);
  bool silent(DialoutStage s) const { return config_.silent == s; }

  DialoutConfig config_;
  State state_ = State::idle;
  std::string line_;
  std::string speed_ = "24";
  // Escape detection while connected: a CR came last, then "@" after a pause is held back
  // until the next byte tells whether it was the escape.
  bool after_cr_ = false;
  bool holding_at_ = false;
  std::uint64_t last_byte_ms_ = 0;
};

}  // namespace velmora
