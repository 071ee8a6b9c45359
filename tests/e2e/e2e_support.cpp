/*
 * Runs built programs as child processes and turns what they leave behind into values a test can
 * check. run_program starts one program, waits for its end and collects status and standard error,
 * while Velmora keeps a service running from constructor to destructor. Both bound their wait with
 * wait_child and kill a child that overstays. The remaining helpers prepare folders and test data,
 * and decode snapshots and PNG captures.
 */
#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace e2e {

std::string bin(const std::string& program) {
  return std::string(E2E_BIN_DIR) + "/" + program;
}

std::vector<std::string> rows(const std::string& snapshot) {
  std::vector<std::string> out;
  std::istringstream in(snapshot);
  // A final newline adds no extra row, but blank lines in between are kept, so row numbers match
  // the snapshot.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string row(const std::string& snapshot, int n) {
  std::vector<std::string> all = rows(snapshot);
  return n >= 1 && size_t(n) <= all.size() ? all[size_t(n - 1)] : std::string();
}

std::string fresh_dir(const std::string& name) {
  fs::path p = fs::path(E2E_WORK_DIR) / name;
  // Whatever an earlier use of the same name left is deleted, so two live users must not share a
  // name.
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

namespace {

// Waits up to `ms` for the child to end; true when it has (status in `status`).
// Waits on a process descriptor where the kernel has them, so no polling.
bool wait_child(pid_t pid, int& status, long ms) {
#ifdef SYS_pidfd_open
  // The descriptor becomes readable when the child ends. On a kernel without the call it is -1,
  // and the loop sleeps instead.
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  int fd = -1;
#endif
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Tried before the deadline, so a child that has already ended is reaped even with no time
    // left. After true the pid is used up; after false the caller still has to reap it.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      if (fd >= 0) ::close(fd);
      return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) break;
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long>(left, 1000)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // old kernels only
    }
  }
  if (fd >= 0) ::close(fd);
  return false;
}

}  // namespace

