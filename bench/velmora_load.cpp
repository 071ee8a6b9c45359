// Load test of the demo service: many members sign in over loopback, enter
// the same talk line and chat; reports messages per second and how long a
// line took from one member's terminal to everyone else's. Run by hand:
//   build/bin/bench_velmora_load [--clients 200] [--messages 20] [--interval-ms 100]
// It starts build/bin/velmora on a free loopback port (or uses --port N of a
// running one on 127.0.0.1) and stops by itself after --timeout seconds.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Settings {
  int clients = 200;
  int messages = 20;  // per client
  int interval_ms = 100;
  int timeout_s = 60;
  int port = 0;  // 0: start our own service
  std::string velmora;
};

struct Totals {
  int ready = 0;
  long long deliveries = 0;
  long long expected = 0;
  int cut_off = 0;
  int connect_failures = 0;
  std::vector<std::int64_t> latencies_us;
  Clock::time_point first_send{};
  Clock::time_point last_delivery{};
};

std::int64_t now_us(Clock::time_point epoch) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count();
}

// Drops escape sequences and control characters but line feeds.
std::string plain(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
      i += 2;
      while (i < s.size() && !std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
      continue;
    }
    if (c == '\n' || static_cast<unsigned char>(c) >= 32) out += c;
  }
  return out;
}

class Member : public std::enable_shared_from_this<Member> {
 public:
  Member(asio::io_context& io, int index, const Settings& settings, Totals& totals,
         Clock::time_point epoch)
      : socket_(io),
        timer_(io),
        index_(index),
        settings_(settings),
        totals_(totals),
        epoch_(epoch) {}

  void connect(std::uint16_t port) {
    socket_.async_connect({asio::ip::make_address("127.0.0.1"), port},
                          [self = shared_from_this()](std::error_code ec) {
                            if (ec) {
                              if (self->totals_.connect_failures++ == 0)
                                std::cerr << "connect failed: " << ec.message() << "\n";
                              return;
                            }
                            self->read();
                          });
  }

  void start_chat(Clock::time_point start) {
    auto offset = std::chrono::microseconds(1000LL * settings_.interval_ms * index_ /
                                            std::max(1, settings_.clients));
    next_ = start + offset;
    schedule();
  }

  void close() {
    std::error_code ec;
    timer_.cancel();
    socket_.close(ec);
  }

 private:
  void read() {
    socket_.async_read_some(asio::buffer(buf_),
                            [self = shared_from_this()](std::error_code ec, std::size_t n) {
                              if (ec) return;
                              self->received(std::string_view(self->buf_.data(), n));
                              self->read();
                            });
  }

  void send(std::string text) {
    auto data = std::make_shared<std::string>(std::move(text));
    asio::async_write(socket_, asio::buffer(*data), [data](std::error_code, std::size_t) {});
  }

  void received(std::string_view bytes) {
    text_ += plain(bytes);
    if (phase_ < 4) {
      static const char* waits[] = {"Member name", "Choose a letter", "Choose a talk line",
                                    "/quit to leave"};
      if (text_.find(waits[phase_]) == std::string::npos) return;
      text_.clear();
      char name[16];
      std::snprintf(name, sizeof name, "load%03d", index_);
      if (phase_ == 0) send(std::string(name) + "\r");
      if (phase_ == 1) send(std::string(10, '\x1b') + "T");
      if (phase_ == 2) send("1");
      if (++phase_ == 4) ++totals_.ready;
      return;
    }
    // Talk: complete lines only; "name: m SENDER SEQ MICROSECONDS".
    std::size_t end;
    while ((end = text_.find('\n')) != std::string::npos) {
      std::string line = text_.substr(0, end);
      text_.erase(0, end + 1);
      if (line.find(" was cut off") != std::string::npos) ++totals_.cut_off;
      auto at = line.find(": m ");
      if (at == std::string::npos) continue;
      long long sender = 0, seq = 0, sent_us = 0;
      if (std::sscanf(line.c_str() + at + 4, "%lld %lld %lld", &sender, &seq, &sent_us) != 3)
        continue;
      totals_.latencies_us.push_back(now_us(epoch_) - sent_us);
      ++totals_.deliveries;
      totals_.last_delivery = Clock::now();
    }
  }

  void schedule() {
    if (sent_ >= settings_.messages) return;
    timer_.expires_at(next_);
    timer_.async_wait([self = shared_from_this()](std::error_code ec) {
      if (ec) return;
      if (self->sent_ == 0 && self->index_ == 0) self->totals_.first_send = Clock::now();
      self->send("m " + std::to_string(self->index_) + " " + std::to_string(self->sent_) + " " +
                 std::to_string(now_us(self->epoch_)) + "\r");
      ++self->sent_;
      self->next_ += std::chrono::milliseconds(self->settings_.interval_ms);
      self->schedule();
    });
  }

  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  std::array<char, 65536> buf_{};
  std::string text_;
  int index_;
  int phase_ = 0;
  int sent_ = 0;
  Clock::time_point next_{};
  const Settings& settings_;
  Totals& totals_;
  Clock::time_point epoch_;
};

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> int { return i + 1 < argc ? std::atoi(argv[++i]) : -1; };
    if (a == "--clients")
      s.clients = value();
    else if (a == "--messages")
      s.messages = value();
    else if (a == "--interval-ms")
      s.interval_ms = value();
    else if (a == "--timeout")
      s.timeout_s = value();
    else if (a == "--port")
      s.port = value();
    else if (a == "--velmora" && i + 1 < argc)
      s.velmora = argv[++i];
    else
      return false;
  }
  return s.clients >= 2 && s.clients <= 2000 && s.messages >= 1 && s.messages <= 10000 &&
         s.interval_ms >= 1 && s.timeout_s >= 1 && s.timeout_s <= 600 && s.port >= 0 &&
         s.port <= 65535;
}

