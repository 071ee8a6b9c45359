// What an idle program costs the machine: starts korvel online on a `tcp:` line whose far
// end sends one greeting and then nothing (or pxldraw / skyrun as they start), lets it
// settle, then counts over a stretch of real time the CPU it used (all its threads, from
// /proc/PID/task/*/schedstat) and its wake-ups (voluntary and involuntary context
// switches of all its threads, from /proc/PID/task/*/status).
//
//   bench_idle_cost [--program korvel|pxldraw|skyrun] [--screen text|graphics|flying]
//                   [--window] [--sound] [--seconds 30] [--settle 3] [--also PID]
//
// --screen graphics has the far end draw a circle, which puts korvel on its graphics
// screen; for skyrun, --screen flying goes through the title and the introduction to the
// free flight, which then flies on by itself. --window runs the program in its window on $DISPLAY
// (an Xvfb will do); else it runs headless. --sound opens the audio device as a user's run does
// (else PC_SOUND=off).
// --also PID counts another process over the same stretch too (the X
// server, which does the drawing a window's presents ask for).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string program = "korvel";
  bool graphics = false;
  bool flying = false;
  bool window = false;
  bool sound = false;
  double seconds = 30;
  double settle = 3;
  int also = 0;
};

struct Usage {
  double cpu_seconds = 0;
  long long switches = 0;
};

long long status_field(const std::string& path, const char* name) {
  std::ifstream in(path);
  std::string line;
  size_t n = std::strlen(name);
  while (std::getline(in, line))
    if (line.compare(0, n, name) == 0) return std::atoll(line.c_str() + n);
  return 0;
}

// Sums over every thread of `pid`: time on a CPU and context switches.
Usage usage(int pid) {
  Usage u;
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::ifstream s(e.path() / "schedstat");
    long long ns = 0;
    if (s >> ns) u.cpu_seconds += double(ns) * 1e-9;
    std::string st = (e.path() / "status").string();
    u.switches += status_field(st, "voluntary_ctxt_switches:") +
                  status_field(st, "nonvoluntary_ctxt_switches:");
  }
  return u;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--window") {
      o.window = true;
    } else if (a == "--sound") {
      o.sound = true;
    } else if (a == "--program" && (v = value())) {
      o.program = v;
    } else if (a == "--screen" && (v = value())) {
      o.graphics = std::string(v) == "graphics";
      o.flying = std::string(v) == "flying";
    } else if (a == "--seconds" && (v = value())) {
      o.seconds = std::atof(v);
    } else if (a == "--settle" && (v = value())) {
      o.settle = std::atof(v);
    } else if (a == "--also" && (v = value())) {
      o.also = std::atoi(v);
    } else {
      return false;
    }
  }
  return o.seconds > 0 &&
         (o.program == "korvel" || o.program == "pxldraw" || o.program == "skyrun");
}

// The far end: takes one connection, answers "go" with the greeting, then stays quiet
// with the connection open. Returns the listening socket; the port goes to `port`.
int listen_loopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0)
    return -1;
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Waits for the connection and for "go"; sends the greeting. False on time-out.
bool serve_greeting(int listen_fd, const std::string& greeting, int& conn, double limit) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  std::string got;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{conn < 0 ? listen_fd : conn, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    if (conn < 0) {
      conn = ::accept(listen_fd, nullptr, nullptr);
      continue;
    }
    char buf[512];
    ssize_t n = ::recv(conn, buf, sizeof buf, 0);
    if (n <= 0) return false;
    got.append(buf, size_t(n));
    if (got.find("go") != std::string::npos) {
      return ::send(conn, greeting.data(), greeting.size(), MSG_NOSIGNAL) ==
             ssize_t(greeting.size());
    }
  }
  return false;
}

