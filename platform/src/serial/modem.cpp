#include "serial/modem.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>

namespace pc::serial {
namespace {

constexpr size_t kMaxCommandLine = 255;
constexpr size_t kReadAhead = 4096;
constexpr size_t kLowMark = kReadAhead / 2;
// A ring cadence of two seconds on, four off.
constexpr double kRingPeriod = 6.0;
constexpr double kRingOn = 2.0;
// How long a dial waits for the demo service it started, and how often it calls again.
constexpr auto kServiceStart = std::chrono::seconds(15);
constexpr auto kServiceRetry = std::chrono::milliseconds(50);

// Numeric result codes of CONNECT at each speed.
int connect_code(uint32_t speed) {
  static const struct {
    uint32_t speed;
    int code;
  } table[] = {{1200, 5},   {2400, 10},  {4800, 11},  {9600, 12},  {7200, 13},  {12000, 14},
               {14400, 15}, {19200, 16}, {38400, 17}, {57600, 18}, {115200, 19}};
  for (const auto& e : table)
    if (e.speed == speed) return e.code;
  return Modem::kConnect;
}

const char* result_text(Modem::Result r) {
  switch (r) {
    case Modem::kOk:
      return "OK";
    case Modem::kConnect:
      return "CONNECT";
    case Modem::kRing:
      return "RING";
    case Modem::kNoCarrier:
      return "NO CARRIER";
    case Modem::kError:
      return "ERROR";
    case Modem::kNoDialtone:
      return "NO DIALTONE";
    case Modem::kBusy:
      return "BUSY";
    case Modem::kNoAnswer:
      return "NO ANSWER";
  }
  return "ERROR";
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

}  // namespace

Modem::Modem(PhonebookSource book, bool pacing, int answer_port, std::filesystem::path service)
    : book_(std::move(book)), pacing_(pacing), service_(std::move(service)) {
  factory_settings();
  if (answer_port >= 0) listen_fd_ = listen_tcp_loopback(answer_port);
}

Modem::~Modem() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

void Modem::factory_settings() {
  echo_ = true;
  verbose_ = true;
  quiet_ = false;
  result_set_ = 4;
  amp_c_ = 1;
  amp_d_ = 2;
  flow_ = 3;
  net_ = -1;
  std::fill(std::begin(s_), std::end(s_), uint8_t(0));
  s_[2] = '+';  // escape character
  s_[3] = '\r';
  s_[4] = '\n';
  s_[5] = 8;    // backspace
  s_[6] = 2;    // seconds to wait for a dial tone
  s_[7] = 50;   // seconds to wait for the carrier
  s_[8] = 2;    // comma pause
  s_[10] = 14;  // carrier loss delay, tenths
  s_[12] = 50;  // escape guard time, fiftieths of a second
  selected_s_ = 0;
}

// --- Output to the program.

void Modem::emit(const std::string& text) {
  received_.append(text.begin(), text.end());
}

void Modem::result(Result r) {
  if (quiet_) return;
  // Without X2 and X3 a missing dial tone and a busy line both read as NO CARRIER.
  if ((r == kNoDialtone && (result_set_ == 0 || result_set_ == 1 || result_set_ == 3)) ||
      (r == kBusy && result_set_ < 3))
    r = kNoCarrier;
  std::string crlf{char(s_[3]), char(s_[4])};
  if (verbose_)
    emit(crlf + result_text(r) + crlf);
  else
    emit(std::to_string(int(r)) + char(s_[3]));
}

void Modem::result_connect() {
  if (quiet_) return;
  std::string crlf{char(s_[3]), char(s_[4])};
  bool with_speed = result_set_ > 0;
  if (verbose_)
    emit(crlf + (with_speed ? "CONNECT " + std::to_string(connect_speed_) : "CONNECT") + crlf);
  else
    emit(std::to_string(with_speed ? connect_code(connect_speed_) : int(kConnect)) + char(s_[3]));
}

void Modem::info(const std::string& text) {
  std::string crlf{char(s_[3]), char(s_[4])};
  emit(verbose_ ? crlf + text + crlf : text + crlf);
}

// --- Input from the program.

void Modem::write(uint8_t b, double now) {
  switch (mode_) {
    case Mode::kCommand:
    case Mode::kOnlineCommand:
      command_byte(b, now);
      break;
    case Mode::kDialing:
      // Any key while dialling abandons the call.
      hang_up();
      result(kNoCarrier);
      break;
    case Mode::kOnline:
      online_byte(b, now);
      break;
  }
}

void Modem::command_byte(uint8_t b, double now) {
  if (echo_) received_.push(b);
  if (b == s_[3]) {
    std::string line = line_;
    bool overflow = line_overflow_;
    line_.clear();
    line_overflow_ = false;
    if (line.size() < 2) return;  // text before "AT" is not a command
    last_line_ = line;
    if (overflow) {
      result(kError);
      return;
    }
    execute(line.substr(2), now);
    return;
  }
  if (b == s_[5] || b == 127) {
    if (line_.size() > 2)
      line_.pop_back();
    else if (line_.size() == 1)
      line_.clear();
    return;
  }
  if (b == '\n' || b == 0) return;
  char c = char(b);
  if (line_.empty()) {
    if (c == 'A' || c == 'a') line_ = c;
    return;
  }
  if (line_.size() == 1) {
    if (c == 'T' || c == 't') {
      line_ += c;
    } else if (c == '/') {
      // A/ repeats the last command line at once.
      line_.clear();
      if (!last_line_.empty()) execute(last_line_.substr(2), now);
    } else {
      line_ = (c == 'A' || c == 'a') ? std::string(1, c) : std::string();
    }
    return;
  }
  if (b < 32) return;
  if (line_.size() < kMaxCommandLine)
    line_ += c;
  else
    line_overflow_ = true;
}

void Modem::execute(const std::string& cmd, double now) {
  size_t i = 0;
  auto number = [&](int fallback) {
    if (i >= cmd.size() || !std::isdigit(static_cast<unsigned char>(cmd[i]))) return fallback;
    long v = 0;
    while (i < cmd.size() && std::isdigit(static_cast<unsigned char>(cmd[i]))) {
      if (v < 100000) v = v * 10 + (cmd[i] - '0');
      ++i;
    }
    return int(v);
  };
  auto flag = [&](bool& f) {
    int v = number(0);
    if (v > 1) return false;
    f = v == 1;
    return true;
  };
  while (i < cmd.size()) {
    char c = char(std::toupper(static_cast<unsigned char>(cmd[i++])));
    bool ok = true;
    switch (c) {
      case ' ':
        break;
      case 'A':
        if (mode_ == Mode::kCommand && caller_.state() == Stream::State::kOpen) {
          answer(now);
          return;
        }
        // No call is ringing: the modem goes off hook, hears no carrier and gives up.
        hang_up();
        result(kNoCarrier);
        return;
      case 'D':
        dial(cmd.substr(i), now);
        return;
      case 'E':
        ok = flag(echo_);
        break;
      case 'V':
        ok = flag(verbose_);
        break;
      case 'Q':
        ok = flag(quiet_);
        break;
      case 'H':
        if (number(0) == 0) hang_up();
        break;
      case 'O':
        number(0);
        if (mode_ == Mode::kOnlineCommand) {
          mode_ = Mode::kOnline;
          last_dte_byte_ = now;
          plus_count_ = 0;
          release_next_ = now;
          result_connect();
        } else {
          result(kNoCarrier);
        }
        return;
      case 'Z':
        hang_up();
        factory_settings();
        result(kOk);
        return;
      case 'X': {
        int v = number(0);
        if (v > 4)
          ok = false;
        else
          result_set_ = v;
        break;
      }
      case 'S': {
        int reg = number(-1);
        if (reg < 0 || reg > 255) {
          ok = false;
          break;
        }
        selected_s_ = reg;
        if (i < cmd.size() && cmd[i] == '=') {
          ++i;
          int v = number(0);
          if (v > 255)
            ok = false;
          else
            s_[reg] = uint8_t(v);
        } else if (i < cmd.size() && cmd[i] == '?') {
          ++i;
          char buf[8];
          std::snprintf(buf, sizeof buf, "%03d", s_[reg]);
          info(buf);
        }
        break;
      }
      case '?': {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%03d", s_[selected_s_]);
        info(buf);
        break;
      }
      case '&': {
        char k = i < cmd.size() ? char(std::toupper(static_cast<unsigned char>(cmd[i++]))) : 0;
        int v = number(0);
        if (k == 'C') {
          if (v > 1)
            ok = false;
          else
            amp_c_ = v;
        } else if (k == 'D') {
          if (v > 3)
            ok = false;
          else
            amp_d_ = v;
        } else if (k == 'K') {
          flow_ = v;
        } else if (k == 'F') {
          factory_settings();
        }
        // Any other & command (&W, &V, &S, ...) is accepted and changes nothing here.
        break;
      }
      case '+': {
        // Extended commands: +NET0 / +NET1 choose raw TCP or telnet; others are accepted.
        std::string name;
        while (i < cmd.size() && std::isalpha(static_cast<unsigned char>(cmd[i])))
          name += char(std::toupper(static_cast<unsigned char>(cmd[i++])));
        if (name == "NET") {
          int v = number(-1);
          if (v == 0 || v == 1) {
            net_ = v;
            if (mode_ == Mode::kOnlineCommand) telnet_on_ = v == 1;
          } else {
            ok = false;
          }
        } else {
          while (i < cmd.size() && cmd[i] != ';') ++i;
          if (i < cmd.size()) ++i;
        }
        break;
      }
      case '%':
      case '\\':
      case '#':
      case '*':
      case '$':
      case '-':
        // Vendor extensions: a letter and a number, accepted.
        if (i < cmd.size() && std::isalpha(static_cast<unsigned char>(cmd[i]))) ++i;
        if (i < cmd.size() && cmd[i] == '=') ++i;
        number(0);
        break;
      default:
        // Unknown commands (B, C, I, L, M, N, P, T, W, Y, ...) and their numbers are accepted.
        if (i < cmd.size() && cmd[i] == '=') ++i;
        number(0);
        if (i < cmd.size() && cmd[i] == '?') ++i;
        break;
    }
    if (!ok) {
      result(kError);
      return;
    }
  }
  result(kOk);
}

// --- Calls.

void Modem::dial(std::string target, double now) {
  // A tone or pulse modifier right after D; the rest of the line is the number or host.
  if (!target.empty() && (std::toupper(static_cast<unsigned char>(target[0])) == 'T' ||
                          std::toupper(static_cast<unsigned char>(target[0])) == 'P'))
    target.erase(0, 1);
  target = trim(target);
  bool stay_in_command = !target.empty() && target.back() == ';';
  if (stay_in_command) target = trim(target.substr(0, target.size() - 1));
  if (target == "L" || target == "l") target = last_dial_;
  if (mode_ != Mode::kCommand) hang_up();
  if (target.empty()) {
    result(kNoCarrier);
    return;
  }
  last_dial_ = target;

  std::string host;
  int port = 0;
  entry_service_ = false;
  if (auto e = book_.current().find(target)) {
    host = e->host;
    port = e->port;
    entry_telnet_ = e->telnet;
    entry_speed_ = e->speed;
    entry_service_ = e->service;
  } else if (!dial_digits(target).empty()) {
    result(kNoAnswer);  // a number nobody answers
    return;
  } else if (split_host_port(target, 23, host, port)) {
    entry_telnet_ = port == 23;
    entry_speed_ = 0;
  } else {
    result(kError);
    return;
  }
  if (stay_in_command) {
    result(kOk);
    return;
  }
  dial_host_ = host;
  dial_port_ = port;
  conn_ = Stream::connect_tcp(host, port);
  mode_ = Mode::kDialing;
  dial_deadline_ = now + (s_[7] ? s_[7] : 1);
  dial_poll(now);
}

void Modem::dial_poll(double now) {
  if (awaiting_service_ && conn_.state() == Stream::State::kClosed) {
    if (std::chrono::steady_clock::now() < next_try_) return;
    conn_ = Stream::connect_tcp(dial_host_, dial_port_);
  }
  conn_.pump(0);
  switch (conn_.state()) {
    case Stream::State::kOpen:
      awaiting_service_ = false;
      call_connected(now);
      return;
    case Stream::State::kFailed: {
      int err = conn_.error();
      if (err == ECONNREFUSED && entry_service_ && wait_for_service()) return;
      hang_up();
      if (err == -1 || err == ENETUNREACH || err == EHOSTUNREACH)
        result(kNoDialtone);
      else if (err == ECONNREFUSED)
        result(kBusy);
      else
        result(kNoCarrier);
      return;
    }
    default:
      if (!awaiting_service_ && now >= dial_deadline_) {
        hang_up();
        result(kNoCarrier);
      }
      return;
  }
}

// Nothing answers on the service's own port. An installed suite starts its demo service and
// the dial holds until it answers; otherwise the caller is told what to start.
bool Modem::wait_for_service() {
  auto real = std::chrono::steady_clock::now();
  if (!awaiting_service_) {
    if (!service_.available()) {
      if (!hinted_)
        std::fprintf(stderr,
                     "modem: nothing answers the service's number on %s:%d (BUSY): start the "
                     "demo service first, velmora --port %d (./dev run starts it)\n",
                     dial_host_.c_str(), dial_port_, dial_port_);
      hinted_ = true;
      return false;
    }
    std::string why;
    if (!service_.start(dial_port_, why)) {
      std::fprintf(stderr, "modem: the demo service could not be started: %s\n", why.c_str());
      return false;
    }
    awaiting_service_ = true;
    service_deadline_ = real + kServiceStart;
  } else if (!service_.running() || real >= service_deadline_) {
    awaiting_service_ = false;
    return false;
  }
  conn_.close();
  next_try_ = real + kServiceRetry;
  return true;
}

void Modem::call_connected(double now) {
  mode_ = Mode::kOnline;
  telnet_on_ = net_ == -1 ? entry_telnet_ : net_ == 1;
  telnet_.reset();
  if (telnet_on_) {
    reply_.clear();
    telnet_.start(reply_);
    conn_.write(reply_.data(), reply_.size());
  }
  connect_speed_ = (entry_speed_ && entry_speed_ < dte_speed_) ? entry_speed_ : dte_speed_;
  last_dte_byte_ = now;
  plus_count_ = 0;
  release_next_ = now;
  result_connect();
}

void Modem::ring_poll(double now) {
  if (caller_.state() != Stream::State::kOpen) {
    if (listen_fd_ < 0 || !accept_throttle_.due(now)) return;
    int fd = accept_one(listen_fd_);
    if (fd < 0) return;
    caller_ = Stream(fd);
    s_[1] = 0;
    ring_started_ = now;
    next_ring_ = now;
  }
  // A caller who gives up stops the ringing.
  if (accept_throttle_.due(now)) caller_.pump(kReadAhead);
  if (caller_.peer_closed()) {
    caller_.close();
    s_[1] = 0;
    return;
  }
  if (now < next_ring_) return;
  next_ring_ += kRingPeriod;
  if (s_[1] < 255) ++s_[1];
  result(kRing);
  if (s_[0] > 0 && s_[1] >= s_[0]) answer(now);
}

void Modem::answer(double now) {
  conn_ = std::move(caller_);
  s_[1] = 0;
  entry_telnet_ = false;
  entry_speed_ = 0;
  call_connected(now);
}

void Modem::hang_up() {
  awaiting_service_ = false;
  conn_.close();
  remote_.clear();
  plus_count_ = 0;
  telnet_.reset();
  mode_ = Mode::kCommand;
}

void Modem::send_remote(uint8_t b) {
  if (!telnet_on_) {
    conn_.write(b);
    return;
  }
  scratch_.clear();
  telnet_.send(b, scratch_);
  conn_.write(scratch_.data(), scratch_.size());
}

void Modem::online_byte(uint8_t b, double now) {
  // "+++": guard time of silence, three escape characters close together, guard time again.
  double guard = s_[12] / 50.0;
  if (s_[2] < 128 && b == s_[2]) {
    if (plus_count_ == 0 ? now - last_dte_byte_ >= guard
                         : plus_count_ < 3 && now - last_plus_ <= std::max(guard, 0.02)) {
      ++plus_count_;
      last_plus_ = now;
    } else {
      plus_count_ = 0;
    }
  } else {
    plus_count_ = 0;
  }
  last_dte_byte_ = now;
  send_remote(b);
  throttle_.force();
}

void Modem::online_poll(double now) {
  // What waits for the program, released or not, counts against the read-ahead: a program
  // that falls behind (or holds RTS low) leaves the rest with the kernel, so TCP flow
  // control reaches the far end instead of the queue growing without end.
  bool reading = mode_ == Mode::kOnline && backlog() < kLowMark && throttle_.due(now);
  if (conn_.unsent() > 0 || reading) {
    size_t before = conn_.available();
    conn_.pump(reading ? kReadAhead : 0);
    if (reading) throttle_.found(conn_.available() > before);
  }
  // Received bytes through the telnet decoder (if any) into the call's queue.
  uint8_t buf[1024];
  while (backlog() < kReadAhead) {
    size_t n = conn_.read(buf, sizeof buf);
    if (n == 0) break;
    if (telnet_on_) {
      scratch_.clear();
      reply_.clear();
      telnet_.receive(buf, n, scratch_, reply_);
      remote_.insert(remote_.end(), scratch_.begin(), scratch_.end());
      if (!reply_.empty()) conn_.write(reply_.data(), reply_.size());
    } else {
      remote_.insert(remote_.end(), buf, buf + n);
    }
  }
  if (mode_ == Mode::kOnline) {
    // Released at the call's speed when it is slower than the program's line.
    if (pacing_ && connect_speed_ && connect_speed_ < dte_speed_) {
      double per_byte = 10.0 / connect_speed_;
      release_next_ = std::max(release_next_, now - per_byte * double(kLowMark));
      while (!remote_.empty() && release_next_ <= now) {
        received_.push(remote_.front());
        remote_.pop_front();
        release_next_ += per_byte;
      }
      if (remote_.empty()) release_next_ = std::max(release_next_, now);
    } else {
      received_.append(remote_.begin(), remote_.end());
      remote_.clear();
    }
    if (plus_count_ == 3 && now - last_plus_ >= s_[12] / 50.0) {
      plus_count_ = 0;
      mode_ = Mode::kOnlineCommand;
      result(kOk);
      return;
    }
  }
  // The far end hung up: what it sent is passed on first, then NO CARRIER.
  bool gone = conn_.peer_closed() && conn_.available() == 0;
  if (gone && (mode_ == Mode::kOnlineCommand || (remote_.empty() && received_.empty()))) {
    hang_up();
    result(kNoCarrier);
  }
}

void Modem::poll(double now) {
  last_poll_ = now;
  if (mode_ == Mode::kCommand)
    ring_poll(now);
  else if (mode_ == Mode::kDialing)
    dial_poll(now);
  else if (mode_ == Mode::kOnline || mode_ == Mode::kOnlineCommand)
    online_poll(now);
}

void Modem::set_control(bool dtr, bool, double) {
  bool dropped = dtr_ && !dtr;
  dtr_ = dtr;
  if (!dropped || mode_ == Mode::kCommand) return;
  switch (amp_d_) {
    case 1:  // back to command mode, the call held
      if (mode_ == Mode::kOnline) {
        mode_ = Mode::kOnlineCommand;
        plus_count_ = 0;
        result(kOk);
      }
      break;
    case 2:  // hang up
      hang_up();
      result(kNoCarrier);
      break;
    case 3:  // hang up and reset
      hang_up();
      factory_settings();
      break;
    default:
      break;
  }
}

LineStatus Modem::status() const {
  LineStatus s;
  bool carrier = mode_ == Mode::kOnline || mode_ == Mode::kOnlineCommand;
  s.dcd = amp_c_ == 0 || carrier;
  s.dsr = true;
  s.cts = conn_.unsent() < 64 * 1024;
  s.ri = mode_ == Mode::kCommand && caller_.state() == Stream::State::kOpen &&
         std::fmod(last_poll_ - ring_started_, kRingPeriod) < kRingOn;
  return s;
}

bool Modem::live() const {
  if (mode_ == Mode::kDialing) return true;
  if (mode_ == Mode::kCommand) return listen_fd_ >= 0 && caller_.state() != Stream::State::kOpen;
  return mode_ == Mode::kOnline && !conn_.peer_closed() && remote_.empty() && received_.empty();
}

double Modem::next_event(double now) const {
  // Online with nothing held or to flush, or waiting for a call in command mode, only the
  // descriptor can bring news; everything else (dialling, ringing, an escape guard time,
  // bytes released at the call's speed) is polled.
  bool quiet_online = mode_ == Mode::kOnline && backlog() == 0 && plus_count_ == 0 &&
                      conn_.unsent() == 0 && wake_fd() >= 0;
  bool quiet_command = mode_ == Mode::kCommand && caller_.state() != Stream::State::kOpen &&
                       plus_count_ == 0 && received_.empty();
  return quiet_online || quiet_command ? 1e300 : now + 0.001;
}

int Modem::wake_fd() const {
  if (mode_ == Mode::kCommand && listen_fd_ >= 0 && caller_.state() != Stream::State::kOpen)
    return listen_fd_;
  if (mode_ == Mode::kOnline && !conn_.peer_closed() && backlog() < kLowMark) return conn_.fd();
  return -1;
}

}  // namespace pc::serial
