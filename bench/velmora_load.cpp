// Load test of the demo service: many members sign in over loopback, enter
// the same talk line and chat. Run by hand:
//   build/bin/bench_velmora_load                      capacity for 200, 1000 and 5000 members
//   build/bin/bench_velmora_load --members 1000       capacity for 1000 members only
//   build/bin/bench_velmora_load --fixed --members 1000 --interval-ms 200 --seconds 10
// Capacity is the highest rate of talk-line messages (each heard by all the
// other members) at which the worst time from a line leaving its sender to its
// arrival at every other member stays under 100 ms. It is found with short runs
// at doubling rates, then by halving the gap between the last rate that held
// and the first that did not. Beside each figure the same search runs against a
// fan-out server inside this program that copies each line to all the other
// connections with the service's own I/O pattern (one thread that owns the
// talk, I/O threads, one shared buffer per line, gathered writes), so the
// figures show how close the service comes to that floor. The fixed mode has
// every member send a line every --interval-ms and reports the latencies and
// how many members were cut off.
//
// It starts build/bin/velmora (or --velmora PATH) on a free loopback port with
// test hashes, without simulated members and with a data folder of its own.
// The load client runs on --threads threads and says when one of them was
// busy most of a run, because then the figures measure the client too.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using Chunk = std::shared_ptr<const std::string>;

const Clock::time_point kEpoch = Clock::now();

std::int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kEpoch).count();
}

struct Settings {
  std::vector<int> members = {200, 1000, 5000};
  bool fixed = false;
  int interval_ms = 200;    // fixed mode: each member's pace
  double seconds = 10;      // fixed mode: length of the talk
  double step_seconds = 2;  // capacity: length of one run
  double limit_ms = 100;    // capacity: the worst latency allowed
  int threads = 6;          // client threads
  int io_threads = -1;      // the service's --io-threads; -1: its default
  bool reference = true;
  std::string velmora;
};

// ---------------------------------------------------------------------------
// Writing a queue of shared buffers to a non-blocking socket, gathered: used by
// the reference server.

class Writer : public std::enable_shared_from_this<Writer> {
 public:
  explicit Writer(asio::ip::tcp::socket socket) : socket_(std::move(socket)) {
    std::error_code ec;
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
    socket_.non_blocking(true, ec);
  }
  virtual ~Writer() = default;
  asio::ip::tcp::socket& socket() { return socket_; }

  // From any thread.
  void queue(std::vector<Chunk>& chunks) {
    {
      std::lock_guard lock(mutex_);
      for (auto& c : chunks) outbox_.push_back(std::move(c));
      if (busy_) return;
      busy_ = true;
    }
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->write(); });
  }

 private:
  void write() {
    for (int round = 0; round < 8; ++round) {
      {
        std::lock_guard lock(mutex_);
        for (auto& c : outbox_) writing_.push_back(std::move(c));
        outbox_.clear();
        if (writing_.empty()) {
          busy_ = false;
          return;
        }
      }
      std::array<iovec, 256> pieces;
      std::size_t count = 0;
      for (auto it = writing_.begin(); it != writing_.end() && count < pieces.size(); ++it) {
        const std::size_t skip = count == 0 ? offset_ : 0;
        pieces[count++] = iovec{const_cast<char*>((*it)->data()) + skip, (*it)->size() - skip};
      }
      msghdr message{};
      message.msg_iov = pieces.data();
      message.msg_iovlen = count;
      const ssize_t sent = ::sendmsg(socket_.native_handle(), &message, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          socket_.async_wait(asio::ip::tcp::socket::wait_write,
                             [self = shared_from_this()](std::error_code ec) {
                               if (!ec) self->write();
                             });
        }
        return;  // a failed line is left to its reader to notice
      }
      std::size_t left = static_cast<std::size_t>(sent);
      while (left > 0) {
        const std::size_t rest = writing_.front()->size() - offset_;
        if (left < rest) {
          offset_ += left;
          break;
        }
        left -= rest;
        offset_ = 0;
        writing_.pop_front();
      }
    }
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->write(); });
  }

  asio::ip::tcp::socket socket_;
  std::deque<Chunk> writing_;
  std::size_t offset_ = 0;
  std::mutex mutex_;
  std::vector<Chunk> outbox_;
  bool busy_ = false;
};

