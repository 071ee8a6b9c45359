/*
 * Separates telnet commands from terminal data on receipt and escapes data on sending. A
 * byte-at-a-time state machine keeps its place between receive calls, so a command split across
 * two reads still decodes. Completed option commands go to negotiate and finished subnegotiations
 * to subnegotiation; both append their answers to the caller's reply buffer, which the caller has
 * to transmit. The option tables they keep also decide how a carriage return is treated in each
 * direction.
 */
#include "serial/telnet.h"

#include <cstring>

namespace pc::serial {
namespace {

constexpr uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                  kSe = 240;
constexpr uint8_t kBinary = 0, kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;
constexpr size_t kMaxSub = 64;
constexpr char kTerminalType[] = "ANSI";

bool we_support(uint8_t opt) {
  return opt == kBinary || opt == kSga || opt == kTtype || opt == kNaws;
}
// ECHO is accepted from the far end but not offered by us: WILL ECHO is answered with DO, DO ECHO
// with WONT.
bool they_may(uint8_t opt) {
  return opt == kBinary || opt == kSga || opt == kEcho;
}

void put3(std::vector<uint8_t>& out, uint8_t verb, uint8_t opt) {
  out.push_back(kIac);
  out.push_back(verb);
  out.push_back(opt);
}

}  // namespace

// Each request is recorded as asked, so that negotiate takes the far end's agreement as the answer
// and does not confirm it again.
void Telnet::start(std::vector<uint8_t>& reply) {
  put3(reply, kWill, kBinary);
  asked_ours_[kBinary] = true;
  put3(reply, kDo, kBinary);
  asked_theirs_[kBinary] = true;
  put3(reply, kDo, kSga);
  asked_theirs_[kSga] = true;
}

// The asked flags tell an answer from a fresh request. After start, an incoming DO BINARY only
// switches the option on; an unprompted DO SGA also gets WILL SGA. Either way the flag is cleared,
// so a later change is treated as new.
void Telnet::negotiate(uint8_t verb, uint8_t opt, std::vector<uint8_t>& reply) {
  // Answer only changes of state, so that two sides never loop on each other's answers.
  switch (verb) {
    case kDo:
      if (we_support(opt)) {
        if (!ours_[opt]) {
          ours_[opt] = true;
          if (!asked_ours_[opt]) put3(reply, kWill, opt);
          if (opt == kNaws) {
            // Width and height are 16-bit values, high byte first: 0, 80 is 80 columns and 0, 25
            // is 25 rows.
            const uint8_t naws[] = {kIac, kSb, kNaws, 0, 80, 0, 25, kIac, kSe};
            reply.insert(reply.end(), naws, naws + sizeof naws);
          }
        }
      } else {
        put3(reply, kWont, opt);
      }
      asked_ours_[opt] = false;
      break;
    case kDont:
      // A refusal of an offer not yet in force needs no WONT; only an option that was on is
      // acknowledged as off.
      if (ours_[opt] || asked_ours_[opt]) {
        if (ours_[opt]) put3(reply, kWont, opt);
        ours_[opt] = false;
      }
      asked_ours_[opt] = false;
      break;
    case kWill:
      if (they_may(opt)) {
        if (!theirs_[opt]) {
          theirs_[opt] = true;
          if (!asked_theirs_[opt]) put3(reply, kDo, opt);
        }
      } else {
        put3(reply, kDont, opt);
      }
      asked_theirs_[opt] = false;
      break;
    case kWont:
      if (theirs_[opt]) put3(reply, kDont, opt);
      theirs_[opt] = false;
      asked_theirs_[opt] = false;
      break;
  }
}

void Telnet::subnegotiation(std::vector<uint8_t>& reply) {
  // TERMINAL-TYPE SEND (1) is answered with IS (0) and our type.
  if (sub_.size() >= 2 && sub_[0] == kTtype && sub_[1] == 1 && ours_[kTtype]) {
    const uint8_t head[] = {kIac, kSb, kTtype, 0};
    reply.insert(reply.end(), head, head + sizeof head);
    reply.insert(reply.end(), kTerminalType, kTerminalType + std::strlen(kTerminalType));
    reply.push_back(kIac);
    reply.push_back(kSe);
  }
}

void Telnet::receive(const uint8_t* in, size_t n, std::vector<uint8_t>& data,
                     std::vector<uint8_t>& reply) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = in[i];
    switch (rx_) {
      case Rx::kData:
        if (b == kIac) {
          rx_ = Rx::kIac;
        } else if (b == 0 && last_cr_ && !theirs_[kBinary]) {
          last_cr_ = false;  // CR NUL of the network virtual terminal is a bare CR
        } else {
          // Remembered across calls, so a CR ending one buffer still swallows a NUL that opens the
          // next.
          last_cr_ = b == '\r';
          data.push_back(b);
        }
        break;
      case Rx::kIac:
        if (b == kIac) {
          data.push_back(kIac);
          last_cr_ = false;
          rx_ = Rx::kData;
        } else if (b == kDo || b == kDont || b == kWill || b == kWont) {
          verb_ = b;
          rx_ = Rx::kOption;
        } else if (b == kSb) {
          sub_.clear();
          sub_overflow_ = false;
          rx_ = Rx::kSub;
        } else {
          rx_ = Rx::kData;  // NOP, GA, AYT, ... carry nothing for the terminal
        }
        break;
      case Rx::kOption:
        negotiate(verb_, b, reply);
        rx_ = Rx::kData;
        break;
      case Rx::kSub:
        if (b == kIac) {
          rx_ = Rx::kSubIac;
        } else if (sub_.size() < kMaxSub) {
          sub_.push_back(b);
        } else {
          sub_overflow_ = true;
        }
        break;
      case Rx::kSubIac:
        if (b == kSe) {
          if (!sub_overflow_) subnegotiation(reply);
          rx_ = Rx::kData;
        } else {
          // A doubled IAC inside a subnegotiation stands for one data byte of 255. Any other byte
          // after IAC except SE is dropped and collection goes on.
          if (b == kIac && sub_.size() < kMaxSub) sub_.push_back(kIac);
          rx_ = Rx::kSub;
        }
        break;
    }
  }
}

// Byte 255 leaves as 255 255 in either mode. The CR rule looks at our own binary option, while
// receive looks at theirs, because the two directions are negotiated separately.
void Telnet::send(uint8_t b, std::vector<uint8_t>& out) const {
  out.push_back(b);
  if (b == kIac) out.push_back(kIac);
  // Without binary mode a bare CR travels as CR NUL.
  else if (b == '\r' && !ours_[kBinary])
    out.push_back(0);
}

}  // namespace pc::serial
