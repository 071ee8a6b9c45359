/*
 * Plays a dial-out network and its outdial modem as a state machine fed with the caller's
 * keystrokes. Bytes gather into a line until a carriage return, and line_done hands it to the
 * handler for the current state. Dialling a number that velmora_number accepts sets open_service
 * and moves to connected, where bytes pass on to to_service until the caller escapes. Replies, log
 * text and requests collect in one Output per feed call, for the calling code to act on.
 */
#include "tools/velmora/src/dialout_network.h"

#include <array>
#include <cctype>

namespace velmora {
namespace {

constexpr std::uint64_t kEscapePauseMs = 500;
constexpr std::size_t kMaxLine = 200;

// Indexed by the numeric value of DialoutStage, so the order must match its enumerators.
constexpr std::array<std::string_view, 6> kStageNames = {"answer",  "node",  "prompt",
                                                         "connect", "reset", "dial"};

// No message holds the character that the caller's script waits for next by mistake: the
// banner (which follows the local modem's CONNECT) has no "=" and no "@", a refused connect
// no "T", and a number the outdial modem cannot reach gives NO ANSWER, without a "C".
constexpr std::string_view kBanner = "\r\nVELNET DIAL-OUT SERVICE\r\n";
constexpr std::string_view kTerminal = "\r\nTERMINAL=";
constexpr std::string_view kPrompt = "\r\n@";
constexpr std::string_view kDenied = "\r\nACCESS DENIED\r\n@";
constexpr std::string_view kUnknown = "\r\nUNKNOWN ADDRESS\r\n@";
constexpr std::string_view kWhat = "\r\n?\r\n@";
constexpr std::string_view kDisconnected = "\r\nDISCONNECTED\r\n@";
constexpr std::string_view kOk = "\r\nOK\r\n";
constexpr std::string_view kNoAnswer = "\r\nNO ANSWER\r\n";

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Drops spaces, dashes and parentheses; any other character empties the result, so "5550112X"
// matches no number.
std::string digits_of(std::string_view s) {
  std::string d;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      d += c;
    } else if (c != ' ' && c != '-' && c != '(' && c != ')') {
      return {};
    }
  }
  return d;
}

}  // namespace

std::optional<DialoutStage> dialout_stage_named(std::string_view name) {
  for (std::size_t i = 0; i < kStageNames.size(); ++i) {
    if (kStageNames[i] == name) return static_cast<DialoutStage>(i);
  }
  return std::nullopt;
}

std::string_view dialout_stage_name(DialoutStage stage) {
  return kStageNames[static_cast<std::size_t>(stage)];
}

// Takes a number in local form, with area code, or with a 1 before that: "1 (617) 555-0112"
// becomes "16175550112", which is "1617" plus "5550112".
bool velmora_number(std::string_view number) {
  std::string d = digits_of(number);
  for (std::string_view local : {"5550112", "5550124", "5550196"}) {
    for (std::string_view prefix : {"", "617", "1617"}) {
      if (d == std::string(prefix) + std::string(local)) return true;
    }
  }
  return false;
}

DialoutNetwork::DialoutNetwork(DialoutConfig config) : config_(std::move(config)) {}

std::string DialoutNetwork::start() {
  return std::string(kBanner);
}

// Does nothing unless a call is up, escaped or not. The caller lands at the network's command
// level, not at the outdial modem; a half-typed escape command is cleared so that it cannot begin
// the next line.
std::string DialoutNetwork::service_closed() {
  if (state_ != State::connected && state_ != State::escaped) return {};
  state_ = State::command;
  line_.clear();
  return std::string(kDisconnected);
}

DialoutNetwork::Output DialoutNetwork::feed(std::string_view bytes, std::uint64_t now_ms) {
  Output out;
  for (char c : bytes) byte(c, now_ms, out);
  return out;
}

void DialoutNetwork::byte(char c, std::uint64_t now_ms, Output& out) {
  // The clock must not run backwards: the unsigned difference would wrap to a huge pause. Bytes of
  // one feed share one time, so only the first can follow a pause.
  const std::uint64_t pause = now_ms - last_byte_ms_;
  last_byte_ms_ = now_ms;
  if (state_ == State::connected) {
    if (holding_at_) {
      holding_at_ = false;
      if (c == '\r') {
        state_ = State::escaped;
        after_cr_ = false;
        line_.clear();
        out.to_caller += kPrompt;
        return;
      }
      // The held "@" was text after all, so it goes out ahead of the byte that followed it.
      out.to_service += '@';
    }
    // The escape is a carriage return, a pause, "@" and another carriage return. After a return at
    // 1000, an "@" at 1500 is held back, while one at 1499 goes straight through.
    if (c == '@' && after_cr_ && pause >= kEscapePauseMs) {
      holding_at_ = true;
      after_cr_ = false;
      return;
    }
    after_cr_ = c == '\r';
    out.to_service += c;
    return;
  }
  if (c == '\r') {
    line_done(out);
    return;
  }
  // Only a carriage return ends a line, so CR LF does not produce a second, empty one.
  if (c == '\n' || c == 0) return;
  if (c == 8 || c == 127) {
    if (!line_.empty()) line_.pop_back();
    return;
  }
  if (line_.size() < kMaxLine) line_ += c;
}

