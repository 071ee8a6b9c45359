#include "tools/velmora/net/server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "tcp_client.h"

namespace velmora {
namespace {

using testing::TcpClient;
using namespace std::chrono_literals;

const std::string kMenu(10, '\x1b');

// A service on a free loopback port, run on its own thread.
class ServerTest : public ::testing::Test {
 protected:
  void start(ServerConfig config = {}) {
    config.port = 0;
    config.on_connections = [this](std::size_t n) {
      std::lock_guard lock(mutex_);
      count_ = n;
      changed_.notify_all();
    };
    std::vector<std::string> problems;
    gallery_ = Gallery::load(VELMORA_PICTURES_DIR, problems);
    server_ = std::make_unique<Server>(io_, config, world_, gallery_, members_, log_);
    server_->start();
    port_ = server_->port();
    thread_ = std::thread([this] { io_.run(); });
  }
  void TearDown() override {
    if (!server_) return;
    asio::post(io_, [this] { server_->shutdown("test over"); });
    thread_.join();
  }
  // Asks the service's own thread, so the count is read safely.
  std::size_t connections() {
    std::promise<std::size_t> p;
    asio::post(io_, [&] { p.set_value(server_->connections()); });
    return p.get_future().get();
  }
  // Until the service holds `n` connections (true), or five seconds have gone.
  bool wait_for_connections(std::size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return count_ == n; });
  }
  std::unique_ptr<TcpClient> member(const std::string& name, int receive_buffer = 0) {
    auto c = std::make_unique<TcpClient>(port_, receive_buffer);
    EXPECT_TRUE(c->wait_for("Member name"));
    c->send("NEW\r" + name + "\rtide-42x\rtide-42x\r");
    EXPECT_TRUE(c->wait_for("Choose a letter"));
    c->send(kMenu + "T");
    EXPECT_TRUE(c->wait_for("Choose a talk line"));
    c->send("1");
    EXPECT_TRUE(c->wait_for("/quit to leave"));
    return c;
  }

  // The log, read on the service's thread (the one that writes it).
  std::string log_text() {
    std::promise<std::string> p;
    asio::post(io_, [&] { p.set_value(log_stream_.str()); });
    return p.get_future().get();
  }

  World world_{11, false};
  Gallery gallery_;
  std::ostringstream log_stream_;
  Logger log_{&log_stream_};
  MemberStore members_{"", HashCost::test, log_};
  asio::io_context io_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t count_ = 0;  // connections, as the service last told
};

TEST_F(ServerTest, TwoTerminalsSeeEachOther) {
  ServerConfig config;
  config.data_dir = VELMORA_SOURCE_DIR;  // the sample downloads
  start(config);
  auto ann = member("Ann");
  auto bob = member("Bob");
  EXPECT_TRUE(ann->wait_for("Bob has joined"));
  bob->send("/get tides.txt\r");
  EXPECT_TRUE(bob->wait_for("is ready for you"));
  bob->send("\x04*D@@          D*");  // Bob's terminal starts a background download
  EXPECT_TRUE(bob->wait_for("\x04*U"));
  ann->send("Hello from Ann\r");
  EXPECT_TRUE(bob->wait_for("Hello from Ann\r\n"));
  EXPECT_TRUE(bob->wait_for("\x1a"));  // the burst's last byte
  bob->send("Hi Ann!\r");
  EXPECT_TRUE(ann->wait_for("Hi Ann!"));
  // Menu commands split across packets, as the paced keys arrive.
  for (char c : kMenu + "L") bob->send(std::string(1, c));
  EXPECT_TRUE(bob->wait_for("Thank you for calling Velmora, Bob"));
  EXPECT_TRUE(bob->wait_for_close());
  EXPECT_TRUE(ann->wait_for("Bob has left"));
}

TEST_F(ServerTest, AStalledReaderIsDroppedAndOthersGoOn) {
  ServerConfig config;
  config.queue_limit = 16 * 1024;
  config.stall_time = 300ms;
  start(config);
  auto stalled = member("Stalled", 4096);
  auto talker = member("Talker");
  auto reader = member("Reader");
  // The stalled member reads nothing from here on; the talk goes on until
  // it is cut off (its line stalled with more than the limit waiting). The
  // system's socket buffers take megabytes first, so that takes a while. The
  // talker and the reader read as they go, so that however slowly this
  // thread runs, no more than a few lines ever wait for either of them.
  const std::string line(150, 'z');
  const std::string_view kCutOff = "Stalled was cut off";
  std::size_t looked = 0;  // where the reader's text was searched up to
  bool cut = false;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  for (int i = 0; !cut && std::chrono::steady_clock::now() < deadline; ++i) {
    talker->send(line + std::to_string(i) + "\r");
    if (i % 50 == 49) {
      const std::string end = "z" + std::to_string(i) + "\r";
      ASSERT_TRUE(talker->wait_for(end, 10s)) << i;  // the echo of its own typing
      // The line arrives over two rows and more: its end is enough.
      ASSERT_TRUE(reader->wait_for(end + "\n", 10s)) << i;
      const std::string_view heard = reader->received();
      cut = heard.find(kCutOff, looked) != std::string::npos;
      looked = heard.size() - std::min(heard.size(), kCutOff.size());
    }
  }
  EXPECT_TRUE(cut);
  talker->send("still here\r");
  EXPECT_TRUE(reader->wait_for("still here"));
  // Its last message cannot get through either: the line closes after a grace time.
  EXPECT_TRUE(wait_for_connections(2));
  const std::string log = log_text();
  EXPECT_NE(log.find("#1 dropped: could not keep up ("), std::string::npos) << log;
  EXPECT_EQ(log.find("#2 dropped"), std::string::npos) << log;
  EXPECT_EQ(log.find("#3 dropped"), std::string::npos) << log;
}

