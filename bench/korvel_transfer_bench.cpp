// File-transfer efficiency: payload bytes divided by what the line could carry in the time
// the transfer took.
// - Xmodem upload: korvel's sender against lrzsz's rx -c, side by side with lrzsz's sx -> rx,
//   both over the same paced line (a relay that passes each direction at 10 bits per byte of
//   the rate), at 2400, 9600 and 115200 bit/s.
// - Background download: the korvel program against the demo service at 9600 bit/s for the
//   packet options B, M and H, timed by the clicks at the option screen and at the end.
//   build/bin/bench_korvel_transfer_bench [--quick] [--xmodem-only] [--download-only]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "korvel/transfer/xmodem.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

fs::path program_dir() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

// Copies `from` to `to` at `rate` bit/s, 10 bits a byte, until `from` ends or `stop`.
void paced_copy(int from, int to, double rate, const std::atomic<bool>& stop) {
  const double byte_seconds = 10.0 / rate;
  Clock::time_point free_at = Clock::now();
  char buf[4096];
  while (!stop) {
    pollfd p{from, POLLIN, 0};
    // The 20 ms limit bounds how long an idle relay takes to notice `stop`; a chunk already read
    // is passed on before `stop` is looked at again.
    if (::poll(&p, 1, 20) <= 0) continue;
    ssize_t n = ::read(from, buf, sizeof buf);
    if (n <= 0) break;
    // After a pause the line starts from now. Without this the idle time would count as credit,
    // and the next bytes would go out in a burst above the rate.
    if (free_at < Clock::now()) free_at = Clock::now();
    for (ssize_t i = 0; i < n;) {
      // Every byte whose time on the line is over goes on.
      free_at +=
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(byte_seconds));
      // Sleeping until an absolute time keeps late wake-ups from adding up: free_at moves by one
      // byte time whatever the delay, about 1.04 ms at 9600 bit/s, so the average rate holds.
      std::this_thread::sleep_until(free_at);
      ssize_t w = ::write(to, buf + i, 1);
      if (w <= 0) return;
      ++i;
    }
  }
}

// A child with its standard input and output on pipes.
struct Child {
  pid_t pid = -1;
  int in = -1, out = -1;  // our ends: we write `in`, read `out`
  Child(const std::string& cwd, const std::vector<std::string>& argv) {
    int a[2], b[2];
    if (::pipe(a) != 0 || ::pipe(b) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(a[0], 0);
      ::dup2(b[1], 1);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::close(a[1]);
      ::close(b[0]);
      // _exit leaves without running exit handlers or flushing the stdio buffers copied from the
      // parent, which could print buffered table text twice.
      if (::chdir(cwd.c_str()) != 0) _exit(126);
      std::vector<char*> args;
      for (const auto& s : argv) args.push_back(const_cast<char*>(s.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      _exit(127);
    }
    ::close(a[0]);
    ::close(b[1]);
    in = a[1];
    out = b[0];
  }
  // Returns the raw waitpid status. Clearing pid makes a second call return 0 at once instead of
  // asking for a process already reaped.
  int wait() {
    int status = 0;
    if (pid > 0) ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
  // After the relay threads have stopped: nothing reads or writes the pipes any more.
  void close_pipes() {
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    in = out = -1;
  }
};

// Our sender's end of a socket pair whose other end the relay paces.
struct SocketLine : korvel::XmodemLine {
  int fd;
  Clock::time_point start = Clock::now();
  explicit SocketLine(int f) : fd(f) {}
  // A write may take only part of the bytes, so the loop goes on from `off`; a failed write ends
  // it with the rest unsent.
  void send(std::string_view bytes) override {
    size_t off = 0;
    while (off < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
      if (n <= 0) return;
      off += size_t(n);
    }
  }
  // Hands out `got` byte by byte and refills it from the socket when it is used up. -1 means that
  // nothing came within 1 ms; the uint8_t cast keeps a received 0xFF at 255, apart from that -1.
  int read_byte() override {
    if (pos < got.size()) return uint8_t(got[pos++]);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1) <= 0) return -1;
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return -1;
    got.assign(buf, size_t(n));
    pos = 1;
    return uint8_t(got[0]);
  }
  std::string got;
  size_t pos = 0;
  // Discards both what `got` still holds and what waits in the socket. The zero timeout makes it
  // return as soon as the socket is empty, so bytes still held up in the relay arrive later.
  void flush() override {
    got.clear();
    pos = 0;
    unsigned char buf[256];
    while (true) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || ::read(fd, buf, sizeof buf) <= 0) return;
    }
  }
  // Counts real time from the making of the line, since the relay is paced by the same real clock.
  uint32_t ticks() override { return uint32_t(seconds_since(start) * pc::kTickHz); }
  void status(std::string_view) override {}
};

