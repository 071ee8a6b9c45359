/*
 * Accepts callers on a port and bridges each one to a second TCP connection that is opened on
 * demand. Caller bytes go through the call's DialoutNetwork, whose answer says what to send back,
 * what to pass on and whether to open or close the service side; service bytes return to the
 * caller unchanged. Each direction has one read in flight and a pair of buffers for writing.
 * Pending handlers and the server's map share ownership of a call. Nothing is locked, so the
 * handlers must not run concurrently, and the server must outlive them.
 */
#include "tools/velmora/net/dialout_server.h"

#include <array>
#include <chrono>

#include "tools/velmora/net/listener.h"

namespace velmora {
namespace {

// A steady clock keeps the intervals right when the system time is changed; the value itself is
// not a time of day.
std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

}  // namespace

class DialoutServer::Call : public std::enable_shared_from_this<Call> {
 public:
  Call(DialoutServer& server, asio::ip::tcp::socket caller, std::uint64_t id)
      : server_(server),
        caller_(std::move(caller)),
        service_(caller_.get_executor()),
        network_(server.config_.network),
        id_(id) {}

  void start() {
    std::error_code ec;
    caller_.set_option(asio::ip::tcp::no_delay(true), ec);
    to_caller(network_.start());
    read_caller();
  }

  // Setting closed_ first makes the handlers of aborted operations return early. Erasing the map
  // entry may drop the last reference outside a handler, so a caller of this method must hold one
  // of its own.
  void close() {
    if (closed_) return;
    closed_ = true;
    std::error_code ec;
    caller_.close(ec);
    service_.close(ec);
    server_.calls_.erase(id_);
  }

 private:
  void log(const std::string& text) {
    server_.log_.log(0, "dial-out call " + std::to_string(id_) + ": " + text);
  }

  void read_caller() {
    caller_.async_read_some(
        asio::buffer(caller_buf_), [self = shared_from_this()](std::error_code ec, std::size_t n) {
          if (self->closed_) return;
          if (ec) {
            self->log("the caller hung up");
            self->close();
            return;
          }
          auto out = self->network_.feed(std::string_view(self->caller_buf_.data(), n), now_ms());
          if (!out.log.empty()) self->log(out.log);
          self->to_caller(out.to_caller);
          // Opening comes before to_service() because open_service() empties service_pending_; in
          // the other order, bytes that came with the open request would be lost.
          if (out.open_service) self->open_service();
          self->to_service(out.to_service);
          if (out.close_service) self->close_service();
          self->read_caller();
        });
  }

  void open_service() {
    close_service();
    service_ = asio::ip::tcp::socket(caller_.get_executor());
    service_open_ = false;
    const unsigned generation = ++generation_;
    asio::ip::tcp::endpoint ep(
        asio::ip::make_address(server_.config_.listen == "0.0.0.0" ? std::string("127.0.0.1")
                                                                   : server_.config_.listen),
        server_.config_.service_port);
    service_.async_connect(ep, [self = shared_from_this(), generation](std::error_code ec) {
      if (self->closed_ || generation != self->generation_) return;
      if (ec) {
        self->log("the service does not answer: " + ec.message());
        self->to_caller(self->network_.service_closed());
        return;
      }
      std::error_code e;
      self->service_.set_option(asio::ip::tcp::no_delay(true), e);
      self->service_open_ = true;
      // Sends what the caller typed while the connect was under way.
      self->write_service();
      self->read_service(generation);
    });
  }

  void close_service() {
    ++generation_;
    service_open_ = false;
    service_pending_.clear();
    std::error_code ec;
    service_.close(ec);
  }

  void read_service(unsigned generation) {
    service_.async_read_some(asio::buffer(service_buf_), [self = shared_from_this(), generation](
                                                             std::error_code ec, std::size_t n) {
      if (self->closed_ || generation != self->generation_) return;
      if (ec) {
        self->log("the service hung up");
        // Closing first moves the generation on and drops unsent bytes, before the network is told
        // that the service has gone.
        self->close_service();
        self->to_caller(self->network_.service_closed());
        return;
      }
      self->to_caller(std::string(self->service_buf_.data(), n));
      self->read_service(generation);
    });
  }