// Starts the service on a free loopback port; its log goes to a file.
pid_t start_service(const Settings& s, const std::string& log_path, int& port) {
  std::error_code ec;
  std::filesystem::remove(log_path, ec);  // no port of an earlier run
  pid_t pid = ::fork();
  if (pid == 0) {
    std::FILE* log = std::freopen(log_path.c_str(), "w", stderr);
    (void)log;
    std::string max = std::to_string(s.clients + 10);
    ::execl(s.velmora.c_str(), s.velmora.c_str(), "--port", "0", "--no-simulated",
            "--max-connections", max.c_str(), nullptr);
    ::_exit(127);
  }
  auto deadline = Clock::now() + 5s;
  while (Clock::now() < deadline) {
    std::ifstream in(log_path);
    std::string line;
    while (std::getline(in, line)) {
      auto at = line.find("listening on 127.0.0.1:");
      if (at != std::string::npos) {
        port = std::atoi(line.c_str() + at + 23);
        return pid;
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  ::kill(pid, SIGTERM);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!parse(argc, argv, s)) {
    std::cerr << "usage: bench_velmora_load [--clients N] [--messages N] [--interval-ms N]\n"
                 "                          [--timeout SECONDS] [--port N] [--velmora PATH]\n";
    return 2;
  }
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &rl);
  }
  pid_t service = 0;
  std::string log_path;
  int port = s.port;
  if (port == 0) {
    std::error_code ec;
    if (s.velmora.empty())
      s.velmora = (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "velmora");
    log_path = (std::filesystem::temp_directory_path() /
                ("velmora_load." + std::to_string(::getpid()) + ".log"))
                   .string();
    service = start_service(s, log_path, port);
    if (service < 0) {
      std::cerr << "could not start " << s.velmora << " (log: " << log_path << ")\n";
      return 1;
    }
  }

  asio::io_context io;
  Totals totals;
  totals.expected = 1LL * s.clients * (s.clients - 1) * s.messages;
  const auto epoch = Clock::now();
  std::vector<std::shared_ptr<Member>> members;
  for (int i = 0; i < s.clients; ++i) {
    members.push_back(std::make_shared<Member>(io, i, s, totals, epoch));
    members.back()->connect(static_cast<std::uint16_t>(port));
  }

  // Sign-in phase, then the talk, each bounded by the time limit.
  const auto deadline = epoch + std::chrono::seconds(s.timeout_s);
  bool chatting = false;
  Clock::time_point signed_in{};
  while (Clock::now() < deadline) {
    io.run_for(20ms);
    if (!chatting && totals.ready == s.clients) {
      chatting = true;
      signed_in = Clock::now();
      for (auto& m : members) m->start_chat(Clock::now() + 100ms);
    }
    if (totals.deliveries >= totals.expected) break;
  }
  for (auto& m : members) m->close();
  io.run_for(100ms);

  if (service > 0) {
    ::kill(service, SIGTERM);
    int status = 0;
    ::waitpid(service, &status, 0);
  }

  auto& lat = totals.latencies_us;
  std::sort(lat.begin(), lat.end());
  auto pct = [&](double p) -> double {
    if (lat.empty()) return 0;
    return lat[std::min(lat.size() - 1, static_cast<std::size_t>(p * lat.size()))] / 1000.0;
  };
  double talk_s =
      chatting && totals.last_delivery > totals.first_send
          ? std::chrono::duration<double>(totals.last_delivery - totals.first_send).count()
          : 0;
  double sign_in_s = chatting ? std::chrono::duration<double>(signed_in - epoch).count() : 0;
  long long messages = 1LL * s.clients * s.messages;
  std::printf("clients %d, messages %lld (%d each, every %d ms), all in one talk line\n", s.clients,
              messages, s.messages, s.interval_ms);
  std::printf("signed in and joined: %d of %d in %.2f s\n", totals.ready, s.clients, sign_in_s);
  std::printf("deliveries: %lld of %lld, members cut off: %d\n", totals.deliveries, totals.expected,
              totals.cut_off);
  if (talk_s > 0) {
    std::printf("talk time %.2f s: %.0f messages/s sent, %.0f deliveries/s\n", talk_s,
                messages / talk_s, totals.deliveries / talk_s);
  }
  std::printf("delivery latency ms: median %.2f, 99th percentile %.2f, worst %.2f\n", pct(0.5),
              pct(0.99), lat.empty() ? 0.0 : lat.back() / 1000.0);
  const bool ok = totals.deliveries == totals.expected && totals.cut_off == 0;
  if (!log_path.empty()) {
    std::error_code ec;
    if (ok) {
      std::filesystem::remove(log_path, ec);
    } else {
      std::printf("service log: %s\n", log_path.c_str());
    }
  }
  return ok ? 0 : 1;
}
