/*
 * Carries bytes between a descriptor and two memory buffers. write() only queues and read() only
 * takes what is already buffered; pump() does the transfer and also finishes a pending connect, so
 * the owner must keep calling it. The two directions end separately: a failed send stops output
 * while input is still read to its end. The functions at the end open, query and accept from a
 * listening loopback socket.
 */
#include "serial/stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace pc::serial {
namespace {

constexpr size_t kReadChunk = 16384;

void set_nonblocking(int fd) {
  int fl = fcntl(fd, F_GETFL, 0);
  if (fl >= 0) fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

// SO_TYPE can be read only from a socket, so the call fails for a pipe or a device, and pump()
// then uses write() instead of send().
bool is_socket(int fd) {
  int type = 0;
  socklen_t len = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0;
}

}  // namespace

Stream::Stream(int fd) : fd_(fd), state_(fd >= 0 ? State::kOpen : State::kClosed) {
  if (fd_ >= 0) {
    set_nonblocking(fd_);
    socket_ = is_socket(fd_);
  }
}

Stream::~Stream() {
  close();
}

// The members' default initialisers have run by now, so the close() inside the assignment finds
// fd_ at -1 and closes nothing.
Stream::Stream(Stream&& o) noexcept {
  *this = std::move(o);
}

Stream& Stream::operator=(Stream&& o) noexcept {
  if (this == &o) return *this;
  close();
  fd_ = o.fd_;
  state_ = o.state_;
  peer_closed_ = o.peer_closed_;
  send_closed_ = o.send_closed_;
  error_ = o.error_;
  socket_ = o.socket_;
  in_ = std::move(o.in_);
  in_pos_ = o.in_pos_;
  out_ = std::move(o.out_);
  o.fd_ = -1;
  o.state_ = State::kClosed;
  o.in_.clear();
  o.in_pos_ = 0;
  o.out_.clear();
  return *this;
}

Stream Stream::connect_tcp(const std::string& host, int port) {
  Stream s;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0 || !res) {
    s.state_ = State::kFailed;
    s.error_ = -1;
    return s;
  }
  int fd = socket(res->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    freeaddrinfo(res);
    s.state_ = State::kFailed;
    s.error_ = errno;
    return s;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  int rc = ::connect(fd, res->ai_addr, res->ai_addrlen);
  int err = errno;
  freeaddrinfo(res);
  s.fd_ = fd;
  s.socket_ = true;
  if (rc == 0) {
    s.state_ = State::kOpen;
  } else if (err == EINPROGRESS) {
    s.state_ = State::kConnecting;
  } else {
    s.state_ = State::kFailed;
    s.error_ = err;
    ::close(fd);
    s.fd_ = -1;
  }
  return s;
}

void Stream::check_connect() {
  // A socket turns writable when its connect ends, whether it worked or not; SO_ERROR then tells
  // which. The zero timeout keeps this from waiting.
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return;
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err == 0) {
    state_ = State::kOpen;
    return;
  }
  state_ = State::kFailed;
  error_ = err;
  ::close(fd_);
  fd_ = -1;
}

void Stream::pump(size_t want) {
  if (state_ == State::kConnecting) check_connect();
  if (state_ != State::kOpen) return;
  while (!out_.empty()) {
    // MSG_NOSIGNAL makes a send on a broken connection return an error, where it would otherwise
    // raise SIGPIPE and by default end the process.
    ssize_t n = socket_ ? ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL)
                        : ::write(fd_, out_.data(), out_.size());
    if (n > 0) {
      out_.erase(out_.begin(), out_.begin() + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The far end takes nothing more: what it sent before may still wait to be read (a
    // program that wrote its output and ended), so reading goes on until its end.
    out_.clear();
    send_closed_ = true;
    break;
  }
  if (in_pos_ > 0 && in_pos_ == in_.size()) {
    in_.clear();
    in_pos_ = 0;
  }
  while (!peer_closed_ && available() < want) {
    size_t room = std::min(kReadChunk, want - available());
    // Bytes already taken are dropped from the front only when the buffer would pass 32768. With
    // 20000 held, 19000 of them taken, and room for 16384, the sum is 36384, so the front goes and
    // 1000 remain.
    if (in_pos_ > 0 && in_.size() + room > 2 * kReadChunk) {
      in_.erase(in_.begin(), in_.begin() + in_pos_);
      in_pos_ = 0;
    }
    size_t old = in_.size();
    in_.resize(old + room);
    ssize_t n = ::read(fd_, in_.data() + old, room);
    if (n > 0) {
      in_.resize(old + size_t(n));
      // A short read means nothing more waits for now; an end of input shows up as 0 at a later
      // pump.
      if (size_t(n) < room) break;
      continue;
    }
    in_.resize(old);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    peer_closed_ = true;  // end of file, or a reset connection
  }
}

size_t Stream::read(uint8_t* out, size_t max) {
  size_t n = std::min(max, available());
  if (n) std::memcpy(out, in_.data() + in_pos_, n);
  in_pos_ += n;
  return n;
}

void Stream::write(const uint8_t* data, size_t n) {
  // While still connecting, bytes are queued and go out once the connection opens; in the states
  // tested here they are dropped without notice.
  if (state_ == State::kFailed || state_ == State::kClosed || peer_closed_ || send_closed_) return;
  out_.insert(out_.end(), data, data + n);
}

// Unsent output is discarded, not flushed. Calling it again does no harm, as fd_ is then -1.
void Stream::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = State::kClosed;
  peer_closed_ = false;
  send_closed_ = false;
  in_.clear();
  in_pos_ = 0;
  out_.clear();
}

int listen_tcp_loopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("listen: cannot create a socket");
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
    int err = errno;
    ::close(fd);
    throw std::runtime_error("listen:" + std::to_string(port) + ": " + std::strerror(err));
  }
  return fd;
}

// With a listener opened on port 0 the system picks the port, and this is how to learn it.
int bound_port(int listen_fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (listen_fd < 0 || getsockname(listen_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

int accept_one(int listen_fd) {
  int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  return fd;
}

}  // namespace pc::serial