// The service falls behind (its thread is held up) while a member talks;
// then every reader gets far more than the queue limit at once. Their lines
// take it, so nobody is cut off.
TEST_F(ServerTest, ABusyServiceCutsOffNoReaderThatKeepsUp) {
  ServerConfig config;
  config.queue_limit = 4096;
  config.stall_time = 300ms;
  start(config);
  auto talker = member("Talker");
  std::vector<std::unique_ptr<TcpClient>> readers;
  for (int i = 0; i < 12; ++i) readers.push_back(member("Reader" + std::to_string(i)));
  // Joins about the same time are announced together, the latest named.
  ASSERT_TRUE(talker->wait_for("Reader11"));
  std::vector<std::thread> reading;
  std::vector<int> heard(readers.size(), 0);
  for (std::size_t i = 0; i < readers.size(); ++i) {
    reading.emplace_back([&, i] { heard[i] = readers[i]->wait_for("the last line", 20s); });
  }
  const std::string line(150, 'q');
  for (int round = 0; round < 3; ++round) {
    std::promise<void> held;
    asio::post(io_, [&] {
      held.set_value();
      std::this_thread::sleep_for(1s);  // longer than the stall time
    });
    held.get_future().wait();
    for (int i = 0; i < 200; ++i) talker->send(line + std::to_string(i) + "\r");
  }
  talker->send("the last line\r");
  for (auto& t : reading) t.join();
  for (std::size_t i = 0; i < readers.size(); ++i) EXPECT_TRUE(heard[i]) << i;
  const std::string log = log_text();
  EXPECT_EQ(log.find("dropped"), std::string::npos) << log;
  EXPECT_EQ(connections(), readers.size() + 1);
}

TEST_F(ServerTest, HoldsTwoHundredConnections) {
  ServerConfig config;
  config.unsigned_per_address = 1000;
  start(config);
  std::vector<std::unique_ptr<TcpClient>> clients;
  for (int i = 0; i < 200; ++i) clients.push_back(std::make_unique<TcpClient>(port_));
  for (auto& c : clients) ASSERT_TRUE(c->wait_for("Member name"));
  EXPECT_EQ(connections(), 200u);
  // And each can still sign in.
  for (int i = 0; i < 200; ++i)
    clients[i]->send("NEW\rm" + std::to_string(i) + "\rsecret\rsecret\r");
  for (auto& c : clients) EXPECT_TRUE(c->wait_for("Choose a letter"));
}

TEST_F(ServerTest, BinaryJunkDoesNotHurtTheService) {
  start();
  {
    TcpClient junk(port_);
    std::string bytes;
    std::uint32_t x = 12345;
    for (int i = 0; i < 256 * 1024; ++i) {
      x = x * 1103515245 + 12345;
      bytes += static_cast<char>(x >> 24);
    }
    junk.send(bytes);
  }
  auto ann = member("Ann");
  ann->send("/who\r");
  EXPECT_TRUE(ann->wait_for("Ann"));
}

TEST_F(ServerTest, TurnsAwayCallersWhenAllLinesAreBusy) {
  ServerConfig config;
  config.max_connections = 2;
  start(config);
  TcpClient a(port_), b(port_);
  ASSERT_TRUE(a.wait_for("Member name"));
  ASSERT_TRUE(b.wait_for("Member name"));
  TcpClient c(port_);
  EXPECT_TRUE(c.wait_for("lines are busy"));
  EXPECT_TRUE(c.wait_for_close());
}

TEST_F(ServerTest, CallersWhoDoNotSignInAreSentOff) {
  ServerConfig config;
  config.sign_in_time = 300ms;
  start(config);
  auto silent = std::make_unique<TcpClient>(port_);
  auto ann = member("Ann");  // signed in before the time ran out: stays
  EXPECT_TRUE(silent->wait_for("came in time"));
  EXPECT_TRUE(silent->wait_for_close());
  silent.reset();
  EXPECT_TRUE(wait_for_connections(1));
  ann->send("/who\r");
  EXPECT_TRUE(ann->wait_for("Here in the"));
}