// The reference: lines in, each copied to every other connection. One thread
// owns the list of connections and does the fan-out; the sockets are read and
// written on I/O threads.
class FanOut {
 public:
  explicit FanOut(int io_threads) : acceptor_(hub_) {
    for (int i = 0; i < std::max(1, io_threads); ++i) {
      ios_.push_back(std::make_unique<asio::io_context>(1));
      work_.push_back(asio::make_work_guard(*ios_.back()));
    }
    work_.push_back(asio::make_work_guard(hub_));
    asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    accept();
    threads_.emplace_back([this] { hub_.run(); });
    for (auto& io : ios_) threads_.emplace_back([&io = *io] { io.run(); });
  }
  ~FanOut() {
    asio::post(hub_, [this] {
      std::error_code ec;
      acceptor_.close(ec);
      for (auto& c : lines_) c->close();
    });
    for (auto& w : work_) w.reset();
    std::this_thread::sleep_for(100ms);
    hub_.stop();
    for (auto& io : ios_) io->stop();
    for (auto& t : threads_) t.join();
    lines_.clear();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  class Line : public Writer {
   public:
    Line(FanOut& hub, asio::ip::tcp::socket socket) : Writer(std::move(socket)), hub_(hub) {}
    void read() {
      socket().async_read_some(
          asio::buffer(buf_), [self = shared(), this](std::error_code ec, std::size_t n) {
            if (ec) return;
            // Complete lines, each as the bytes every other connection is sent.
            std::vector<Chunk> lines;
            std::size_t from = 0;
            for (std::size_t i = 0; i < n; ++i) {
              if (buf_[i] != '\r') continue;
              partial_.append(buf_.data() + from, i - from);
              lines.push_back(std::make_shared<const std::string>("x: " + partial_ + "\r\n"));
              partial_.clear();
              from = i + 1;
            }
            partial_.append(buf_.data() + from, n - from);
            asio::post(hub_.hub_, [self, lines = std::move(lines)] {
              self->hub_.fan_out(self.get(), lines);
              asio::post(self->socket().get_executor(), [self] { self->read(); });
            });
          });
    }
    void close() {
      asio::post(socket().get_executor(), [self = shared()] {
        std::error_code ec;
        self->socket().close(ec);
      });
    }
    std::shared_ptr<Line> shared() { return std::static_pointer_cast<Line>(shared_from_this()); }
    std::vector<Chunk> pending;  // the hub's own

   private:
    FanOut& hub_;
    std::array<char, 16384> buf_{};
    std::string partial_;
  };

  void accept() {
    auto& io = *ios_[next_++ % ios_.size()];
    acceptor_.async_accept(io, [this](std::error_code ec, asio::ip::tcp::socket socket) {
      if (ec) return;
      auto line = std::make_shared<Line>(*this, std::move(socket));
      lines_.push_back(line);
      // In the talk from here on, which the client waits for, as for the service's.
      std::vector<Chunk> hello{std::make_shared<const std::string>("/quit to leave\r\n")};
      line->queue(hello);
      asio::post(line->socket().get_executor(), [line] { line->read(); });
      accept();
    });
  }

  // On the hub's thread; the lines go out together after the work at hand.
  void fan_out(const Line* from, const std::vector<Chunk>& lines) {
    if (lines.empty()) return;
    for (auto& l : lines_) {
      if (l.get() == from) continue;
      if (l->pending.empty()) dirty_.push_back(l.get());
      l->pending.insert(l->pending.end(), lines.begin(), lines.end());
    }
    if (flush_posted_) return;
    flush_posted_ = true;
    asio::post(hub_, [this] {
      flush_posted_ = false;
      for (Line* l : dirty_) l->queue(l->pending);
      for (Line* l : dirty_) l->pending.clear();
      dirty_.clear();
    });
  }

  asio::io_context hub_{1};
  std::vector<std::unique_ptr<asio::io_context>> ios_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  asio::ip::tcp::acceptor acceptor_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<Line>> lines_;
  std::vector<Line*> dirty_;
  bool flush_posted_ = false;
  std::size_t next_ = 0;
};

// ---------------------------------------------------------------------------
// The load client.

// Latencies of one run on one client thread: 0.1 ms buckets up to 30 s.
struct Latencies {
  static constexpr std::size_t kBuckets = 300000;
  std::vector<std::uint32_t> buckets = std::vector<std::uint32_t>(kBuckets);
  std::int64_t worst_us = 0;
  long long count = 0;
  void add(std::int64_t us) {
    const auto b = static_cast<std::size_t>(std::clamp<std::int64_t>(us / 100, 0, kBuckets - 1));
    ++buckets[b];
    worst_us = std::max(worst_us, us);
    ++count;
  }
  void merge(const Latencies& o) {
    for (std::size_t i = 0; i < kBuckets; ++i) buckets[i] += o.buckets[i];
    worst_us = std::max(worst_us, o.worst_us);
    count += o.count;
  }
  double percentile_ms(double p) const {
    long long want = static_cast<long long>(p * static_cast<double>(count)), seen = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
      seen += buckets[i];
      if (seen > want) return (static_cast<double>(i) + 0.5) / 10.0;
    }
    return worst_us / 1000.0;
  }
};

