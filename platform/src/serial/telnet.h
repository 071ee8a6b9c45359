#pragma once
// The client side of the telnet protocol for the modem emulator: option negotiation answered,
// IAC sequences stripped from received data, IAC doubled in sent data so binary transfers
// pass unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::serial {

class Telnet {
 public:
  // Offers made when a connection opens: binary both ways and suppress-go-ahead.
  void start(std::vector<uint8_t>& reply);
  // Decodes bytes from the far end: data to `data`, negotiation answers to `reply`.
  void receive(const uint8_t* in, size_t n, std::vector<uint8_t>& data,
               std::vector<uint8_t>& reply);
  // Encodes one byte for the far end.
  void send(uint8_t b, std::vector<uint8_t>& out) const;
  void reset() { *this = Telnet(); }

 private:
  enum class Rx { kData, kIac, kOption, kSub, kSubIac };
  void negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply);
  void subnegotiation(std::vector<uint8_t>& reply);

  Rx rx_ = Rx::kData;
  uint8_t verb_ = 0;
  std::vector<uint8_t> sub_;
  bool sub_overflow_ = false;
  // Options in force: ours (we WILL) and theirs (they WILL), one bit each.
  bool ours_[256] = {};
  bool theirs_[256] = {};
  bool asked_ours_[256] = {};
  bool asked_theirs_[256] = {};
  bool last_cr_ = false;
};

}  // namespace pc::serial
