/*
 * Writes what a program shows, sounds and starts into a directory, and passes drawn strings on to
 * the script. An empty directory name turns the files off; the writers check this themselves,
 * directly or through open_log(), so callers need no test. Snapshots and the exit status are
 * written whole, while the three logs stay open until the destructor closes them.
 */
#include "platform/capture.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/font.h"
#include "platform/machine.h"
#include "platform/script.h"

namespace pc {
namespace {

// Creates each leading part in turn, as mkdir makes only one level: "out/run" gives "out", then
// "out/run". The empty part before a leading slash is skipped.
void make_dirs(const std::string& dir) {
  std::string cur;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      if (!cur.empty() && ::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("PC_CAPTURE: cannot create " + cur + ": " + std::strerror(errno));
    }
    if (i < dir.size()) cur.push_back(dir[i]);
  }
}

}  // namespace

Capture::Capture(Machine& m, std::string dir) : m_(m), dir_(std::move(dir)) {
  if (on()) make_dirs(dir_);
}

Capture::~Capture() {
  for (FILE* f : {sound_, text_, spawn_})
    if (f) std::fclose(f);
}

// Opens a log at its first entry, so a log without entries leaves no file. Line buffering gets
// finished lines out even if the program dies later. On null the caller skips the entry.
FILE* Capture::open_log(FILE*& f, const char* name) {
  if (!f && on()) {
    f = std::fopen((dir_ + "/" + name).c_str(), "w");
    if (f) setvbuf(f, nullptr, _IOLBF, 0);
  }
  return f;
}

std::string Capture::grid_text() const {
  const Video& v = m_.video();
  std::string out;
  for (int r = 0; r < v.text_rows(); ++r) {
    std::string row;
    for (int c = 0; c < 80; ++c) row.push_back(char(v.grid_char(r, c)));
    out += cp437_to_utf8(row);
    out += '\n';
  }
  return out;
}

void Capture::snapshot(const std::string& name) {
  if (!on()) return;
  std::string base = dir_ + "/" + name;
  if (FILE* f = std::fopen((base + ".txt").c_str(), "w")) {
    std::string t = grid_text();
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
  }
  Frame fr;
  m_.video().render(fr, true);
  if (m_.video().graphics()) m_.mouse().overlay(fr.pixels.data(), fr.width, fr.height);
  write_png(base + ".png", fr.width, fr.height, fr.pixels.data());
}

void Capture::sound(std::string_view kind, double freq_hz, double duration_ms, double at_time) {
  if (FILE* f = open_log(sound_, "sound.log"))
    std::fprintf(f, "%.3f %.*s %.0f %.0f\n", at_time, int(kind.size()), kind.data(), freq_hz,
                 duration_ms);
}

void Capture::text(int x, int y, int colour, std::string_view cp437_text) {
  if (FILE* f = open_log(text_, "text.log")) {
    std::string t = cp437_to_utf8(std::string(cp437_text));
    std::fprintf(f, "%.3f %d,%d %d %s\n", m_.clock().now(), x, y, colour, t.c_str());
  }
  // This runs with capture off too, so "until" needs no directory; it gets the CP437 bytes, not
  // UTF-8.
  if (ScriptRunner* s = m_.script()) s->saw_drawn_text(std::string(cp437_text));
}

void Capture::spawn(std::string_view command_line) {
  if (FILE* f = open_log(spawn_, "spawn.log"))
    std::fprintf(f, "%.3f %.*s\n", m_.clock().now(), int(command_line.size()), command_line.data());
}

void Capture::exit_status(int status) {
  if (!on()) return;
  if (FILE* f = std::fopen((dir_ + "/exit.txt").c_str(), "w")) {
    std::fprintf(f, "%d\n", status);
    std::fclose(f);
  }
}

}  // namespace pc
