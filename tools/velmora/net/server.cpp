#include "server.h"

#include <array>

#include "session.h"

namespace velmora {
namespace {

constexpr auto kTick = std::chrono::milliseconds(50);
constexpr auto kLinger = std::chrono::seconds(2);
constexpr auto kShutdownDeadline = std::chrono::seconds(3);

std::string peer_address(const asio::ip::tcp::socket& s) {
  std::error_code ec;
  auto ep = s.remote_endpoint(ec);
  if (ec) return "unknown peer";
  return ep.address().to_string();
}

std::string peer_text(const asio::ip::tcp::socket& s) {
  std::error_code ec;
  auto ep = s.remote_endpoint(ec);
  if (ec) return "unknown peer";
  return ep.address().to_string() + ":" + std::to_string(ep.port());
}

}  // namespace

class Server::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, asio::ip::tcp::socket socket, std::uint64_t id, std::string address)
      : server_(server),
        socket_(std::move(socket)),
        session_(SessionEnv{server.world_, server.gallery_, server.log_, server.members_,
                            &server.shelf_, server.config_.uploads_dir},
                 id),
        linger_(socket_.get_executor()),
        sign_in_timer_(socket_.get_executor()),
        id_(id),
        address_(std::move(address)) {}

  void start() {
    std::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    session_.on_output([this] { schedule_flush(); });
    session_.start();
    sign_in_timer_.expires_after(server_.config_.sign_in_time);
    sign_in_timer_.async_wait([self = shared_from_this()](std::error_code e) {
      if (e || self->closed_ || self->session_.signed_in()) return;
      self->server_.log_.log(self->id_, "did not sign in in time");
      self->session_.close_with("No member name and password came in time. Please call again.");
      self->schedule_flush();
    });
    read();
  }

  void tick(std::uint64_t now_ms) {
    if (!closed_ && !closing_) session_.tick(now_ms);
  }

  void say_goodbye(std::string_view message) {
    session_.close_with(message);
    schedule_flush();
  }

  // Closes at once; `why` goes on the log.
  void close_now(const std::string& why) {
    if (closed_) return;
    closed_ = true;
    server_.log_.log(id_, "closed: " + why);
    session_.disconnected(true);
    counted_signed_in();
    std::error_code ec;
    linger_.cancel();
    sign_in_timer_.cancel();
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    server_.remove(id_);
  }

 private:
  void read() {
    socket_.async_read_some(
        asio::buffer(buf_),
        [self = shared_from_this()](std::error_code ec, std::size_t n) { self->on_read(ec, n); });
  }

  void on_read(std::error_code ec, std::size_t n) {
    if (closed_) return;
    if (ec) {
      if (ec == asio::error::eof) {
        close_now(shut_ ? "line closed" : "the member hung up");
      } else {
        close_now("read failed: " + ec.message());
      }
      return;
    }
    // After the last output nothing more is taken; reading goes on only to
    // see the member hang up.
    if (!closing_) session_.receive(std::string_view(buf_.data(), n));
    read();
  }

  void schedule_flush() {
    if (flush_posted_ || closed_) return;
    flush_posted_ = true;
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      self->flush_posted_ = false;
      self->flush();
    });
  }

  // Everything the session produced since the last flush goes out as one
  // burst (so a talk line's turn signal is the last byte of it).
  void flush() {
    if (closed_) return;
    if (!closing_) {
      std::string burst = session_.take_output();
      if (pending_.size() + writing_.size() + burst.size() > server_.config_.queue_limit) {
        drop();
        return;
      }
      pending_ += burst;
      if (session_.signed_in()) counted_signed_in();
      if (session_.hangup()) begin_closing();
    }
    write();
  }

  // Once signed in (or gone), the caller no longer counts against the
  // address's limit of callers waiting to sign in.
  void counted_signed_in() {
    if (!waiting_to_sign_in_) return;
    waiting_to_sign_in_ = false;
    sign_in_timer_.cancel();
    server_.signed_in(address_);
  }

  void drop() {
    server_.log_.log(id_, "dropped: could not keep up (" +
                              std::to_string(pending_.size() + writing_.size()) +
                              " bytes waiting)");
    session_.disconnected(true);
    pending_ =
        "\r\n*** Velmora: your line cannot keep up with the talk and is being cut off ***\r\n";
    begin_closing();
    write();
  }

  void begin_closing() {
    if (closing_) return;
    closing_ = true;
    linger_.expires_after(kLinger);
    linger_.async_wait([self = shared_from_this()](std::error_code ec) {
      if (!ec) self->close_now("last output not taken in time");
    });
  }

  void write() {
    if (writing_in_flight_) return;
    if (pending_.empty()) {
      if (closing_ && !shut_) {
        // Everything is out: end our side and wait (up to the linger time)
        // for the member to hang up, so no unread input resets the line.
        shut_ = true;
        std::error_code ec;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
      }
      return;
    }
    writing_.swap(pending_);
    pending_.clear();
    writing_in_flight_ = true;
    asio::async_write(socket_, asio::buffer(writing_),
                      [self = shared_from_this()](std::error_code ec, std::size_t) {
                        self->writing_in_flight_ = false;
                        self->writing_.clear();
                        if (self->closed_) return;
                        if (ec) {
                          self->close_now("write failed: " + ec.message());
                          return;
                        }
                        self->write();
                      });
  }

  Server& server_;
  asio::ip::tcp::socket socket_;
  Session session_;
  asio::steady_timer linger_;
  asio::steady_timer sign_in_timer_;
  std::uint64_t id_;
  std::string address_;
  bool waiting_to_sign_in_ = true;
  std::array<char, 4096> buf_{};
  std::string pending_;
  std::string writing_;
  bool writing_in_flight_ = false;
  bool flush_posted_ = false;
  bool closing_ = false;
  bool shut_ = false;
  bool closed_ = false;
};

