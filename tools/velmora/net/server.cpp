#include "tools/velmora/net/server.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <cerrno>
#include <deque>
#include <mutex>

#include "tools/velmora/net/listener.h"
#include "tools/velmora/src/session.h"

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

// The socket of one connection, on one I/O thread. It reads and hands what
// arrives to the service's thread, one read at a time (the next read starts
// once the service has taken the last, so a flood of input waits in the
// member's own socket). It writes what the service's thread queued: all of it
// in one gathered write, and again when that is out.
//
// The buffers a talk line's messages are built in are shared by all its
// members, so their reference counts are touched only on the service's
// thread: the I/O thread writes from each piece's own copy of the bytes'
// place, and hands what went out back to the service's thread, which lets
// go of it the next time it deals with the line. Otherwise every I/O thread
// would take its turn at every buffer's count, one member at a time.
class Server::Link : public std::enable_shared_from_this<Link> {
 public:
  using Clock = std::chrono::steady_clock;

  // `io`: the number of the I/O thread whose context the socket belongs to.
  Link(Server& server, asio::ip::tcp::socket socket, std::uint64_t id, std::size_t io)
      : server_(server), socket_(std::move(socket)), id_(id), io_thread_(io) {}

  // On the I/O thread.
  void start() {
    std::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    socket_.non_blocking(true, ec);
    read();
  }

  // The next read, once the service's thread has taken the last one.
  void read() {
    if (closed_) return;
    socket_.async_read_some(
        asio::buffer(buf_), [self = shared_from_this()](std::error_code ec, std::size_t n) {
          if (self->closed_) return;
          Server& server = self->server_;
          if (ec) {
            std::string why = ec == asio::error::eof
                                  ? (self->shut_ ? "line closed" : "the member hung up")
                                  : "read failed: " + ec.message();
            asio::post(server.io_, [&server, id = self->id_, why = std::move(why)]() mutable {
              server.line_ended(id, std::move(why));
            });
            return;
          }
          asio::post(server.io_, [self, bytes = std::string(self->buf_.data(), n)]() mutable {
            self->server_.input(self->id_, std::move(bytes));
            asio::post(self->socket_.get_executor(), [self] { self->read(); });
          });
        });
  }

  // From the service's thread while it flushes: more to send. False (and
  // nothing sent) when the member's line has fallen too far behind; `waiting`
  // tells how far. A writer that is not at work yet is started with the
  // others of its I/O thread once the flush is done.
  bool queue(std::vector<Chunk>& chunks, std::size_t bytes, Clock::time_point now,
             std::size_t& waiting) {
    bool start = false;
    {
      std::lock_guard lock(mutex_);
      waiting_ += bytes;
      waiting = waiting_;
      if (fallen_behind(now)) return false;
      for (auto& c : chunks) outbox_.push_back(std::move(c));
      chunks.clear();
      start = !writer_busy_;
      writer_busy_ = true;
      trash_.swap(sent_);
    }
    trash_.clear();  // what went out, let go of here
    if (start) server_.start_writer(io_thread_, shared_from_this());
    return true;
  }

  // From the service's thread, now and then: false when the line has
  // fallen too far behind, as for queue().
  bool keeping_up(Clock::time_point now, std::size_t& waiting) {
    bool ok = false;
    {
      std::lock_guard lock(mutex_);
      waiting = waiting_;
      ok = !fallen_behind(now);
      trash_.swap(sent_);
    }
    trash_.clear();
    return ok;
  }

  // From the service's thread: forget what waits, send `last` and end.
  void replace_and_end(Chunk last) {
    std::vector<Chunk> unsent;
    {
      std::lock_guard lock(mutex_);
      unsent.swap(outbox_);
      discard_ = true;
      waiting_ = last.size();
      outbox_.push_back(std::move(last));
      end_ = true;
      if (writer_busy_) return;
      writer_busy_ = true;
    }
    post_write();
  }

  // From the service's thread: once everything is out, our side of the line
  // ends (the member may still hang up first).
  void end_after_output() {
    {
      std::lock_guard lock(mutex_);
      end_ = true;
      if (writer_busy_) return;
      writer_busy_ = true;
    }
    post_write();
  }

