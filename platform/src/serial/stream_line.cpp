/*
 * Connects an emulated serial line to a TCP host, an incoming caller, a child process or a serial
 * device. The shared poll first lets the backend's manage open, replace or close the stream, then
 * moves bytes between the stream and the received queue. Backends differ mainly in how they get a
 * stream and in what they report as present, which drives the carrier signals and decides whether
 * written bytes are accepted. The factories at the end check the text after the scheme and build
 * the matching line.
 */
#include "serial/stream_line.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pc::serial {
namespace {

// Bytes read ahead from the far end; below the low mark the line reads (and is watched) again.
constexpr size_t kReadAhead = 16384;
constexpr size_t kLowMark = kReadAhead / 2;
// Output the far end has not taken yet beyond which CTS tells the program to wait.
constexpr size_t kSendBacklog = 64 * 1024;

}  // namespace

// manage runs first because it may replace or close the stream, so the state must be read after
// it. Reading is throttled and waits for the low mark; a pending connect or unsent output is
// served on each call.
void StreamLine::poll(double now) {
  manage(now);
  Stream::State st = stream_.state();
  // The throttle is asked last, so it is not consulted when no read could happen anyway.
  bool reading = st == Stream::State::kOpen && available() < kLowMark && throttle_.due(now);
  if (st == Stream::State::kConnecting || reading ||
      (st == Stream::State::kOpen && stream_.unsent() > 0)) {
    size_t before = available();
    fill(kReadAhead);
    if (reading) throttle_.found(available() > before);
  }
}

// `want` limits what the line holds in all: with 6000 bytes available and 16384 wanted, the stream
// is asked for 10384. At or above the limit the pump still runs with 0, so output keeps flowing.
void StreamLine::fill(size_t want) {
  stream_.pump(want > available() ? want - available() : 0);
  // What the stream read moves on to the UART's queue in one piece.
  if (size_t n = stream_.available()) {
    uint8_t* to = received_.reserve(n);
    received_.commit(n, stream_.read(to, n));
  }
}

// Bytes written while nobody is present are dropped, not kept for the next connection.
void StreamLine::write(uint8_t byte, double) {
  if (present()) stream_.write(byte);
}

void StreamLine::set_control(bool dtr, bool rts, double) {
  // Latched rather than acted on here, so a short DTR pulse between two polls is still seen by
  // manage.
  if (dtr && !dtr_) dtr_rose_ = true;
  dtr_ = dtr;
  rts_ = rts;
}

// DCD and DSR follow present() together. CTS falls once 65536 bytes are unsent and returns when
// the queue shrinks below that.
LineStatus StreamLine::status() const {
  LineStatus s;
  s.dcd = s.dsr = present();
  s.cts = s.dcd && stream_.unsent() < kSendBacklog;
  return s;
}

bool StreamLine::live() const {
  Stream::State st = stream_.state();
  return st == Stream::State::kConnecting ||
         (st == Stream::State::kOpen && !stream_.peer_closed() && available() == 0);
}

double StreamLine::next_event(double now) const {
  // Arriving data wakes the wait through the descriptor; a connection still being made and
  // output waiting for room are polled.
  if (stream_.state() == Stream::State::kConnecting || stream_.unsent() > 0 || wake_fd() < 0)
    return now + 0.001;
  // Stands for no event of its own: the descriptor does the waking.
  return 1e300;
}

// A descriptor at its end, or with data left unread above the low mark, stays readable and would
// end each wait at once, so neither is offered for watching.
int StreamLine::wake_fd() const {
  if (stream_.state() != Stream::State::kOpen || stream_.peer_closed()) return -1;
  return available() < kLowMark ? stream_.fd() : -1;
}

namespace {

class TcpLine : public StreamLine {
 public:
  TcpLine(std::string host, int port) : host_(std::move(host)), port_(port) {
    // Uses the members, since the parameter host has been moved from. A failed connection does not
    // throw; the line stays without carrier until DTR rises again.
    stream_ = Stream::connect_tcp(host_, port_);
  }

