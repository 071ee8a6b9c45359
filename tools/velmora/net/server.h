// The network side of velmora: a TCP listener on Asio that gives every
// connection a Session and carries bytes between them. The world and every
// session live on the service's thread (the one that runs the io_context
// given to the Server), so they need no locks; the sockets are read and
// written on I/O threads of the Server's own, which hand input to the
// service's thread and take its output from per-connection queues.
#pragma once

#include <asio.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/velmora/src/download_service.h"
#include "tools/velmora/src/gallery.h"
#include "tools/velmora/src/logger.h"
#include "tools/velmora/src/member_store.h"
#include "tools/velmora/src/world.h"

namespace velmora {

struct ServerConfig {
  std::string listen = "127.0.0.1";
  std::uint16_t port = 6401;  // 0 picks a free port (tests)
  std::size_t max_connections = 1000;
  // A member whose socket refuses output for `stall_time` while more than
  // `queue_limit` bytes wait for it is dropped; so is one whose socket,
  // reading too slowly for the talk, has refused output now and then for
  // `stall_time` without catching up and has four times that much waiting.
  std::size_t queue_limit = 256 * 1024;
  std::chrono::milliseconds stall_time = std::chrono::seconds(2);
  // Threads that read and write the sockets; 0: the service's own thread does.
  std::size_t io_threads = 4;
  std::filesystem::path uploads_dir;  // high-speed uploads; empty: not stored
  // A caller who has not signed in by then is sent off.
  std::chrono::milliseconds sign_in_time = std::chrono::seconds(120);
  // Callers from one address who have not signed in yet, at most.
  std::size_t unsigned_per_address = 8;
  // Told the number of connections whenever it changes (on the service's thread).
  std::function<void(std::size_t)> on_connections;
  std::filesystem::path data_dir;  // downloads/ and uploads/ of the Warehall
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
  class Link;
  std::size_t next_io();  // the I/O thread of the next connection
  asio::io_context& io_context_of(std::size_t io);
  void accept();
  void input(std::uint64_t id, std::string bytes);
  void line_ended(std::uint64_t id, std::string why);
  void output_waiting(std::shared_ptr<Connection> c);
  void flush();
  void start_writer(std::size_t io, std::shared_ptr<Link> link);  // while flushing
  void tick();
  void turn_away(asio::ip::tcp::socket socket, std::string why, std::string_view text);
  void remove(std::uint64_t id);
  void signed_in(const std::string& address);  // no longer counted as waiting to sign in

  asio::io_context& io_;
  ServerConfig config_;
  // The I/O threads' contexts; declared before the connections, whose sockets they hold.
  std::vector<std::unique_ptr<asio::io_context>> io_contexts_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> io_work_;
  std::vector<std::thread> io_threads_;
  std::size_t next_io_ = 0;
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
  std::map<std::string, std::size_t> unsigned_;           // by address: callers not signed in
  std::vector<std::shared_ptr<Connection>> with_output_;  // flushed together, soon
  std::vector<std::shared_ptr<Connection>> flushing_;     // the flush's own, kept for its room
  std::vector<std::vector<std::shared_ptr<Link>>> writers_to_start_;  // by I/O thread, at a flush
  bool flush_posted_ = false;
  std::uint64_t next_id_ = 1;
  std::uint16_t port_ = 0;
  bool stopping_ = false;
};

}  // namespace velmora