  // From the service's thread: closes at once.
  void close() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      self->closed_ = true;
      std::error_code ec;
      self->socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
      self->socket_.close(ec);
    });
  }

 private:
  static constexpr int kMaxPieces = 256;  // per gathered write (the system allows 1024)
  static constexpr int kRounds = 8;       // writes in a row before others on the thread

  // Under mutex_: its socket has refused more for a while, or it has been
  // refusing now and then for a while without the queue ever running empty
  // and is far behind now. Only the socket's own refusals count: output that
  // waits because the service or an I/O thread is busy never makes a member
  // fall behind, and neither does a line that catches up now and then,
  // however much comes at once.
  bool fallen_behind(Clock::time_point now) const {
    const auto& config = server_.config_;
    if (waiting_ <= config.queue_limit) return false;
    return (socket_full_ && now - full_since_ >= config.stall_time) ||
           (behind_ && waiting_ > 4 * config.queue_limit &&
            now - behind_since_ >= config.stall_time);
  }

  // Under mutex_: the socket took nothing of the last write.
  void refused(Clock::time_point now) {
    if (!socket_full_) full_since_ = now;
    if (!behind_) behind_since_ = now;
    socket_full_ = behind_ = true;
  }

  void post_write() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->write(); });
  }

 public:
  // On the I/O thread, while writer_busy_: writes until the socket takes no
  // more (then waits for it) or nothing is left.
  void write() {
    if (closed_) return;
    for (int round = 0; round < kRounds; ++round) {
      bool end = false;
      {
        std::lock_guard lock(mutex_);
        if (discard_) {
          head_ = writing_.size();
          offset_ = 0;
          discard_ = false;
        }
        // What went out goes back to the service's thread.
        for (; returned_ < head_; ++returned_) sent_.push_back(std::move(writing_[returned_]));
        if (head_ == writing_.size()) {
          writing_.clear();
          head_ = returned_ = 0;
          writing_.swap(outbox_);
        } else {
          if (head_ > 1024) {  // the room of what went out is taken back now and then
            writing_.erase(writing_.begin(), writing_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = returned_ = 0;
          }
          for (auto& p : outbox_) writing_.push_back(std::move(p));
          outbox_.clear();
        }
        if (head_ == writing_.size()) {
          writer_busy_ = false;
          end = end_;
        }
      }
      if (head_ == writing_.size()) {
        if (end && !shut_) {
          // Everything is out: end our side and wait for the member to hang
          // up, so that no unread input resets the line.
          shut_ = true;
          std::error_code ec;
          socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
        }
        return;
      }
      std::array<iovec, kMaxPieces> pieces;
      std::size_t count = 0;
      for (auto it = writing_.begin() + static_cast<std::ptrdiff_t>(head_);
           it != writing_.end() && count < pieces.size(); ++it) {
        const std::size_t skip = count == 0 ? offset_ : 0;
        pieces[count++] = iovec{const_cast<char*>(it->data()) + skip, it->size() - skip};
      }
      msghdr message{};
      message.msg_iov = pieces.data();
      message.msg_iovlen = count;
      const ssize_t sent = ::sendmsg(socket_.native_handle(), &message, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          std::lock_guard lock(mutex_);
          refused(Clock::now());
          return wait_writable();
        }
        return failed(std::error_code(errno, std::system_category()));
      }
      {
        std::lock_guard lock(mutex_);
        waiting_ -= std::min(waiting_, static_cast<std::size_t>(sent));
        socket_full_ = false;
        if (waiting_ == 0) behind_ = false;
      }
      std::size_t left = static_cast<std::size_t>(sent);
      while (left > 0) {
        const std::size_t rest = writing_[head_].size() - offset_;
        if (left < rest) {
          offset_ += left;
          break;
        }
        left -= rest;
        offset_ = 0;
        ++head_;
      }
    }
    post_write();  // the others on this thread get their turn first
  }

 private:
  void wait_writable() {
    socket_.async_wait(asio::ip::tcp::socket::wait_write,
                       [self = shared_from_this()](std::error_code ec) {
                         if (self->closed_) return;
                         if (ec) return self->failed(ec);
                         self->write();
                       });
  }

  void failed(std::error_code ec) {
    closed_ = true;  // nothing more is read or written; the service closes the line
    asio::post(server_.io_, [&server = server_, id = id_, why = "write failed: " + ec.message()] {
      server.line_ended(id, why);
    });
  }

  Server& server_;
  asio::ip::tcp::socket socket_;
  std::uint64_t id_;
  std::size_t io_thread_;
  // The I/O thread's own.
  std::array<char, 16384> buf_{};
  std::vector<Chunk> writing_;  // from head_ on: not sent yet
  std::size_t head_ = 0;
  std::size_t returned_ = 0;  // writing_ before this: handed back to the service's thread
  std::size_t offset_ = 0;    // of writing_[head_] already sent
  bool shut_ = false;
  bool closed_ = false;
  // Shared with the service's thread.
  std::mutex mutex_;
  std::vector<Chunk> outbox_;
  std::vector<Chunk> sent_;           // out on the line; let go of on the service's thread
  std::size_t waiting_ = 0;           // bytes queued that the socket has not taken yet
  bool socket_full_ = false;          // the last write was refused ...
  Clock::time_point full_since_{};    // ... and the first refusal since the socket last took bytes
  bool behind_ = false;               // refused since the queue was last empty ...
  Clock::time_point behind_since_{};  // ... the first time
  bool writer_busy_ = false;          // write() is posted or running
  bool discard_ = false;              // what is being written goes unsent
  bool end_ = false;                  // our side ends once everything is out
  // The service's thread's own: sent_ taken over, kept for its room.
  std::vector<Chunk> trash_;
};

