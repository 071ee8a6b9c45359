#pragma once
// A host program that works on a serial line through its standard input and output (a file
// transfer program, say): started with an argument vector and no shell, its input and
// output one end of a socket pair whose other end the caller relays to and from the line,
// its standard error a pipe of messages the caller may read. The handle owns the program
// and both descriptors: dropping it ends the program (SIGTERM, then SIGKILL) and reaps it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Machine;

// A program of this name on PATH, looked for only in the PATH folders given as absolute
// paths (never in the current folder, where received files land). nullopt when the name
// holds a "/" or no such executable exists.
std::optional<std::filesystem::path> find_on_path(std::string_view name);

class LineProgram {
 public:
  LineProgram(const LineProgram&) = delete;
  LineProgram& operator=(const LineProgram&) = delete;
  ~LineProgram();

  // Starts `program` (an absolute path) with `args` in the folder `cwd`, logged in
  // spawn.log as the program's name and its arguments. nullptr when it could not start;
  // `error` then holds the errno.
  static std::unique_ptr<LineProgram> start(Machine& m, const std::filesystem::path& program,
                                            const std::vector<std::string>& args,
                                            const std::filesystem::path& cwd, int& error);

  // Bytes the program wrote to its output, up to `max`; empty when none waits. Never blocks.
  std::string read_output(size_t max);
  // Gives the program input; returns how many bytes it took now (0 when its input is full
  // or closed). Never blocks.
  size_t write_input(std::string_view bytes);
  // What the program wrote to its standard error since the last call. Never blocks.
  std::string read_messages();
  // Asks the program to stop (SIGTERM); it is still reaped by poll() or the destructor.
  void stop();
  // The exit status once the program has ended (128 + signal for a signal); nullopt while
  // it runs.
  std::optional<int> poll();
  // True once its output is closed and everything it wrote was read.
  bool output_ended() const { return output_ended_; }

 private:
  LineProgram(Machine& m) : m_(m) {}
  Machine& m_;
  int pid_ = -1;
  int line_fd_ = -1;
  int messages_fd_ = -1;
  bool output_ended_ = false;
  std::optional<int> status_;
};

}  // namespace pc