 protected:
  void manage(double) override {
    if (drained()) stream_.close();
    Stream::State st = stream_.state();
    // One rise of DTR gives at most one new attempt. A rise while the stream is open or connecting
    // is used up without effect, so after a lost connection DTR must drop and rise again.
    if (dtr_rose_ && (st == Stream::State::kClosed || st == Stream::State::kFailed))
      stream_ = Stream::connect_tcp(host_, port_);
    dtr_rose_ = false;
  }
  bool present() const override { return stream_.state() == Stream::State::kOpen && !drained(); }

 private:
  std::string host_;
  int port_;
};

// Serves one caller at a time. The listening socket stays open during a call, and another caller
// is accepted only after the current stream has closed.
class ListenLine : public StreamLine {
 public:
  explicit ListenLine(int port) : listen_fd_(listen_tcp_loopback(port)) {}
  int local_port() const override { return bound_port(listen_fd_); }
  ~ListenLine() override { ::close(listen_fd_); }
  // Without a caller the listening socket is watched, so an incoming connection ends the wait.
  int wake_fd() const override {
    return stream_.state() == Stream::State::kOpen ? StreamLine::wake_fd() : listen_fd_;
  }
  bool live() const override {
    return stream_.state() != Stream::State::kOpen || StreamLine::live();
  }

 protected:
  void manage(double now) override {
    if (drained()) stream_.close();
    if (stream_.state() != Stream::State::kOpen && accept_throttle_.due(now)) {
      int fd = accept_one(listen_fd_);
      if (fd >= 0) stream_ = Stream(fd);
    }
  }
  bool present() const override { return stream_.state() == Stream::State::kOpen && !drained(); }

