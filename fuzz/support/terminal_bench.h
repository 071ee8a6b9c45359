#pragma once
// The terminal of a fuzz target, made once with its machine and its line and reset for
// every input: the state records, stores and settings as a fresh terminal has them, the
// modules built in again, the files of the last input removed, no music left playing,
// COM2 opened on the fuzzing line and KORVEL.DLS opened as at start-up.
#include <cstdlib>
#include <string_view>

#include "fuzz/support/fuzz_line.h"
#include "fuzz/support/scratch_folder.h"
#include "korvel/core/settings.h"
#include "korvel/core/settings_file.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace fuzzing {

struct TerminalBench {
  pc::Machine m{pc::Config::quiet()};
  FuzzLine line{m};
  ScratchFolder folder;
  korvel::Terminal t{m};

  explicit TerminalBench(const std::string& name) : folder(name) {
    m.files().set_directory(folder.path());
  }

  // A terminal as start-up leaves it, its line delivering `input` in pieces of `piece`.
  korvel::Terminal& reset(std::string_view input, size_t piece) {
    t.serial.close();
    t.download_resume_file.close();
    t.modules.clear();
    t.hooks = {};
    t.commands = {};
    t.state = {};
    t.screen_line_store = {};
    t.scroll_back_store = {};
    t.picture_list = {};
    t.pxl_fields = {};
    t.image_buffer = {};
    t.received = {};
    folder.empty();
    // Music the last input queued does not play on into this one.
    m.sound().stop_music();
    line.start(input, piece);
    t.settings = korvel::first_time_settings("COM2:2400,N,8,1,RB16384", "555-0124");
    // No voice program: nothing the line asks for is ever started.
    t.settings.voice_tool.clear();
    t.serial.open(t.settings.com_spec);
    korvel::open_download_resume_file(t);
    return t;
  }
};

}  // namespace fuzzing