Server::Server(asio::io_context& io, ServerConfig config, World& world, const Gallery& gallery,
               MemberStore& members, Logger& log)
    : io_(io),
      config_(std::move(config)),
      world_(world),
      gallery_(gallery),
      members_(members),
      log_(log),
      shelf_(Shelf::load(config_.data_dir)),
      acceptor_(io),
      tick_timer_(io),
      retry_timer_(io),
      deadline_(io),
      started_(std::chrono::steady_clock::now()) {
  // Xmodem uploads go where high-speed uploads go, which need not be beside the downloads.
  if (!config_.uploads_dir.empty()) shelf_.uploads = config_.uploads_dir;
}

Server::~Server() = default;

void Server::start() {
  asio::ip::tcp::endpoint endpoint(asio::ip::make_address(config_.listen), config_.port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  port_ = acceptor_.local_endpoint().port();
  log_.log(0, "listening on " + config_.listen + ":" + std::to_string(port_));
  accept();
  tick();
}

void Server::accept() {
  acceptor_.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
    if (stopping_) return;
    if (ec) {
      log_.log(0, "accept failed: " + ec.message());
      // Out of descriptors and the like: wait a moment instead of spinning.
      retry_timer_.expires_after(std::chrono::milliseconds(100));
      retry_timer_.async_wait([this](std::error_code e) {
        if (!e && !stopping_) accept();
      });
      return;
    }
    const std::string address = peer_address(socket);
    if (connections_.size() >= config_.max_connections) {
      turn_away(std::move(socket), "all lines busy",
                "All Velmora lines are busy. Please call again.\r\n");
    } else if (unsigned_[address] >= config_.unsigned_per_address) {
      turn_away(std::move(socket), "too many callers from there waiting to sign in",
                "Too many calls from your address are waiting to sign in. "
                "Please call again later.\r\n");
    } else {
      std::uint64_t id = next_id_++;
      log_.log(id, "connected from " + peer_text(socket));
      ++unsigned_[address];
      auto c = std::make_shared<Connection>(*this, std::move(socket), id, address);
      connections_[id] = c;
      c->start();
      if (config_.on_connections) config_.on_connections(connections_.size());
    }
    accept();
  });
}

void Server::signed_in(const std::string& address) {
  auto it = unsigned_.find(address);
  if (it == unsigned_.end()) return;
  if (--it->second == 0) unsigned_.erase(it);
}

void Server::turn_away(asio::ip::tcp::socket socket, std::string why, std::string_view message) {
  log_.log(0, "turned away " + peer_text(socket) + ": " + why);
  auto s = std::make_shared<asio::ip::tcp::socket>(std::move(socket));
  auto text = std::make_shared<std::string>(message);
  asio::async_write(*s, asio::buffer(*text), [s, text](std::error_code, std::size_t) {
    std::error_code ec;
    s->shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    s->close(ec);
  });
}

void Server::tick() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  started_);
  world_.advance(static_cast<std::uint64_t>(ms.count()));
  for (auto& [id, connection] : connections_) connection->tick(world_.now());
  tick_timer_.expires_after(kTick);
  tick_timer_.async_wait([this](std::error_code ec) {
    if (!ec && !stopping_) tick();
  });
}

void Server::remove(std::uint64_t id) {
  // Keep the connection alive until the handler that closed it has returned.
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  auto keep = it->second;
  connections_.erase(it);
  asio::post(io_, [keep] {});
  if (config_.on_connections) config_.on_connections(connections_.size());
  if (stopping_ && connections_.empty()) {
    deadline_.cancel();
    log_.log(0, "all lines closed");
  }
}

void Server::shutdown(std::string_view message) {
  if (stopping_) return;
  stopping_ = true;
  log_.log(0, "shutting down with " + std::to_string(connections_.size()) + " members connected");
  std::error_code ec;
  acceptor_.close(ec);
  tick_timer_.cancel();
  retry_timer_.cancel();
  if (connections_.empty()) return;
  auto all = connections_;
  for (auto& [id, c] : all) c->say_goodbye(message);
  deadline_.expires_after(kShutdownDeadline);
  deadline_.async_wait([this](std::error_code e) {
    if (e) return;
    auto rest = connections_;
    for (auto& [id, c] : rest) c->close_now("service closing");
  });
}

}  // namespace velmora
