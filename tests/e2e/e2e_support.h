#pragma once
// Helpers for end-to-end tests: run a built program headless with a script, read captures.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Run {
  int status = -1;                                  // exit status of the program
  std::string capture;                              // capture directory
  std::string err;                                  // what it wrote on standard error
  std::string read(const std::string& file) const;  // a capture file's text ("" if absent)
};

// Runs BIN_DIR/program in `cwd` (created if missing) with PC_VIDEO=headless,
// PC_CLOCK=virtual (unless env overrides), PC_SCRIPT = the script text, PC_CAPTURE = a fresh
// directory. `env` adds or overrides variables (DISPLAY is unset unless `env` gives it; an
// empty value counts as unset for the platform's settings). Standard error is collected.
// Kills the program after `limit_seconds`. A non-zero `address_space` limits the program's
// memory (RLIMIT_AS) to that many bytes, so that an allocation past it fails inside the
// program.
Run run_program(const std::string& program, const std::string& script, const std::string& cwd,
                const std::map<std::string, std::string>& env = {}, double limit_seconds = 60,
                size_t address_space = 0);

// An 8-bit RGB PNG as the harness writes it, decoded.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
// Decodes the bytes of a PNG file (8-bit RGB, no interlace; any row filter). False when the
// file is not such a PNG.
bool decode_png(const std::string& file, Image& out);

// The demo service velmora for the length of a test: on a port of its own
// (it binds port 0 and reports the port it got), with a fresh data folder
// (the built pictures, no members yet), fast test hashes and no simulated
// members. Its log goes to `log_path`.
struct Velmora {
  explicit Velmora(const std::vector<std::string>& extra_args = {});
  ~Velmora();  // SIGTERM, then waits for the end
  Velmora(const Velmora&) = delete;
  Velmora& operator=(const Velmora&) = delete;

  bool running() const { return port > 0; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }
  int port = 0;
  int pid = -1;
  std::string error;  // why it is not running
  std::string data_dir;
  std::string log_path;
};

// The rows of a text snapshot, and its row `n` counted from 1 ("" past the last).
std::vector<std::string> rows(const std::string& snapshot);
std::string row(const std::string& snapshot, int n);

// A fresh empty directory under the e2e work folder.
std::string fresh_dir(const std::string& name);
std::string bin(const std::string& program);

// n bytes of every value, the same for the same seed: file contents for transfer tests.
std::string test_bytes(size_t n, unsigned seed);

}  // namespace e2e
