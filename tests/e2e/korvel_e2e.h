#pragma once
// What korvel's end-to-end tests share: script steps past the opening pictures and the
// welcome pages, a setup file written by the test, a scripted far end (a loopback TCP
// server thread that takes one connection, sends a greeting, answers each expected text
// with a reply in turn, and records every byte it received), and one session of the
// terminal run against such a far end or through the modem emulator.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace e2e {

// The two opening pictures each end at a key.
inline const char* kPastOpeningPictures =
    "until \"Press any key to stop\"\n"
    "key Esc\n"
    "wait 0.3\n"
    "key Esc\n"
    "wait 0.3\n";

inline const char* kPastWelcomePages =
    "until \"AND NOW A MESSAGE FROM OUR SPONSOR...\"\n"
    "key Space\n"
    "until \"new member\"\n"
    "key Space\n"
    "until \">>> Press any key to start <<<\"\n"
    "key Space\n";

// Quits the terminal: ALT-Q, its question, and Y.
inline const std::string kQuitKorvel =
    "key Alt-Q\n"
    "until \"Are you sure you wish to quit Korvel?\"\n"
    "type \"y\\r\"\n";

inline const std::string kOfflineStatus =
    "Shift F1 - Direct Connection          ALT H - Help           ALT I - Information";
inline const std::string kOnlineStatus =
    "ALT Q - quit   ALT H - help   ALT S - snapshot   ALT C - capture";

// The port specifications of most tests.
inline const std::string kCom2At2400 = "COM2:2400,N,8,1,RB16384";
inline const std::string kCom2At9600 = "COM2:9600,N,8,1,RB16384";

// KORVEL.SET with the given port specification and dial number, macro n = macros[n - 1].
inline void write_korvel_settings(const std::string& dir, const std::string& com_spec,
                                  const std::string& dial,
                                  const std::array<std::string, 12>& macros = {}) {
  std::ofstream f(dir + "/KORVEL.SET", std::ios::binary);
  f << com_spec << "\r\n" << dial << "\r\nCAPTURE.TXT\r\nSNAPSHOT.TXT\r\n";
  for (const std::string& m : macros) f << m << "\r\n";
  f << "\r\n\r\n\r\n555-0124\r\nATV1E1Q0&C1&D2\r\n\r\n";
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Peer {
 public:
  Peer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Peer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // Sent as soon as the terminal connects.
  void greet(std::string text) { greeting_ = std::move(text); }
  // When `expected` has arrived (after the previous rule's), `reply` is sent.
  void on(std::string expected, std::string reply) {
    rules_.emplace_back(std::move(expected), std::move(reply));
  }
  // After the reply of the last rule has gone out, the peer hangs up.
  void hang_up_after_last_rule() { hang_up_at_end_ = true; }
  void start() {
    thread_ = std::thread([this] { serve(); });
  }

  std::string received() {
    std::lock_guard<std::mutex> g(mu_);
    return received_;
  }
  bool connected() const { return connected_; }
  bool hung_up() const { return hung_up_; }  // the terminal closed the connection
  // Waits until the terminal closes the connection, at most `seconds`; tells whether it did.
  bool wait_hung_up(double seconds) {
    std::unique_lock<std::mutex> g(mu_);
    return cv_.wait_for(g, std::chrono::duration<double>(seconds),
                        [this] { return bool(hung_up_); });
  }

 private:
  void send_all(int fd, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
      ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += size_t(n);
    }
  }
  void serve() {
    int fd = -1;
    while (!stop_ && fd < 0) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) fd = ::accept(listen_fd_, nullptr, nullptr);
    }
    if (fd < 0) return;
    connected_ = true;
    send_all(fd, greeting_);
    size_t rule = 0, searched_from = 0;
    char buf[4096];
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) {
        std::lock_guard<std::mutex> g(mu_);
        hung_up_ = true;
        cv_.notify_all();
        break;
      }
      std::string reply;
      {
        std::lock_guard<std::mutex> g(mu_);
        received_.append(buf, size_t(n));
        while (rule < rules_.size()) {
          size_t at = received_.find(rules_[rule].first, searched_from);
          if (at == std::string::npos) break;
          searched_from = at + rules_[rule].first.size();
          reply += rules_[rule].second;
          ++rule;
        }
      }
      send_all(fd, reply);
      if (hang_up_at_end_ && !rules_.empty() && rule == rules_.size()) break;
    }
    ::close(fd);
  }

  int listen_fd_ = -1;
  int port_ = 0;
  std::string greeting_;
  std::vector<std::pair<std::string, std::string>> rules_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::string received_;
  std::atomic<bool> stop_{false}, connected_{false}, hung_up_{false};
  bool hang_up_at_end_ = false;
};

// A fresh folder `name` holding KORVEL.SET for `com_spec`, dialling 555-0124.
inline std::string korvel_folder(const std::string& name, const std::string& com_spec = kCom2At2400,
                                 const std::array<std::string, 12>& macros = {}) {
  std::string dir = fresh_dir(name);
  write_korvel_settings(dir, com_spec, "555-0124", macros);
  return dir;
}

// The script of one session: past the opening pictures and the welcome pages, `steps`, and
// quitting.
inline std::string korvel_session(const std::string& steps) {
  return std::string(kPastOpeningPictures) + kPastWelcomePages + steps + kQuitKorvel;
}

// Runs the terminal in `dir` for one session of `steps`, with COM2 as `env` says (no UART
// unless it says otherwise).
inline Run run_korvel(const std::string& dir, const std::string& steps,
                      std::map<std::string, std::string> env = {}, double limit_seconds = 60) {
  env.emplace("PC_COM2", "none");
  return run_program("korvel", korvel_session(steps), dir, env, limit_seconds);
}

// Starts `peer` and runs the terminal in `dir` for one session of `steps`, with COM2 wired
// straight to the peer.
inline Run run_against_peer(Peer& peer, const std::string& dir, const std::string& steps,
                            std::map<std::string, std::string> env = {},
                            double limit_seconds = 60) {
  peer.start();
  env["PC_COM2"] = "tcp:" + peer.address();
  return run_korvel(dir, steps, env, limit_seconds);
}

// Runs the terminal in `dir` for one session of `steps`, with COM2 the modem emulator and
// `phonebook` (lines of "number host:port [speed]") as its phonebook.txt in that folder.
inline Run run_dialling(const std::string& dir, const std::string& phonebook,
                        const std::string& steps, std::map<std::string, std::string> env = {},
                        double limit_seconds = 60) {
  std::ofstream(dir + "/phonebook.txt") << phonebook;
  env["PC_COM2"] = "modem";
  env["PC_PHONEBOOK"] = dir + "/phonebook.txt";
  return run_korvel(dir, steps, env, limit_seconds);
}

}  // namespace e2e
