/*
 * Turns the text of a PC_COMn setting into the matching backend: whole words are compared first,
 * then prefixes, and a form that matches nothing ends in an exception that lists the valid ones.
 */
#include <stdexcept>

#include "platform/machine.h"
#include "serial/demo_service.h"
#include "serial/line.h"
#include "serial/modem.h"
#include "serial/stream_line.h"

namespace pc::serial {

std::unique_ptr<Line> make_line(Machine& m, const std::string& spec) {
  // Yields the text after the prefix, or null on a mismatch: "tcp:host:23" gives "host:23". A bare
  // "tcp:" gives an empty string, not null, so that backend still gets the call. The pointer is
  // into spec.
  auto rest = [&](const char* prefix) -> const char* {
    size_t n = std::char_traits<char>::length(prefix);
    return spec.compare(0, n, prefix) == 0 ? spec.c_str() + n : nullptr;
  };
  if (spec == "none") return nullptr;
  if (spec == "modem" || spec.rfind("modem:answer=", 0) == 0) {
    int port = -1;  // no answering; 0 answers on any free port
    if (spec != "modem") {
      port = 0;
      std::string digits = spec.substr(13);
      for (char c : digits)
        port = (c >= '0' && c <= '9' && port >= 0 && port < 100000) ? port * 10 + (c - '0') : -1;
      if (digits.empty() || port < 0 || port > 65535)
        throw std::invalid_argument(spec + ": expected modem:answer=PORT");
    }
    // The file PC_PHONEBOOK names, or the phonebook file of the working folder when there is
    // one; either is read again when it changes.
    const std::string& named = m.config().phonebook;
    // The first lambda refers to m, so it is usable only while the Machine lives; the second owns
    // a copy of the path.
    PhonebookSource book =
        named.empty()
            ? PhonebookSource([&m] { return m.files().host_path(formats::kPhonebookFile); },
                              std::string(formats::kPhonebookFile), false)
            : PhonebookSource([named] { return std::filesystem::path(named); }, "PC_PHONEBOOK",
                              true);
    return std::make_unique<Modem>(std::move(book), m.config().pacing, port,
                                   DemoService::installed(m.config().program_dir));
  }
  if (const char* r = rest("tcp:")) return make_tcp_line(r);
  if (const char* r = rest("listen:")) return make_listen_line(r);
  if (const char* r = rest("exec:")) return make_exec_line(r);
  if (const char* r = rest("device:")) return make_device_line(r);
  throw std::invalid_argument(
      "serial line \"" + spec +
      "\": expected modem, modem:answer=PORT, tcp:HOST:PORT, listen:PORT, exec:COMMAND, "
      "device:PATH or none");
}

}  // namespace pc::serial