struct ClientThread;

// One member's line. Signs in (unless the far end is the reference), then
// sends "#RUN MICROSECONDS" lines when told and times the others' lines.
class Member : public std::enable_shared_from_this<Member> {
 public:
  Member(ClientThread& thread, int index, bool sign_in);
  void connect(std::uint16_t port);
  // Sends the lines of run `run` due at these times (microseconds).
  void talk(int run, std::vector<std::int64_t> at);
  void close() {
    std::error_code ec;
    timer_.cancel();
    socket_.close(ec);
  }

 private:
  void read();
  void received(const char* p, std::size_t n);
  void line(const char* p, std::size_t n);
  void send(std::string text);
  void next_line();

  ClientThread& thread_;
  asio::ip::tcp::socket socket_;
  asio::steady_timer timer_;
  int index_;
  int phase_;  // 0-3 signing in and joining, 4 talking
  std::array<char, 65536> buf_{};
  std::string seen_;  // signing in: what came so far
  std::string tail_;  // talking: an unfinished line
  std::string outbox_, writing_;
  int run_ = 0;
  std::vector<std::int64_t> due_;
  std::size_t next_ = 0;
};

struct ClientThread {
  asio::io_context io{1};
  std::thread thread;
  std::vector<std::shared_ptr<Member>> members;
  Latencies latencies;
  int run = 0;  // lines of other runs arrive late and are not counted
  std::atomic<long long> heard{0};
  std::atomic<long long> sent{0};
  std::atomic<int> ready{0};
  std::atomic<int> closed{0};  // lines the far end closed
  std::atomic<bool> stopping{false};
  clockid_t cpu{};

  double cpu_seconds() const {
    timespec t{};
    clock_gettime(cpu, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
  }
};

Member::Member(ClientThread& thread, int index, bool sign_in)
    : thread_(thread),
      socket_(thread.io),
      timer_(thread.io),
      index_(index),
      phase_(sign_in ? 0 : 3) {}

void Member::connect(std::uint16_t port) {
  socket_.async_connect({asio::ip::make_address("127.0.0.1"), port},
                        [self = shared_from_this()](std::error_code ec) {
                          if (ec) {
                            std::cerr << "connect failed: " << ec.message() << "\n";
                            ++self->thread_.closed;
                            return;
                          }
                          std::error_code e;
                          self->socket_.set_option(asio::ip::tcp::no_delay(true), e);
                          self->read();
                        });
}

void Member::read() {
  socket_.async_read_some(asio::buffer(buf_),
                          [self = shared_from_this()](std::error_code ec, std::size_t n) {
                            if (ec) {
                              if (!self->thread_.stopping) ++self->thread_.closed;
                              return;
                            }
                            self->received(self->buf_.data(), n);
                            self->read();
                          });
}

void Member::received(const char* p, std::size_t n) {
  if (phase_ < 4) {
    static const char* const waits[] = {"Member name", "Choose a letter", "Choose a talk line",
                                        "/quit to leave"};
    seen_.append(p, n);
    if (seen_.find(waits[phase_]) == std::string::npos) return;
    seen_.clear();
    char name[16];
    std::snprintf(name, sizeof name, "load%05d", index_);
    if (phase_ == 0) send("NEW\r" + std::string(name) + "\rload-pw\rload-pw\r");
    // (The reference starts at the last step.)
    if (phase_ == 1) send(std::string(10, '\x1b') + "T");
    if (phase_ == 2) send("1");
    if (++phase_ == 4) ++thread_.ready;
    return;
  }
  // Whole lines only; a line cut by the read waits in tail_.
  const char* end = p + n;
  if (!tail_.empty()) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', n));
    if (!nl) {
      tail_.append(p, n);
      return;
    }
    tail_.append(p, static_cast<std::size_t>(nl - p));
    line(tail_.data(), tail_.size());
    tail_.clear();
    p = nl + 1;
  }
  while (p < end) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!nl) {
      tail_.assign(p, end);
      return;
    }
    line(p, static_cast<std::size_t>(nl - p));
    p = nl + 1;
  }
}

