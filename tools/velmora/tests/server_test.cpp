#include "server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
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
    std::vector<std::string> problems;
    gallery_ = Gallery::load(VELMORA_PICTURES_DIR, problems);
    server_ = std::make_unique<Server>(io_, config, world_, gallery_, log_);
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
  std::unique_ptr<TcpClient> member(const std::string& name, int receive_buffer = 0) {
    auto c = std::make_unique<TcpClient>(port_, receive_buffer);
    EXPECT_TRUE(c->wait_for("Member name"));
    c->send(name + "\r");
    EXPECT_TRUE(c->wait_for("Choose a letter"));
    c->send(kMenu + "T");
    EXPECT_TRUE(c->wait_for("Choose a talk line"));
    c->send("1");
    EXPECT_TRUE(c->wait_for("/quit to leave"));
    return c;
  }

  World world_{11, false};
  Gallery gallery_;
  Logger log_{nullptr};
  asio::io_context io_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  std::uint16_t port_ = 0;
};

TEST_F(ServerTest, TwoTerminalsSeeEachOther) {
  ServerConfig config;
  config.data_dir = std::string(VELMORA_PICTURES_DIR) + "/..";  // the sample downloads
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
  start(config);
  auto stalled = member("Stalled", 4096);
  auto talker = member("Talker");
  auto reader = member("Reader");
  // The stalled member reads nothing from here on; the talk goes on.
  const std::string line(150, 'z');
  std::size_t sent = 0;
  bool cut = false;
  for (int i = 0; i < 20000 && !cut; ++i) {
    talker->send(line + std::to_string(i) + "\r");
    ++sent;
    if (i % 50 == 49) {
      EXPECT_TRUE(reader->wait_for(line + std::to_string(i) + "\r\n", 5s)) << i;
      cut = reader->received().find("Stalled was cut off") != std::string::npos;
    }
  }
  EXPECT_TRUE(cut || reader->wait_for("Stalled was cut off", 5s));
  talker->send("still here\r");
  EXPECT_TRUE(reader->wait_for("still here"));
  EXPECT_LT(sent, 20000u);
  // Its last message cannot get through either: the line closes after a grace time.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (connections() != 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(connections(), 2u);
}

TEST_F(ServerTest, HoldsTwoHundredConnections) {
  start();
  std::vector<std::unique_ptr<TcpClient>> clients;
  for (int i = 0; i < 200; ++i) clients.push_back(std::make_unique<TcpClient>(port_));
  for (auto& c : clients) ASSERT_TRUE(c->wait_for("Member name"));
  EXPECT_EQ(connections(), 200u);
  // And each can still sign in.
  for (int i = 0; i < 200; ++i) clients[i]->send("m" + std::to_string(i) + "\r");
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

// The real program: it logs each connection and closes cleanly on SIGTERM.
TEST(VelmoraProgram, ClosesCleanlyOnSigterm) {
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(err[1], 2);
    ::close(err[0]);
    std::string data = std::string(VELMORA_PICTURES_DIR) + "/..";
    ::execl(VELMORA_BINARY, VELMORA_BINARY, "--port", "0", "--data", data.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(err[1]);
  std::string log;
  auto read_log_until = [&](std::string_view text) {
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{err[0], POLLIN, 0};
      if (::poll(&p, 1, 100) > 0) {
        char buf[4096];
        ssize_t n = ::read(err[0], buf, sizeof buf);
        if (n <= 0) break;
        log.append(buf, static_cast<std::size_t>(n));
      }
    }
    return log.find(text) != std::string::npos;
  };
  ASSERT_TRUE(read_log_until("listening on 127.0.0.1:")) << log;
  EXPECT_NE(log.find("gallery: "), std::string::npos) << log;
  EXPECT_EQ(log.find("gallery: 0 pictures"), std::string::npos) << log;  // --data was used
  auto at = log.find("listening on 127.0.0.1:") + 23;
  auto port = static_cast<std::uint16_t>(std::stoi(log.substr(at)));
  {
    TcpClient ann(port);
    ASSERT_TRUE(ann.wait_for("Member name"));
    ann.send("Ann\r");
    ASSERT_TRUE(ann.wait_for("Choose a letter"));
    EXPECT_TRUE(read_log_until("signed in as Ann"));
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(ann.wait_for("closing down"));
    EXPECT_TRUE(ann.wait_for_close());
  }
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (::waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  if (!WIFEXITED(status)) ::kill(pid, SIGKILL);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  read_log_until("stopped");
  EXPECT_NE(log.find("connected from 127.0.0.1"), std::string::npos) << log;
  EXPECT_NE(log.find("stopped"), std::string::npos) << log;
  ::close(err[0]);
}

}  // namespace
}  // namespace velmora
