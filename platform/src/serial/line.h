#pragma once
// The far end of a serial line as the UART sees it: bytes in both directions and the modem
// control lines. Each PC_COMn backend (modem emulator, socket, program, device) is a Line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pc {
class Machine;
}

namespace pc::serial {

// The modem status inputs of the UART as the far end drives them.
struct LineStatus {
  bool dcd = false;
  bool dsr = false;
  bool cts = false;
  bool ri = false;
};

class Line {
 public:
  virtual ~Line() = default;
  // Moves bytes between the far end and the line's queues; `now` is machine time in seconds.
  virtual void poll(double now) = 0;
  // Received bytes waiting for the UART, and taking them (oldest first).
  virtual size_t available() const = 0;
  virtual size_t read(uint8_t* out, size_t max) = 0;
  // A byte the UART transmitted.
  virtual void write(uint8_t byte, double now) = 0;
  // The UART's DTR and RTS outputs.
  virtual void set_control(bool dtr, bool rts, double now) = 0;
  // The speed the program set in the UART, bit/s.
  virtual void set_speed(uint32_t bps) { (void)bps; }
  virtual LineStatus status() const = 0;
  // Whether the far end stops sending while RTS is low (hardware flow control).
  virtual bool honours_rts() const { return true; }
  // True while progress needs real time: a real peer may send more and nothing is queued.
  virtual bool live() const { return false; }
  // A descriptor an idle wait should wake for when it becomes readable, or -1.
  virtual int wake_fd() const { return -1; }
  // When the line next needs a poll that its wake descriptor would not ask for (a timer of
  // its own, output still to flush); `now` + 1 ms when it cannot tell.
  virtual double next_event(double now) const { return now + 0.001; }
  // The loopback port this line takes calls on (listen:, modem:answer=), or 0.
  virtual int local_port() const { return 0; }
};

// Builds the line for a PC_COMn value; nullptr for "none". Throws std::invalid_argument for
// an unknown form and std::runtime_error when the backend cannot start (port in use, ...).
std::unique_ptr<Line> make_line(Machine& m, const std::string& spec);

// Limits how often a line polls its descriptor when nothing arrives, so that the many
// service calls of a busy program do not each cost a system call. While data flows
// (`got` tells what the last poll found) every call may poll.
class PollThrottle {
 public:
  void found(bool got) { flowing_ = got; }
  bool due(double now) {
    if (flowing_ || ++calls_ >= 32 || now - last_ >= 0.0002 || now < last_) {
      calls_ = 0;
      last_ = now;
      return true;
    }
    return false;
  }
  void force() { calls_ = 32; }

 private:
  int calls_ = 32;
  double last_ = 0;
  bool flowing_ = false;
};

}  // namespace pc::serial
