#pragma once
// A non-blocking byte stream over a socket, socket pair or pipe, buffered both ways, plus
// the small socket helpers the line backends share (address parsing, connect, listen).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/phonebook.h"

namespace pc::serial {

// "HOST:PORT", "HOST" (default port) or "[V6ADDR]:PORT". False when the text is malformed.
using formats::split_host_port;

class Stream {
 public:
  enum class State { kClosed, kConnecting, kOpen, kFailed };

  Stream() = default;
  // Adopts an open descriptor (made non-blocking here).
  explicit Stream(int fd);
  ~Stream();
  Stream(Stream&& o) noexcept;
  Stream& operator=(Stream&& o) noexcept;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Starts a TCP connection; the result shows in state() after later pumps. Host names are
  // resolved here (blocking); a name that does not resolve fails at once with EAI_NONAME
  // recorded as error() == -1.
  static Stream connect_tcp(const std::string& host, int port);

  // Moves bytes: sends what is queued, reads while fewer than `want` bytes wait.
  void pump(size_t want);
  size_t available() const { return in_.size() - in_pos_; }
  size_t read(uint8_t* out, size_t max);
  void write(const uint8_t* data, size_t n);
  void write(uint8_t b) { write(&b, 1); }
  size_t unsent() const { return out_.size(); }
  // The far end closed (or the connection broke): its input has ended, though what was
  // buffered may still be read. A far end that only stopped taking output is not closed.
  bool peer_closed() const { return peer_closed_; }
  State state() const { return state_; }
  int error() const { return error_; }  // errno of a failed connect
  int fd() const { return fd_; }
  void close();

 private:
  void check_connect();
  int fd_ = -1;
  State state_ = State::kClosed;
  bool peer_closed_ = false;
  bool send_closed_ = false;  // sending failed: further output is dropped
  bool socket_ = false;
  int error_ = 0;
  std::vector<uint8_t> in_;
  size_t in_pos_ = 0;
  std::vector<uint8_t> out_;
};

// A listening TCP socket on 127.0.0.1; throws std::runtime_error when the port is taken.
int listen_tcp_loopback(int port);
// Accepts one waiting connection, or returns -1.
int accept_one(int listen_fd);
// The local port a listening socket is bound to, 0 for none.
int bound_port(int listen_fd);

}  // namespace pc::serial
