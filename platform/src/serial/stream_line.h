#pragma once
// Line backends whose far end is a byte stream: a TCP connection made at start
// (tcp:HOST:PORT), one accepted on a loopback port (listen:PORT), a program's standard input
// and output (exec:COMMAND) and a real serial device (device:PATH).
#include <sys/types.h>

#include <memory>
#include <string>

#include "serial/line.h"
#include "serial/stream.h"

namespace pc::serial {

class StreamLine : public Line {
 public:
  void poll(double now) override;
  void write(uint8_t byte, double now) override;
  void set_control(bool dtr, bool rts, double now) override;
  LineStatus status() const override;
  bool live() const override;
  int wake_fd() const override;
  double next_event(double now) const override;

 protected:
  // Starts, accepts or reaps the far end; called at each poll before data moves.
  virtual void manage(double now) = 0;
  // True while the far end is there (the carrier of a stream line).
  virtual bool present() const { return stream_.state() == Stream::State::kOpen; }
  // The far end closed and everything it sent has been taken.
  bool drained() const { return stream_.peer_closed() && available() == 0; }
  // Reads from the far end while fewer than `want` bytes wait for the UART.
  void fill(size_t want);

  Stream stream_;
  PollThrottle throttle_;
  bool dtr_ = false;
  bool rts_ = false;
  bool dtr_rose_ = false;
};

// tcp:HOST:PORT: connects when the machine starts, and again when DTR rises after the
// connection ended.
std::unique_ptr<Line> make_tcp_line(const std::string& host_port);
// listen:PORT: waits for one TCP connection at a time on 127.0.0.1.
std::unique_ptr<Line> make_listen_line(const std::string& port);
// exec:COMMAND: runs COMMAND through /bin/sh with its standard input and output as the line.
std::unique_ptr<Line> make_exec_line(const std::string& command);
// device:PATH: a serial device (or pseudo-terminal) in raw mode, with its modem lines.
std::unique_ptr<Line> make_device_line(const std::string& path);

}  // namespace pc::serial
