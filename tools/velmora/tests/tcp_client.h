// A blocking loopback client for the server tests: send bytes, read until a
// text arrives or a time runs out.
#pragma once

#include <poll.h>

#include <asio.hpp>
#include <chrono>
#include <string>
#include <string_view>

namespace velmora::testing {

class TcpClient {
 public:
  // A receive buffer size (set before connecting, so the window stays small)
  // makes a member that reads slowly.
  explicit TcpClient(std::uint16_t port, int receive_buffer = 0) : socket_(io_) {
    socket_.open(asio::ip::tcp::v4());
    if (receive_buffer > 0) {
      socket_.set_option(asio::socket_base::receive_buffer_size(receive_buffer));
    }
    socket_.connect({asio::ip::make_address("127.0.0.1"), port});
  }

  void send(std::string_view bytes) { asio::write(socket_, asio::buffer(bytes)); }

  // Reads until `text` has arrived (true) or the time is up or the line
  // closed (false). Everything read stays in received().
  bool wait_for(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (received_.find(text, scanned_) == std::string::npos) {
      if (!read_some(deadline)) return false;
    }
    scanned_ = received_.find(text, scanned_) + text.size();
    return true;
  }

  // True when the service closed the line within the time.
  bool wait_for_close(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!closed_) {
      if (!read_some(deadline) && !closed_) return false;
    }
    return true;
  }

  const std::string& received() const { return received_; }
  asio::ip::tcp::socket& socket() { return socket_; }

 private:
  bool read_some(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || closed_) return false;
    pollfd p{socket_.native_handle(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[65536];
    std::error_code ec;
    std::size_t n = socket_.read_some(asio::buffer(buf), ec);
    if (ec) {
      closed_ = true;
      return false;
    }
    received_.append(buf, n);
    return true;
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  std::string received_;
  std::size_t scanned_ = 0;
  bool closed_ = false;
};

}  // namespace velmora::testing
