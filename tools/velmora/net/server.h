// The network side of velmora: a TCP listener on Asio that gives every
// connection a Session and carries bytes between them. Everything runs on
// the thread that runs the io_context, so the world needs no locks.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "download_service.h"
#include "gallery.h"
#include "logger.h"
#include "member_store.h"
#include "world.h"

namespace velmora {

struct ServerConfig {
  std::string listen = "127.0.0.1";
  std::uint16_t port = 6401;  // 0 picks a free port (tests)
  std::size_t max_connections = 1000;
  std::size_t queue_limit = 256 * 1024;  // bytes waiting for one member before it is dropped
  // A caller who has not signed in by then is sent off.
  std::chrono::milliseconds sign_in_time = std::chrono::seconds(120);
  // Callers from one address who have not signed in yet, at most.
  std::size_t unsigned_per_address = 8;
  // Told the number of connections whenever it changes (on the service's thread).
  std::function<void(std::size_t)> on_connections;
  std::filesystem::path data_dir;        // downloads/ and uploads/ of the Warehall
};

class Server {
 public:
  Server(asio::io_context& io, ServerConfig config, World& world, const Gallery& gallery,
         MemberStore& members, Logger& log);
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
  void turn_away(asio::ip::tcp::socket socket, std::string why, std::string_view text);
  void remove(std::uint64_t id);
  void signed_in(const std::string& address);  // no longer counted as waiting to sign in

  asio::io_context& io_;
  ServerConfig config_;
  World& world_;
  const Gallery& gallery_;
  MemberStore& members_;
  Logger& log_;
  Shelf shelf_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer tick_timer_;
  asio::steady_timer retry_timer_;
  asio::steady_timer deadline_;
  std::chrono::steady_clock::time_point started_;
  std::map<std::uint64_t, std::shared_ptr<Connection>> connections_;
  std::map<std::string, std::size_t> unsigned_;  // by address: callers not signed in
  std::uint64_t next_id_ = 1;
  std::uint16_t port_ = 0;
  bool stopping_ = false;
};

}  // namespace velmora