// One member's connection on the service's thread: the session, its timers
// and its closing; the socket is the Link's.
class Server::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Server& server, std::shared_ptr<Link> link, std::uint64_t id, std::string address)
      : server_(server),
        link_(std::move(link)),
        session_(SessionEnv{server.world_, server.gallery_, server.log_, server.members_,
                            &server.shelf_, server.config_.uploads_dir},
                 id),
        linger_(server.io_),
        sign_in_timer_(server.io_),
        id_(id),
        address_(std::move(address)) {}

  void start() {
    session_.on_output([this] { server_.output_waiting(shared_from_this()); });
    session_.start();
    sign_in_timer_.expires_after(server_.config_.sign_in_time);
    sign_in_timer_.async_wait([self = shared_from_this()](std::error_code e) {
      if (e || self->closed_ || self->session_.signed_in()) return;
      self->server_.log_.log(self->id_, "did not sign in in time");
      self->session_.close_with("No member name and password came in time. Please call again.");
    });
  }

  void input(std::string_view bytes) {
    // After the last output nothing more is taken; reading goes on only to
    // see the member hang up.
    if (!closed_ && !closing_) session_.receive(bytes);
  }

  void tick(std::uint64_t now_ms, std::chrono::steady_clock::time_point now) {
    if (closed_ || closing_) return;
    // Also when nothing more comes for it: a stalled line holding much is let go.
    std::size_t waiting = 0;
    if (!link_->keeping_up(now, waiting)) return drop(waiting);
    session_.tick(now_ms);
  }

  void say_goodbye(std::string_view message) { session_.close_with(message); }

  // Closes at once; `why` goes on the log.
  void close_now(const std::string& why) {
    if (closed_) return;
    closed_ = true;
    server_.log_.log(id_, "closed: " + why);
    session_.disconnected(true);
    counted_signed_in();
    linger_.cancel();
    sign_in_timer_.cancel();
    link_->close();
    server_.remove(id_);
  }

  // Everything the session produced since the last flush goes out as one
  // burst (so a talk line's turn signal is the last byte of it).
  void flush(std::chrono::steady_clock::time_point now) {
    if (closed_ || closing_) return;
    burst_.clear();
    const std::size_t bytes = session_.take_chunks(burst_);
    std::size_t waiting = 0;
    if (bytes > 0 && !link_->queue(burst_, bytes, now, waiting)) return drop(waiting);
    if (session_.signed_in()) counted_signed_in();
    if (session_.hangup()) begin_closing();
  }

 private:
  // Once signed in (or gone), the caller no longer counts against the
  // address's limit of callers waiting to sign in.
  void counted_signed_in() {
    if (!waiting_to_sign_in_) return;
    waiting_to_sign_in_ = false;
    sign_in_timer_.cancel();
    server_.signed_in(address_);
  }

  void drop(std::size_t waiting) {
    server_.log_.log(id_,
                     "dropped: could not keep up (" + std::to_string(waiting) + " bytes waiting)");
    session_.disconnected(true);
    link_->replace_and_end(make_chunk(
        "\r\n*** Velmora: your line cannot keep up with the talk and is being cut off ***\r\n"));
    begin_closing();
  }

  void begin_closing() {
    if (closing_) return;
    closing_ = true;
    link_->end_after_output();
    linger_.expires_after(kLinger);
    linger_.async_wait([self = shared_from_this()](std::error_code ec) {
      if (!ec) self->close_now("last output not taken in time");
    });
  }

  Server& server_;
  std::shared_ptr<Link> link_;
  Session session_;
  asio::steady_timer linger_;
  asio::steady_timer sign_in_timer_;
  std::uint64_t id_;
  std::string address_;
  std::vector<Chunk> burst_;  // kept for its room
  bool waiting_to_sign_in_ = true;
  bool closing_ = false;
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