void DialoutNetwork::line_done(Output& out) {
  std::string line = trim(line_);
  line_.clear();
  switch (state_) {
    case State::idle:
      // "@D" asks the node for attention; anything else is line noise.
      if (upper(line) == "@D" && !silent(DialoutStage::node)) {
        state_ = State::terminal;
        out.to_caller += kTerminal;
      }
      return;
    case State::terminal:
      // Any line answers the terminal question. When this stage is silent the state stays, and the
      // next line tries again.
      if (silent(DialoutStage::prompt)) return;
      state_ = State::command;
      out.to_caller += kPrompt;
      return;
    case State::command:
      command_line(line, out);
      return;
    case State::outdial:
      outdial_line(line, out);
      return;
    case State::escaped:
      escaped_line(line, out);
      return;
    case State::connected:
      return;
  }
}

void DialoutNetwork::command_line(const std::string& line, Output& out) {
  std::string u = upper(line);
  if (u.empty() || u == "@") {
    out.to_caller += kPrompt;
    return;
  }
  if (u == "D" || u == "BYE") {
    out.to_caller += kDisconnected;
    return;
  }
  if (u.rfind("C ", 0) != 0) {
    out.to_caller += kWhat;
    return;
  }
  if (silent(DialoutStage::connect)) return;
  // C address,account,password
  std::string rest = trim(line.substr(2));
  std::string fields[3];
  std::size_t f = 0;
  for (char c : rest) {
    // Only the first two commas split: "D/CASAN/12,me,a,b" gives the password "a,b". Account and
    // password keep their case, which is why line is parsed here and not u.
    if (c == ',' && f < 2) {
      ++f;
    } else {
      fields[f] += c;
    }
  }
  std::string address = upper(trim(fields[0]));
  std::string speed;
  for (std::string_view s : {"3", "12", "24", "96"}) {
    if (address == "D/CASAN/" + std::string(s)) speed = s;
  }
  if (speed.empty()) {
    out.log = "dial-out: unknown address " + address;
    out.to_caller += kUnknown;
    return;
  }
  // A setting left empty in the config accepts whatever the caller gives.
  const bool account_ok = config_.account.empty() || trim(fields[1]) == config_.account;
  const bool password_ok = config_.password.empty() || fields[2] == config_.password;
  if (!account_ok || !password_ok) {
    out.log = "dial-out: access denied (wrong account or password)";
    out.to_caller += kDenied;
    return;
  }
  speed_ = speed;
  state_ = State::outdial;
  out.log = "dial-out: connected to " + address;
  out.to_caller += "\r\n" + address + " CONNECTED\r\n";
}

void DialoutNetwork::outdial_line(const std::string& line, Output& out) {
  std::string u = upper(line);
  if (u.rfind("AT", 0) != 0) return;  // the outdial modem takes only commands
  std::string command = u.substr(2);
  if (command.rfind("Z", 0) == 0) {
    if (!silent(DialoutStage::reset)) out.to_caller += kOk;
    return;
  }
  if (command.rfind("D", 0) == 0) {
    if (silent(DialoutStage::dial)) return;
    std::string number = command.substr(1);
    if (!number.empty() && (number[0] == 'T' || number[0] == 'P')) number.erase(0, 1);
    if (!velmora_number(number)) {
      out.log = "dial-out: no answer at " + number;
      out.to_caller += kNoAnswer;
      return;
    }
    state_ = State::connected;
    // An "@" still held when an earlier call ended would otherwise be sent into this one.
    after_cr_ = holding_at_ = false;
    // Bytes after the dial line in the same feed go to to_service, so one Output can both open the
    // service and carry its first input.
    out.open_service = true;
    out.log = "dial-out: the outdial modem reached Velmora";
    std::string bps = speed_ == "3" ? "300" : speed_ + "00";
    out.to_caller += "\r\nCONNECT " + bps + "\r\n";
    return;
  }
  out.to_caller += kOk;
}

void DialoutNetwork::escaped_line(const std::string& line, Output& out) {
  std::string u = upper(line);
  if (u == "D" || u == "BYE") {
    state_ = State::command;
    out.close_service = true;
    out.log = "dial-out: the caller ended the call to Velmora";
    out.to_caller += kDisconnected;
  } else if (u == "CONT") {
    // after_cr_ was cleared on escaping, so the next escape needs a fresh carriage return.
    state_ = State::connected;
    out.to_caller += "\r\n";
  } else if (u.empty() || u == "@") {
    out.to_caller += kPrompt;
  } else {
    out.to_caller += kWhat;
  }
}

}  // namespace velmora