TEST_F(ServerTest, LimitsCallersFromOneAddressWaitingToSignIn) {
  ServerConfig config;
  config.unsigned_per_address = 3;
  start(config);
  std::vector<std::unique_ptr<TcpClient>> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.push_back(std::make_unique<TcpClient>(port_));
    ASSERT_TRUE(waiting.back()->wait_for("Member name"));
  }
  TcpClient fourth(port_);
  EXPECT_TRUE(fourth.wait_for("Too many calls from your address"));
  EXPECT_TRUE(fourth.wait_for_close());
  // One signs in, one hangs up: two places are free again, and members
  // who signed in never count.
  waiting[0]->send("NEW\rAnn\rtide-42x\rtide-42x\r");
  ASSERT_TRUE(waiting[0]->wait_for("Choose a letter"));
  waiting[1].reset();
  ASSERT_TRUE(wait_for_connections(2));
  TcpClient fifth(port_), sixth(port_);
  EXPECT_TRUE(fifth.wait_for("Member name"));
  EXPECT_TRUE(sixth.wait_for("Member name"));
  TcpClient seventh(port_);
  EXPECT_TRUE(seventh.wait_for("Too many calls"));
}

// The real program in a data folder of its own (the pictures linked in), with
// its log read from a pipe.
class VelmoraProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = std::filesystem::temp_directory_path() /
            ("velmora-program-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(data_);
    std::filesystem::create_directories(data_);
    std::filesystem::create_directory_symlink(VELMORA_PICTURES_DIR, data_ / "pictures");
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) ::close(err_);
    std::filesystem::remove_all(data_);
  }
  void run(std::vector<std::string> args) {
    int err[2];
    ASSERT_EQ(::pipe(err), 0);
    args.insert(args.begin(), {VELMORA_BINARY, "--port", "0", "--data", data_.string()});
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::dup2(err[1], 2);
      ::close(err[0]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(VELMORA_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(err[1]);
    err_ = err[0];
  }
  // Reads the log until `text` is in it (true) or five seconds have gone.
  bool read_log_until(std::string_view text) {
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (log_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{err_, POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        char buf[4096];
        ssize_t n = ::read(err_, buf, sizeof buf);
        if (n <= 0) break;
        log_.append(buf, static_cast<std::size_t>(n));
      }
    }
    return log_.find(text) != std::string::npos;
  }
  std::uint16_t port() {
    auto at = log_.find("listening on 127.0.0.1:");
    return at == std::string::npos ? 0
                                   : static_cast<std::uint16_t>(std::stoi(log_.substr(at + 23)));
  }
  // Waits for the program's end; its exit status, or -1.
  int wait_exit() {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + 5s;
    pid_t w = 0;
    while ((w = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      read_log_until("\x01");  // reading the log is the wait
    if (w != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path data_;
  pid_t pid_ = -1;
  int err_ = -1;
  std::string log_;
};

// It logs each connection and closes cleanly on SIGTERM; the port goes to
// --port-file; members enrolled are there after a restart.
TEST_F(VelmoraProgram, EnrolsClosesCleanlyAndKeepsItsMembers) {
  const std::string port_file = (data_ / "port").string();
  run({"--test-hashes", "--port-file", port_file});
  ASSERT_TRUE(read_log_until("listening on 127.0.0.1:")) << log_;
  EXPECT_NE(log_.find("gallery: "), std::string::npos) << log_;
  EXPECT_EQ(log_.find("gallery: 0 pictures"), std::string::npos) << log_;  // --data was used
  {
    TcpClient ann(port());
    ASSERT_TRUE(ann.wait_for("Member name"));
    ann.send("NEW\rAnn\rtide-42x\rtide-42x\r");
    ASSERT_TRUE(ann.wait_for("Choose a letter"));
    EXPECT_TRUE(read_log_until("signed in as Ann"));
    unsigned written = 0;  // written once listening, so long before this
    std::ifstream(port_file) >> written;
    EXPECT_EQ(written, port());
    ::kill(pid_, SIGTERM);
    EXPECT_TRUE(ann.wait_for("closing down"));
    EXPECT_TRUE(ann.wait_for_close());
  }
  EXPECT_EQ(wait_exit(), 0);
  read_log_until("stopped");
  EXPECT_NE(log_.find("connected from 127.0.0.1"), std::string::npos) << log_;
  EXPECT_NE(log_.find("stopped"), std::string::npos) << log_;
  EXPECT_EQ(log_.find("tide-42x"), std::string::npos) << log_;

  // The members file: only the owner may read it, and no password in it.
  const auto members = data_ / "members.txt";
  ASSERT_TRUE(std::filesystem::exists(members));
  EXPECT_EQ(std::filesystem::status(members).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::stringstream text;
  text << std::ifstream(members).rdbuf();
  EXPECT_EQ(text.str().find("tide-42x"), std::string::npos);
  EXPECT_NE(text.str().find("Ann\t$argon2id$"), std::string::npos);

  ::close(err_);
  log_.clear();
  run({"--test-hashes"});
  ASSERT_TRUE(read_log_until("listening on 127.0.0.1:")) << log_;
  TcpClient again(port());
  ASSERT_TRUE(again.wait_for("Member name"));
  again.send("ann\rtide-42x\r");
  EXPECT_TRUE(again.wait_for("Choose a letter")) << again.received() << log_;
}

}  // namespace
}  // namespace velmora