// "...NAME: #RUN MICROSECONDS..." somewhere in the line, escape sequences around it.
void Member::line(const char* p, std::size_t n) {
  // After "NAME: " (the member's own line comes back as typed, without a name).
  const char* hash = static_cast<const char*>(std::memchr(p, '#', n));
  if (!hash || !memmem(p, static_cast<std::size_t>(hash - p), ": ", 2)) return;
  const char* end = p + n;
  auto number = [&](const char*& q) {
    long long v = 0;
    while (q < end && *q >= '0' && *q <= '9') v = v * 10 + (*q++ - '0');
    return v;
  };
  const char* q = hash + 1;
  const long long run = number(q);
  if (q >= end || *q != ' ') return;
  ++q;
  const long long sent = number(q);
  if (run != thread_.run) return;
  thread_.latencies.add(now_us() - sent);
  thread_.heard.fetch_add(1, std::memory_order_relaxed);
}

void Member::send(std::string text) {
  outbox_ += text;
  if (!writing_.empty()) return;
  writing_.swap(outbox_);
  asio::async_write(socket_, asio::buffer(writing_),
                    [self = shared_from_this()](std::error_code ec, std::size_t) {
                      self->writing_.clear();
                      if (!ec && !self->outbox_.empty()) self->send({});
                    });
}

void Member::talk(int run, std::vector<std::int64_t> at) {
  run_ = run;
  due_ = std::move(at);
  next_ = 0;
  next_line();
}

void Member::next_line() {
  if (next_ >= due_.size()) return;
  timer_.expires_at(kEpoch + std::chrono::microseconds(due_[next_]));
  timer_.async_wait([self = shared_from_this()](std::error_code ec) {
    if (ec) return;
    ++self->next_;
    self->send("#" + std::to_string(self->run_) + " " + std::to_string(now_us()) + "\r");
    self->thread_.sent.fetch_add(1, std::memory_order_relaxed);
    self->next_line();
  });
}

// Runs a callable on a client thread and waits for it.
template <typename F>
void on_thread(ClientThread& t, F f) {
  std::promise<void> done;
  asio::post(t.io, [&] {
    f();
    done.set_value();
  });
  done.get_future().wait();
}

struct RunResult {
  double rate = 0;  // messages per second offered
  long long messages = 0;
  long long expected = 0;
  long long heard = 0;
  double median_ms = 0, p99_ms = 0, worst_ms = 0;
  double client_busy = 0;  // the busiest client thread's share of the run
  int closed = 0;
  bool ok(double limit_ms) const { return heard == expected && closed == 0 && worst_ms < limit_ms; }
};

