/*
 * Starts a child process on a loopback port picked by the kernel and holds the constructor until
 * that port accepts a connection. The destructor then ends the child, so its life follows the
 * object's scope.
 */
#pragma once
// The demo service for the length of a test, on free ports of its own, with extra options.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {

inline int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The port stays zero from the initialiser, so bind picks an unused one and getsockname reads it
  // back.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

inline bool port_open(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return up;
}

struct VelmoraService {
  pid_t pid = -1;
  int port = free_port();
  // `args` come after "--port N --no-simulated"; the log goes to `log_file` when given.
  explicit VelmoraService(const std::vector<std::string>& args = {},
                          const std::string& log_file = "") {
    std::string program = bin("velmora");
    // Without the program pid stays -1, and the destructor has nothing to stop.
    if (!std::filesystem::exists(program)) return;
    pid = fork();
    if (pid == 0) {
      std::freopen(log_file.empty() ? "/dev/null" : log_file.c_str(), "w", stderr);
      std::vector<std::string> words = {program, "--port", std::to_string(port), "--no-simulated"};
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char*> argv;
      // These pointers refer into words, which must not change from here to execv.
      for (auto& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    // Up to 200 tries with 10 ms sleeps, about two seconds; after that the constructor returns
    // even if nothing answers.
    for (int i = 0; i < 200 && !port_open(port); ++i) usleep(10000);
  }
  ~VelmoraService() {
    // kill with -1 would signal every process it may reach.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace e2e
