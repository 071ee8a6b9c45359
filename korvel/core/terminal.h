#pragma once
// The one object that holds the whole terminal: its state record, settings, stores, serial
// driver, the resume file of the background download, the key command table and the hooks
// of the modules built in. Every operation receives it explicitly.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvel/core/hooks.h"
#include "korvel/core/settings.h"
#include "korvel/core/stores.h"
#include "korvel/core/terminal_state.h"
#include "korvel/serial/serial_driver.h"
#include "platform/files.h"

namespace pc {
class Machine;
}

namespace korvel {

// What a module built into the terminal keeps for itself; the terminal owns it.
struct Module {
  virtual ~Module() = default;
};

// A key command, run by the dispatcher for NUL + its scan code.
using KeyCommand = std::function<void(Terminal&)>;

// The text of one receive poll, taken character by character; a frame reader may take the
// rest of it before the serial buffer (take_received_byte).
struct ReceivedText {
  std::string text;
  size_t pos = 0;
};

struct Terminal {
  explicit Terminal(pc::Machine& machine) : m(machine), serial(machine) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  pc::Machine& m;
  TerminalState state;
  Settings settings;
  ScreenLineStore screen_line_store;
  ScrollBackStore scroll_back_store;
  PictureList picture_list;
  std::array<double, 21> pxl_fields{};      // the PXL interpreter's fields
  std::array<int16_t, 104> image_buffer{};  // image of the opening pictures
  SerialDriver serial;
  pc::RecordFile download_resume_file;  // KORVEL.DLS, open for the whole run
  ReceivedText received;
  std::array<KeyCommand, 256> commands{};  // by scan code; empty: no command on that key
  Hooks hooks;
  std::vector<std::unique_ptr<Module>> modules;
};

}  // namespace korvel