struct Result {
  double seconds = 0;
  bool identical = false;
};

// Xmodem carries whole 128-byte blocks and no file length, so the received file is compared with
// the data filled up with 0x1A: 130 bytes become 256, while 8192 stay 8192. A missing file reads
// as empty and so does not match data that has any bytes.
bool same_up_to_padding(const fs::path& got, const std::string& sent) {
  std::ifstream in(got, std::ios::binary);
  std::string g((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string padded = sent;
  padded.resize((sent.size() + 127) / 128 * 128, '\x1a');
  return g == padded;
}

// The sender runs on this thread while two relay threads pace the two directions between its
// socket pair and rx's pipes. Data goes through sp[0], sp[1] and rx.in; the answers come back from
// rx.out over the same pair.
Result korvel_to_rx(const fs::path& dir, const std::string& data, double rate) {
  fs::path recv = dir / "recv-korvel";
  fs::create_directories(recv);
  pc::Machine m(pc::Config::quiet());
  m.files().set_directory(dir);
  int sp[2];
  ::socketpair(AF_UNIX, SOCK_STREAM, 0, sp);
  // The clock starts before rx does, here and in sx_to_rx, so both results include the receiver's
  // start-up.
  Clock::time_point start = Clock::now();
  Child rx(recv.string(), {"rx", "-q", "-c", "got"});
  std::atomic<bool> stop{false};
  std::thread up(paced_copy, sp[1], rx.in, rate, std::cref(stop));
  std::thread down(paced_copy, rx.out, sp[1], rate, std::cref(stop));
  SocketLine line(sp[0]);
  int16_t result = korvel::xmodem_send(m.files(), line, "SEND.BIN");
  // rx must have ended before its file is compared. The time is read first, since a braced list is
  // evaluated from left to right, so the comparison is not counted.
  rx.wait();
  Result r{seconds_since(start),
           result == korvel::kSentOk && same_up_to_padding(recv / "got", data)};
  // The relay threads must be joined before the descriptors are closed, or they could poll a
  // number already closed or given to another file.
  stop = true;
  up.join();
  down.join();
  rx.close_pipes();
  ::close(sp[0]);
  ::close(sp[1]);
  return r;
}

// Cross-connects two children: sx's output is paced into rx's input and rx's answers into sx's.
// The clock stops when rx ends, as in korvel_to_rx.
Result sx_to_rx(const fs::path& dir, const std::string& data, double rate) {
  fs::path recv = dir / "recv-sx";
  fs::create_directories(recv);
  Clock::time_point start = Clock::now();
  Child rx(recv.string(), {"rx", "-q", "-c", "got"});
  Child sx(dir.string(), {"sx", "-q", "SEND.BIN"});
  std::atomic<bool> stop{false};
  std::thread up(paced_copy, sx.out, rx.in, rate, std::cref(stop));
  std::thread down(paced_copy, rx.out, sx.in, rate, std::cref(stop));
  rx.wait();
  Result r{seconds_since(start), same_up_to_padding(recv / "got", data)};
  sx.wait();  // it ends once the relay has carried rx's last ACK
  stop = true;
  up.join();
  down.join();
  rx.close_pipes();
  sx.close_pipes();
  return r;
}

void xmodem_bench(bool quick) {
  std::printf("Xmodem upload, CRC, 128-byte blocks: efficiency = payload / (time x rate / 10)\n");
  std::printf("%8s %9s  %-24s %-24s\n", "bit/s", "bytes", "korvel -> rx", "sx -> rx");
  // At full size the payload alone needs 8192 x 10 / 2400 = 34.1 s, again 34.1 s at 9600 and 22.8
  // s at 115200.
  struct Rate {
    double bps;
    size_t bytes;
  } rates[] = {{2400, 8 * 1024}, {9600, 32 * 1024}, {115200, 256 * 1024}};
  for (const Rate& rate : rates) {
    size_t n = quick ? rate.bytes / 4 : rate.bytes;
    fs::path dir =
        fs::temp_directory_path() / ("korvel-transfer-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string data;
    for (size_t i = 0; i < n; ++i) data.push_back(char((i * 2654435761u) >> 13));
    std::ofstream(dir / "SEND.BIN", std::ios::binary) << data;
    Result ours = korvel_to_rx(dir, data, rate.bps);
    Result theirs = sx_to_rx(dir, data, rate.bps);
    // Bytes per second: at 9600 it is 960, and 32768 bytes in 36 s would be 32768 / 34560 = 94.8%.
    double capacity = rate.bps / 10;
    std::printf("%8.0f %9zu  %5.1f%% %7.2fs %-8s %5.1f%% %7.2fs %s\n", rate.bps, n,
                100 * double(n) / (ours.seconds * capacity), ours.seconds,
                ours.identical ? "ok" : "MISMATCH", 100 * double(n) / (theirs.seconds * capacity),
                theirs.seconds, theirs.identical ? "ok" : "MISMATCH");
    std::fflush(stdout);
    fs::remove_all(dir);
  }
}

// Waits until velmora has written the port it listens on; 0 when it did not in time.
int wait_for_port(const fs::path& port_file) {
  // 200 tries 50 ms apart, about 10 s before giving up.
  for (int i = 0; i < 200; ++i) {
    std::ifstream in(port_file);
    std::string line;
    // The line is whole once its end is there.
    if (std::getline(in, line) && !in.eof() && std::atoi(line.c_str()) > 0)
      return std::atoi(line.c_str());
    ::usleep(50000);
  }
  return 0;
}

// The times of the 1000 Hz clicks in a sound log.
std::vector<double> clicks(const fs::path& log) {
  std::vector<double> t;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    double time, hz;
    std::string kind;
    if (s >> time >> kind >> hz && kind == "tone" && hz == 1000) t.push_back(time);
  }
  return t;
}

void download_bench(bool quick) {
  const double rate = 9600;
  size_t n = quick ? 8 * 1024 : 24 * 1024;
  fs::path dir =
      fs::temp_directory_path() / ("korvel-download-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data" / "downloads");
  std::string data;
  for (size_t i = 0; i < n; ++i) data.push_back(char((i * 40503u) >> 7));
  std::ofstream(dir / "data" / "downloads" / "BENCH.DAT", std::ios::binary) << data;

  const fs::path port_file = dir / "velmora.port";
  // The service is started once for the runs of all three options. Its port is learned through the
  // port file, so the wait below comes before any korvel starts.
  pid_t service = ::fork();
  if (service == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    std::string velmora = (program_dir() / "velmora").string(), p = port_file.string(),
                data_dir = (dir / "data").string();
    ::execl(velmora.c_str(), velmora.c_str(), "--port", "0", "--port-file", p.c_str(),
            "--no-simulated", "--data", data_dir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const int port = wait_for_port(port_file);
  if (port == 0) {
    std::printf("\nBackground download: velmora did not start\n");
    ::kill(service, SIGTERM);
    ::waitpid(service, nullptr, 0);
    fs::remove_all(dir);
    return;
  }
  std::printf("\nBackground download at %.0f bit/s, %zu bytes, korvel against the demo service\n",
              rate, n);
  std::printf("%-8s %8s %9s %s\n", "option", "seconds", "efficiency", "file");
  for (char option : {'B', 'M', 'H'}) {
    fs::path run = dir / std::string(1, option);
    fs::create_directories(run);
    // The 9600 in the first line must agree with `rate`, from which the efficiency is worked out.
    std::ofstream(run / "KORVEL.SET", std::ios::binary)
        << "COM2:9600,N,8,1,RB16384\r\n555-0124\r\nCAPTURE.TXT\r\nSNAPSHOT.TXT\r\n"
        <<
        [] {
          std::string empty_lines;
          for (int i = 0; i < 15; ++i) empty_lines += "\r\n";  // macros, PC Pursuit
          return empty_lines;
        }()
        << "555-0124\r\n\r\n\r\n";
    // Each `until` names text to be seen before the next keys go in, which keeps the script in
    // step with the program. The option letter goes in twice: in the member's name and as the
    // answer at the option screen.
    std::string script =
        "until \"Press any key to stop\"\nkey Esc\nwait 0.3\nkey Esc\nwait 0.3\n"
        "until \"AND NOW A MESSAGE\"\nkey Space\nuntil \"new member\"\nkey Space\n"
        "until \"Press any key to start\"\nkey Space\n"
        // A new member of each run's own joins.
        "until \"Member name\" 20\ntype \"NEW\\r\"\nuntil \"New member name\"\n"
        "type \"Bench" +
        std::string(1, option) +
        "\\r\"\nuntil \"New password\"\ntype \"bench-42x\\r\"\n"
        "until \"same password again\"\ntype \"bench-42x\\r\"\n"
        "until \"Choose a letter\"\nkey Shift-F8\n"
        "until \"Choose a talk line\"\ntype \"1\"\nuntil \"/quit to leave\"\n"
        "type \"/get bench.dat\\r\"\nuntil \"is ready for you\"\nkey Alt-R\nuntil \"Selection?\"\n"
        "type \"" +
        std::string(1, option) +
        "\\r\"\n"
        "until \"What name do you want\"\ntype \"got.dat\\r\"\n"
        "until \"Background Download Complete\" 600\nquit\n";
    std::ofstream(run / "script.txt") << script;
    pid_t k = ::fork();
    if (k == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (::chdir(run.c_str()) != 0) _exit(126);
      ::setenv("PC_VIDEO", "headless", 1);
      ::setenv("PC_CLOCK", "real", 1);
      ::setenv("PC_SOUND", "off", 1);
      ::setenv("PC_SCRIPT", (run / "script.txt").c_str(), 1);
      ::setenv("PC_CAPTURE", (run / "capture").c_str(), 1);
      ::setenv("PC_COM2", ("tcp:127.0.0.1:" + std::to_string(port)).c_str(), 1);
      ::unsetenv("DISPLAY");
      std::string korvel = (program_dir() / "korvel").string();
      ::execl(korvel.c_str(), korvel.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::waitpid(k, nullptr, 0);
    std::vector<double> t = clicks(run / "capture" / "sound.log");
    std::string got;
    {
      std::ifstream in(run / "GOT.DAT", std::ios::binary);
      got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string padded = data;
    padded.resize((n + 127) / 128 * 128, '\x1a');
    // Start and end need a click each. With fewer, the difference below would index before the
    // first element, so the run is reported as failed and the next option follows.
    if (t.size() < 2) {
      std::printf("%-8c %8s\n", option, "failed");
      continue;
    }
    // The option screen's click starts it; the last click is the end's.
    double seconds = t.back() - t[t.size() - 2];
    // 24576 bytes need 25.6 s at 960 bytes a second; a run of 32 s would give 80%.
    std::printf("%-8c %8.2f %8.1f%% %s\n", option, seconds, 100 * double(n) / (seconds * rate / 10),
                got == padded ? "ok" : "MISMATCH");
    std::fflush(stdout);
  }
  ::kill(service, SIGTERM);
  ::waitpid(service, nullptr, 0);
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  // Unknown arguments are ignored. The two -only options each switch off the other part, so giving
  // both runs nothing.
  bool quick = false, xmodem = true, download = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--quick")) quick = true;
    if (!std::strcmp(argv[i], "--xmodem-only")) download = false;
    if (!std::strcmp(argv[i], "--download-only")) xmodem = false;
  }
  if (xmodem) xmodem_bench(quick);
  if (download) download_bench(quick);
  return 0;
}
