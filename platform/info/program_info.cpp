// --help and --version of every program of the disk.
#include "platform/program_info.h"

#include <cstdio>
#include <cstring>

#ifndef SUITE_VERSION
// Fallback for a build that does not define SUITE_VERSION. It has to be a string literal, because
// suite_version() returns a view of it.
#define SUITE_VERSION "0.0.0"
#endif

namespace pc {
namespace {

// The platform's settings, one line each, as a program of the platform reads them.
constexpr const char* kSettings[][2] = {
    {"PC_VIDEO", "sdl (a window) or headless; sdl when a display is reachable"},
    {"PC_SCALE", "window scale 1..4 or fit (default)"},
    {"PC_CLOCK", "real (default), virtual or virtual@HH:MM:SS"},
    {"PC_SCRIPT", "input script to run the program with"},
    {"PC_CAPTURE", "folder for snapshots and logs"},
    {"PC_COM1..4", "serial line: modem (default), tcp:HOST:PORT, listen:PORT, exec:COMMAND,"},
    {"", "device:PATH or none"},
    {"PC_PHONEBOOK", "file of NUMBER HOST:PORT lines for the modem emulator (default PHONEBK.TXT)"},
    {"PC_ADAPTER", "vga (default), ega, ega64k or none"},
    {"PC_MOUSE", "on (default) or none"},
    {"PC_SOUND", "on (default) or off"},
    {"PC_PACING", "on (default) or off"},
    {"PC_CHILD_SCRIPT", "input script given to a child program of the suite"},
    {"PC_FOLDER", "user: work in $XDG_DATA_HOME/velmora/NAME (created on first start)"},
};

// Appends a blank line, the title if there is one, and the text. An empty text adds nothing, not
// even its title, so help_text can pass optional fields unchecked.
void add_paragraph(std::string& out, std::string_view title, std::string_view text) {
  if (text.empty()) return;
  out += "\n";
  if (!title.empty()) {
    out += title;
    out += ":\n";
  }
  out += text;
  // back() needs a non-empty text, which the early return ensures.
  if (text.back() != '\n') out += "\n";
}

}  // namespace

std::string_view suite_version() {
  return SUITE_VERSION;
}

std::string version_text(const ProgramInfo& info) {
  return info.name + " " + std::string(suite_version()) + " (the Velmora disk)\n";
}

std::string help_text(const ProgramInfo& info) {
  std::string out = info.name + " - " + info.summary + "\n\n";
  if (info.usage.empty()) {
    out += "usage: " + info.name + "  (started bare: it reads no command line)\n";
  } else {
    out += info.usage;
    if (out.back() != '\n') out += "\n";
  }
  out += "       " + info.name + " --help | --version\n";
  add_paragraph(out, "", info.about);
  add_paragraph(out, "Files", info.files);
  if (info.platform) {
    std::string settings;
    for (const auto& s : kSettings) {
      char line[160];
      // A name is padded to 16 columns, so a row with an empty name lines up under the description
      // above it. A description over 139 characters would be cut and lose its newline: 2 + 16 + 1
      // + 139 + 1 fills the 159 usable bytes.
      std::snprintf(line, sizeof line, "  %-16s %s\n", s[0], s[1]);
      settings += line;
    }
    add_paragraph(out, "Platform settings, read from the environment", settings);
  }
  out += "\nSee " + info.name + "(1).\n";
  return out;
}

std::optional<int> answer_command_line(int argc, char** argv, const ProgramInfo& info) {
  if (argc <= 1) return std::nullopt;
  // Only a single word can be answered here, so "--help extra" falls through and is refused with
  // 2, quoting "--help".
  if (auto answered = answer_help_or_version(argc, argv, info)) return answered;
  std::fprintf(stderr, "%s: unexpected command-line word \"%s\"\n\n%s", info.name.c_str(), argv[1],
               help_text(info).c_str());
  return 2;
}

std::optional<int> answer_help_or_version(int argc, char** argv, const ProgramInfo& info) {
  // Checked first, since argv[1] is a word only when argc is at least 2.
  if (argc != 2) return std::nullopt;
  std::string text;
  if (std::strcmp(argv[1], "--help") == 0)
    text = help_text(info);
  else if (std::strcmp(argv[1], "--version") == 0)
    text = version_text(info);
  else
    return std::nullopt;
  std::fputs(text.c_str(), stdout);
  // Flushing now, not at exit, lets a failed write such as a full disk turn into status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace pc
