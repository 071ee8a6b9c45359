// The simulated dial-out network on a listening port of its own: every caller gets a
// DialoutNetwork, and once its outdial modem reaches the service the caller is carried
// through, byte for byte, to the service's own port.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tools/velmora/src/dialout_network.h"
#include "tools/velmora/src/logger.h"

namespace velmora {

struct DialoutServerConfig {
  std::string listen = "127.0.0.1";
  std::uint16_t port = 0;          // 0 picks a free port (tests)
  std::uint16_t service_port = 0;  // where the outdial modem's call arrives
  std::size_t max_calls = 100;     // callers at once; a further one is hung up on
  DialoutConfig network;
};

class DialoutServer {
 public:
  DialoutServer(asio::io_context& io, DialoutServerConfig config, Logger& log);
  ~DialoutServer();

  // Binds and starts accepting; throws std::system_error when it cannot. When the network
  // is silent at the answer stage, no port is opened: the local node never answers.
  void start();
  std::uint16_t port() const { return port_; }
  void shutdown();

 private:
  class Call;
  void accept();

  asio::io_context& io_;
  DialoutServerConfig config_;
  Logger& log_;
  asio::ip::tcp::acceptor acceptor_;
  std::map<std::uint64_t, std::shared_ptr<Call>> calls_;
  std::uint64_t next_id_ = 1;
  std::uint16_t port_ = 0;
  bool stopping_ = false;
};

}  // namespace velmora
