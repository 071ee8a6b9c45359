// The network side of velmora: a TCP listener on Asio that gives every
// connection a Session and carries bytes between them. Everything runs on
// the thread that runs the io_context, so the world needs no locks.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "download_service.h"
#include "gallery.h"
#include "logger.h"
#include "world.h"

namespace velmora {

struct ServerConfig {
  std::string listen = "127.0.0.1";
  std::uint16_t port = 6401;  // 0 picks a free port (tests)
  std::size_t max_connections = 1000;
  std::size_t queue_limit = 256 * 1024;  // bytes waiting for one member before it is dropped
  std::filesystem::path data_dir;        // downloads/ and uploads/ of the Warehall
};

class Server {
 public:
  Server(asio::io_context& io, ServerConfig config, World& world, const Gallery& gallery,
         Logger& log);
  ~Server();

  // Binds and starts accepting; throws std::system_error when it cannot.
  void start();
  std::uint16_t port() const { return port_; }
  std::size_t connections() const { return connections_.size(); }

  // Says goodbye to every member, closes every line and stops the timers,
  // so that io_context::run() returns once the last line is closed.
  void shutdown(std::string_view message);

 private:
  class Connection;
  void accept();
  void tick();
  void turn_away(asio::ip::tcp::socket socket);
  void remove(std::uint64_t id);

  asio::io_context& io_;
  ServerConfig config_;
  World& world_;
  const Gallery& gallery_;
  Logger& log_;
  Shelf shelf_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer tick_timer_;
  asio::steady_timer retry_timer_;
  asio::steady_timer deadline_;
  std::chrono::steady_clock::time_point started_;
  std::map<std::uint64_t, std::shared_ptr<Connection>> connections_;
  std::uint64_t next_id_ = 1;
  std::uint16_t port_ = 0;
  bool stopping_ = false;
};

}  // namespace velmora
