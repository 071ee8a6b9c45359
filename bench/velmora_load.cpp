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
#include <array>
#include <asio.hpp>
#include <atomic>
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
  int threads = 4;  // client threads, so that the clients keep up with the service
  int port = 0;     // 0: start our own service
  std::string velmora;
};

// Counters that the main thread watches while the client threads run.
struct Shared {
  std::atomic<int> ready{0};
  std::atomic<long long> deliveries{0};
  std::atomic<int> cut_off{0};       // "was cut off" lines seen
  std::atomic<int> lines_closed{0};  // by the service while talking
  std::atomic<int> connect_failures{0};
  std::atomic<bool> finished{false};  // members hang up from here on
};

// What one client thread measured.
struct Totals {
  std::vector<std::int64_t> latencies_us;
  Clock::time_point first_send{};
  Clock::time_point last_delivery{};
};

std::int64_t now_us(Clock::time_point epoch) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count();
}

// Drops escape sequences and control characters but line feeds. A sequence
// cut off at the end of `s` is left in `tail` for the next read.
std::string plain(std::string_view s, std::string& tail) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\x1b') {
      std::size_t j = i + 1;
      while (j < s.size() && !std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      if (j >= s.size()) {
        tail.assign(s.substr(i));
        return out;
      }
      i = j;
      continue;
    }
    if (c == '\n' || static_cast<unsigned char>(c) >= 32) out += c;
  }
  tail.clear();
  return out;
}

class Member : public std::enable_shared_from_this<Member> {
 public:
  Member(asio::io_context& io, int index, const Settings& settings, Shared& shared, Totals& totals,
         Clock::time_point epoch)
      : socket_(io),
        timer_(io),
        index_(index),
        settings_(settings),
        shared_(shared),
        totals_(totals),
        epoch_(epoch) {}

  void connect(std::uint16_t port) {
    socket_.async_connect({asio::ip::make_address("127.0.0.1"), port},
                          [self = shared_from_this()](std::error_code ec) {
                            if (!ec) return self->read();
                            if (self->shared_.connect_failures++ == 0)
                              std::cerr << "connect failed: " << ec.message() << "\n";
                          });
  }

  void start_chat(Clock::time_point start) {
    next_ = start +
            std::chrono::microseconds(1000LL * settings_.interval_ms * index_ / settings_.clients);
    schedule();
  }

  void close() {
    closing_ = true;
    std::error_code ec;
    timer_.cancel();
    socket_.close(ec);
  }

 private:
  void read() {
    socket_.async_read_some(
        asio::buffer(buf_),
        [self = shared_from_this()](std::error_code ec, std::size_t n) { self->on_read(ec, n); });
  }

  void on_read(std::error_code ec, std::size_t n) {
    if (ec) {
      if (phase_ == 4 && !closing_ && !shared_.finished) ++shared_.lines_closed;
      return;
    }
    received(std::string_view(buf_.data(), n));
    read();
  }

  // One write at a time, so lines never interleave.
  void send(std::string text) {
    outbox_ += text;
    if (!writing_.empty()) return;
    writing_.swap(outbox_);
    asio::async_write(socket_, asio::buffer(writing_),
                      [self = shared_from_this()](std::error_code ec, std::size_t) {
                        self->writing_.clear();
                        if (!ec && !self->outbox_.empty()) self->send({});
                      });
  }