  void to_caller(const std::string& bytes) {
    if (bytes.empty() || closed_) return;
    caller_pending_ += bytes;
    write_caller();
  }

  void write_caller() {
    // Only one write may run at a time, and caller_out_ must stay untouched until it completes. If
    // 5 and then 7 bytes arrive during a write, they collect in caller_pending_ and leave together
    // as 12.
    if (caller_writing_ || caller_pending_.empty()) return;
    caller_writing_ = true;
    caller_out_.swap(caller_pending_);
    caller_pending_.clear();
    asio::async_write(caller_, asio::buffer(caller_out_),
                      [self = shared_from_this()](std::error_code ec, std::size_t) {
                        self->caller_writing_ = false;
                        self->caller_out_.clear();
                        if (self->closed_) return;
                        if (ec) {
                          self->close();
                          return;
                        }
                        self->write_caller();
                      });
  }

  void to_service(const std::string& bytes) {
    if (bytes.empty() || closed_) return;
    service_pending_ += bytes;
    write_service();
  }

  void write_service() {
    if (!service_open_ || service_writing_ || service_pending_.empty()) return;
    service_writing_ = true;
    service_out_.swap(service_pending_);
    service_pending_.clear();
    const unsigned generation = generation_;
    asio::async_write(service_, asio::buffer(service_out_),
                      [self = shared_from_this(), generation](std::error_code, std::size_t) {
                        // Cleared before the generation check, since a stale completion that left
                        // it set would block writing to the next service connection.
                        self->service_writing_ = false;
                        self->service_out_.clear();
                        if (self->closed_ || generation != self->generation_) return;
                        self->write_service();
                      });
  }

  DialoutServer& server_;
  asio::ip::tcp::socket caller_;
  asio::ip::tcp::socket service_;
  DialoutNetwork network_;
  std::uint64_t id_;
  std::array<char, 4096> caller_buf_{};
  std::array<char, 4096> service_buf_{};
  std::string caller_pending_, caller_out_;
  std::string service_pending_, service_out_;
  bool caller_writing_ = false;
  bool service_writing_ = false;
  bool service_open_ = false;
  unsigned generation_ = 0;
  bool closed_ = false;
};

DialoutServer::DialoutServer(asio::io_context& io, DialoutServerConfig config, Logger& log)
    : io_(io), config_(std::move(config)), log_(log), acceptor_(io) {}

DialoutServer::~DialoutServer() = default;

void DialoutServer::start() {
  // With no silent stage set, this comparison is false and the port opens. When it is true, port_
  // stays 0.
  if (config_.network.silent == DialoutStage::answer) {
    log_.log(0, "dial-out network: silent at the answer stage, no port opened");
    return;
  }
  port_ = listen_on(acceptor_, config_.listen, config_.port);
  std::string note =
      "dial-out network listening on " + config_.listen + ":" + std::to_string(port_);
  if (config_.network.silent)
    note +=
        ", silent at the " + std::string(dialout_stage_name(*config_.network.silent)) + " stage";
  log_.log(0, note);
  accept();
}

void DialoutServer::accept() {
  acceptor_.async_accept([this](std::error_code ec, asio::ip::tcp::socket socket) {
    if (stopping_) return;
    // The limit counts calls still in the map: with 100 there, the next caller is accepted and
    // closed at once.
    if (!ec && calls_.size() >= config_.max_calls) {
      log_.log(0, "dial-out network: all lines busy, a caller is hung up on");
      std::error_code e;
      socket.close(e);
    } else if (!ec) {
      std::uint64_t id = next_id_++;
      log_.log(0, "dial-out call " + std::to_string(id) + ": the local node answered");
      auto call = std::make_shared<Call>(*this, std::move(socket), id);
      calls_[id] = call;
      call->start();
    }
    // Accepting goes on after a failed or refused call too; only stopping_ ends the chain.
    accept();
  });
}

void DialoutServer::shutdown() {
  if (stopping_) return;
  stopping_ = true;
  std::error_code ec;
  acceptor_.close(ec);
  // Each close() erases its entry from calls_, which would invalidate a loop over the map itself.
  // The copy also keeps every call alive until its close() returns.
  auto all = calls_;
  for (auto& [id, c] : all) c->close();
}

}  // namespace velmora