 private:
  int listen_fd_;
  PollThrottle accept_throttle_;
};

// Runs a shell command whose standard input and output are one end of a socket pair; the stream
// owns the other. pid_ is positive until the shell has been reaped, then 0, and the other methods
// take that as the sign that the program has ended.
class ExecLine : public StreamLine {
 public:
  explicit ExecLine(const std::string& command) {
    int sv[2];
    // Close-on-exec keeps both original descriptors out of the child, while the copies made onto 0
    // and 1 survive. If the child held the parent's end, it would not see end of file when the
    // line closes.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
      throw std::runtime_error("exec: cannot create the line's socket pair");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
    posix_spawn_file_actions_adddup2(&fa, sv[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that ending the line ends what the shell started too.
    posix_spawnattr_setpgroup(&attr, 0);
    // Ignored signals stay ignored across exec, so SIGPIPE is put back to its default for the
    // child.
    sigset_t def;
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &def);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    // Returns the error number instead of setting errno. A command the shell cannot find is no
    // error here: the shell starts and then exits.
    int rc = posix_spawn(&pid_, "/bin/sh", &fa, &attr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(sv[1]);
    if (rc != 0) {
      ::close(sv[0]);
      throw std::runtime_error("exec:" + command + ": " + std::strerror(rc));
    }
    stream_ = Stream(sv[0]);
  }

  // Closing the stream first gives the program an end of file. Its group then has about a second,
  // 100 checks 10 ms apart, to end after SIGTERM before SIGKILL; the last wait blocks so that no
  // zombie remains. A reaped pid is left alone, as the system may have reused it.
  ~ExecLine() override {
    stream_.close();
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

 protected:
  void manage(double now) override {
    if (pid_ > 0 && reap_throttle_.due(now)) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = 0;
    }
    // Once the program has ended and its last output was taken, the line goes quiet.
    if (pid_ == 0 && stream_.state() == Stream::State::kOpen && available() == 0) {
      // Output written just before the exit may still be in the socket, so one more read comes
      // before the close.
      fill(kReadAhead);
      if (available() == 0) stream_.close();
    }
  }
  bool present() const override { return pid_ > 0 || available() > 0; }
  // The program is the far end: while it runs, waits pass in real time.
  bool live() const override { return pid_ > 0 && available() == 0; }

 private:
  pid_t pid_ = 0;
  PollThrottle reap_throttle_;
};

// Picks the highest listed rate not above the request, which relies on the table's ascending
// order: 14400 gives B9600 and 230400 gives B115200. Below 50 no entry fits and B9600 stays.
speed_t termios_speed(uint32_t bps) {
  static const struct {
    uint32_t bps;
    speed_t code;
  } table[] = {{50, B50},       {75, B75},        {110, B110},   {134, B134},     {150, B150},
               {200, B200},     {300, B300},      {600, B600},   {1200, B1200},   {1800, B1800},
               {2400, B2400},   {4800, B4800},    {9600, B9600}, {19200, B19200}, {38400, B38400},
               {57600, B57600}, {115200, B115200}};
  speed_t best = B9600;
  for (const auto& e : table)
    if (e.bps <= bps) best = e.code;
  return best;
}

class DeviceLine : public StreamLine {
 public:
  explicit DeviceLine(const std::string& path) {
    // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps open
    // from waiting for a carrier.
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("device:" + path + ": " + std::strerror(errno));
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
      cfmakeraw(&t);
      // CLOCAL makes the driver ignore carrier loss, and CREAD enables the receiver. Hardware flow
      // control is off because set_control drives RTS itself.
      t.c_cflag |= CLOCAL | CREAD;
      t.c_cflag &= ~CRTSCTS;
      cfsetspeed(&t, B9600);
      tcsetattr(fd, TCSANOW, &t);
    }
    stream_ = Stream(fd);
  }
  void set_speed(uint32_t bps) override {
    termios t{};
    if (stream_.fd() >= 0 && tcgetattr(stream_.fd(), &t) == 0) {
      cfsetspeed(&t, termios_speed(bps));
      tcsetattr(stream_.fd(), TCSANOW, &t);
    }
  }
  void set_control(bool dtr, bool rts, double now) override {
    StreamLine::set_control(dtr, rts, now);
    int bits = 0;
    if (stream_.fd() >= 0 && ioctl(stream_.fd(), TIOCMGET, &bits) == 0) {
      // Changes the two outputs and writes the other bits back as read.
      bits = (bits & ~(TIOCM_DTR | TIOCM_RTS)) | (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
      ioctl(stream_.fd(), TIOCMSET, &bits);
    }
  }
  // Returns the copy that manage refreshes at a throttled pace, so asking costs no system call but
  // may lag behind the device.
  LineStatus status() const override { return lines_; }
  bool live() const override { return stream_.state() == Stream::State::kOpen && available() == 0; }

 protected:
  void manage(double now) override {
    if (!status_throttle_.due(now)) return;
    int bits = 0;
    if (stream_.fd() >= 0 && ioctl(stream_.fd(), TIOCMGET, &bits) == 0) {
      lines_.dcd = bits & TIOCM_CAR;
      lines_.dsr = bits & TIOCM_DSR;
      lines_.cts = bits & TIOCM_CTS;
      lines_.ri = bits & TIOCM_RNG;
    } else {
      // A pseudo-terminal or other device without modem lines: always ready.
      lines_ = LineStatus{true, true, true, false};
    }
  }

 private:
  LineStatus lines_{true, true, true, false};
  PollThrottle status_throttle_;
};

}  // namespace

// Throws for malformed text; an unreachable host still yields a line. Without a port, 23 is used.
std::unique_ptr<Line> make_tcp_line(const std::string& host_port) {
  std::string host;
  int port = 0;
  if (!split_host_port(host_port, 23, host, port))
    throw std::invalid_argument("tcp:" + host_port + ": expected tcp:HOST:PORT");
  return std::make_unique<TcpLine>(host, port);
}

std::unique_ptr<Line> make_listen_line(const std::string& port) {
  int p = 0;
  if (port.empty() || port.size() > 5) p = -1;
  // Once p is -1 it stays so: "12a4" runs 1, 12, -1, -1. Text over five characters starts at -1,
  // so the product cannot overflow.
  for (char c : port) p = (c >= '0' && c <= '9' && p >= 0) ? p * 10 + (c - '0') : -1;
  // Port 0 takes any free port (local_port() tells which).
  if (p < 0 || p > 65535) throw std::invalid_argument("listen:" + port + ": expected listen:PORT");
  return std::make_unique<ListenLine>(p);
}

std::unique_ptr<Line> make_exec_line(const std::string& command) {
  if (command.empty()) throw std::invalid_argument("exec: expected exec:COMMAND");
  return std::make_unique<ExecLine>(command);
}

std::unique_ptr<Line> make_device_line(const std::string& path) {
  if (path.empty()) throw std::invalid_argument("device: expected device:PATH");
  return std::make_unique<DeviceLine>(path);
}

}  // namespace pc::serial