  void received(std::string_view bytes) {
    std::string raw = tail_ + std::string(bytes);
    text_ += plain(raw, tail_);
    if (phase_ < 4) {
      static const char* waits[] = {"Member name", "Choose a letter", "Choose a talk line",
                                    "/quit to leave"};
      if (text_.find(waits[phase_]) == std::string::npos) return;
      text_.clear();
      char name[16];
      std::snprintf(name, sizeof name, "load%03d", index_);
      // Each member enrols as a new member (the service runs with test hashes).
      if (phase_ == 0) send("NEW\r" + std::string(name) + "\rload-pw\rload-pw\r");
      if (phase_ == 1) send(std::string(10, '\x1b') + "T");
      if (phase_ == 2) send("1");
      if (++phase_ == 4) ++shared_.ready;
      return;
    }
    // Talk: complete lines only, "name: m SENDER SEQ MICROSECONDS".
    std::size_t end;
    while ((end = text_.find('\n')) != std::string::npos) {
      std::string line = text_.substr(0, end);
      text_.erase(0, end + 1);
      if (!shared_.finished && line.find(" was cut off") != std::string::npos) ++shared_.cut_off;
      auto at = line.find(": m ");
      if (at == std::string::npos) continue;
      long long sender = 0, seq = 0, sent_us = 0;
      if (std::sscanf(line.c_str() + at + 4, "%lld %lld %lld", &sender, &seq, &sent_us) != 3)
        continue;
      totals_.latencies_us.push_back(now_us(epoch_) - sent_us);
      totals_.last_delivery = Clock::now();
      ++shared_.deliveries;
    }
  }

  void schedule() {
    if (sent_ >= settings_.messages) return;
    timer_.expires_at(next_);
    timer_.async_wait([self = shared_from_this()](std::error_code ec) {
      if (!ec) self->send_next();
    });
  }

  void send_next() {
    if (sent_ == 0 && index_ == 0) totals_.first_send = Clock::now();
    send("m " + std::to_string(index_) + " " + std::to_string(sent_) + " " +
         std::to_string(now_us(epoch_)) + "\r");
    ++sent_;
    next_ += std::chrono::milliseconds(settings_.interval_ms);
    schedule();
  }

  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  std::array<char, 65536> buf_{};
  std::string text_;
  std::string tail_;
  std::string outbox_;
  std::string writing_;
  int index_;
  int phase_ = 0;
  int sent_ = 0;
  bool closing_ = false;
  Clock::time_point next_{};
  const Settings& settings_;
  Shared& shared_;
  Totals& totals_;
  Clock::time_point epoch_;
};

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--velmora") {
      s.velmora = v;
      continue;
    }
    int n = std::atoi(v.c_str());
    if (a == "--clients") {
      s.clients = n;
    } else if (a == "--messages") {
      s.messages = n;
    } else if (a == "--interval-ms") {
      s.interval_ms = n;
    } else if (a == "--timeout") {
      s.timeout_s = n;
    } else if (a == "--threads") {
      s.threads = n;
    } else if (a == "--port") {
      s.port = n;
    } else {
      return false;
    }
  }
  return s.clients >= 2 && s.clients <= 2000 && s.messages >= 1 && s.messages <= 10000 &&
         s.interval_ms >= 1 && s.timeout_s >= 1 && s.timeout_s <= 600 && s.threads >= 1 &&
         s.threads <= 64 && s.port >= 0 && s.port <= 65535;
}

