// Opens a TCP listener for velmora's ports: the address re-used at once after a restart,
// the longest backlog the system allows.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <string>

namespace velmora {

// Binds and listens on address:port (0 picks a free port) and returns the port it took;
// throws std::system_error when it cannot.
inline std::uint16_t listen_on(asio::ip::tcp::acceptor& acceptor, const std::string& address,
                               std::uint16_t port) {
  asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
  return acceptor.local_endpoint().port();
}

}  // namespace velmora
