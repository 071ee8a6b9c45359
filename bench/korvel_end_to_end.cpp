// korvel end to end on an unpaced tcp: line, run by hand:
//   build/bin/bench_korvel_end_to_end [megabytes [plain|ansi|dense ...]]   (default 50, all three)
// Starts build/bin/korvel headless (PC_PACING=off) in a fresh folder, takes it past the
// opening pictures and welcome pages with a script, and when the script types "go" a far end
// on the loopback interface sends plain text (then colour-dense ANSI text in a second run, and
// in a third a denser mix: a colour change before every 2 to 5 characters, cursor moves and
// erases) as fast as the line takes it, then END-OF-STREAM-MARK. The script waits for the
// marker and quits. The rate is the stream's bytes over the whole-process time less that of the
// same run with an empty stream. libvterm's screen layer is timed on the same bytes beside it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "korvel_streams.h"

namespace fs = std::filesystem;

namespace {

const char* kMarker = "END-OF-STREAM-MARK";

// The stream: whole blocks up to about `bytes`, then the marker on a line of its own.
std::string stream_of(const std::string& block, size_t bytes) {
  std::string s;
  s.reserve(bytes + block.size() + 64);
  while (s.size() < bytes) s += block;
  s += "\x1b[0m\r\n";
  s += kMarker;
  s += "\r\n";
  return s;
}

// A far end that waits for "go" from the terminal, then sends `stream` as fast as it is taken
// and keeps the connection open until the terminal closes it.
class FarEnd {
 public:
  explicit FarEnd(std::string stream) : stream_(std::move(stream)) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listen_fd_, 1) != 0)
      std::abort();
    socklen_t len = sizeof a;
    getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FarEnd() {
    thread_.join();
    close(listen_fd_);
  }
  int port() const { return port_; }

 private:
  void serve() {
    int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) return;
    std::string got;
    char buf[256];
    while (got.find("go") == std::string::npos) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) {
        close(fd);
        return;
      }
      got.append(buf, size_t(n));
    }
    for (size_t off = 0; off < stream_.size();) {
      ssize_t n = send(fd, stream_.data() + off, stream_.size() - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += size_t(n);
    }
    while (recv(fd, buf, sizeof buf, 0) > 0) {
    }
    close(fd);
  }
  std::string stream_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

std::string korvel_path() {
  return (fs::read_symlink("/proc/self/exe").parent_path() / "korvel").string();
}

// Whole-process wall time of one korvel run taking `stream`, in seconds, and its processor
// time in `cpu`; negative when the run failed.
double run_korvel(const std::string& stream, double& cpu) {
  FarEnd far(stream);
  fs::path dir = fs::temp_directory_path() / ("korvel-end-to-end-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream f(dir / "KORVEL.SET", std::ios::binary);
    f << "COM1:9600,N,8,1,RB16384\r\n555-0124\r\nCAPTURE.TXT\r\nSNAPSHOT.TXT\r\n";
    for (int i = 0; i < 12; ++i) f << "\r\n";
    f << "\r\n\r\n\r\n555-0124\r\nATV1E1Q0&C1&D2\r\n\r\n";
  }
  {
    std::ofstream f(dir / "script.txt");
    f << "until \"Press any key to stop\"\nkey Esc\nwait 0.3\nkey Esc\nwait 0.3\n"
         "until \"AND NOW A MESSAGE FROM OUR SPONSOR...\"\nkey Space\n"
         "until \"new member\"\nkey Space\n"
         "until \">>> Press any key to start <<<\"\nkey Space\n"
         "wait 0.5\ntype \"go\"\n"
      << "until \"" << kMarker << "\" 300\n"
      << "key Alt-Q\nuntil \"Are you sure you wish to quit Korvel?\"\ntype \"y\\r\"\n";
  }
  std::string exe = korvel_path();
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("PC_VIDEO", "headless", 1);
    setenv("PC_SOUND", "off", 1);
    setenv("PC_PACING", "off", 1);
    setenv("PC_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("PC_COM1", ("tcp:127.0.0.1:" + std::to_string(far.port())).c_str(), 1);
    unsetenv("PC_CLOCK");
    unsetenv("DISPLAY");
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  cpu = double(use.ru_utime.tv_sec) + double(use.ru_utime.tv_usec) / 1e6 +
        double(use.ru_stime.tv_sec) + double(use.ru_stime.tv_usec) / 1e6;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove_all(dir);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "korvel ended with status %d\n", status);
    return -1;
  }
  return seconds;
}

double run_libvterm(const std::string& stream) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  auto start = std::chrono::steady_clock::now();
  for (size_t off = 0; off < stream.size(); off += 4096)
    vterm_input_write(vt, stream.data() + off, std::min<size_t>(4096, stream.size() - off));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  vterm_free(vt);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  size_t megabytes = argc > 1 ? size_t(std::atol(argv[1])) : 50;
  double empty_cpu = 0, cpu = 0;
  double empty = run_korvel(stream_of("", 0), empty_cpu);
  if (empty < 0) return 1;
  std::printf("empty stream: %.2f s wall, %.2f s processor\n", empty, empty_cpu);
  std::printf("%-8s %10s %8s %8s %12s %14s\n", "stream", "bytes", "wall s", "cpu s", "korvel MB/s",
              "libvterm MB/s");
  std::vector<std::string> kinds;
  for (int i = 2; i < argc; ++i) kinds.push_back(argv[i]);
  if (kinds.empty()) kinds = {"plain", "ansi", "dense"};
  for (const std::string& name : kinds) {
    const char* kind = name.c_str();
    std::string block = kind[0] == 'p'   ? bench_streams::plain_block()
                        : kind[0] == 'a' ? bench_streams::ansi_block()
                                         : bench_streams::dense_block();
    std::string s = stream_of(block, megabytes * 1000000);
    double wall = run_korvel(s, cpu);
    if (wall < 0) return 1;
    double vt = run_libvterm(s);
    std::printf("%-8s %10zu %8.2f %8.2f %12.1f %14.1f\n", kind, s.size(), wall, cpu,
                double(s.size()) / 1e6 / (wall - empty), double(s.size()) / 1e6 / vt);
  }
  return 0;
}