// The members of one far end, spread over the client threads.
class Load {
 public:
  Load(const Settings& s, int members, std::uint16_t port, bool sign_in)
      : members_(members), threads_(static_cast<std::size_t>(std::min(s.threads, members))) {
    for (auto& t : threads_) t = std::make_unique<ClientThread>();
    for (int i = 0; i < members; ++i) {
      auto& t = *threads_[static_cast<std::size_t>(i) % threads_.size()];
      t.members.push_back(std::make_shared<Member>(t, i, sign_in));
    }
    for (auto& t : threads_) {
      t->thread = std::thread([&io = t->io] {
        auto work = asio::make_work_guard(io);
        io.run();
      });
      pthread_getcpuclockid(t->thread.native_handle(), &t->cpu);
    }
    // In waves, so that the far end's listen queue does not overflow.
    for (int from = 0; from < members; from += 250) {
      const int to = std::min(members, from + 250);
      for (int i = from; i < to; ++i) {
        auto& t = *threads_[static_cast<std::size_t>(i) % threads_.size()];
        auto m = t.members[static_cast<std::size_t>(i) / threads_.size()];
        asio::post(t.io, [m, port] { m->connect(port); });
      }
      const auto deadline = Clock::now() + 60s;
      while (ready() < to && closed() == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
      if (ready() < to) break;
    }
  }
  ~Load() {
    for (auto& t : threads_) {
      t->stopping = true;
      on_thread(*t, [&] {
        for (auto& m : t->members) m->close();
      });
      t->io.stop();
      t->thread.join();
    }
  }
  int ready() const {
    int n = 0;
    for (auto& t : threads_) n += t->ready;
    return n;
  }
  int closed() const {
    int n = 0;
    for (auto& t : threads_) n += t->closed;
    return n;
  }
  std::size_t client_threads() const { return threads_.size(); }

  // `rate` messages a second for `seconds`: message k is sent by member
  // k mod N at k / rate seconds, so the members take turns.
  RunResult run(double rate, double seconds) {
    const int run = ++runs_;
    RunResult r;
    r.rate = rate;
    r.messages = std::max<long long>(1, static_cast<long long>(rate * seconds));
    r.expected = r.messages * (members_ - 1);
    const std::int64_t start = now_us() + 50000;
    std::vector<std::vector<std::int64_t>> due(static_cast<std::size_t>(members_));
    for (long long k = 0; k < r.messages; ++k) {
      due[static_cast<std::size_t>(k % members_)].push_back(
          start + static_cast<std::int64_t>(1e6 * static_cast<double>(k) / rate));
    }
    const int closed_before = closed();
    std::vector<double> cpu_before;
    for (auto& t : threads_) {
      on_thread(*t, [&] {
        t->run = run;
        t->latencies = Latencies{};
        t->heard = 0;
      });
      cpu_before.push_back(t->cpu_seconds());
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(members_); ++i) {
      auto& t = *threads_[i % threads_.size()];
      auto m = t.members[i / threads_.size()];
      asio::post(t.io, [m, run, d = std::move(due[i])]() mutable { m->talk(run, std::move(d)); });
    }
    // Until every line has reached everyone, or nothing has come for a while.
    const auto began = Clock::now();
    long long last = -1;
    auto quiet_since = Clock::now();
    while (true) {
      std::this_thread::sleep_for(5ms);
      long long heard = 0;
      for (auto& t : threads_) heard += t->heard;
      if (heard >= r.expected) break;
      if (heard != last) {
        last = heard;
        quiet_since = Clock::now();
      }
      if (Clock::now() - began > std::chrono::duration<double>(seconds) + 1s &&
          Clock::now() - quiet_since > 2s)
        break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    Latencies all;
    for (std::size_t i = 0; i < threads_.size(); ++i) {
      auto& t = *threads_[i];
      on_thread(t, [&] {
        all.merge(t.latencies);
        t.run = 0;
      });
      r.client_busy = std::max(r.client_busy, (t.cpu_seconds() - cpu_before[i]) / elapsed);
    }
    r.heard = all.count;
    r.median_ms = all.percentile_ms(0.5);
    r.p99_ms = all.percentile_ms(0.99);
    r.worst_ms = all.worst_us / 1000.0;
    r.closed = closed() - closed_before;
    // What a failed run left queued drains before the next.
    if (!r.ok(1e9)) std::this_thread::sleep_for(1s);
    return r;
  }

 private:
  int members_;
  std::vector<std::unique_ptr<ClientThread>> threads_;
  int runs_ = 0;
};

// ---------------------------------------------------------------------------

// The service on a free loopback port; its log goes to a file.
struct Service {
  pid_t pid = -1;
  std::uint16_t port = 0;
  std::string log_path;

  bool start(const Settings& s, int members) {
    log_path = (std::filesystem::temp_directory_path() /
                ("velmora_load." + std::to_string(::getpid()) + ".log"))
                   .string();
    std::error_code ec;
    std::filesystem::remove(log_path, ec);
    const std::string data = log_path + ".data";
    std::filesystem::remove_all(data, ec);
    std::filesystem::create_directories(data, ec);
    pid = ::fork();
    if (pid == 0) {
      if (!std::freopen(log_path.c_str(), "w", stderr)) ::_exit(126);
      std::string max = std::to_string(members + 10);
      std::vector<std::string> args = {s.velmora,
                                       "--port",
                                       "0",
                                       "--no-simulated",
                                       "--max-connections",
                                       max,
                                       "--unsigned-per-address",
                                       max,
                                       "--test-hashes",
                                       "--data",
                                       data};
      if (s.io_threads >= 0) {
        args.push_back("--io-threads");
        args.push_back(std::to_string(s.io_threads));
      }
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(s.velmora.c_str(), argv.data());
      ::_exit(127);
    }
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
      std::ifstream in(log_path);
      std::string line;
      while (std::getline(in, line)) {
        auto at = line.find("listening on 127.0.0.1:");
        if (at != std::string::npos) {
          port = static_cast<std::uint16_t>(std::atoi(line.c_str() + at + 23));
          return true;
        }
      }
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // Members the service dropped as not keeping up, from its log.
  int dropped() const {
    std::ifstream in(log_path);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
      n += line.find("dropped: could not keep up") != std::string::npos;
    return n;
  }
  void stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
    std::error_code ec;
    std::filesystem::remove_all(log_path + ".data", ec);
  }
};

void print_run(const char* who, const RunResult& r, double limit_ms) {
  std::printf(
      "  %-9s %8.0f msg/s %10.0f deliveries/s  median %7.2f  99%% %7.2f  worst %8.2f ms  "
      "client %3.0f%%%s%s\n",
      who, r.rate, r.rate * static_cast<double>(r.expected) / static_cast<double>(r.messages),
      r.median_ms, r.p99_ms, r.worst_ms, 100 * r.client_busy, r.ok(limit_ms) ? "" : "  over",
      r.heard < r.expected
          ? ("  (" + std::to_string(r.expected - r.heard) + " deliveries missing)").c_str()
          : "");
  std::fflush(stdout);
}

// One step of the search: a rate holds when a run at it holds; a run that
// does not is tried once more, so that one hiccup of a shared machine does
// not decide.
std::optional<RunResult> holds(Load& load, double rate, const Settings& s, const char* who) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    RunResult r = load.run(rate, s.step_seconds);
    print_run(who, r, s.limit_ms);
    if (r.ok(s.limit_ms)) return r;
  }
  return std::nullopt;
}

