#pragma once
// The far end of a serial line as the UART sees it: bytes in both directions and the modem
// control lines. Each PC_COMn backend (modem emulator, socket, program, device) is a Line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// Received bytes on their way to the UART, oldest first: the backend appends, the UART takes
// them one at a time without a call into the backend.
class ReceiveQueue {
 public:
  size_t size() const { return bytes_.size() - pos_; }
  bool empty() const { return pos_ == bytes_.size(); }
  // The oldest byte; the queue must not be empty.
  uint8_t take() { return bytes_[pos_++]; }
  // The bytes waiting, in one piece, valid until the queue changes; skip(n) takes n of them.
  const uint8_t* front() const { return bytes_.data() + pos_; }
  void skip(size_t n) { pos_ += n; }
  size_t take(uint8_t* out, size_t max) {
    size_t n = max < size() ? max : size();
    if (n) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  void push(uint8_t b) {
    compact();
    bytes_.push_back(b);
  }
  template <class It>
  void append(It first, It last) {
    compact();
    bytes_.insert(bytes_.end(), first, last);
  }
  // Room for `n` more bytes at the end, to be filled and then kept with commit().
  uint8_t* reserve(size_t n) {
    compact();
    size_t old = bytes_.size();
    bytes_.resize(old + n);
    return bytes_.data() + old;
  }
  // Keeps `n` of the bytes reserve() made room for and drops the rest.
  void commit(size_t reserved, size_t n) { bytes_.resize(bytes_.size() - reserved + n); }
  void clear() {
    bytes_.clear();
    pos_ = 0;
  }

 private:
  void compact() {
    // Taken bytes are dropped once they are at least half of the storage.
    if (pos_ == 0) return;
    if (pos_ == bytes_.size()) {
      bytes_.clear();
      pos_ = 0;
    } else if (pos_ >= bytes_.size() / 2) {
      bytes_.erase(bytes_.begin(), bytes_.begin() + long(pos_));
      pos_ = 0;
    }
  }
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

class Line {
 public:
  virtual ~Line() = default;
  // Moves bytes between the far end and the line's queues; `now` is machine time in seconds.
  virtual void poll(double now) = 0;
  // Received bytes waiting for the UART, and taking them (oldest first).
  size_t available() const { return received_.size(); }
  size_t read(uint8_t* out, size_t max) { return received_.take(out, max); }
  ReceiveQueue& received() { return received_; }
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

 protected:
  ReceiveQueue received_;  // what the far end sent, for the UART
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
