// korvel on a telnet BBS: a shell behind Debian's telnetd, dialled through the modem
// emulator (a phonebook entry marked telnet); `sz FILE` typed at its prompt starts the
// Zmodem download by itself and the file arrives byte-exact, 0xFF bytes and all. Skipped
// when telnetd is not installed or cannot serve here.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "korvel_e2e.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char* kTelnetd = "/usr/sbin/telnetd";

// A telnet server on a loopback port of its own: each connection gets telnetd (inetd
// style: the socket is its standard input and output), which runs `login` instead of
// /bin/login.
class TelnetServer {
 public:
  explicit TelnetServer(std::string login) : login_(std::move(login)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_fd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TelnetServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_fd_);
    for (pid_t p : pids_) {
      ::kill(p, SIGTERM);
      ::waitpid(p, nullptr, 0);
    }
  }
  int port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_adddup2(&fa, fd, 0);
      posix_spawn_file_actions_adddup2(&fa, fd, 1);
      const char* argv[] = {kTelnetd, "-h", "-E", login_.c_str(), nullptr};
      pid_t pid = -1;
      if (::posix_spawn(&pid, kTelnetd, &fa, nullptr, const_cast<char**>(argv), environ) == 0)
        pids_.push_back(pid);
      posix_spawn_file_actions_destroy(&fa);
      ::close(fd);
    }
  }
  std::string login_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<pid_t> pids_;
};

// Whether telnetd answers here: it starts and offers its options on a connection.
bool telnetd_serves(const std::string& login) {
  if (::access(kTelnetd, X_OK) != 0) return false;
  TelnetServer server(login);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(server.port()));
  bool ok = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    pollfd p{fd, POLLIN, 0};
    unsigned char b = 0;
    ok = ::poll(&p, 1, 3000) > 0 && ::recv(fd, &b, 1, 0) == 1 && b == 0xFF;  // IAC
  }
  ::close(fd);
  return ok;
}

TEST(KorvelLrzszTelnet, SzTypedAtAShellPromptArrivesByteExact) {
  if (std::system("command -v rz >/dev/null 2>&1") != 0) GTEST_SKIP() << "lrzsz is not installed";
  std::string dir = e2e::fresh_dir("korvel-lrzsz-telnet");
  std::string far = dir + "/far";
  fs::create_directories(far);
  std::string login = dir + "/login.sh";
  {
    std::ofstream f(login);
    f << "#!/bin/sh\ncd " << far << " || exit 1\nPS1='far$ ' exec /bin/sh -i\n";
  }
  fs::permissions(login, fs::perms::owner_all);
  if (!telnetd_serves(login)) GTEST_SKIP() << "telnetd is not installed or cannot serve here";

  // Every byte value, 0xFF (telnet's IAC) and CR NUL among them, in a 1 MiB file.
  std::string bytes;
  unsigned v = 11;
  for (size_t i = 0; i < (1u << 20); ++i) {
    v = v * 1103515245u + 12345u;
    bytes.push_back(i % 7 == 0 ? '\xff' : i % 11 == 0 ? '\r' : char(v >> 16));
  }
  std::ofstream(far + "/BBS.BIN", std::ios::binary) << bytes;

  TelnetServer server(login);
  e2e::write_korvel_settings(dir, "COM2:9600,N,8,1,RB16384", "555-0124");
  std::ofstream(dir + "/phonebook.txt") << "555-0199 127.0.0.1:" << server.port() << " telnet\n";
  std::string script = std::string(e2e::kPastOpeningPictures) + e2e::kPastWelcomePages +
                       "until \"OK\"\n"
                       "type \"ATDT555-0199\\r\"\n"
                       "until \"far$\" 20\n"
                       "type \"sz BBS.BIN\\r\"\n"
                       "until \"1 file received\" 60\n"
                       "until \"far$\" 20\n" +
                       e2e::kQuitKorvel;
  e2e::Run r = e2e::run_program("korvel", script, dir,
                                {{"PC_COM2", "modem"},
                                 {"PC_PHONEBOOK", dir + "/phonebook.txt"},
                                 {"PC_CLOCK", "real"},
                                 {"PC_PACING", "off"}},
                                120);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string got = e2e::read_file(dir + "/BBS.BIN");
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes);
}

}  // namespace
