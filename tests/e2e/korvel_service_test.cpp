// korvel as a new user meets it: first-time setup in the service's own area, Shift-F1
// through the modem emulator to the demo service, its welcome screen, and quitting.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// The demo service on a port of its own, for the length of a test.
struct Service {
  pid_t pid = -1;
  int port = free_port();
  Service() {
    std::string program = e2e::bin("velmora");
    if (!std::filesystem::exists(program)) return;
    pid = fork();
    if (pid == 0) {
      std::string p = std::to_string(port);
      std::freopen("/dev/null", "w", stderr);
      execl(program.c_str(), program.c_str(), "--port", p.c_str(), "--no-simulated",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200; ++i) {  // until it listens
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(uint16_t(port));
      bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(fd);
      if (up) break;
      usleep(10000);
    }
  }
  ~Service() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

TEST(KorvelService, FirstStartDialsTheDemoService) {
  Service service;
  if (service.pid < 0) GTEST_SKIP() << "the demo service is not built";
  std::string dir = e2e::fresh_dir("korvel-service");
  std::ofstream(dir + "/phonebook.txt") << "555-0124 127.0.0.1:" << service.port << "\n";
  std::string script = std::string(e2e::kPastOpeningPictures) +
                       "until \"Is your modem on communications port\"\n"
                       "type \"2\\r\"\n"
                       "until \"modem speed\"\n"
                       "type \"2400\\r\"\n"
                       "until \"area code\"\n"
                       "type \"617\\r\"\n" +
                       e2e::kPastWelcomePages +
                       "until \"OK\"\n"
                       "key Shift-F1\n"
                       "until \"Welcome to the Velmora online service\" 20\n"
                       "snap online\n" +
                       e2e::kQuitKorvel;
  e2e::Run r = e2e::run_program("korvel", script, dir,
                                {{"PC_COM2", "modem"}, {"PC_PHONEBOOK", dir + "/phonebook.txt"}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_NE(e2e::read_file(dir + "/KORVEL.SET").find("\r\n555-0124\r\n"), std::string::npos);
  std::string online = r.read("online.txt");
  EXPECT_NE(online.find(e2e::kOnlineStatus), std::string::npos);
}

}  // namespace