Server::~Server() {
  for (auto& w : io_work_) w.reset();
  for (auto& c : io_contexts_) c->stop();
  for (auto& t : io_threads_) t.join();
  // The sockets go before the contexts they belong to.
  with_output_.clear();
  connections_.clear();
}

std::size_t Server::next_io() {
  if (io_contexts_.empty()) return 0;
  next_io_ = (next_io_ + 1) % io_contexts_.size();
  return next_io_;
}

asio::io_context& Server::io_context_of(std::size_t io) {
  return io_contexts_.empty() ? io_ : *io_contexts_[io];
}

void Server::start() {
  port_ = listen_on(acceptor_, config_.listen, config_.port);
  log_.log(0, "listening on " + config_.listen + ":" + std::to_string(port_));
  for (std::size_t i = 0; i < config_.io_threads; ++i) {
    io_contexts_.push_back(std::make_unique<asio::io_context>(1));
    io_work_.push_back(asio::make_work_guard(*io_contexts_.back()));
    io_threads_.emplace_back([&io = *io_contexts_.back()] { io.run(); });
  }
  writers_to_start_.resize(std::max<std::size_t>(1, io_contexts_.size()));
  accept();
  tick();
}

void Server::accept() {
  const std::size_t on = next_io();
  acceptor_.async_accept(
      io_context_of(on), [this, on](std::error_code ec, asio::ip::tcp::socket socket) {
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
          auto io = socket.get_executor();
          auto link = std::make_shared<Link>(*this, std::move(socket), id, on);
          asio::post(io, [link] { link->start(); });
          auto c = std::make_shared<Connection>(*this, link, id, address);
          connections_[id] = c;
          c->start();
          if (config_.on_connections) config_.on_connections(connections_.size());
        }
        accept();
      });
}

void Server::input(std::uint64_t id, std::string bytes) {
  auto it = connections_.find(id);
  if (it != connections_.end()) it->second->input(bytes);
}

void Server::line_ended(std::uint64_t id, std::string why) {
  auto it = connections_.find(id);
  if (it != connections_.end()) it->second->close_now(why);
}

// Output is taken from the sessions after the work at hand (and whatever else
// has come in meanwhile) is done, so a busy service writes bigger bursts
// rather than falling behind with many small ones.
void Server::output_waiting(std::shared_ptr<Connection> c) {
  with_output_.push_back(std::move(c));
  if (flush_posted_) return;
  flush_posted_ = true;
  asio::post(io_, [this] { flush(); });
}

void Server::flush() {
  flush_posted_ = false;
  flushing_.swap(with_output_);
  const auto now = std::chrono::steady_clock::now();
  for (auto& c : flushing_) c->flush(now);
  flushing_.clear();
  // One handler for each I/O thread, rather than one for each member.
  for (std::size_t io = 0; io < writers_to_start_.size(); ++io) {
    auto& links = writers_to_start_[io];
    if (links.empty()) continue;
    asio::post(io_context_of(io), [links = std::move(links)] {
      for (const auto& l : links) l->write();
    });
    links.clear();
  }
}

void Server::start_writer(std::size_t io, std::shared_ptr<Link> link) {
  writers_to_start_[io].push_back(std::move(link));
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
  const auto now = std::chrono::steady_clock::now();
  // (A member dropped here stays in the map until the line closes.)
  for (auto& [id, connection] : connections_) connection->tick(world_.now(), now);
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
