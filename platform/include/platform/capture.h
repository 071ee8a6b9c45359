#pragma once
// Captured output for tests and users' scripts (PC_CAPTURE): snapshots, sound.log,
// text.log, spawn.log, exit.txt.
#include <cstdio>
#include <string>
#include <string_view>

namespace pc {

class Machine;

class Capture {
 public:
  Capture(Machine& m, std::string dir);  // empty dir: nothing captured
  ~Capture();
  bool on() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }

  // NAME.txt (the text grid as UTF-8) and NAME.png (the displayed image).
  void snapshot(const std::string& name);
  // "TIME tone FREQ_HZ DURATION_MS" / "TIME note FREQ_HZ DURATION_MS".
  void sound(std::string_view kind, double freq_hz, double duration_ms, double at_time);
  // "TIME X,Y COLOUR TEXT" for a string drawn at a pixel position.
  void text(int x, int y, int colour, std::string_view cp437_text);
  // "TIME COMMAND LINE" for a child program started.
  void spawn(std::string_view command_line);
  void exit_status(int status);

  // The text grid rows as UTF-8 lines (what snapshots write).
  std::string grid_text() const;

 private:
  FILE* open_log(FILE*& f, const char* name);
  Machine& m_;
  std::string dir_;
  FILE* sound_ = nullptr;
  FILE* text_ = nullptr;
  FILE* spawn_ = nullptr;
};

// Writes an RGB image as an 8-bit RGB PNG; returns false on a write failure.
bool write_png(const std::string& path, int width, int height, const uint32_t* pixels);

}  // namespace pc