std::string binary(const char* argv0, const std::string& program) {
  return (fs::absolute(argv0).parent_path() / program).string();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: %s [--program korvel|pxldraw|skyrun] [--screen text|graphics|flying] "
                 "[--window] [--sound] [--seconds S] [--settle S] [--also PID]\n",
                 argv[0]);
    return 2;
  }
  if (o.window && !std::getenv("DISPLAY")) {
    std::fprintf(stderr, "--window needs DISPLAY (start an Xvfb, e.g. Xvfb :77 &)\n");
    return 2;
  }
  std::string path = binary(argv[0], o.program);
  char tmpl[] = "/tmp/idle-cost-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  std::string dir = tmpl;

  int port = 0, listen_fd = -1;
  if (o.program == "korvel") {
    listen_fd = listen_loopback(port);
    if (listen_fd < 0) return 1;
    std::ofstream set(dir + "/KORVEL.SET", std::ios::binary);
    set << "COM2:2400,N,8,1,RB16384\r\n555-0124\r\nCAPTURE.TXT\r\nSNAPSHOT.TXT\r\n";
    for (int i = 0; i < 12; ++i) set << "\r\n";  // no macros
    set << "\r\n\r\n\r\n555-0124\r\nATV1E1Q0&C1&D2\r\n\r\n";
    std::ofstream(dir + "/script.txt") << "until \"Press any key to stop\" 30\n"
                                          "key Esc\nwait 0.3\nkey Esc\nwait 0.3\n"
                                          "until \"AND NOW A MESSAGE FROM OUR SPONSOR...\" 30\n"
                                          "key Space\nuntil \"new member\"\nkey Space\n"
                                          "until \">>> Press any key to start <<<\"\n"
                                          "key Space\ntype \"go\"\nuntil \"idle now\" 30\n";
  }

  if (o.program == "skyrun" && o.flying) {
    std::ofstream script(dir + "/script.txt");
    script << "until \"D E M O   V E R S I O N   1 . 0\" 30\nwait 1\n";
    for (int i = 0; i < 8; ++i) script << "key Space\nwait 0.3\n";
    script << "until \"Enter 1 for the canned tour.\" 30\ntype \"2\"\n";
  }

  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(126);
    ::setenv("PC_VIDEO", o.window ? "sdl" : "headless", 1);
    ::setenv("PC_CLOCK", "real", 1);
    ::setenv("PC_SOUND", o.sound ? "on" : "off", 1);
    if (!o.window) ::unsetenv("DISPLAY");
    if (o.program == "korvel") {
      ::setenv("PC_COM2", ("tcp:127.0.0.1:" + std::to_string(port)).c_str(), 1);
      ::setenv("PC_SCRIPT", (dir + "/script.txt").c_str(), 1);
    }
    if (o.program == "skyrun" && o.flying) ::setenv("PC_SCRIPT", (dir + "/script.txt").c_str(), 1);
    int null = ::open("/dev/null", 0);
    if (null >= 0) ::dup2(null, 0);
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return 1;

  int conn = -1;
  bool ok = true;
  if (o.program == "korvel") {
    std::string greeting = o.graphics ? "\x1f"
                                        "C14 320,175 100\r\nidle now\r\n"
                                      : "idle now\r\n";
    ok = serve_greeting(listen_fd, greeting, conn, 60);
    if (!ok) std::fprintf(stderr, "korvel did not come online and type its greeting\n");
  }
  int code = 1;
  if (ok) {
    std::this_thread::sleep_for(std::chrono::duration<double>(o.settle));
    Usage a0 = usage(pid), x0 = o.also ? usage(o.also) : Usage{};
    auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    Usage a1 = usage(pid), x1 = o.also ? usage(o.also) : Usage{};
    double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != 0) {
      std::fprintf(stderr, "%s ended during the measurement\n", o.program.c_str());
    } else {
      std::string what = o.program;
      if (o.program == "korvel") what += o.graphics ? ", graphics screen" : ", text screen";
      if (o.flying) what += ", flying";
      std::printf("%s, %s, %.0f s: %.3f %% of a core, %.1f wake-ups/s\n", what.c_str(),
                  o.window ? "window" : "headless", dt,
                  100.0 * (a1.cpu_seconds - a0.cpu_seconds) / dt,
                  double(a1.switches - a0.switches) / dt);
      if (o.also)
        std::printf("process %d over the same time: %.3f %% of a core, %.1f wake-ups/s\n", o.also,
                    100.0 * (x1.cpu_seconds - x0.cpu_seconds) / dt,
                    double(x1.switches - x0.switches) / dt);
      code = 0;
    }
  }
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 20 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (::waitpid(pid, nullptr, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  if (conn >= 0) ::close(conn);
  if (listen_fd >= 0) ::close(listen_fd);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return code;
}