// Starts the service on a free loopback port; its log goes to a file.
pid_t start_service(const Settings& s, const std::string& log_path, int& port) {
  std::error_code ec;
  std::filesystem::remove(log_path, ec);
  // A data folder of its own, so the load's members are enrolled there.
  const std::string data = log_path + ".data";
  std::filesystem::remove_all(data, ec);
  std::filesystem::create_directories(data, ec);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen(log_path.c_str(), "w", stderr)) ::_exit(126);
    std::string max = std::to_string(s.clients + 10);
    ::execl(s.velmora.c_str(), s.velmora.c_str(), "--port", "0", "--no-simulated",
            "--max-connections", max.c_str(), "--unsigned-per-address", max.c_str(),
            "--test-hashes", "--data", data.c_str(), nullptr);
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
  ::waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!parse(argc, argv, s)) {
    std::cerr << "usage: bench_velmora_load [--clients N] [--messages N] [--interval-ms N]\n"
                 "         [--timeout SECONDS] [--threads N] [--port N] [--velmora PATH]\n";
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

  // Members are spread over the client threads, each with its own io_context.
  Shared shared;
  const long long expected = 1LL * s.clients * (s.clients - 1) * s.messages;
  const auto epoch = Clock::now();
  const int nthreads = std::min(s.threads, s.clients);
  std::vector<std::unique_ptr<asio::io_context>> ios;
  std::vector<Totals> totals(static_cast<std::size_t>(nthreads));
  std::vector<std::vector<std::shared_ptr<Member>>> members(static_cast<std::size_t>(nthreads));
  for (int t = 0; t < nthreads; ++t) ios.push_back(std::make_unique<asio::io_context>());
  for (int i = 0; i < s.clients; ++i) {
    int t = i % nthreads;
    members[t].push_back(std::make_shared<Member>(*ios[t], i, s, shared, totals[t], epoch));
    members[t].back()->connect(static_cast<std::uint16_t>(port));
  }
  std::atomic<bool> go{false}, stop{false};
  std::atomic<std::int64_t> chat_start_us{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < nthreads; ++t) {
    threads.emplace_back([&, t] {
      bool started = false;
      while (!stop) {
        ios[t]->run_for(20ms);
        if (!started && go) {
          started = true;
          auto at = epoch + std::chrono::microseconds(chat_start_us.load());
          for (auto& m : members[t]) m->start_chat(at);
        }
      }
      for (auto& m : members[t]) m->close();
      ios[t]->run_for(100ms);
    });
  }

  // Sign-in phase, then the talk, both within the time limit.
  const auto deadline = epoch + std::chrono::seconds(s.timeout_s);
  bool chatting = false;
  Clock::time_point signed_in{};
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    if (!chatting && shared.ready == s.clients) {
      chatting = true;
      signed_in = Clock::now();
      chat_start_us = now_us(epoch) + 100000;
      go = true;
    }
    if (shared.deliveries >= expected) break;
    if (chatting && shared.lines_closed == s.clients) break;  // nobody left to hear
  }
  shared.finished = true;
  stop = true;
  for (auto& th : threads) th.join();

  if (service > 0) {
    ::kill(service, SIGTERM);
    ::waitpid(service, nullptr, 0);
  }

  std::vector<std::int64_t> lat;
  Clock::time_point first_send{}, last_delivery{};
  for (auto& t : totals) {
    lat.insert(lat.end(), t.latencies_us.begin(), t.latencies_us.end());
    if (t.first_send != Clock::time_point{}) first_send = t.first_send;
    last_delivery = std::max(last_delivery, t.last_delivery);
  }
  std::sort(lat.begin(), lat.end());
  auto pct = [&](double p) -> double {
    if (lat.empty()) return 0;
    return lat[std::min(lat.size() - 1, static_cast<std::size_t>(p * lat.size()))] / 1000.0;
  };
  const double talk_s = chatting && last_delivery > first_send
                            ? std::chrono::duration<double>(last_delivery - first_send).count()
                            : 0;
  const double sign_in_s = chatting ? std::chrono::duration<double>(signed_in - epoch).count() : 0;
  const long long deliveries = shared.deliveries;
  std::printf("clients %d, messages %lld (%d each, every %d ms), all in one talk line\n", s.clients,
              1LL * s.clients * s.messages, s.messages, s.interval_ms);
  std::printf("signed in and joined: %d of %d in %.2f s (%d client threads)\n", shared.ready.load(),
              s.clients, sign_in_s, nthreads);
  std::printf("deliveries: %lld of %lld; cut off (seen by others): %d, lines closed: %d\n",
              deliveries, expected, shared.cut_off.load(), shared.lines_closed.load());
  if (talk_s > 0) {
    // A message counts once it has reached every other member.
    std::printf(
        "talk time %.2f s: %.0f messages/s delivered to the whole line, %.0f deliveries/s\n",
        talk_s, static_cast<double>(deliveries) / (s.clients - 1) / talk_s, deliveries / talk_s);
  }
  std::printf("delivery latency ms: median %.2f, 99th percentile %.2f, worst %.2f\n", pct(0.5),
              pct(0.99), lat.empty() ? 0.0 : lat.back() / 1000.0);
  const bool ok = deliveries == expected && shared.cut_off == 0 && shared.lines_closed == 0;
  if (!log_path.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(log_path + ".data", ec);
    if (ok) {
      std::filesystem::remove(log_path, ec);
    } else {
      std::printf("service log: %s\n", log_path.c_str());
    }
  }
  return ok ? 0 : 1;
}