// Doubling (or halving, when the first rate does not hold), then bisection;
// the best run that held.
std::optional<RunResult> capacity(Load& load, int members, const Settings& s, const char* who) {
  double rate = std::max(10.0, 100000.0 / (members - 1));
  std::optional<RunResult> best;
  double bad = 0;
  while (rate < 1e6) {
    auto r = holds(load, rate, s, who);
    if (!r) {
      bad = rate;
      break;
    }
    best = r;
    rate *= 2;
  }
  while (!best && rate >= 2) {
    rate /= 2;
    best = holds(load, rate, s, who);
    if (!best) bad = rate;
  }
  if (bad == 0 || !best) return best;
  double good = best->rate;
  for (int i = 0; i < 4 && bad - good > good * 0.04; ++i) {
    const double mid = (good + bad) / 2;
    if (auto r = holds(load, mid, s, who)) {
      best = r;
      good = mid;
    } else {
      bad = mid;
    }
  }
  return best;
}

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--fixed") {
      s.fixed = true;
      continue;
    }
    if (a == "--no-reference") {
      s.reference = false;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--velmora") {
      s.velmora = v;
      continue;
    }
    const double n = std::atof(v.c_str());
    if (a == "--members") {
      s.members = {static_cast<int>(n)};
    } else if (a == "--interval-ms") {
      s.interval_ms = static_cast<int>(n);
    } else if (a == "--seconds") {
      s.seconds = n;
    } else if (a == "--step-seconds") {
      s.step_seconds = n;
    } else if (a == "--limit-ms") {
      s.limit_ms = n;
    } else if (a == "--threads") {
      s.threads = static_cast<int>(n);
    } else if (a == "--io-threads") {
      s.io_threads = static_cast<int>(n);
    } else {
      return false;
    }
  }
  for (int m : s.members)
    if (m < 2 || m > 10000) return false;
  return s.interval_ms >= 1 && s.seconds > 0 && s.seconds <= 600 && s.step_seconds > 0 &&
         s.limit_ms > 0 && s.threads >= 1 && s.threads <= 64 && s.io_threads <= 64;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!parse(argc, argv, s)) {
    std::cerr
        << "usage: bench_velmora_load [--members N] [--threads N] [--io-threads N]\n"
           "         [--step-seconds S] [--limit-ms MS] [--no-reference] [--velmora PATH]\n"
           "       bench_velmora_load --fixed [--members N] [--interval-ms N] [--seconds S] ...\n";
    return 2;
  }
  // Two descriptors a member (ours and the service's, or the reference's).
  rlimit rl{};
  if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &rl);
  }
  std::signal(SIGPIPE, SIG_IGN);
  if (s.velmora.empty()) {
    std::error_code ec;
    s.velmora = (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "velmora");
  }
  const int io_threads = s.io_threads >= 0 ? s.io_threads : 4;  // the service's default
  std::printf("client threads %d; service %s%s; reference: fan-out with %d I/O threads\n",
              s.threads, s.velmora.c_str(),
              s.io_threads >= 0 ? (" --io-threads " + std::to_string(s.io_threads)).c_str() : "",
              io_threads);
  bool all_ok = true;
  bool client_bound = false;
  for (int members : s.members) {
    if (2 * static_cast<rlim_t>(members) + 64 > rl.rlim_cur) {
      std::printf("%d members: needs %d descriptors, only %llu allowed\n", members,
                  2 * members + 64, static_cast<unsigned long long>(rl.rlim_cur));
      all_ok = false;
      continue;
    }
    std::printf("\n%d members in one talk line\n", members);
    std::optional<RunResult> velmora_best, reference_best;
    RunResult fixed{};
    int dropped = 0;
    {
      Service service;
      if (!service.start(s, members)) {
        std::printf("could not start %s (log: %s)\n", s.velmora.c_str(), service.log_path.c_str());
        return 1;
      }
      const auto began = Clock::now();
      {
        Load load(s, members, service.port, true);
        std::printf("  %d of %d signed in and joined in %.1f s\n", load.ready(), members,
                    std::chrono::duration<double>(Clock::now() - began).count());
        if (load.ready() == members) {
          if (s.fixed) {
            fixed = load.run(1000.0 * members / s.interval_ms, s.seconds);
            print_run("velmora", fixed, s.limit_ms);
            client_bound |= fixed.client_busy > 0.9;
          } else {
            velmora_best = capacity(load, members, s, "velmora");
            client_bound |= velmora_best && velmora_best->client_busy > 0.9;
          }
        } else {
          all_ok = false;
        }
      }
      dropped = service.dropped();
      service.stop();
    }
    if (s.reference && !s.fixed) {
      FanOut reference(io_threads);
      Load load(s, members, reference.port(), false);
      reference_best = capacity(load, members, s, "reference");
    }
    if (s.fixed) {
      std::printf(
          "RESULT %d members, a line each every %d ms (%.0f msg/s): median %.2f ms, worst %.2f "
          "ms, %lld of %lld deliveries, %d cut off\n",
          members, s.interval_ms, fixed.rate, fixed.median_ms, fixed.worst_ms, fixed.heard,
          fixed.expected, dropped);
      all_ok &= fixed.heard == fixed.expected && dropped == 0 && fixed.closed == 0;
    } else {
      auto text = [&](const std::optional<RunResult>& r) {
        char b[160];
        if (!r) return std::string("none");
        std::snprintf(b, sizeof b, "%.0f msg/s (%.0f deliveries/s, worst %.1f ms)", r->rate,
                      r->rate * (members - 1), r->worst_ms);
        return std::string(b);
      };
      std::printf("RESULT %d members: capacity velmora %s; reference %s; %d cut off\n", members,
                  text(velmora_best).c_str(), s.reference ? text(reference_best).c_str() : "-",
                  dropped);
    }
  }
  if (client_bound)
    std::printf(
        "note: a client thread was busy more than 90%% of a run: the client may be what limits "
        "the figures (try --threads)\n");
  return all_ok ? 0 : 1;
}