Velmora::Velmora(const std::vector<std::string>& extra_args) {
  // The process id separates test programs running side by side, and the counter separates
  // instances within one.
  static std::atomic<int> count{0};
  const std::string program = bin("velmora");
  data_dir = fresh_dir("velmora-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  log_path = data_dir + "/velmora.log";
  std::error_code ec;
  fs::create_directory_symlink(fs::path(E2E_BIN_DIR) / "velmora-data" / "pictures",
                               fs::path(data_dir) / "pictures", ec);
  // Returning early leaves port at 0 and pid at -1, so running() is false and the destructor does
  // nothing.
  if (!fs::exists(program)) {
    error = program + " is missing: the demo service was not built";
    return;
  }
  // The port comes through a pipe: velmora writes it to --port-file once it
  // listens, and the read below wakes up when it does (or when it dies).
  int ready[2];
  // Close-on-exec keeps these descriptors out of other programs started meanwhile; a stray write
  // end would hold back the end of file that reports the child's death.
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  std::vector<std::string> args = {program,       "--port",        "0",
                                   "--port-file", "/dev/fd/3",     "--data",
                                   data_dir,      "--test-hashes", "--no-simulated"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  pid = fork();
  if (pid == 0) {
    ::dup2(ready[1], 3);  // without close-on-exec
    int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) ::dup2(log, 2);
    // The pointers borrow the strings in args, which must outlive them until exec; execv needs the
    // closing null.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(ready[1]);
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The number may arrive in pieces, so it counts only once its newline is there: "80" followed by
  // "80\n" must not be taken as port 80.
  while (text.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    pollfd p{ready[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buf[64];
    ssize_t n = ::read(ready[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(ready[0]);
  port = std::atoi(text.c_str());
  // Nothing readable gives 0 from atoi. pid stays set here, so the destructor still stops a child
  // that runs without having reported.
  if (port <= 0) {
    std::ifstream in(log_path);
    std::stringstream log;
    log << in.rdbuf();
    error = "velmora did not start listening; its log:\n" + log.str();
    port = 0;
  }
}

Velmora::~Velmora() {
  // The guard is vital: kill with pid 0 or -1 would signal the whole process group or every
  // process it may reach.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  // Ten seconds for an orderly end, then a forced one; the blocking wait after it leaves no
  // zombie.
  if (!wait_child(pid, status, 10000)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

// Gathers the compressed data from the chunks, inflates it in one go and undoes the filters row by
// row. On false, out may already hold a new width and height.
bool decode_png(const std::string& file, Image& out) {
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  // The casts to uint8_t come first because a signed char of 0x80 or more would otherwise smear
  // its sign over the higher bytes.
  auto be32 = [&](size_t o) {
    return uint32_t(uint8_t(file[o])) << 24 | uint32_t(uint8_t(file[o + 1])) << 16 |
           uint32_t(uint8_t(file[o + 2])) << 8 | uint8_t(file[o + 3]);
  };
  std::string idat;
  int depth = 0, colour = 0, interlace = 0;
  for (size_t o = 8; o + 12 <= file.size();) {
    uint32_t len = be32(o);
    // A chunk takes 12 bytes besides its data: length, type and checksum. Testing len alone first
    // keeps the sum from wrapping where size_t is 32 bits.
    if (len > file.size() || o + 12 + len > file.size()) return false;
    std::string type = file.substr(o + 4, 4);
    if (type == "IHDR" && len >= 13) {
      out.width = int(be32(o + 8));
      out.height = int(be32(o + 12));
      depth = uint8_t(file[o + 16]);
      colour = uint8_t(file[o + 17]);
      interlace = uint8_t(file[o + 20]);
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so they are joined before
      // inflating.
      idat += file.substr(o + 8, len);
    }
    o += 12 + len;
  }
  // Without an IHDR depth is still 0 and fails here. The size limits come before the buffers are
  // allocated from them.
  if (depth != 8 || colour != 2 || interlace != 0 || out.width <= 0 || out.height <= 0 ||
      out.width > 8192 || out.height > 8192)
    return false;
  const size_t stride = size_t(out.width) * 3;
  // Each row has one filter byte ahead of its pixels.
  std::vector<uint8_t> raw(size_t(out.height) * (stride + 1));
  uLongf size = uLongf(raw.size());
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                 uLong(idat.size())) != Z_OK ||
      size != raw.size())
    return false;
  // Undo the row filters (none, sub, up, average, Paeth), three bytes a pixel.
  std::vector<uint8_t> prev(stride, 0), cur(stride);
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* in = &raw[size_t(y) * (stride + 1)];
    int filter = in[0];
    for (size_t i = 0; i < stride; ++i) {
      // The bytes to the left, above, and above left; outside the picture they count as 0.
      int a = i >= 3 ? cur[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
      int pred = 0;
      switch (filter) {
        case 1:
          pred = a;
          break;
        case 2:
          pred = b;
          break;
        case 3:
          pred = (a + b) / 2;
          break;
        case 4: {
          int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          // Ties go to a, then b. With a = 100, b = 110, c = 90, p is 120 and the distances are
          // 20, 10 and 30, so b is chosen.
          pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default:
          break;
      }
      // The sum wraps at 256, as PNG filters require: 200 + 100 gives 44.
      cur[i] = uint8_t(in[1 + i] + pred);
    }
    for (int x = 0; x < out.width; ++x)
      out.pixels[size_t(y) * out.width + x] =
          uint32_t(cur[x * 3]) << 16 | uint32_t(cur[x * 3 + 1]) << 8 | cur[x * 3 + 2];
    // The finished row becomes the one above; the old buffer is fully overwritten next time.
    prev.swap(cur);
  }
  return true;
}

std::string Run::read(const std::string& file) const {
  std::ifstream in(capture + "/" + file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Run run_program(const std::string& program, const std::string& script, const std::string& cwd,
                const std::map<std::string, std::string>& env, double limit_seconds,
                size_t address_space) {
  Run r;
  fs::create_directories(cwd);
  r.capture = cwd + "/capture";
  // Captures from an earlier run in this folder go first, so a test cannot mistake them for new
  // ones.
  fs::remove_all(r.capture);
  std::string script_path = cwd + "/script.txt";
  // The temporary stream closes at the end of the statement, so the script is on disk before the
  // child starts.
  std::ofstream(script_path) << script;

  std::map<std::string, std::string> vars = {{"PC_VIDEO", "headless"},
                                             {"PC_CLOCK", "virtual"},
                                             {"PC_SOUND", "off"},
                                             {"PC_SCRIPT", script_path},
                                             {"PC_CAPTURE", r.capture}};
  for (const auto& [k, v] : env) vars[k] = v;
  std::string path = bin(program);

  std::string err_path = cwd + ".stderr.txt";  // beside the folder, which tests may list
  pid_t pid = fork();
  if (pid == 0) {
    // Paths built from cwd are used after this change of folder, so cwd has to be absolute. Status
    // 126 means the setup failed, 127 that exec did.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    unsetenv("DISPLAY");
    for (const auto& [k, v] : vars) setenv(k.c_str(), v.c_str(), 1);
    if (address_space > 0) {
      // Soft and hard limit are both set, and they carry over through exec.
      rlimit l{address_space, address_space};
      if (setrlimit(RLIMIT_AS, &l) != 0) _exit(126);
    }
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (!wait_child(pid, status, static_cast<long>(limit_seconds * 1000))) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    // On a timeout err stays empty, though captures already written can still be read.
    r.status = -9;
    return r;
  }
  // An exit code is kept as it is and a signal becomes negative: exit 3 gives 3, a segmentation
  // fault (11) gives -11.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  std::ifstream err(err_path, std::ios::binary);
  std::stringstream ss;
  ss << err.rdbuf();
  r.err = ss.str();
  return r;
}

std::string test_bytes(size_t n, unsigned seed) {
  std::string s;
  unsigned v = seed;
  for (size_t i = 0; i < n; ++i) {
    // Unsigned overflow wraps by definition, so the sequence repeats everywhere. Bits 16 to 23 are
    // used because the low bits of such a generator repeat quickly; seed 1 starts with byte 198.
    v = v * 1103515245u + 12345u;
    s.push_back(char(v >> 16));
  }
  return s;
}

}  // namespace e2e
